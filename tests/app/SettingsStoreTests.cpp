/*
 * Tests the settings store against files in a scratch home: where the file lives, taking over the
 * older file, protected values, a strict reader that treats malformed or oversized files as
 * corrupt, caps, file modes and the delayed save. The first settings() call creates the store, and
 * deleting the store writes it. So a test writes bytes first, calls settings() to load them, and
 * then calls deleteInstance or closeAndRead to save and read back. Several tests loop over cases
 * and delete the store between them, so that each case loads afresh.
 */
#include <gtest/gtest.h>

#include "app/SettingsStore.h"
#include "platform/DataProtection.h"
#include "platform/StrictXml.h"
#include "tests/app/ScratchHome.h"
#include "tests/app/SettingsFiles.h"

#include <functional>
#include <iostream>
#include <sys/stat.h>

namespace
{
class SettingsStoreTest : public ::testing::Test
{
protected:
    // Runs before the home member is destroyed, so the store's final save still lands in the
    // scratch home.
    ~SettingsStoreTest() override { SettingsStore::deleteInstance(); }

    // The first call creates the store, which loads whatever file is in place at that moment.
    static SettingsFile& settings() { return SettingsStore::getInstance()->getSettingsFile(); }

    // Deletes the store, which writes every pending change, and reads the file back.
    static SettingsFiles::Values closeAndRead()
    {
        SettingsStore::deleteInstance();
        return SettingsFiles::read (SettingsStore::getSettingsFileLocation());
    }

