#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <set>

// The settings store's properties file. The framework's save reads every value that starts
// with "<" as XML, with a reader that can hang, overflow its stack or read past its end, and
// stores what it reads as elements; values it cannot take safely, or that would make a file the
// store's own check refuses (elements it would not accept, values too long for its start tags),
// are dropped before each save.
class SettingsFile : public juce::PropertiesFile
{
public:
    SettingsFile (const juce::File& file, const Options& options);
    ~SettingsFile() override;

    // Drops the unsafe values, then saves.
    bool save();

    // Names holds the names of tags and attributes in the file so far; a value stored as an
    // element adds its own.
    static bool isSafeToSave (const juce::String& key, const juce::String& value, std::set<juce::String>& names);

    // Bounds the depth of elements in a value, so that the whole file stays within StrictXml's.
    static constexpr int maxMarkupCharacters = 30;

private:
    void timerCallback() override;
    void dropUnsafeValues();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsFile)
};
