#include <gtest/gtest.h>

#include "app/SettingsStore.h"
#include "platform/DataProtection.h"
#include "tests/app/ScratchHome.h"
#include "tests/app/SettingsFiles.h"

#include <sys/stat.h>

namespace
{
class SettingsStoreTest : public ::testing::Test
{
protected:
    ~SettingsStoreTest() override { SettingsStore::deleteInstance(); }

    static juce::PropertiesFile& settings() { return SettingsStore::getInstance()->getPropertiesFile(); }

    // Deletes the store, which writes every pending change, and reads the file back.
    static SettingsFiles::Values closeAndRead()
    {
        SettingsStore::deleteInstance();
        return SettingsFiles::read (SettingsStore::getSettingsFile());
    }

    ScratchHome home;
};

const SettingsFiles::Values defaults { { "lastMainWindowPos", "" }, { "username", "" }, { "password", "" }, { "checkupdates", "1" } };

void writeBytes (const juce::File& file, const std::string& bytes)
{
    file.getParentDirectory().createDirectory();
    file.replaceWithData (bytes.data(), bytes.size());
}

std::string utf16LittleEndian (const juce::String& text)
{
    std::string bytes ("\xff\xfe");

    for (auto c : text)
        bytes += { (char) (c & 0xff), (char) (c >> 8) };

    return bytes;
}

struct FileCase
{
    const char* name;
    std::string bytes;
};

const std::string ann = "<VALUE name=\"username\" val=\"ann@example.com\"/>";
const std::string properties = "<PROPERTIES>" + ann + "</PROPERTIES>";

// Files that the framework's reader hangs on, overflows its stack with or reads past the end of,
// and others that are not strictly well-formed: all of them are files that cannot be read.
const FileCase unreadableFiles[] = {
    { "empty processing instruction", "<PROPERTIES><?"
                                      "?>x" },
    { "processing instruction and text", "<PROPERTIES>" + ann + "<?pi x?>x</PROPERTIES>" },
    { "deep nesting", "<PROPERTIES>" + juce::String::repeatedString ("<a>", 50000).toStdString() + juce::String::repeatedString ("</a>", 50000).toStdString() + "</PROPERTIES>" },
    { "doctype", "<!DOCTYPE PROPERTIES>" + properties },
    { "entity", "<!DOCTYPE PROPERTIES [<!ENTITY e \"ann\">]><PROPERTIES><VALUE name=\"username\" val=\"&e;\"/></PROPERTIES>" },
    { "truncated entity", "<PROPERTIES><VALUE name=\"username\" val=\"a&#x" },
    { "not utf-8", "<PROPERTIES><VALUE name=\"username\" val=\"\xff\xfe\"/></PROPERTIES>" },
    { "text after the root", properties + "x" },
    { "root tag past the first look", "<PROPERTIES pad=\"" + std::string (8189 - 15, 'x') + "\xc3\xa9\">" + ann + "</PROPERTIES>" },
    { "utf-16 past the first look", utf16LittleEndian ("<PROPERTIES>" + juce::String::repeatedString (ann, 100) + "</PROPERTIES>") },
    { "binary form", std::string ("PROP\1\0\0\0", 8) },
    { "start tag over 64 KiB", "<PROPERTIES><VALUE name=\"username\" val=\"" + std::string (1 << 16, 'x') + "\"/></PROPERTIES>" },
};
} // namespace

TEST_F (SettingsStoreTest, LivesInTheXdgConfigFolder)
{
    EXPECT_EQ (SettingsStore::getSettingsFile(), home.getConfig().getChildFile ("Ferrowin").getChildFile ("Ferrowin.settings"));
    EXPECT_EQ (SettingsStore::getOlderSettingsFile(),
               home.getConfig().getChildFile ("Quorvel_Ferrowin").getChildFile ("Quorvel_Ferrowin.settings"));
}

TEST_F (SettingsStoreTest, FallsBackToDotConfigWhenTheVariableIsUnsetOrRelative)
{
    for (auto* value : { "", "relative/config", "~/config" })
    {
        setenv ("XDG_CONFIG_HOME", value, 1);
        EXPECT_EQ (SettingsStore::getSettingsFile(), home.root.getChildFile (".config").getChildFile ("Ferrowin").getChildFile ("Ferrowin.settings"))
            << value;
    }

    unsetenv ("XDG_CONFIG_HOME");
    EXPECT_EQ (SettingsStore::getSettingsFile().getParentDirectory().getParentDirectory(), home.root.getChildFile (".config"));
}