    ScratchHome home;
};

// The exact values a first start writes; lastchecked is not among them.
const SettingsFiles::Values defaults { { "lastMainWindowPos", "" }, { "username", "" }, { "password", "" }, { "checkupdates", "1" } };

// Writes raw bytes, unlike SettingsFiles::write, so malformed or non-XML content can be put in
// place.
void writeBytes (const juce::File& file, const std::string& bytes)
{
    file.getParentDirectory().createDirectory();
    file.replaceWithData (bytes.data(), bytes.size());
}

std::string utf16LittleEndian (const juce::String& text)
{
    // The little-endian byte-order mark. Each character then adds its low byte and then its high
    // byte, so '<' becomes 3C 00. Only characters below U+10000 fit, which covers the ASCII text
    // given here.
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

// A valid entry for the username key; most cases check whether it is read.
const std::string ann = "<VALUE name=\"username\" val=\"ann@example.com\"/>";
const std::string properties = "<PROPERTIES>" + ann + "</PROPERTIES>";

// Files that the framework's reader hangs on, overflows its stack with or reads past the end of,
// and others that are not strictly well-formed: all of them are corrupt.
const FileCase corruptFiles[] = {
    { "empty processing instruction", "<PROPERTIES><?"
                                      "?>x" },
    { "processing instruction and text", "<PROPERTIES>" + ann + "<?pi x?>x</PROPERTIES>" },
    { "deep nesting", "<PROPERTIES>" + juce::String::repeatedString ("<a>", 50000).toStdString() + juce::String::repeatedString ("</a>", 50000).toStdString() + "</PROPERTIES>" },
    { "doctype", "<!DOCTYPE PROPERTIES>" + properties },
    { "entity", "<!DOCTYPE PROPERTIES [<!ENTITY e \"ann\">]><PROPERTIES><VALUE name=\"username\" val=\"&e;\"/></PROPERTIES>" },
    { "truncated entity", "<PROPERTIES><VALUE name=\"username\" val=\"a&#x" },
    { "not utf-8", "<PROPERTIES><VALUE name=\"username\" val=\"\xff\xfe\"/></PROPERTIES>" },
    { "text after the root", properties + "x" },
    { "utf-16 lone surrogate", utf16LittleEndian ("<PROPERTIES>") + std::string ("\x00\xd8", 2) + utf16LittleEndian ("</PROPERTIES>").substr (2) },
    { "binary form", std::string ("PROP\1\0\0\0", 8) },
    { "another root", "<OTHER>" + ann + "</OTHER>" },
    { "reference to no character", "<PROPERTIES><VALUE name=\"username\" val=\"a&#0;b\"/></PROPERTIES>" },
    { "value over its cap", "<PROPERTIES><VALUE name=\"username\" val=\"" + std::string (SettingsFormat::maxTextBytes + 1, 'x') + "\"/></PROPERTIES>" },
};

// A missing or empty file gives an empty string, so a copy that was never made compares unequal to
// every case's bytes.
std::string readBytes (const juce::File& file)
{
    juce::MemoryBlock data;
    file.loadFileAsData (data);
    return data.isEmpty() ? std::string() : std::string (static_cast<const char*> (data.getData()), data.getSize());
}

// A file of count values, each of the given size, whose values all end in their number.
std::string fileOfValues (int count, size_t valueBytes)
{
    std::string text = "<PROPERTIES>";

    for (int i = 0; i < count; ++i)
    {
        const auto number = std::to_string (i);
        // Keys run from k0 to k(count-1). Each value is padded with v up to valueBytes, so for i
        // 12 and 300 bytes the value is 298 v followed by 12. valueBytes must be at least the
        // number's digit count.
        text += "<VALUE name=\"k" + number + "\" val=\"" + std::string (valueBytes - number.size(), 'v') + number + "\"/>";
    }

    return text + "</PROPERTIES>";
}

// The time that f takes, in milliseconds.
template <typename Function>
double millisecondsFor (Function&& f)
{
    const auto start = juce::Time::getMillisecondCounterHiRes();
    f();
    return juce::Time::getMillisecondCounterHiRes() - start;
}
} // namespace

TEST_F (SettingsStoreTest, LivesInTheXdgConfigFolder)
{
    // The new file sits in its own folder under XDG_CONFIG_HOME, and the older location uses a
    // second folder and file name there.
    EXPECT_EQ (SettingsStore::getSettingsFileLocation(), home.getConfig().getChildFile ("Ferrowin").getChildFile ("Ferrowin.settings"));
    EXPECT_EQ (SettingsStore::getOlderSettingsFileLocation(),
               home.getConfig().getChildFile ("Quorvel_Ferrowin").getChildFile ("Quorvel_Ferrowin.settings"));
}

TEST_F (SettingsStoreTest, FallsBackToDotConfigWhenTheVariableIsUnsetOrRelative)
{
    // Empty, relative and tilde values are not absolute paths, so each falls back to .config under
    // HOME.
    for (auto* value : { "", "relative/config", "~/config" })
    {
        setenv ("XDG_CONFIG_HOME", value, 1);
        EXPECT_EQ (SettingsStore::getSettingsFileLocation(), home.root.getChildFile (".config").getChildFile ("Ferrowin").getChildFile ("Ferrowin.settings"))
            << value;
    }

    // Leaving the variable unset behaves the same way.
    unsetenv ("XDG_CONFIG_HOME");
    EXPECT_EQ (SettingsStore::getSettingsFileLocation().getParentDirectory().getParentDirectory(), home.root.getChildFile (".config"));
}

// With no file yet, the store starts from the defaults and reports the built-in site root.
TEST_F (SettingsStoreTest, FirstStartWritesExactlyTheFourDefaults)
{
    EXPECT_EQ (settings().getValue ("checkupdates"), "1");
    EXPECT_FALSE (settings().containsKey ("lastchecked"));
    EXPECT_EQ (SettingsStore::getInstance()->getSiteRoot(), "https://www.quorvelsoft.com");

    EXPECT_EQ (closeAndRead(), defaults);
}

TEST_F (SettingsStoreTest, OlderFileAloneIsTakenOverAtOnceAndItsFolderRemoved)
{
    auto older = SettingsStore::getOlderSettingsFileLocation();
    // Besides the known keys, an unknown key and a stray file are put in place. They show that the
    // key is carried over while the whole older folder goes.
    SettingsFiles::write (older, { { "username", "ann@example.com" }, { "password", juce::String::fromUTF8 ("hunter2 \xc3\xa9") }, { "checkupdates", "1" }, { "somethingElse", "kept" } });
    older.getSiblingFile ("notes.txt").replaceWithText ("x");

    // Creating the store alone triggers the takeover.
    SettingsStore::getInstance();

    // On disk at once, before any delayed save.
    auto onDisk = SettingsFiles::read (SettingsStore::getSettingsFileLocation());
    EXPECT_EQ (onDisk["username"], "ann@example.com");
    EXPECT_EQ (onDisk["somethingElse"], "kept");
    EXPECT_TRUE (onDisk["password"].startsWith (SettingsStore::protectedPrefix));
    EXPECT_FALSE (SettingsStore::getSettingsFileLocation().loadFileAsString().contains ("hunter2"));
    EXPECT_FALSE (older.getParentDirectory().exists());

    EXPECT_EQ (SettingsStore::getInstance()->getProtectedValue ("password"), juce::String::fromUTF8 ("hunter2 \xc3\xa9"));
    // A taken-over file gets no defaults, so a missing key still falls back to the caller's value.
    EXPECT_FALSE (settings().containsKey ("lastMainWindowPos")); // no defaults are added
    EXPECT_EQ (settings().getValue ("lastMainWindowPos", "fallback"), "fallback");
}

TEST_F (SettingsStoreTest, BothFilesUseTheNewOneAndLeaveTheOlderUntouched)
{
    auto older = SettingsStore::getOlderSettingsFileLocation();
    SettingsFiles::write (older, { { "username", "old@example.com" }, { "password", "oldpass" } });
    auto olderText = older.loadFileAsString();
    SettingsFiles::write (SettingsStore::getSettingsFileLocation(), { { "username", "new@example.com" }, { "checkupdates", "1" } });

    EXPECT_EQ (settings().getValue ("username"), "new@example.com");
    // The password exists only in the older file and is not merged, so the new file's missing key
    // reads as empty.
    EXPECT_EQ (settings().getValue ("password"), "");
    EXPECT_EQ (older.loadFileAsString(), olderText);

    closeAndRead();
    EXPECT_EQ (older.loadFileAsString(), olderText);
}

TEST_F (SettingsStoreTest, ClearTextPasswordAtTheNewPlaceIsReadOnceThenKeptProtected)
{
    SettingsFiles::write (SettingsStore::getSettingsFileLocation(), { { "username", "ann@example.com" }, { "password", "s3cret-pass" }, { "checkupdates", "1" } });

    // Reading a clear-text value returns it and also rewrites the file with the protected form at
    // once.
    EXPECT_EQ (SettingsStore::getInstance()->getProtectedValue ("password"), "s3cret-pass");
    EXPECT_FALSE (SettingsStore::getSettingsFileLocation().loadFileAsString().contains ("s3cret-pass")); // replaced at once

    auto values = closeAndRead();
    EXPECT_TRUE (values["password"].startsWith (SettingsStore::protectedPrefix));
    EXPECT_EQ (values.size(), 3u); // nothing else is added to an existing file

    EXPECT_EQ (SettingsStore::getInstance()->getProtectedValue ("password"), "s3cret-pass"); // and read again next time
}

TEST_F (SettingsStoreTest, KeysAreCaseSensitive)
{
    SettingsFiles::write (SettingsStore::getSettingsFileLocation(), { { "CheckUpdates", "0" }, { "checkUpdates", "0" }, { "LASTCHECKED", "5" } });

    // Keys that differ only in case do not answer the lowercase lookups, so the fallbacks come
    // back.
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

    // An empty value is stored as an empty string, without the prefix.
    store->setProtectedValue ("password", {});
    EXPECT_EQ (settings().getValue ("password"), "");
    EXPECT_EQ (store->getProtectedValue ("password"), "");

    store->setProtectedValue ("password", "correct horse battery staple");
    auto values = closeAndRead();
    EXPECT_FALSE (SettingsStore::getSettingsFileLocation().loadFileAsString().contains ("horse"));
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
    // Swapping A and B makes sure the character differs from the original.
    auto flipped = body.substring (0, middle) + (body[middle] == 'A' ? "B" : "A") + body.substring (middle + 1);

    // A tampered body, text that is not Base64, the prefix with nothing after it, a very short
    // body and a value without the prefix all read as empty.
    for (auto& value : { prefix + flipped, prefix + "not base64 !", prefix, prefix + "AAAA", juce::String ("hunter2") })
    {
        settings().setValue ("password", value);
        EXPECT_EQ (store->getProtectedValue ("password"), "") << value;
    }

    // Another user's key (here: a new key) cannot read it either.
    settings().setValue ("password", good);
    // Deleting the key file and protecting once creates a new key, under which the old stored
    // value no longer unprotects.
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
    // Thirty-two bytes are written as the key, and then its mode is opened to others.
    key.replaceWithData ("0123456789abcdef0123456789abcdef", 32);
    chmod (key.getFullPathName().toRawUTF8(), 0644);

    SettingsFiles::write (SettingsStore::getSettingsFileLocation(), { { "password", "clear-old" } });
    // With the key refused, a clear-text password neither reads back nor stays in the file.
    EXPECT_EQ (SettingsStore::getInstance()->getProtectedValue ("password"), "");
    EXPECT_FALSE (SettingsStore::getSettingsFileLocation().loadFileAsString().contains ("clear-old"));

    SettingsStore::getInstance()->setProtectedValue ("password", "typed-now");
    // Protection fails, so nothing is stored, not even the clear text.
    EXPECT_EQ (settings().getValue ("password"), "");
    EXPECT_FALSE (closeAndRead()["password"].contains ("typed-now"));
}

TEST_F (SettingsStoreTest, OlderFolderStaysWhenTheNewFileCannotBeSaved)
{
    auto older = SettingsStore::getOlderSettingsFileLocation();
    SettingsFiles::write (older, { { "username", "ann@example.com" }, { "password", "hunter2" } });

    // A plain file where the new folder should be: the new file cannot be written.
    home.getConfig().getChildFile ("Ferrowin").replaceWithText ("in the way");

    // The older values are still read even though the new file cannot be written, and the older
    // file stays in place.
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
    // The older folder is a symbolic link to a folder elsewhere that holds the older file and
    // another file.
    ASSERT_TRUE (elsewhere.createSymbolicLink (home.getConfig().getChildFile ("Quorvel_Ferrowin"), false));

    EXPECT_EQ (settings().getValue ("username"), "ann@example.com");
    EXPECT_TRUE (SettingsStore::getSettingsFileLocation().existsAsFile());
    // The takeover still writes the new file, but removes neither the link nor anything it points
    // to.
    EXPECT_TRUE (home.getConfig().getChildFile ("Quorvel_Ferrowin").isSymbolicLink());
    EXPECT_TRUE (elsewhere.getChildFile ("Quorvel_Ferrowin.settings").existsAsFile());
    EXPECT_TRUE (elsewhere.getChildFile ("precious.txt").existsAsFile());
}

TEST_F (SettingsStoreTest, CorruptOlderFileIsKept)
{
    auto older = SettingsStore::getOlderSettingsFileLocation();
    older.getParentDirectory().createDirectory();
    // An unterminated value makes the older file corrupt.
    older.replaceWithText ("<PROPERTIES><VALUE name=\"username\" val=\"ann");

    SettingsStore::getInstance();
    // The new file is still created, and the older one is kept.
    EXPECT_TRUE (SettingsStore::getSettingsFileLocation().existsAsFile());
    EXPECT_TRUE (older.existsAsFile());
}

TEST_F (SettingsStoreTest, CorruptSettingsFileGetsNoDefaultsAndIsReplacedOnSave)
{
    SettingsStore::getSettingsFileLocation().getParentDirectory().createDirectory();
    SettingsStore::getSettingsFileLocation().replaceWithText ("\x01\x02 not a settings file");

    // A corrupt file loads as no values at all, not even defaults, so fallbacks apply.
    EXPECT_EQ (settings().getAllProperties().size(), 0);
    EXPECT_EQ (settings().getValue ("checkupdates", "1"), "1");

    settings().setValue ("username", "ann@example.com");
    // The first save replaces it with only what was set.
    EXPECT_EQ (closeAndRead(), (SettingsFiles::Values { { "username", "ann@example.com" } }));
}

TEST_F (SettingsStoreTest, SiteRootIsReadAtEachUseAndNeverWritten)
{
    auto* store = SettingsStore::getInstance();
    EXPECT_EQ (store->getSiteRoot(), "https://www.quorvelsoft.com");

    settings().setValue ("siteroot", "https://localhost:8443/");
    // The trailing slash is dropped from the stored root.
    EXPECT_EQ (store->getSiteRoot(), "https://localhost:8443");

    settings().removeValue ("siteroot");
    EXPECT_EQ (store->getSiteRoot(), "https://www.quorvelsoft.com");
    // The value was removed, so the file matches the defaults, with no root written.
    EXPECT_EQ (closeAndRead(), defaults);
}

TEST_F (SettingsStoreTest, StoreCanBeCreatedAgainAfterDeletion)
{
    settings().setValue ("username", "ann@example.com");
    SettingsStore::deleteInstance();
    // After deletion no instance exists until settings() creates a new one, which loads the saved
    // value.
    EXPECT_EQ (SettingsStore::getInstanceWithoutCreating(), nullptr);
    EXPECT_EQ (settings().getValue ("username"), "ann@example.com");
}

// Runs every corrupt file in turn through loading, saving and the copy kept beside it.
TEST_F (SettingsStoreTest, FilesThatFailTheCheckCountAsCorrupt)
{
    auto file = SettingsStore::getSettingsFileLocation();

    for (const auto& c : corruptFiles)
    {
        writeBytes (file, c.bytes);

        EXPECT_EQ (settings().getAllProperties().size(), 0) << c.name;
        EXPECT_EQ (settings().getValue ("checkupdates", "1"), "1") << c.name;

        // The file is left as it is until the next save replaces it.
        EXPECT_EQ (file.getSize(), (juce::int64) c.bytes.size()) << c.name;
        // A single entry shows that loading makes no copy or temporary file.
        EXPECT_EQ (file.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1) << c.name;

        settings().setValue ("username", "new@example.com");
        EXPECT_EQ (closeAndRead(), (SettingsFiles::Values { { "username", "new@example.com" } })) << c.name;

        // Kept beside it when the save replaced it.
        const auto copy = SettingsFile::getCorruptCopy (file);
        EXPECT_EQ (readBytes (copy), c.bytes) << c.name;
        // Removed so that the next case starts with only the settings file.
        copy.deleteFile();
    }
}

// Each well-formed file must yield the username entry.
TEST_F (SettingsStoreTest, StrictlyWellFormedFilesAreRead)
{
    // Ten thousand two-byte characters, so the value is 20,000 bytes in UTF-8.
    const auto longName = juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), 10000);

    const FileCase files[] = {
        { "plain", properties },
        { "declaration and byte-order mark", "\xef\xbb\xbf<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + properties },
        { "processing instruction before the root", "<?pi x?>" + properties },
        { "utf-16", utf16LittleEndian (properties) },
        { "long root tag", "<PROPERTIES pad=\"" + std::string (8189 - 15, 'x') + "\xc3\xa9\">" + ann + "</PROPERTIES>" },
        { "long utf-16", utf16LittleEndian ("<PROPERTIES>" + juce::String::repeatedString (ann, 100) + "</PROPERTIES>") },
        { "start tag over 64 KiB", "<PROPERTIES><VALUE name=\"pad\" val=\"" + std::string (1 << 16, 'x') + "\"/>" + ann + "</PROPERTIES>" },
        { "element value the framework's writer crashes on", "<PROPERTIES><VALUE name=\"a\"><x>t<y><z/></y></x></VALUE>" + ann + "</PROPERTIES>" },
        { "long value after the root tag", "<PROPERTIES><VALUE name=\"pad\" val=\"" + longName.toStdString() + "\"/>" + ann + "</PROPERTIES>" },
    };

    for (const auto& c : files)
    {
        writeBytes (SettingsStore::getSettingsFileLocation(), c.bytes);
        EXPECT_EQ (settings().getValue ("username"), "ann@example.com") << c.name;
        // Deleted each round so that the next case's bytes are loaded, not the store already in
        // memory.
        SettingsStore::deleteInstance();
    }

    // The loop's last deletion leaves no store, so this call loads the last case's file again and
    // checks its long value.
    EXPECT_EQ (settings().getValue ("pad"), longName);
}

