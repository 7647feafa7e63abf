/*
 * Resolves the XDG config and data folders from the environment, falling back to fixed paths under
 * the home folder.
 */
#include "platform/UserFolders.h"

juce::File UserFolders::getConfigFolder()
{
    return fromEnvironment ("XDG_CONFIG_HOME", getHomeFolder().getChildFile (".config"));
}

juce::File UserFolders::getDataFolder()
{
    return fromEnvironment ("XDG_DATA_HOME", getHomeFolder().getChildFile (".local").getChildFile ("share"));
}

juce::File UserFolders::fromEnvironment (const char* variable, const juce::File& fallback)
{
    auto value = juce::SystemStats::getEnvironmentVariable (variable, {});

    // An unset variable reads as empty, so it fails this test just as a relative path does.
    if (value.startsWithChar ('/'))
        return juce::File (value);

    return fallback;
}

juce::File UserFolders::getHomeFolder()
{
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory);
}