TEST_F (SettingsStoreTest, FirstStartWritesExactlyTheFourDefaults)
{
    EXPECT_EQ (settings().getValue ("checkupdates"), "1");
    EXPECT_FALSE (settings().containsKey ("lastchecked"));
    EXPECT_EQ (SettingsStore::getInstance()->getSiteRoot(), "https://www.quorvelsoft.com");

    EXPECT_EQ (closeAndRead(), defaults);
}

TEST_F (SettingsStoreTest, OlderFileAloneIsTakenOverAtOnceAndItsFolderRemoved)
{
    auto older = SettingsStore::getOlderSettingsFile();
    SettingsFiles::write (older, { { "username", "ann@example.com" }, { "password", juce::String::fromUTF8 ("hunter2 \xc3\xa9") }, { "checkupdates", "1" }, { "somethingElse", "kept" } });
    older.getSiblingFile ("notes.txt").replaceWithText ("x");

    SettingsStore::getInstance();

    // On disk at once, before any delayed save.
    auto onDisk = SettingsFiles::read (SettingsStore::getSettingsFile());
    EXPECT_EQ (onDisk["username"], "ann@example.com");
    EXPECT_EQ (onDisk["somethingElse"], "kept");
    EXPECT_TRUE (onDisk["password"].startsWith (SettingsStore::protectedPrefix));
    EXPECT_FALSE (SettingsStore::getSettingsFile().loadFileAsString().contains ("hunter2"));
    EXPECT_FALSE (older.getParentDirectory().exists());

    EXPECT_EQ (SettingsStore::getInstance()->getProtectedValue ("password"), juce::String::fromUTF8 ("hunter2 \xc3\xa9"));
    EXPECT_FALSE (settings().containsKey ("lastMainWindowPos")); // no defaults are added
    EXPECT_EQ (settings().getValue ("lastMainWindowPos", "fallback"), "fallback");
}

TEST_F (SettingsStoreTest, BothFilesUseTheNewOneAndLeaveTheOlderUntouched)
{
    auto older = SettingsStore::getOlderSettingsFile();
    SettingsFiles::write (older, { { "username", "old@example.com" }, { "password", "oldpass" } });
    auto olderText = older.loadFileAsString();
    SettingsFiles::write (SettingsStore::getSettingsFile(), { { "username", "new@example.com" }, { "checkupdates", "1" } });

    EXPECT_EQ (settings().getValue ("username"), "new@example.com");
    EXPECT_EQ (settings().getValue ("password"), "");
    EXPECT_EQ (older.loadFileAsString(), olderText);

    closeAndRead();
    EXPECT_EQ (older.loadFileAsString(), olderText);
}

TEST_F (SettingsStoreTest, ClearTextPasswordAtTheNewPlaceIsReadOnceThenKeptProtected)
{
    SettingsFiles::write (SettingsStore::getSettingsFile(), { { "username", "ann@example.com" }, { "password", "s3cret-pass" }, { "checkupdates", "1" } });

    EXPECT_EQ (SettingsStore::getInstance()->getProtectedValue ("password"), "s3cret-pass");
    EXPECT_FALSE (SettingsStore::getSettingsFile().loadFileAsString().contains ("s3cret-pass")); // replaced at once

    auto values = closeAndRead();
    EXPECT_TRUE (values["password"].startsWith (SettingsStore::protectedPrefix));
    EXPECT_EQ (values.size(), 3u); // nothing else is added to an existing file

    EXPECT_EQ (SettingsStore::getInstance()->getProtectedValue ("password"), "s3cret-pass"); // and read again next time
}

TEST_F (SettingsStoreTest, KeysAreCaseSensitive)
{
    SettingsFiles::write (SettingsStore::getSettingsFile(), { { "CheckUpdates", "0" }, { "checkUpdates", "0" }, { "LASTCHECKED", "5" } });

    EXPECT_EQ (settings().getValue ("checkupdates", "1"), "1");
    EXPECT_EQ (settings().getValue ("lastchecked", "0"), "0");
    EXPECT_EQ (settings().getValue ("CheckUpdates"), "0");
}