TEST_F (SettingsStoreTest, CorruptOlderFileLeavesItsFolderAndTheNewFileGetsTheDefaults)
{
    auto older = SettingsStore::getOlderSettingsFileLocation();

    // The older file is tested with every corrupt case plus a truncated one.
    std::vector<FileCase> cases (std::begin (corruptFiles), std::end (corruptFiles));
    cases.push_back ({ "cut short", "<PROPERTIES>" + ann });

    for (const auto& c : cases)
    {
        writeBytes (older, c.bytes);

        EXPECT_EQ (settings().getValue ("checkupdates"), "1") << c.name;
        EXPECT_EQ (SettingsFiles::read (SettingsStore::getSettingsFileLocation()), defaults) << c.name; // written at once
        EXPECT_EQ (closeAndRead(), defaults) << c.name;

        // The older file keeps its size, so it was not rewritten.
        EXPECT_EQ (older.getSize(), (juce::int64) c.bytes.size()) << c.name;

        // Not tried again once the new file exists.
        settings().setValue ("username", "new@example.com");
        // With the new file in place, the second store loads it rather than the corrupt older one,
        // and the older file remains.
        EXPECT_EQ (closeAndRead()["username"], "new@example.com") << c.name;
        EXPECT_TRUE (older.existsAsFile()) << c.name;

        // Removing the new file makes the next case take over the older file again.
        SettingsStore::getSettingsFileLocation().deleteFile();
    }
}

