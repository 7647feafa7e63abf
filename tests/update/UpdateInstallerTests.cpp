#include <gtest/gtest.h>

#include "platform/CodeSignature.h"
#include "platform/PrivateTempFolder.h"
#include "tests/update/ScratchTemp.h"
#include "tests/update/TestArchive.h"
#include "tests/update/TestSigner.h"
#include "update/UpdateArchive.h"
#include "update/UpdateInstaller.h"

#include <filesystem>
#include <vector>

namespace
{
using Entry = TestArchive::Entry;

void makeArchive (const juce::File& archive, const std::vector<Entry>& entries)
{
    ASSERT_TRUE (TestArchive::make (archive, entries));
}

juce::String signatureOfText (const juce::String& text, bool trusted = true)
{
    return TestSigner::signatureOf (juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()), trusted);
}

bool waitForFile (const juce::File& f, int ms)
{
    for (auto end = juce::Time::getMillisecondCounter() + (juce::uint32) ms; juce::Time::getMillisecondCounter() < end;)
    {
        if (f.existsAsFile())
            return true;

        juce::Thread::sleep (20);
    }

    return f.existsAsFile();
}

// The record exists once the installer's shell has opened it; its line comes after.
bool waitForLine (const juce::File& f, int ms)
{
    for (auto end = juce::Time::getMillisecondCounter() + (juce::uint32) ms; juce::Time::getMillisecondCounter() < end;)
    {
        if (f.loadFileAsString().endsWith ("\n"))
            return true;

        juce::Thread::sleep (20);
    }

    return f.loadFileAsString().endsWith ("\n");
}

class UpdateInstall : public ::testing::Test
{
protected:
    void SetUp() override
    {
        static int counter = 0;
        folder = PrivateTempFolder::getInstanceFolder().getChildFile ("case" + juce::String (++counter));
        ASSERT_TRUE (folder.createDirectory());
        outside = juce::File::createTempFile ("outside");
        outside.createDirectory();
        record = outside.getChildFile ("record");
        script = TestSigner::installerScript (record);
        archive = folder.getChildFile ("Ferrowin_setup.zip");
    }

    void TearDown() override
    {
        folder.deleteRecursively();
        outside.deleteRecursively();
    }

    juce::File folder, outside, record, archive;
    juce::String script;
};
} // namespace

TEST (CodeSignature, Verification)
{
    juce::TemporaryFile temp;
    const auto dir = temp.getFile();
    ASSERT_TRUE (dir.createDirectory());
    const auto installer = dir.getChildFile ("setup");
    const auto sig = dir.getChildFile ("setup.sig");
    const juce::String content = "#!/bin/sh\nexit 0\n";
    const auto good = signatureOfText (content);

    struct Case
    {
        const char* name;
        juce::String installerText;
        juce::String sigText; // empty: no signature file
        bool valid;
    };

    const Case cases[] = {
        { "good", content, good, true },
        { "good with line breaks and blanks", content, "  " + good + "\r\n\n", true },
        { "empty installer signed", "", signatureOfText (""), true },
        { "changed installer", content + " ", good, false },
        { "untrusted key", content, signatureOfText (content, false), false },
        { "no signature file", content, "", false },
        { "not base64", content, "not a signature at all!", false },
        { "too short", content, good.substring (0, 40), false },
        { "too long", content, juce::Base64::toBase64 (juce::String::repeatedString ("x", 65)), false },
        { "url-safe alphabet", content, good.replace ("+", "-").replace ("/", "_"), good.containsAnyOf ("+/") ? false : true },
        { "huge file", content, good + juce::String::repeatedString (" ", 2000), false },
        { "two signatures", content, good + "\n" + good, false },
    };

    for (const auto& c : cases)
    {
        installer.replaceWithText (c.installerText, false, false, nullptr);
        sig.deleteFile();

        if (c.sigText.isNotEmpty())
            sig.replaceWithText (c.sigText);

        EXPECT_EQ (CodeSignature::isValidlySigned (installer), c.valid) << c.name;
    }

    // Links are never trusted, neither as the installer nor as its signature.
    installer.replaceWithText (content, false, false, nullptr);
    sig.replaceWithText (good);
    const auto linkedInstaller = dir.getChildFile ("linked");
    ASSERT_TRUE (installer.createSymbolicLink (linkedInstaller, true));
    linkedInstaller.getSiblingFile ("linked.sig").replaceWithText (good);
    EXPECT_FALSE (CodeSignature::isValidlySigned (linkedInstaller));

    const auto other = dir.getChildFile ("other");
    other.replaceWithText (content, false, false, nullptr);
    ASSERT_TRUE (sig.createSymbolicLink (other.getSiblingFile ("other.sig"), true));
    EXPECT_FALSE (CodeSignature::isValidlySigned (other));

    EXPECT_FALSE (CodeSignature::isValidlySigned (dir.getChildFile ("missing")));
    EXPECT_FALSE (CodeSignature::isValidlySigned (dir));
}

