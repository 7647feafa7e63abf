#pragma once

#include "app/SettingsFile.h"

#include <juce_data_structures/juce_data_structures.h>

// The process-wide settings: one XML properties file per user, in
// $XDG_CONFIG_HOME/Ferrowin/Ferrowin.settings. All values are texts.
class SettingsStore
{
public:
    ~SettingsStore();

    JUCE_DECLARE_SINGLETON (SettingsStore, false)

    // The open settings file, through which every value is read and written.
    SettingsFile& getSettingsFile();

    // Opens the settings file; a new file takes over the older release's file once, or gets
    // the defaults. A file at either place that exists but cannot be read is left as it is, and
    // nothing is saved in this run. Called by the constructor.
    void openSettingsFile();

    // Stores text in protected form; an empty text, or one that cannot be protected, is stored
    // as an empty value. The clear text is never written.
    void setProtectedValue (const juce::String& key, const juce::String& text);

    // The clear text of a protected value; empty when there is none or it cannot be unprotected.
    juce::String getProtectedValue (const juce::String& key);

    // The maker's web site, "siteroot", read at each use and never written.
    juce::String getSiteRoot();

    // Where the settings file and the older release's file lie.
    static juce::File getSettingsFileLocation();
    static juce::File getOlderSettingsFileLocation();

    // Marks a stored value as protected; a value without it is a clear text of an older release.
    static constexpr const char* protectedPrefix = "{protected:1}";
    static constexpr const char* defaultSiteRoot = "https://www.quorvelsoft.com";

private:
    SettingsStore();

    static juce::PropertiesFile::Options makeOptions (const juce::String& name);
    static juce::String getFileName();
    static juce::String getOlderFileName();
    bool protectClearTextPassword();
    void takeOverOlderFile();
    static void tellUnreadable (const juce::File& file, const juce::String& problem);

    std::unique_ptr<SettingsFile> settingsFile;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsStore)
};