TEST_F (SettingsStoreTest, TypedEmailsComeBackExactlyAfterARestart)
{
    // Each entry is a name and a value typed as an e-mail address. The last is 25 × 1024
    // repetitions of four bytes, 102,400 bytes, plus a closing element.
    const std::pair<const char*, juce::String> emails[] = {
        { "address", "ann@example.com" },
        { "text before and after elements", "<x>t<y><z/></y></x>" },
        { "element then address", "<b>x</b>@example.com" },
        { "processing instruction", "<?pi x?>joe@example.com" },
        { "leading blank", " ann@example.com" },
        { "blanks and line breaks", "\t ann@example.com \r\n" },
        { "invalid markup", "<a><b></a>&#x41 &bogus; <!DOCTYPE a [<!ENTITY e \"&e;\">]>" },
        { "cut-short reference", "a&#x41" },
        { "deep nesting", juce::String::repeatedString ("<a>", 50) + juce::String::repeatedString ("</a>", 50) },
        { "control characters and non-characters", juce::String::fromUTF8 ("a\x01"
                                                                           "b\x1f"
                                                                           "c\xef\xbf\xbe\xc3\xa9\xf0\x9f\x98\x80") },
        { "100 KB", juce::String::repeatedString ("ann.", 25 * 1024) + "<b>@example.com</b>" },
    };

    for (const auto& [name, email] : emails)
    {
        settings().setValue ("username", email);
        // Saving and reloading must give back the exact string, markup, blanks and control
        // characters included.
        SettingsStore::deleteInstance();

        EXPECT_EQ (settings().getValue ("username"), email) << name;
        EXPECT_EQ (settings().getValue ("checkupdates"), "1") << name; // the file is read whole

        // The framework's own reader gets it too.
        juce::PropertiesFile::Options options;
        // doNotSave keeps the framework's reader from writing the file back.
        options.doNotSave = true;
        EXPECT_EQ (juce::PropertiesFile (SettingsStore::getSettingsFileLocation(), options).getValue ("username"), email) << name;

        SettingsStore::deleteInstance();
    }
}

