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
    propertiesFile.reset();
    clearSingletonInstance();
}

SettingsFile& SettingsStore::getPropertiesFile()
{
    return *propertiesFile;
}

juce::String SettingsStore::getFileName()
{
    return juce::String (JucesApplication::applicationName).replaceCharacter (' ', '_');
}

juce::String SettingsStore::getOlderFileName()
{
    return "Quorvel_" + getFileName();
}

juce::File SettingsStore::getSettingsFile()
{
    return UserFolders::getConfigFolder().getChildFile (getFileName()).getChildFile (getFileName() + ".settings");
}

juce::File SettingsStore::getOlderSettingsFile()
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
    propertiesFile.reset();

    auto file = getSettingsFile();
    propertiesFile = std::make_unique<SettingsFile> (file, makeOptions (getFileName()));

    switch (propertiesFile->getFileState())
    {
        case SettingsFile::FileState::read:
            if (protectClearTextPassword())
                propertiesFile->save();

            return;

        // Kept aside by the first save, which replaces it.
        case SettingsFile::FileState::corrupt:
            return;

        case SettingsFile::FileState::unreadable:
            tellUnreadable (file, propertiesFile->getProblem());
            return;

        case SettingsFile::FileState::missing:
            break;
    }

    takeOverOlderFile();
}

void SettingsStore::takeOverOlderFile()
{
    auto olderFile = getOlderSettingsFile();
    SettingsFormat::Values olderValues;
    juce::String problem;
    const auto olderState = SettingsFile::readValues (olderFile, olderValues, problem);

    if (olderState == SettingsFile::FileState::read)
    {
        propertiesFile->getAllProperties().addMap (olderValues);
        protectClearTextPassword();

        // The older folder goes only when its values are safely in the new file, and only
        // when it is a real folder of that name, never what a link points to.
        auto olderFolder = olderFile.getParentDirectory();

        if (propertiesFile->save()
            && olderFolder.getFileName() == getOlderFileName()
            && olderFolder.isDirectory()
            && ! olderFolder.isSymbolicLink())
        {
            olderFolder.deleteRecursively();
        }

        return;
    }

    propertiesFile->setValue ("lastMainWindowPos", juce::String());
    propertiesFile->setValue ("username", juce::String());
    propertiesFile->setValue ("password", juce::String());
    propertiesFile->setValue ("checkupdates", "1");

    // An older file that cannot be read now may be taken over by a later run, once it can: no new
    // file is written before then, since the new file's being there ends every take-over.
    if (olderState == SettingsFile::FileState::unreadable)
    {
        propertiesFile->keepFileAsItIs();
        tellUnreadable (olderFile, problem);
    }

    // A corrupt older file stays where it is, and is not tried again.
    if (olderState == SettingsFile::FileState::corrupt)
    {
        SettingsFile::tellUser (olderFile.getFullPathName() + " is not a settings file that can be read; it is left as it is, and not taken over");
        propertiesFile->save();
    }
}

void SettingsStore::tellUnreadable (const juce::File& file, const juce::String& problem)
{
    SettingsFile::tellUser ("cannot read " + file.getFullPathName() + " (" + problem + "): this run's settings will not be saved");
}

bool SettingsStore::protectClearTextPassword()
{
    auto stored = propertiesFile->getValue ("password");

    if (stored.isEmpty() || stored.startsWith (protectedPrefix))
        return false;

    setProtectedValue ("password", stored);
    return true;
}

void SettingsStore::setProtectedValue (const juce::String& key, const juce::String& text)
{
    if (text.isEmpty())
    {
        propertiesFile->setValue (key, juce::String());
        return;
    }

    juce::MemoryBlock clear (text.toRawUTF8(), text.getNumBytesAsUTF8());
    juce::MemoryBlock stored;

    if (DataProtection::protect (clear, stored))
        propertiesFile->setValue (key, protectedPrefix + juce::Base64::toBase64 (stored.getData(), stored.getSize()));
    else
        propertiesFile->setValue (key, juce::String());

    clear.fillWith (0);
}

juce::String SettingsStore::getProtectedValue (const juce::String& key)
{
    auto stored = propertiesFile->getValue (key);

    if (! stored.startsWith (protectedPrefix))
        return {};

    juce::MemoryOutputStream decoded;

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
    auto root = propertiesFile->getValue ("siteroot").trim();

    while (root.endsWithChar ('/'))
        root = root.dropLastCharacters (1);

    return root.isEmpty() ? juce::String (defaultSiteRoot) : root;
}
