#include "app/SettingsFile.h"

#include "app/JucesApplication.h"
#include "platform/NewPrivateFile.h"
#include "platform/PlainFile.h"

#include <iostream>

SettingsFile::SettingsFile (const juce::File& file, const Options& options)
    : juce::PropertiesFile (juce::File(), options),
      target (file),
      doNotSave (options.doNotSave)
{
    SettingsFormat::Values values;
    fileState = readValues (target, values, problem);
    corruptFileToKeep = fileState == FileState::corrupt;

    // Saving over a file that could not be read would destroy it.
    if (fileState == FileState::unreadable)
        keepFileAsItIs();

    getAllProperties().addMap (values);
}

SettingsFile::~SettingsFile()
{
    saveIfNeeded();

    // The base would otherwise try again, with no file.
    setNeedsToBeSaved (false);
}

SettingsFile::FileState SettingsFile::readValues (const juce::File& file, SettingsFormat::Values& values, juce::String& problem)
{
    values.clear();
    problem.clear();

    // One byte more than the cap is enough to know that the file is over it.
    const auto contents = PlainFile::read (file, SettingsFormat::maxFileBytes + 1);

    if (contents.outcome == PlainFile::Outcome::missing)
        return FileState::missing;

    if (contents.outcome == PlainFile::Outcome::unreadable)
    {
        problem = contents.problem;
        return FileState::unreadable;
    }

    const auto& data = contents.data;

    if (data.getSize() <= SettingsFormat::maxFileBytes && SettingsFormat::read (data.getData(), data.getSize(), values))
        return FileState::read;

    return FileState::corrupt;
}

juce::File SettingsFile::getCorruptCopy (const juce::File& file)
{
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
    const juce::ScopedLock lock (getLock());

    // The base, which has no file, writes nothing: this only stops the delayed save's timer.
    juce::PropertiesFile::save();

    if (doNotSave || keptAsItIs || target == juce::File() || target.isDirectory() || ! target.getParentDirectory().createDirectory())
        return false;

    if (corruptFileToKeep && ! keepCorruptFile())
        return false;

    const auto data = SettingsFormat::write (getAllProperties());

    for (int attempt = 0; attempt < 10; ++attempt)
    {
        const auto temporary = target.getSiblingFile ("." + target.getFileName() + "." + juce::String::toHexString (juce::Random::getSystemRandom().nextInt()) + ".tmp");
        NewPrivateFile out (temporary);

        // Another file of that name: try another name.
        if (! out.isOpen())
            continue;

        if (out.write (data.getData(), data.getSize()) && out.close() && temporary.replaceFileIn (target))
        {
            setNeedsToBeSaved (false);
            return true;
        }

        temporary.deleteFile();
        return false;
    }

    return false;
}

bool SettingsFile::saveIfNeeded()
{
    return ! needsToBeSaved() || save();
}

void SettingsFile::timerCallback()
{
    saveIfNeeded();
}