// The hand-written file holds escaped text, control-character references, and values written as
// child elements instead of a val attribute.
TEST_F (SettingsStoreTest, ValuesOfOtherKeysAndElementValuesAreWrittenBackAsRead)
{
    // 70 × 1024 / 8 = 8,960 copies of an eight-byte element, 71,680 bytes in all.
    const auto big = juce::String::repeatedString ("<i>t</i>", 70 * 1024 / 8);
    writeBytes (SettingsStore::getSettingsFileLocation(),
                "<PROPERTIES><VALUE name=\"pi\" val=\"&lt;r&gt;&lt;?pi?&gt;a\"/><VALUE name=\"control\" val=\"a&#1;b&#xFFFE;\"/>"
                "<VALUE name=\"crash\">\n  <x a=\"1&amp;&#9;\">t<y><z/></y><![CDATA[<c>]]></x>\n</VALUE>"
                "<VALUE name=\"text\">  t&#233;xt &amp; <b/></VALUE>"
                "<VALUE name=\"big\"><o>"
                    + big.toStdString() + "</o></VALUE>" + ann + "</PROPERTIES>");

    // A value held as elements reads as its first child's text form, as the framework reads it.
    const SettingsFiles::Values expected {
        { "pi", "<r><?pi?>a" },
        { "control", juce::String::fromUTF8 ("a\x01"
                                             "b\xef\xbf\xbe") },
        { "crash", "<x a=\"1&amp;&#9;\">t<y><z/></y>&lt;c&gt;</x>" },
        { "text", "  t&#233;xt &amp; " },
        { "big", "<o>" + big + "</o>" },
        { "username", "ann@example.com" },
    };

    // Checked first as loaded from the hand-written file.
    for (const auto& [key, value] : expected)
        EXPECT_EQ (settings().getValue (key), value) << key;

    // A change, so that deleting the store writes the file and the second check reads what was
    // written.
    settings().setValue ("checkupdates", "1");
    SettingsStore::deleteInstance();

    for (const auto& [key, value] : expected)
        EXPECT_EQ (settings().getValue (key), value) << key;
}

