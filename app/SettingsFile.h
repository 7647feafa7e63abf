#pragma once

#include "app/SettingsFormat.h"

#include <juce_data_structures/juce_data_structures.h>

// The settings store's properties file, read and written by SettingsFormat rather than by the
// framework, whose reader and writer cannot take every text as it is. The framework's base is
// given no file, so that it never reads or writes one itself; the delayed save, save() and the
// destructor write the file here, through a temporary file of this user's alone (0600) that then
// takes the file's place.
//
// No file is ever lost: one that cannot be read (no rights, an I/O error, not a regular file)
// is never written over, and a corrupt one is kept beside it (see getCorruptCopy) before the
// first save replaces it.
class SettingsFile : public juce::PropertiesFile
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
    SettingsFile (const juce::File& file, const Options& options);
    ~SettingsFile() override;

    // Writes every value now. False when the file could not be written.
    bool save();

    // Writes the values when something changed since the last save.
    bool saveIfNeeded();

    // What the constructor found, and, when the file could not be read, why.
    FileState getFileState() const noexcept { return fileState; }
    juce::String getProblem() const { return problem; }

    // Nothing is written to the file for the rest of this run.
    void keepFileAsItIs() noexcept { keptAsItIs = true; }

    // The values of a file; none unless it was read.
    static FileState readValues (const juce::File& file, SettingsFormat::Values& values, juce::String& problem);

    // Where a corrupt file is kept (for this user alone, one copy that the next one replaces).
    static juce::File getCorruptCopy (const juce::File& file);

    // One line on standard error, after the program's name.
    static void tellUser (const juce::String& text);

private:
    void timerCallback() override;
    bool keepCorruptFile();

    const juce::File target;
    const bool doNotSave;
    FileState fileState = FileState::missing;
    juce::String problem;
    bool keptAsItIs = false;
    bool corruptFileToKeep = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsFile)
};
