#pragma once

#include "app/SettingsFormat.h"

#include <juce_data_structures/juce_data_structures.h>

// The settings store's file of values, all texts, read and written by SettingsFormat rather than
// by the framework, whose reader and writer cannot take every text as it is. It owns its values
// and saves them itself: millisecondsBeforeSaving after the last change (on the message thread),
// on save() and when it is deleted, through a temporary file of this user's alone (0600) that
// then takes the file's place.
//
// No file is ever lost: one that cannot be read (no rights, an I/O error, not a regular file)
// is never written over, and a corrupt one is kept beside it (see getCorruptCopy) before the
// first save replaces it.
class SettingsFile : private juce::Timer
{
public:
    // What was found at the file's place.
    enum class FileState
    {
        missing,
        read,
        corrupt, // read, but not a settings file the reader takes, or over its size cap
        unreadable
    };

    // Reads the file when it exists; a file that cannot be read or is corrupt gives no values.
    // Of the options, ignoreCaseOfKeyNames, millisecondsBeforeSaving and doNotSave count.
    SettingsFile (const juce::File& file, const juce::PropertiesFile::Options& options);
    ~SettingsFile() override;

    juce::String getValue (juce::StringRef key, const juce::String& defaultValue = {}) const;
    void setValue (juce::StringRef key, const juce::var& value);
    void removeValue (juce::StringRef key);
    bool containsKey (juce::StringRef key) const;
    void clear();
    const juce::StringPairArray& getAllProperties();

    // Sets every one of the values.
    void addValues (const SettingsFormat::Values& values);

    // The values, for code that takes a property set; a change made through it is saved too.
    juce::PropertySet& getPropertySet() noexcept { return values; }

    // Writes every value now. False when the file could not be written.
    bool save();

    // Writes the values when something changed since the last save.
    bool saveIfNeeded();
    bool needsToBeSaved() const;

    // What the constructor found, and, when the file could not be read, why.
    FileState getFileState() const noexcept { return fileState; }
    juce::String getProblem() const { return problem; }

    // Nothing is written to the file for the rest of this run.
    void keepFileAsItIs() noexcept { keptAsItIs = true; }

    // The values of a file; none unless it was read.
    static FileState readValues (const juce::File& file, SettingsFormat::Values& found, juce::String& reason);

    // Where a corrupt file is kept (for this user alone, one copy that the next one replaces).
    static juce::File getCorruptCopy (const juce::File& file);

    // One line on standard error, after the program's name.
    static void tellUser (const juce::String& text);

private:
    // Tells the file of every change to its values, however it is made.
    class Values : public juce::PropertySet
    {
    public:
        Values (SettingsFile& owner, bool ignoreCaseOfKeyNames);

    private:
        void propertyChanged() override;

        SettingsFile& owner;
    };

    void valuesChanged();
    void timerCallback() override;
    bool keepCorruptFile();
    bool writeFile();

    const juce::File target;
    const juce::PropertiesFile::Options options;
    Values values;
    bool changedSinceSave = false;
    FileState fileState = FileState::missing;
    juce::String problem;
    bool keptAsItIs = false;
    bool corruptFileToKeep = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsFile)
};