// Each case is loaded and saved, with both steps timed.
TEST_F (SettingsStoreTest, FilesAtTheCapsAreReadQuicklyAndFilesOverThemCountAsCorrupt)
{
    struct CapCase
    {
        const char* name;
        std::string bytes;
        bool read;
    };

    const auto valueAtCap = std::string (SettingsFormat::maxTextBytes, 'v');
    // The comment markers take seven bytes, so padding(n) is exactly n bytes long; n must be at
    // least 7.
    const auto padding = [] (size_t bytes)
    { return "<!--" + std::string (bytes - 7, 'c') + "-->"; };
    // maxValues entries of 300 bytes each, reused below as the base for the file-size cases.
    const auto manyValues = fileOfValues (SettingsFormat::maxValues, 300);

    // Each case gives the bytes and whether they must load. The two file-size cases pad the same
    // file to exactly maxFileBytes and to one byte more.
    const CapCase cases[] = {
        { "as many values as may be", manyValues, true },
        { "one value too many", fileOfValues (SettingsFormat::maxValues + 1, 300), false },
        { "value at its cap", "<PROPERTIES><VALUE name=\"k\" val=\"" + valueAtCap + "\"/></PROPERTIES>", true },
        { "file at its cap", manyValues + padding (SettingsFormat::maxFileBytes - manyValues.size()), true },
        { "file one byte over", manyValues + padding (SettingsFormat::maxFileBytes - manyValues.size() + 1), false },
        { "80,000 values", fileOfValues (80000, 30), false },
    };

    for (const auto& c : cases)
    {
        writeBytes (SettingsStore::getSettingsFileLocation(), c.bytes);

        // The store is created here, so this times reading and checking the file.
        const auto loading = millisecondsFor ([]
                                              { SettingsStore::getInstance(); });
        EXPECT_EQ (settings().getAllProperties().size() > 0, c.read) << c.name;

        // A change, so that the deletion that follows times a real write.
        settings().setValue ("checkupdates", "0");
        const auto saving = millisecondsFor ([]
                                             { SettingsStore::deleteInstance(); });

        // Sizes and times go to standard output beside the test results.
        std::cout << c.name << ": " << c.bytes.size() << " bytes loaded in " << loading << " ms, saved in " << saving << " ms" << std::endl;

        // Well under a second on any machine; the bound is loose so that a busy one does not fail.
        EXPECT_LT (loading, 5000) << c.name;
        EXPECT_LT (saving, 5000) << c.name;
    }

    // The last value of a file at the caps is there.
    writeBytes (SettingsStore::getSettingsFileLocation(), manyValues);
    // Its key is k followed by maxValues - 1, the last number that fileOfValues gives.
    const auto last = juce::String (SettingsFormat::maxValues - 1);
    EXPECT_TRUE (settings().getValue ("k" + last).endsWith ("v" + last));
}

TEST_F (SettingsStoreTest, ValuesTooLargeToKeepAreLeftOutAndTheRestIsKept)
{
    settings().setValue ("username", "ann@example.com");
    // One byte over the cap for a single value.
    settings().setValue ("over its cap", juce::String::repeatedString ("x", (int) SettingsFormat::maxTextBytes + 1));

    // Each at its cap, together more than a file may hold: those that no longer fit are left out.
    for (int i = 0; i < 6; ++i)
        settings().setValue ("large" + juce::String (i), juce::String::repeatedString ("y", (int) SettingsFormat::maxTextBytes));

    SettingsStore::deleteInstance();

    // The file stays within its cap, so it loads as valid rather than corrupt.
    EXPECT_LE (SettingsStore::getSettingsFileLocation().getSize(), (juce::int64) SettingsFormat::maxFileBytes);
    EXPECT_EQ (settings().getValue ("username"), "ann@example.com"); // the file is read, not corrupt
    EXPECT_FALSE (settings().containsKey ("over its cap"));
    EXPECT_TRUE (settings().containsKey ("large0"));
    EXPECT_FALSE (settings().containsKey ("large5"));
}

