#pragma once

#include "app/SettingsFormat.h"

#include <juce_data_structures/juce_data_structures.h>

// The settings store's properties file, read and written by SettingsFormat rather than by the
// framework, whose reader and writer cannot take every text as it is. The framework's base is
// given no file, so that it never reads or writes one itself; the delayed save, save() and the
// destructor write the file here, through a temporary file of this user's alone (0600) that then
// takes the file's place.
class SettingsFile : public juce::PropertiesFile
{
public:
    // Reads the file when it exists; a file that cannot be read gives no values, and the next
    // save replaces it.
    SettingsFile (const juce::File& file, const Options& options);
    ~SettingsFile() override;

    // Writes every value now. False when the file could not be written.
    bool save();

    // Writes the values when something changed since the last save.
    bool saveIfNeeded();

    // False, with no values, when the file cannot be read or SettingsFormat refuses it.
    static bool readValues (const juce::File& file, SettingsFormat::Values& values);

private:
    void timerCallback() override;

    const juce::File target;
    const bool doNotSave;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsFile)
};