TEST_F (UpdateInstall, GoodArchiveStartsTheInstaller)
{
    makeArchive (archive, {
                              { "Ferrowin_setup", script },
                              { "Ferrowin_setup.sig", signatureOfText (script) },
                              { "data/", {}, Entry::folder },
                              { "data/readme.txt", "hello" },
                              { "more/deeper/file.bin", "x" },
                          });

    EXPECT_EQ (UpdateInstaller::install (archive, "Ferrowin_setup"), UpdateInstaller::Outcome::started);
    ASSERT_TRUE (waitForLine (record, 20000));
    juce::Thread::sleep (100);
    EXPECT_EQ (record.loadFileAsString(), "0\n"); // ran once, with no arguments
    EXPECT_FALSE (archive.exists());
    const auto mode = std::filesystem::status (folder.getChildFile ("Ferrowin_setup").getFullPathName().toStdString()).permissions();
    EXPECT_NE (mode & std::filesystem::perms::owner_exec, std::filesystem::perms::none);
    EXPECT_EQ (folder.getChildFile ("data/readme.txt").loadFileAsString(), "hello");
    EXPECT_EQ (folder.getChildFile ("more/deeper/file.bin").loadFileAsString(), "x");
}

TEST_F (UpdateInstall, ExistingFilesAreReplaced)
{
    folder.getChildFile ("Ferrowin_setup").replaceWithText ("old contents that are much longer than the script");
    makeArchive (archive, { { "Ferrowin_setup", script }, { "Ferrowin_setup.sig", signatureOfText (script) } });

    EXPECT_EQ (UpdateInstaller::install (archive, "Ferrowin_setup"), UpdateInstaller::Outcome::started);
    EXPECT_TRUE (waitForFile (record, 20000));
}

TEST_F (UpdateInstall, RefusedArchivesStartNothing)
{
    using O = UpdateInstaller::Outcome;
    const auto escaped = outside.getChildFile ("escaped");

    struct Case
    {
        const char* name;
        std::vector<Entry> entries;
        O outcome;
        bool installerLeft; // extraction failures leave what was extracted; bad signatures remove it
    };

    const Case cases[] = {
        { "bad signature", { { "Ferrowin_setup", script }, { "Ferrowin_setup.sig", signatureOfText (script + "x") }, { "data/a.txt", "a" } }, O::notValidlySigned, false },
        { "untrusted key", { { "Ferrowin_setup", script }, { "Ferrowin_setup.sig", signatureOfText (script, false) } }, O::notValidlySigned, false },
        { "no signature", { { "Ferrowin_setup", script }, { "data/a.txt", "a" } }, O::notValidlySigned, false },
        { "no installer", { { "other", script }, { "Ferrowin_setup.sig", signatureOfText (script) } }, O::notValidlySigned, false },
        { "installer is a folder", { { "Ferrowin_setup/", {}, Entry::folder }, { "Ferrowin_setup.sig", signatureOfText ("") } }, O::notValidlySigned, false },
        { "traversal after the installer",
          { { "Ferrowin_setup", script }, { "Ferrowin_setup.sig", signatureOfText (script) }, { "../" + outside.getFileName() + "/escaped", "x" } },
          O::extractionFailed,
          true },
        { "traversal inside a path",
          { { "Ferrowin_setup", script }, { "Ferrowin_setup.sig", signatureOfText (script) }, { "data/../../escaped", "x" } },
          O::extractionFailed,
          true },
        { "backslash traversal",
          { { "Ferrowin_setup", script }, { "Ferrowin_setup.sig", signatureOfText (script) }, { "..\\escaped", "x" } },
          O::extractionFailed,
          true },
        { "absolute name",
          { { "Ferrowin_setup", script }, { "Ferrowin_setup.sig", signatureOfText (script) }, { escaped.getFullPathName(), "x" } },
          O::extractionFailed,
          true },
        { "link entry",
          { { "Ferrowin_setup", script }, { "Ferrowin_setup.sig", signatureOfText (script) }, { "data", outside.getFullPathName(), Entry::link } },
          O::extractionFailed,
          true },
        { "link as the installer",
          { { "Ferrowin_setup", "/bin/true", Entry::link }, { "Ferrowin_setup.sig", signatureOfText (script) } },
          O::extractionFailed,
          false },
        { "entry replacing the archive",
          { { "Ferrowin_setup", script }, { "Ferrowin_setup.sig", signatureOfText (script) }, { "Ferrowin_setup.zip", "x" } },
          O::extractionFailed,
          true },
    };

    for (const auto& c : cases)
    {
        folder.deleteRecursively();
        folder.createDirectory();
        makeArchive (archive, c.entries);

        EXPECT_EQ (UpdateInstaller::install (archive, "Ferrowin_setup"), c.outcome) << c.name;
        EXPECT_EQ (folder.getChildFile ("Ferrowin_setup").existsAsFile(), c.installerLeft) << c.name;
        EXPECT_FALSE (folder.getChildFile ("data/a.txt").exists()) << c.name;
        EXPECT_FALSE (escaped.exists()) << c.name;
        EXPECT_FALSE (outside.getChildFile ("data").exists()) << c.name;
        EXPECT_FALSE (folder.getChildFile ("data").isSymbolicLink()) << c.name;
    }

    // Nothing ran, not even late.
    juce::Thread::sleep (500);
    EXPECT_FALSE (record.exists());
}

TEST_F (UpdateInstall, NotAnArchive)
{
    archive.replaceWithText ("<html>Not found</html>");
    EXPECT_EQ (UpdateInstaller::install (archive, "Ferrowin_setup"), UpdateInstaller::Outcome::extractionFailed);
    EXPECT_FALSE (UpdateInstaller::install (folder.getChildFile ("missing.zip"), "missing") == UpdateInstaller::Outcome::started);
}