TEST_F (SettingsStoreTest, ProtectedValuesNeverReachTheFileInClearText)
{
    auto* store = SettingsStore::getInstance();
    store->setProtectedValue ("password", "correct horse battery staple");
    EXPECT_EQ (store->getProtectedValue ("password"), "correct horse battery staple");

    auto stored = settings().getValue ("password");
    EXPECT_TRUE (stored.startsWith (SettingsStore::protectedPrefix));

    // A fresh nonce each time: the same text never gives the same stored value.
    store->setProtectedValue ("password", "correct horse battery staple");
    EXPECT_NE (settings().getValue ("password"), stored);

    store->setProtectedValue ("password", {});
    EXPECT_EQ (settings().getValue ("password"), "");
    EXPECT_EQ (store->getProtectedValue ("password"), "");

    store->setProtectedValue ("password", "correct horse battery staple");
    auto values = closeAndRead();
    EXPECT_FALSE (SettingsStore::getSettingsFile().loadFileAsString().contains ("horse"));
    EXPECT_TRUE (values["password"].startsWith (SettingsStore::protectedPrefix));
}

TEST_F (SettingsStoreTest, ValuesThatCannotBeUnprotectedReadAsEmpty)
{
    auto* store = SettingsStore::getInstance();
    store->setProtectedValue ("password", "hunter2");
    auto good = settings().getValue ("password");
    auto prefix = juce::String (SettingsStore::protectedPrefix);

    // A changed byte in the middle of the Base64 text.
    auto body = good.substring (prefix.length());
    auto middle = body.length() / 2;
    auto flipped = body.substring (0, middle) + (body[middle] == 'A' ? "B" : "A") + body.substring (middle + 1);

    for (auto& value : { prefix + flipped, prefix + "not base64 !", prefix, prefix + "AAAA", juce::String ("hunter2") })
    {
        settings().setValue ("password", value);
        EXPECT_EQ (store->getProtectedValue ("password"), "") << value;
    }

    // Another user's key (here: a new key) cannot read it either.
    settings().setValue ("password", good);
    ASSERT_TRUE (DataProtection::getKeyFile().deleteFile());
    juce::MemoryBlock ignored;
    ASSERT_TRUE (DataProtection::protect (juce::MemoryBlock ("x", 1), ignored));
    EXPECT_EQ (store->getProtectedValue ("password"), "");
}

TEST_F (SettingsStoreTest, FailedProtectionRemembersNothing)
{
    // A key file that others may read is refused.
    auto key = DataProtection::getKeyFile();
    key.getParentDirectory().createDirectory();
    key.replaceWithData ("0123456789abcdef0123456789abcdef", 32);
    chmod (key.getFullPathName().toRawUTF8(), 0644);

    SettingsFiles::write (SettingsStore::getSettingsFile(), { { "password", "clear-old" } });
    EXPECT_EQ (SettingsStore::getInstance()->getProtectedValue ("password"), "");
    EXPECT_FALSE (SettingsStore::getSettingsFile().loadFileAsString().contains ("clear-old"));

    SettingsStore::getInstance()->setProtectedValue ("password", "typed-now");
    EXPECT_EQ (settings().getValue ("password"), "");
    EXPECT_FALSE (closeAndRead()["password"].contains ("typed-now"));
}

TEST_F (SettingsStoreTest, OlderFolderStaysWhenTheNewFileCannotBeSaved)
{
    auto older = SettingsStore::getOlderSettingsFile();
    SettingsFiles::write (older, { { "username", "ann@example.com" }, { "password", "hunter2" } });

    // A plain file where the new folder should be: the new file cannot be written.
    home.getConfig().getChildFile ("Ferrowin").replaceWithText ("in the way");

    EXPECT_EQ (settings().getValue ("username"), "ann@example.com");
    EXPECT_TRUE (older.existsAsFile());
    EXPECT_EQ (SettingsFiles::read (older)["username"], "ann@example.com");
}

TEST_F (SettingsStoreTest, OlderFolderThatIsALinkIsNotRemoved)
{
    auto elsewhere = home.root.getChildFile ("elsewhere");
    SettingsFiles::write (elsewhere.getChildFile ("Quorvel_Ferrowin.settings"), { { "username", "ann@example.com" } });
    elsewhere.getChildFile ("precious.txt").replaceWithText ("keep me");
    home.getConfig().createDirectory();
    ASSERT_TRUE (elsewhere.createSymbolicLink (home.getConfig().getChildFile ("Quorvel_Ferrowin"), false));

    EXPECT_EQ (settings().getValue ("username"), "ann@example.com");
    EXPECT_TRUE (SettingsStore::getSettingsFile().existsAsFile());
    EXPECT_TRUE (home.getConfig().getChildFile ("Quorvel_Ferrowin").isSymbolicLink());
    EXPECT_TRUE (elsewhere.getChildFile ("Quorvel_Ferrowin.settings").existsAsFile());
    EXPECT_TRUE (elsewhere.getChildFile ("precious.txt").existsAsFile());
}