TEST_F (SettingsStoreTest, FileIsWrittenForThisUserAlone)
{
    auto file = SettingsStore::getSettingsFileLocation();
    SettingsFiles::write (file, { { "username", "ann@example.com" } });
    // Loosened first, so the check below shows that the save sets the mode rather than keeping it.
    chmod (file.getFullPathName().toRawUTF8(), 0644);

    settings().setValue ("username", "bob@example.com");
    SettingsStore::deleteInstance();

    struct stat info;
    ASSERT_EQ (stat (file.getFullPathName().toRawUTF8(), &info), 0);
    // Only the owner may read and write.
    EXPECT_EQ (info.st_mode & 0777, 0600);
    EXPECT_EQ (file.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1); // no temporary file left
    EXPECT_EQ (settings().getValue ("username"), "bob@example.com");
}

namespace
{
// The bytes that the framework's own writer makes of a settings file holding this value.
std::string writtenByTheFramework (const juce::File& scratch, const juce::String& value)
{
    // Writes with the framework's own PropertiesFile, so each case holds exactly what that writer
    // makes of the value.
    juce::PropertiesFile::Options options;
    options.storageFormat = juce::PropertiesFile::storeAsXML;

    {
        // The file is saved when framework goes out of scope at the end of the block.
        juce::PropertiesFile framework (scratch, options);
        framework.setValue ("note", value);
        framework.setValue ("username", "ann@example.com");
    }

    return readBytes (scratch);
}

// The file's type and mode, as lstat gives them (0 when there is nothing).
mode_t typeAndMode (const juce::File& file)
{
    struct stat info;
    // lstat reports a link itself rather than what it points to; a missing file gives 0.
    return lstat (file.getFullPathName().toRawUTF8(), &info) == 0 ? info.st_mode : 0;
}
} // namespace

TEST_F (SettingsStoreTest, CorruptFilesAreKeptForThisUserAloneWhenTheFirstSaveReplacesThem)
{
    const auto scratch = home.root.getChildFile ("framework.xml");
    // StrictXml::maxDepth nested elements, placed under PROPERTIES and VALUE, so the nesting goes
    // past the limit.
    const auto nested = juce::String::repeatedString ("<a>", StrictXml::maxDepth) + juce::String::repeatedString ("</a>", StrictXml::maxDepth);

    const FileCase files[] = {
        { "not XML", "\x01\x02 not a settings file" },
        { "duplicate attribute, from the framework", writtenByTheFramework (scratch, "<a b='1' b='2'/>") },
        { "element name with a digit first, from the framework", writtenByTheFramework (scratch, "<x><1/></x>") },
        { "reference above U+10FFFF, from the framework", writtenByTheFramework (scratch, "<a>&#x110000;</a>") },
        { "file over its cap", "<PROPERTIES>" + ann + "<!--" + std::string (SettingsFormat::maxFileBytes, 'c') + "--></PROPERTIES>" },
        { "one value too many", fileOfValues (SettingsFormat::maxValues + 1, 10) },
        { "value over its cap", "<PROPERTIES><VALUE name=\"username\" val=\"" + std::string (SettingsFormat::maxTextBytes + 1, 'x') + "\"/></PROPERTIES>" },
        { "too deep", "<PROPERTIES><VALUE name=\"a\">" + nested.toStdString() + "</VALUE>" + ann + "</PROPERTIES>" },
    };

    // These asserts make sure the framework's writer really produced the rejected form, so each
    // case tests what its name says.
    ASSERT_NE (files[1].bytes.find ("b=\"1\" b=\"2\""), std::string::npos);
    ASSERT_NE (files[2].bytes.find ("<1/>"), std::string::npos);
    ASSERT_NE (files[3].bytes.find ("&#1114112;"), std::string::npos);

    const auto file = SettingsStore::getSettingsFileLocation();
    const auto copy = SettingsFile::getCorruptCopy (file);
    EXPECT_EQ (copy, file.getSiblingFile ("Ferrowin.settings.corrupt"));

    for (const auto& c : files)
    {
        writeBytes (file, c.bytes);
        // The original is readable by others, so a 0600 copy shows that the copy gets its own
        // mode.
        chmod (file.getFullPathName().toRawUTF8(), 0644);

        EXPECT_EQ (settings().getAllProperties().size(), 0) << c.name;
        settings().setValue ("username", "new@example.com");

        // stderr is captured across the save, which is when the copy is made and reported.
        testing::internal::CaptureStderr();
        SettingsStore::deleteInstance();
        const auto said = testing::internal::GetCapturedStderr();

        // One copy, holding the bytes as they were; the next case's replaces it.
        EXPECT_EQ (readBytes (copy), c.bytes) << c.name;
        EXPECT_EQ (typeAndMode (copy), S_IFREG | 0600) << c.name;
        // The settings file and its one copy, and nothing else.
        EXPECT_EQ (file.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 2) << c.name;
        EXPECT_NE (said.find ("kept as " + copy.getFullPathName().toStdString()), std::string::npos) << c.name << ": " << said;

        EXPECT_EQ (SettingsFiles::read (file), (SettingsFiles::Values { { "username", "new@example.com" } })) << c.name;
    }
}

