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

    // A file that cannot be read gives no values, and the next save replaces it.
    propertiesFile = std::make_unique<SettingsFile> (file, makeOptions (getFileName()));

    if (file.exists())
    {
        if (protectClearTextPassword())
            propertiesFile->save();

        return;
    }

    auto olderFile = getOlderSettingsFile();
    SettingsFormat::Values olderValues;

    if (olderFile.existsAsFile() && SettingsFile::readValues (olderFile, olderValues))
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

    // An older file that cannot be read stays where it is, and is not tried again.
    if (olderFile.exists())
        propertiesFile->save();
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
