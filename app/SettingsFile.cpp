#include "app/SettingsFile.h"

#include "platform/NewPrivateFile.h"

SettingsFile::SettingsFile (const juce::File& file, const Options& options)
    : juce::PropertiesFile (juce::File(), options),
      target (file),
      doNotSave (options.doNotSave)
{
    SettingsFormat::Values values;

    if (target.existsAsFile() && readValues (target, values))
        getAllProperties().addMap (values);
}

SettingsFile::~SettingsFile()
{
    saveIfNeeded();

    // The base would otherwise try again, with no file.
    setNeedsToBeSaved (false);
}

bool SettingsFile::readValues (const juce::File& file, SettingsFormat::Values& values)
{
    values.clear();
    juce::FileInputStream in (file);
    juce::MemoryBlock data;

    if (! in.openedOk())
        return false;

    // One byte more than the cap is enough to know that the file is over it.
    in.readIntoMemoryBlock (data, (ssize_t) SettingsFormat::maxFileBytes + 1);
    return data.getSize() <= SettingsFormat::maxFileBytes && SettingsFormat::read (data.getData(), data.getSize(), values);
}

bool SettingsFile::save()
{
    const juce::ScopedLock lock (getLock());

    // The base, which has no file, writes nothing: this only stops the delayed save's timer.
    juce::PropertiesFile::save();

    if (doNotSave || target == juce::File() || target.isDirectory() || ! target.getParentDirectory().createDirectory())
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