TEST_F (SettingsStoreTest, FilesThatCannotBeReadAreLeftAsTheyAreAndNothingIsSaved)
{
    // make turns the given path into one kind of file that is not a regular file.
    struct UnusableCase
    {
        const char* name;
        std::function<void (const juce::File&)> make;
    };

    // Three kinds of path that are not regular files: a FIFO, a folder with a file inside, and a
    // link to /dev/null.
    const UnusableCase cases[] = {
        { "FIFO", [] (const juce::File& f)
          { ASSERT_EQ (mkfifo (f.getFullPathName().toRawUTF8(), 0600), 0); } },
        { "folder", [] (const juce::File& f)
          { ASSERT_TRUE (f.getChildFile ("inside").create()); } },
        { "link to a device", [] (const juce::File& f)
          { ASSERT_TRUE (juce::File ("/dev/null").createSymbolicLink (f, false)); } },
    };

    // Each kind is tried at both the new and the older location.
    for (const auto& place : { SettingsStore::getSettingsFileLocation(), SettingsStore::getOlderSettingsFileLocation() })
    {
        for (const auto& c : cases)
        {
            const auto name = juce::String (c.name) + " at " + place.getFullPathName();
            place.getParentDirectory().createDirectory();
            c.make (place);
            // Type and mode before the run, to show that the store left the path exactly as it
            // was.
            const auto before = typeAndMode (place);

            testing::internal::CaptureStderr();
            settings().setValue ("username", "new@example.com");
            // Values still work in memory for the rest of the run.
            EXPECT_EQ (settings().getValue ("username"), "new@example.com") << name;
            SettingsStore::deleteInstance();
            const auto said = testing::internal::GetCapturedStderr();

            EXPECT_EQ (typeAndMode (place), before) << name;
            // For the folder case, the file inside is still there.
            EXPECT_TRUE (place.getChildFile ("inside").existsAsFile() || ! place.isDirectory()) << name;
            EXPECT_FALSE (SettingsFile::getCorruptCopy (place).exists()) << name;
            // At the new location the path keeps its type; when the older one is unusable, no new
            // file is created at all.
            EXPECT_EQ (place == SettingsStore::getSettingsFileLocation() ? before : 0, typeAndMode (SettingsStore::getSettingsFileLocation())) << name;
            EXPECT_NE (said.find ("cannot read " + place.getFullPathName().toStdString() + " ("), std::string::npos) << name << ": " << said;
            EXPECT_NE (said.find ("this run's settings will not be saved"), std::string::npos) << name << ": " << said;

            // Removes the whole folder so that the next case starts from nothing.
            place.getParentDirectory().deleteRecursively();
        }
    }
}

TEST_F (SettingsStoreTest, EveryChangeReachesTheFileThreeSecondsAfterTheLastOne)
{
    const auto file = SettingsStore::getSettingsFileLocation();
    SettingsFiles::write (file, { { "username", "ann@example.com" } });
    // Reads the username straight from disk.
    const auto readFile = [&]
    { return SettingsFiles::read (file)["username"]; };

    // Through the file itself and through the property set that other code is given.
    const std::pair<const char*, std::function<void (const juce::String&)>> ways[] = {
        { "setValue", [] (const juce::String& email)
          { settings().setValue ("username", email); } },
        { "property set", [] (const juce::String& email)
          { settings().getPropertySet().setValue ("username", email); } },
    };

    // Both ways must mark the file as changed and reach the disk only after the delay.
    for (const auto& [name, set] : ways)
    {
        const auto email = juce::String (name) + "@example.com";
        set (email);
        // The change is pending, not yet written.
        EXPECT_TRUE (settings().needsToBeSaved()) << name;

        // Not before the delay is over, whatever the machine's load.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (2000);
        // After two seconds of message loop, the file still holds the old value.
        EXPECT_NE (readFile(), email) << name;

        // Then the loop runs in 100 ms steps until the file holds the value or 30 seconds pass.
        const auto deadline = juce::Time::getMillisecondCounter() + 30000;

        while (readFile() != email && juce::Time::getMillisecondCounter() < deadline)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (100);

        EXPECT_EQ (readFile(), email) << name;
        // Once written, nothing is pending.
        EXPECT_FALSE (settings().needsToBeSaved()) << name;
    }

    // And when the store is deleted, with no delay.
    settings().getPropertySet().removeValue ("username");
    // The only key is gone, so the file read back holds no values.
    EXPECT_EQ (closeAndRead(), SettingsFiles::Values());
}
