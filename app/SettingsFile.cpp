/*
 * Holds settings in a PropertySet whose change hook marks them unsaved and then saves after a
 * delay, at once, or not at all, as options say. The constructor reads the file once. A missing
 * file starts empty, an unreadable one blocks every save, and a corrupt one is moved to a
 * ".corrupt" sibling before the first write. Each save writes a randomly named private temporary
 * file beside the target and moves it over the target. The value set's lock guards the unsaved
 * flag and saving; the destructor stops the timer and writes pending changes.
 */
#include "app/SettingsFile.h"

#include "app/JucesApplication.h"
#include "platform/NewPrivateFile.h"
#include "platform/PlainFile.h"

#include <iostream>

SettingsFile::Values::Values (SettingsFile& fileToTell, bool ignoreCaseOfKeyNames)
    : juce::PropertySet (ignoreCaseOfKeyNames),
      owner (fileToTell)
{
}

void SettingsFile::Values::propertyChanged()
{
    // Every change made through the set reaches valuesChanged, including each one made by
    // addValues.
    owner.valuesChanged();
}

SettingsFile::SettingsFile (const juce::File& file, const juce::PropertiesFile::Options& fileOptions)
    : target (file),
      options (fileOptions),
      values (*this, fileOptions.ignoreCaseOfKeyNames)
{
    SettingsFormat::Values read;
    // problem receives a reason only when the file is unreadable.
    fileState = readValues (target, read, problem);
    // A corrupt file is moved aside only when a save is attempted, so a run that saves nothing
    // leaves it where it is.
    corruptFileToKeep = fileState == FileState::corrupt;

    // Saving over a file that could not be read would destroy it.
    if (fileState == FileState::unreadable)
        keepFileAsItIs();

    // What was read is not a change.
    values.getAllProperties().addMap (read);
}

SettingsFile::~SettingsFile()
{
    // The timer is stopped first so that no timer save can start while the object is being
    // destroyed.
    stopTimer();
    saveIfNeeded();
}

juce::String SettingsFile::getValue (juce::StringRef key, const juce::String& defaultValue) const
{
    return values.getValue (key, defaultValue);
}

void SettingsFile::setValue (juce::StringRef key, const juce::var& value)
{
    values.setValue (key, value);
}

void SettingsFile::removeValue (juce::StringRef key)
{
    values.removeValue (key);
}

bool SettingsFile::containsKey (juce::StringRef key) const
{
    return values.containsKey (key);
}

void SettingsFile::clear()
{
    values.clear();
}

const juce::StringPairArray& SettingsFile::getAllProperties()
{
    return values.getAllProperties();
}

void SettingsFile::addValues (const SettingsFormat::Values& newValues)
{
    // One lock covers the whole batch. JUCE's CriticalSection is re-entrant, so the valuesChanged
    // call made by each setValue can take the same lock.
    const juce::ScopedLock lock (values.getLock());

    for (const auto& [key, value] : newValues)
        values.setValue (key, value);
}

void SettingsFile::valuesChanged()
{
    const juce::ScopedLock lock (values.getLock());
    // A positive delay restarts the timer on each change, so a burst of changes is saved once,
    // that long after the last one. A delay of 0 saves at once. A negative delay only marks the
    // values, and they are written by save or by the destructor.
    changedSinceSave = true;

    if (options.millisecondsBeforeSaving > 0)
        startTimer (options.millisecondsBeforeSaving);
    else if (options.millisecondsBeforeSaving == 0)
        saveIfNeeded();
}

bool SettingsFile::needsToBeSaved() const
{
    const juce::ScopedLock lock (values.getLock());
    return changedSinceSave;
}

SettingsFile::FileState SettingsFile::readValues (const juce::File& file, SettingsFormat::Values& found, juce::String& reason)
{
    found.clear();
    reason.clear();

    // One byte more than the cap is enough to know that the file is over it.
    const auto contents = PlainFile::read (file, SettingsFormat::maxFileBytes + 1);

    if (contents.outcome == PlainFile::Outcome::missing)
        return FileState::missing;

    if (contents.outcome == PlainFile::Outcome::unreadable)
    {
        reason = contents.problem;
        return FileState::unreadable;
    }

    const auto& data = contents.data;

    // A file of exactly maxFileBytes is parsed. One of maxFileBytes + 1 bytes counts as corrupt
    // without being parsed, as does any file that fails to parse.
    if (data.getSize() <= SettingsFormat::maxFileBytes && SettingsFormat::read (data.getData(), data.getSize(), found))
        return FileState::read;

    return FileState::corrupt;
}

juce::File SettingsFile::getCorruptCopy (const juce::File& file)
{
    // For example, "settings" is kept as "settings.corrupt" in the same folder.
    return file.getSiblingFile (file.getFileName() + ".corrupt");
}

void SettingsFile::tellUser (const juce::String& text)
{
    std::cerr << JucesApplication::applicationName << ": " << text << std::endl;
}

bool SettingsFile::keepCorruptFile()
{
    const auto copy = getCorruptCopy (target);
    juce::String moveProblem;

    // If the move fails but the file has gone, the code goes on as if it had been kept.
    if (PlainFile::moveToPrivateName (target, copy, moveProblem))
    {
        tellUser (target.getFullPathName() + " is not a settings file that can be read; it was kept as " + copy.getFullPathName());
    }
    else if (target.exists())
    {
        tellUser (target.getFullPathName() + " is not a settings file that can be read, and it could not be kept as "
                  + copy.getFullPathName() + " (" + moveProblem + "): this run's settings will not be saved");
        keepFileAsItIs();
        return false;
    }

    // Kept, or gone since it was read: either way there is nothing left to keep.
    corruptFileToKeep = false;
    return true;
}

bool SettingsFile::save()
{
    const juce::ScopedLock lock (values.getLock());
    stopTimer();

    // createDirectory also returns true when the folder already exists.
    if (options.doNotSave || keptAsItIs || target == juce::File() || target.isDirectory() || ! target.getParentDirectory().createDirectory())
        return false;

    // The corrupt file is moved aside before the first write, so that write never replaces it.
    if (corruptFileToKeep && ! keepCorruptFile())
        return false;

    if (! writeFile())
        return false;

    // The flag is cleared only after a successful write, so a failed save is tried again on the
    // next change or in the destructor.
    changedSinceSave = false;
    return true;
}

bool SettingsFile::writeFile()
{
    const auto data = SettingsFormat::write (values.getAllProperties());

    // At most ten names are tried; if all are taken, the save fails.
    for (int attempt = 0; attempt < 10; ++attempt)
    {
        // The name is hidden with a leading dot and made unique with the hex form of a random int.
        const auto temporary = target.getSiblingFile ("." + target.getFileName() + "." + juce::String::toHexString (juce::Random::getSystemRandom().nextInt()) + ".tmp");
        NewPrivateFile out (temporary);

        // Another file of that name: try another name.
        if (! out.isOpen())
            continue;

        // After the file opens, any failure deletes the temporary file and ends the save without
        // trying another name.
        if (out.write (data.getData(), data.getSize()) && out.close() && temporary.replaceFileIn (target))
            return true;

        temporary.deleteFile();
        return false;
    }

    return false;
}

bool SettingsFile::saveIfNeeded()
{
    const juce::ScopedLock lock (values.getLock());
    // Returns true when nothing needed saving.
    return ! changedSinceSave || save();
}

void SettingsFile::timerCallback()
{
    // The timer save takes the same lock as every other save.
    saveIfNeeded();
}
