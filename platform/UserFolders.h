#pragma once

#include <juce_core/juce_core.h>

// The per-user folders of the XDG base directory rules. A variable that is unset, empty or
// not an absolute path is ignored in favour of the default below the home folder.
class UserFolders
{
public:
    // $XDG_CONFIG_HOME, default ~/.config
    static juce::File getConfigFolder();

    // $XDG_DATA_HOME, default ~/.local/share
    static juce::File getDataFolder();

private:
    static juce::File fromEnvironment (const char* variable, const juce::File& fallback);
    static juce::File getHomeFolder();
};