TEST_F (SettingsStoreTest, UnreadableOlderFileIsKept)
{
    auto older = SettingsStore::getOlderSettingsFile();
    older.getParentDirectory().createDirectory();
    older.replaceWithText ("<PROPERTIES><VALUE name=\"username\" val=\"ann");

    SettingsStore::getInstance();
    EXPECT_TRUE (SettingsStore::getSettingsFile().existsAsFile());
    EXPECT_TRUE (older.existsAsFile());
}

TEST_F (SettingsStoreTest, CorruptSettingsFileGetsNoDefaultsAndIsReplacedOnSave)
{
    SettingsStore::getSettingsFile().getParentDirectory().createDirectory();
    SettingsStore::getSettingsFile().replaceWithText ("\x01\x02 not a settings file");

    EXPECT_EQ (settings().getAllProperties().size(), 0);
    EXPECT_EQ (settings().getValue ("checkupdates", "1"), "1");

    settings().setValue ("username", "ann@example.com");
    EXPECT_EQ (closeAndRead(), (SettingsFiles::Values { { "username", "ann@example.com" } }));
}

TEST_F (SettingsStoreTest, SiteRootIsReadAtEachUseAndNeverWritten)
{
    auto* store = SettingsStore::getInstance();
    EXPECT_EQ (store->getSiteRoot(), "https://www.quorvelsoft.com");

    settings().setValue ("siteroot", "https://localhost:8443/");
    EXPECT_EQ (store->getSiteRoot(), "https://localhost:8443");

    settings().removeValue ("siteroot");
    EXPECT_EQ (store->getSiteRoot(), "https://www.quorvelsoft.com");
    EXPECT_EQ (closeAndRead(), defaults);
}

TEST_F (SettingsStoreTest, StoreCanBeCreatedAgainAfterDeletion)
{
    settings().setValue ("username", "ann@example.com");
    SettingsStore::deleteInstance();
    EXPECT_EQ (SettingsStore::getInstanceWithoutCreating(), nullptr);
    EXPECT_EQ (settings().getValue ("username"), "ann@example.com");
}

TEST_F (SettingsStoreTest, FilesThatFailTheCheckCountAsCorrupt)
{
    auto file = SettingsStore::getSettingsFile();

    for (const auto& c : unreadableFiles)
    {
        writeBytes (file, c.bytes);

        EXPECT_EQ (settings().getAllProperties().size(), 0) << c.name;
        EXPECT_EQ (settings().getValue ("checkupdates", "1"), "1") << c.name;

        // The file is left as it is until the next save replaces it.
        EXPECT_EQ (file.getSize(), (juce::int64) c.bytes.size()) << c.name;
        EXPECT_EQ (file.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1) << c.name;

        settings().setValue ("username", "new@example.com");
        EXPECT_EQ (closeAndRead(), (SettingsFiles::Values { { "username", "new@example.com" } })) << c.name;
    }
}

TEST_F (SettingsStoreTest, StrictlyWellFormedFilesAreRead)
{
    const auto longName = juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), 10000);

    const FileCase files[] = {
        { "plain", properties },
        { "declaration and byte-order mark", "\xef\xbb\xbf<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + properties },
        { "processing instruction before the root", "<?pi x?>" + properties },
        { "utf-16", utf16LittleEndian (properties) },
        { "long value after the root tag", "<PROPERTIES><VALUE name=\"pad\" val=\"" + longName.toStdString() + "\"/>" + ann + "</PROPERTIES>" },
    };

    for (const auto& c : files)
    {
        writeBytes (SettingsStore::getSettingsFile(), c.bytes);
        EXPECT_EQ (settings().getValue ("username"), "ann@example.com") << c.name;
        SettingsStore::deleteInstance();
    }

    EXPECT_EQ (settings().getValue ("pad"), longName);
}

