#pragma once

#include <juce_core/juce_core.h>

// The machine-wide settings of an installation: text files of name=value lines, one per product,
// at <maker>/<product>.conf in the first system configuration folder ($XDG_CONFIG_DIRS, else
// /etc/xdg) that has a trusted file: a regular file, not a link, owned by root or the user, that
// neither its group nor others may write, of at most 64 KB.
class MachineSettings
{
public:
    // The value of the first line "name=value" in the product's file; "" when there is none.
    static juce::String getValue (const juce::String& maker, const juce::String& product, const juce::String& name);

    // The configuration folders in the order they are searched.
    static juce::Array<juce::File> getConfigFolders();

private:
    MachineSettings() = delete;
};
