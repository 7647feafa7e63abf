/*
 * Owns the process's one SettingsFile and decides at opening what it starts from: the new file as
 * read, a take-over of the older release's file, or defaults. "password" is kept in protected
 * form. A clear text found in either file is protected through DataProtection, Base64-encoded
 * after protectedPrefix and saved at once; getProtectedValue undoes these steps.
 */
#include "app/SettingsStore.h"

#include "app/JucesApplication.h"
#include "app/SettingsFile.h"
#include "platform/DataProtection.h"
#include "platform/UserFolders.h"

JUCE_IMPLEMENT_SINGLETON (SettingsStore)

SettingsStore::SettingsStore()
{
    openSettingsFile();
}

SettingsStore::~SettingsStore()
{
    // The file is deleted first, which saves it, while the singleton is still registered. Only
    // then is the instance cleared.
    settingsFile.reset();
    clearSingletonInstance();
}

SettingsFile& SettingsStore::getSettingsFile()
{
    // This is never null once constructed, because openSettingsFile always creates a file.
    return *settingsFile;
}

juce::String SettingsStore::getFileName()
{
    // Spaces become underscores; for example, "A B" gives "A_B".
    return juce::String (JucesApplication::applicationName).replaceCharacter (' ', '_');
}

juce::String SettingsStore::getOlderFileName()
{
    return "Quorvel_" + getFileName();
}

juce::File SettingsStore::getSettingsFileLocation()
{
    // The folder and the file share the name: <config folder>/<name>/<name>.settings.
    return UserFolders::getConfigFolder().getChildFile (getFileName()).getChildFile (getFileName() + ".settings");
}

juce::File SettingsStore::getOlderSettingsFileLocation()
{
    return UserFolders::getConfigFolder().getChildFile (getOlderFileName()).getChildFile (getOlderFileName() + ".settings");
}

juce::PropertiesFile::Options SettingsStore::makeOptions (const juce::String& name)
{
    juce::PropertiesFile::Options options;
    options.applicationName = name;
    options.folderName = name;
    options.filenameSuffix = ".settings";
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    options.millisecondsBeforeSaving = 3000;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.processLock = nullptr;
    return options;
}

void SettingsStore::openSettingsFile()
{
    // The earlier file is deleted, and with it saved, before the new one reads the same place. So
    // the new one reads what was just written.
    settingsFile.reset();

    auto file = getSettingsFileLocation();
    settingsFile = std::make_unique<SettingsFile> (file, makeOptions (getFileName()));

    switch (settingsFile->getFileState())
    {
        case SettingsFile::FileState::read:
            // The save happens now, rather than after the save delay, so the clear text does not
            // stay in the file.
            if (protectClearTextPassword())
                settingsFile->save();

            return;

        // Kept aside by the first save, which replaces it.
        case SettingsFile::FileState::corrupt:
            // A corrupt new file gets no take-over, since the new file exists.
            return;

        case SettingsFile::FileState::unreadable:
            tellUnreadable (file, settingsFile->getProblem());
            return;

        case SettingsFile::FileState::missing:
            break;
    }

    // This is reached only when no new file was found.
    takeOverOlderFile();
}

void SettingsStore::takeOverOlderFile()
{
    auto olderFile = getOlderSettingsFileLocation();
    SettingsFormat::Values olderValues;
    juce::String problem;
    const auto olderState = SettingsFile::readValues (olderFile, olderValues, problem);

    if (olderState == SettingsFile::FileState::read)
    {
        settingsFile->addValues (olderValues);
        protectClearTextPassword();

        // The older folder goes only when its values are safely in the new file, and only
        // when it is a real folder of that name, never what a link points to.
        auto olderFolder = olderFile.getParentDirectory();

        // The save is checked first, so the older folder stays when the new file could not be
        // written.
        if (settingsFile->save()
            && olderFolder.getFileName() == getOlderFileName()
            && olderFolder.isDirectory()
            && ! olderFolder.isSymbolicLink())
        {
            olderFolder.deleteRecursively();
        }

        return;
    }

    // These defaults are written by the delayed save or on deletion, unless keepFileAsItIs below
    // stops every write.
    settingsFile->setValue ("lastMainWindowPos", juce::String());
    settingsFile->setValue ("username", juce::String());
    settingsFile->setValue ("password", juce::String());
    settingsFile->setValue ("checkupdates", "1");

    // An older file that cannot be read now may be taken over by a later run, once it can: no new
    // file is written before then, since the new file's being there ends every take-over.
    if (olderState == SettingsFile::FileState::unreadable)
    {
        settingsFile->keepFileAsItIs();
        tellUnreadable (olderFile, problem);
    }

    // A corrupt older file stays where it is, and is not tried again.
    if (olderState == SettingsFile::FileState::corrupt)
    {
        SettingsFile::tellUser (olderFile.getFullPathName() + " is not a settings file that can be read; it is left as it is, and not taken over");
        // The new file is written now, so that its existence stops the next run from trying this
        // take-over again.
        settingsFile->save();
    }
}

void SettingsStore::tellUnreadable (const juce::File& file, const juce::String& problem)
{
    SettingsFile::tellUser ("cannot read " + file.getFullPathName() + " (" + problem + "): this run's settings will not be saved");
}

bool SettingsStore::protectClearTextPassword()
{
    auto stored = settingsFile->getValue ("password");

    // Returns false when there is nothing to do: the value is empty or already protected.
    if (stored.isEmpty() || stored.startsWith (protectedPrefix))
        return false;

    setProtectedValue ("password", stored);
    return true;
}

void SettingsStore::setProtectedValue (const juce::String& key, const juce::String& text)
{
    if (text.isEmpty())
    {
        settingsFile->setValue (key, juce::String());
        return;
    }

    // The text's UTF-8 bytes, without a terminating zero.
    juce::MemoryBlock clear (text.toRawUTF8(), text.getNumBytesAsUTF8());
    juce::MemoryBlock stored;

    if (DataProtection::protect (clear, stored))
        settingsFile->setValue (key, protectedPrefix + juce::Base64::toBase64 (stored.getData(), stored.getSize()));
    else
        settingsFile->setValue (key, juce::String());

    // The clear copy is overwritten before it is freed.
    clear.fillWith (0);
}

juce::String SettingsStore::getProtectedValue (const juce::String& key)
{
    auto stored = settingsFile->getValue (key);

    if (! stored.startsWith (protectedPrefix))
        return {};

    juce::MemoryOutputStream decoded;

    // The prefix is cut off by its length in bytes; what remains must be valid Base64.
    if (! juce::Base64::convertFromBase64 (decoded, stored.substring ((int) std::strlen (protectedPrefix))))
        return {};

    juce::MemoryBlock clear;

    if (! DataProtection::unprotect (decoded.getMemoryBlock(), clear))
        return {};

    auto text = juce::String::fromUTF8 (static_cast<const char*> (clear.getData()), (int) clear.getSize());
    clear.fillWith (0);
    return text;
}

juce::String SettingsStore::getSiteRoot()
{
    auto root = settingsFile->getValue ("siteroot").trim();

    // For example, "a/b//" gives "a/b". A value made only of slashes ends up empty and gets the
    // default.
    while (root.endsWithChar ('/'))
        root = root.dropLastCharacters (1);

    return root.isEmpty() ? juce::String (defaultSiteRoot) : root;
}