TEST_F (SettingsStoreTest, UnreadableOlderFileLeavesItsFolderAndTheNewFileGetsTheDefaults)
{
    auto older = SettingsStore::getOlderSettingsFile();

    std::vector<FileCase> cases (std::begin (unreadableFiles), std::end (unreadableFiles));
    cases.push_back ({ "another root", "<OTHER>" + ann + "</OTHER>" });
    cases.push_back ({ "cut short", "<PROPERTIES>" + ann });

    for (const auto& c : cases)
    {
        writeBytes (older, c.bytes);

        EXPECT_EQ (settings().getValue ("checkupdates"), "1") << c.name;
        EXPECT_EQ (SettingsFiles::read (SettingsStore::getSettingsFile()), defaults) << c.name; // written at once
        EXPECT_EQ (closeAndRead(), defaults) << c.name;

        EXPECT_EQ (older.getSize(), (juce::int64) c.bytes.size()) << c.name;

        // Not tried again once the new file exists.
        settings().setValue ("username", "new@example.com");
        EXPECT_EQ (closeAndRead()["username"], "new@example.com") << c.name;
        EXPECT_TRUE (older.existsAsFile()) << c.name;

        SettingsStore::getSettingsFile().deleteFile();
    }
}

TEST_F (SettingsStoreTest, ValuesTheSaveCannotTakeAreDropped)
{
    struct ValueCase
    {
        const char* name;
        juce::String value;
        bool kept;
    };

    const auto namesOfAttributes = [] (int count)
    {
        juce::StringArray attributes;

        for (int i = 0; i < count; ++i)
            attributes.add ("a" + juce::String (i) + "=\"\"");

        return attributes.joinIntoString (" ");
    };

    const ValueCase cases[] = {
        { "address", "ann@example.com", true },
        { "address in brackets", "<ann@example.com>", true },
        { "element", "<a>x</a>", true },
        { "control characters", juce::String::fromUTF8 ("a\x01"
                                                        "b\x1f"
                                                        "c\xef\xbf\xbe"),
          true },
        { "processing instruction and text", "<r><?pi?>a", false },
        { "empty processing instruction", "<r><?"
                                          "?>a",
          false },
        { "deep nesting", juce::String::repeatedString ("<a>", 31) + juce::String::repeatedString ("</a>", 31), false },
        { "doctype", "<!DOCTYPE a [<!ENTITY e \"&e;\">]><a>&e;</a>", false },
        { "hexadecimal reference cut short", "<a>&#x41", false },
        { "element the check refuses", "<1/>", false },
        { "repeated attribute", "<a b=\"1\" b=\"2\"/>", false },
        { "long", juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), 10000), true }, // each written as &#233;
        { "long and plain", juce::String::repeatedString ("x", 65000), true },
        { "too long for its tag", juce::String::repeatedString ("x", 65536), false },
        { "element with too many names", "<a " + namesOfAttributes (1021) + "/>", false }, // with PROPERTIES, VALUE, name, val and a
        { "element with as many names as may be", "<a " + namesOfAttributes (1019) + "/>", true },
    };

    for (const auto& c : cases)
    {
        settings().setValue ("username", c.value);
        settings().setValue ("checkupdates", "0");
        SettingsStore::deleteInstance();

        EXPECT_EQ (settings().getValue ("checkupdates"), "0") << c.name; // the file is still read
        EXPECT_EQ (settings().containsKey ("username"), c.kept) << c.name;

        if (c.kept)
            EXPECT_EQ (settings().getValue ("username"), c.value) << c.name;

        settings().removeValue ("username");
    }
}

TEST_F (SettingsStoreTest, UnsafeValuesReadFromAFileAreNotSavedAgain)
{
    writeBytes (SettingsStore::getSettingsFile(),
                "<PROPERTIES><VALUE name=\"bad\" val=\"&lt;r&gt;&lt;?pi?&gt;a\"/><VALUE name=\"control\" val=\"a&#1;b\"/>" + ann + "</PROPERTIES>");

    EXPECT_EQ (settings().getValue ("control"), juce::String::fromUTF8 ("a\x01"
                                                                        "b"));
    settings().setValue ("checkupdates", "1");

    EXPECT_EQ (closeAndRead(), (SettingsFiles::Values { { "username", "ann@example.com" }, { "control", juce::String::fromUTF8 ("a\x01"
                                                                                                                                "b") },
                                                        { "checkupdates", "1" } }));
}
