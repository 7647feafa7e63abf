#include <gtest/gtest.h>

#include "platform/CodeSignature.h"
#include "platform/PrivateTempFolder.h"
#include "tests/update/ScratchTemp.h"
#include "tests/update/TestArchive.h"
#include "tests/update/TestSigner.h"
#include "update/ReleaseTrust.h"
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

juce::MemoryBlock bytesOf (const juce::String& text)
{
    return juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

juce::String signedManifest (const juce::String& version, const TestSigner::Files& files, bool trusted = true)
{
    return TestSigner::signManifest (TestSigner::manifestBody (version, files), trusted);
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

    UpdateInstaller::Outcome install (const juce::String& offered = "2.3", const juce::String& running = "2.2.2.2")
    {
        return UpdateInstaller::install (archive, "Ferrowin_setup", offered, running);
    }

    // The installer and the manifest that lists it, for archives that are refused before it counts.
    std::vector<Entry> signedInstaller() const
    {
        return { { "Ferrowin_setup", script }, { "Ferrowin_setup.sig", signedManifest ("2.3", { { "Ferrowin_setup", script } }) } };
    }

    juce::File folder, outside, record, archive;
    juce::String script;
};
} // namespace

TEST (CodeSignature, SignatureAndDigest)
{
    const auto message = bytesOf ("version 2.3\n");
    const auto good = TestSigner::signatureOf (message);

    EXPECT_TRUE (CodeSignature::isSignedByMaker (message, good));
    EXPECT_TRUE (CodeSignature::isSignedByMaker ({}, TestSigner::signatureOf ({})));
    EXPECT_FALSE (CodeSignature::isSignedByMaker (bytesOf ("version 2.4\n"), good));
    EXPECT_FALSE (CodeSignature::isSignedByMaker (message, TestSigner::signatureOf (message, false)));

    auto cut = good;
    cut.setSize (63);
    EXPECT_FALSE (CodeSignature::isSignedByMaker (message, cut));
    EXPECT_FALSE (CodeSignature::isSignedByMaker (message, {}));

    juce::TemporaryFile temp;
    const auto dir = temp.getFile();
    ASSERT_TRUE (dir.createDirectory());
    const auto file = dir.getChildFile ("file");

    struct Case
    {
        const char* content;
        const char* sha256;
    };

    const Case cases[] = {
        { "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855" },
        { "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad" },
    };

    for (const auto& c : cases)
    {
        ASSERT_TRUE (file.replaceWithText (c.content, false, false, nullptr));
        EXPECT_EQ (CodeSignature::sha256Of (file), c.sha256) << c.content;
    }

    // Larger than one read.
    const auto big = juce::String::repeatedString ("0123456789", 20000);
    ASSERT_TRUE (file.replaceWithText (big, false, false, nullptr));
    EXPECT_EQ (CodeSignature::sha256Of (file), TestSigner::sha256Of (big));

    const auto link = dir.getChildFile ("link");
    ASSERT_TRUE (file.createSymbolicLink (link, true));
    EXPECT_EQ (CodeSignature::sha256Of (link), "");
    EXPECT_EQ (CodeSignature::sha256Of (dir), "");
    EXPECT_EQ (CodeSignature::sha256Of (dir.getChildFile ("missing")), "");
}

TEST_F (UpdateInstall, ManifestDecidesTrust)
{
    using V = ReleaseTrust::Verdict;
    const std::pair<juce::String, juce::String> installer { "Ferrowin_setup", script };
    const std::pair<juce::String, juce::String> readme { "docs/readme.txt", "hello" };
    const std::pair<juce::String, juce::String> changedReadme { "docs/readme.txt", "hello!" };
    const std::pair<juce::String, juce::String> extra { "docs/extra.txt", "not signed" };
    const auto goodBody = TestSigner::manifestBody ("2.3.0.0", { installer, readme });

    struct Case
    {
        const char* name;
        TestSigner::Files archived; // besides the manifest
        juce::String manifest; // empty: none in the archive
        V verdict;
        juce::String offered = "2.3";
        juce::String running = "2.2.2.2";
    };

    const Case cases[] = {
        { "good", { installer, readme }, signedManifest ("2.3.0.0", { installer, readme }), V::trusted },
        { "short version, other order", { installer, readme }, signedManifest ("2.3", { readme, installer }), V::trusted },
        { "beta of the same number", { installer, readme }, signedManifest ("2.2.2.2", { installer, readme }), V::trusted, "2.2.2.2", "2.2.2.2 beta" },
        { "no manifest", { installer, readme }, {}, V::noManifest },
        { "installer's signature only",
          { installer },
          juce::Base64::toBase64 (TestSigner::signatureOf (bytesOf (script)).getData(), 64) + "\n",
          V::malformedManifest },
        { "malformed line", { installer }, TestSigner::signManifest (goodBody + "not a file line\n"), V::malformedManifest },
        { "line too long",
          { installer },
          TestSigner::signManifest (goodBody + TestSigner::sha256Of ("x") + "  " + juce::String::repeatedString ("d/", 500) + "x\n"),
          V::malformedManifest },
        { "bad signature",
          { installer, changedReadme },
          TestSigner::signManifest (goodBody).replace (TestSigner::sha256Of ("hello"), TestSigner::sha256Of ("hello!")),
          V::badSignature },
        { "unknown key", { installer, readme }, signedManifest ("2.3.0.0", { installer, readme }, false), V::badSignature },
        { "older than offered", { installer, readme }, signedManifest ("2.2.9", { installer, readme }), V::otherVersion },
        { "newer than offered", { installer, readme }, signedManifest ("2.4", { installer, readme }), V::otherVersion },
        { "same as running", { installer, readme }, signedManifest ("2.2.2.2", { installer, readme }), V::notNewer, "2.2.2.2" },
        { "older than running", { installer, readme }, signedManifest ("2.1", { installer, readme }), V::notNewer, "2.1" },
        { "installer not listed", { installer, readme }, signedManifest ("2.3", { readme }), V::installerNotListed },
        { "unlisted file", { installer, readme, extra }, signedManifest ("2.3", { installer, readme }), V::unlistedFile },
        { "listed file missing", { installer }, signedManifest ("2.3", { installer, readme }), V::missingFile },
        { "manifest lists itself", { installer }, signedManifest ("2.3", { installer, { "Ferrowin_setup.sig", "" } }), V::missingFile },
        { "hash mismatch", { installer, changedReadme }, signedManifest ("2.3", { installer, readme }), V::hashMismatch },
    };

    for (const auto& c : cases)
    {
        folder.deleteRecursively();
        ASSERT_TRUE (folder.createDirectory());
        std::vector<Entry> entries { { "docs/", {}, Entry::folder } };

        for (const auto& [name, content] : c.archived)
            entries.push_back ({ name, content });

        if (c.manifest.isNotEmpty())
            entries.push_back ({ "Ferrowin_setup.sig", c.manifest });

        makeArchive (archive, entries);
        juce::Array<juce::File> made;
        ASSERT_TRUE (UpdateArchive::extract (archive, folder, made)) << c.name;
        archive.deleteFile();

        EXPECT_EQ ((int) ReleaseTrust::check (folder, made, "Ferrowin_setup", c.offered, c.running), (int) c.verdict) << c.name;
    }
}

TEST_F (UpdateInstall, UntrustedReleasesStartNothingAndLeaveNothing)
{
    const auto body = TestSigner::manifestBody ("2.3", { { "Ferrowin_setup", script } });

    struct Case
    {
        const char* name;
        std::vector<Entry> entries;
    };

    const Case cases[] = {
        { "unsigned file beside the installer",
          { { "Ferrowin_setup", script }, { "docs/", {}, Entry::folder }, { "docs/run-me.sh", "x" }, { "Ferrowin_setup.sig", TestSigner::signManifest (body) } } },
        { "tampered installer", { { "Ferrowin_setup", script + "rm -rf ~\n" }, { "Ferrowin_setup.sig", TestSigner::signManifest (body) } } },
        { "older signed release", { { "Ferrowin_setup", script }, { "Ferrowin_setup.sig", signedManifest ("2.2.1", { { "Ferrowin_setup", script } }) } } },
        { "untrusted key", { { "Ferrowin_setup", script }, { "Ferrowin_setup.sig", TestSigner::signManifest (body, false) } } },
        { "installer is a folder", { { "Ferrowin_setup/", {}, Entry::folder }, { "Ferrowin_setup.sig", TestSigner::signManifest (body) } } },
    };

    for (const auto& c : cases)
    {
        folder.deleteRecursively();
        ASSERT_TRUE (folder.createDirectory());
        makeArchive (archive, c.entries);

        EXPECT_EQ (install(), UpdateInstaller::Outcome::notValidlySigned) << c.name;
        EXPECT_EQ (folder.findChildFiles (juce::File::findFilesAndDirectories, true).size(), 0) << c.name;
    }

    // Nothing ran, not even late.
    juce::Thread::sleep (500);
    EXPECT_FALSE (record.exists());
}

TEST_F (UpdateInstall, GoodArchiveStartsTheInstaller)
{
    const auto manifest = signedManifest ("2.3.0.0", { { "more/deeper/file.bin", "x" }, { "Ferrowin_setup", script }, { "data/readme.txt", "hello" } });
    makeArchive (archive, {
                              { "Ferrowin_setup", script },
                              { "Ferrowin_setup.sig", manifest },
                              { "data/", {}, Entry::folder },
                              { "data/readme.txt", "hello" },
                              { "more/deeper/file.bin", "x" },
                          });

    EXPECT_EQ (install(), UpdateInstaller::Outcome::started);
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
    makeArchive (archive, signedInstaller());

    EXPECT_EQ (install(), UpdateInstaller::Outcome::started);
    EXPECT_TRUE (waitForFile (record, 20000));
}

TEST_F (UpdateInstall, RefusedArchivesStartNothing)
{
    const auto escaped = outside.getChildFile ("escaped");
    const auto with = [this] (Entry extra)
    {
        auto entries = signedInstaller();
        entries.push_back (extra);
        return entries;
    };

    struct Case
    {
        const char* name;
        std::vector<Entry> entries;
        bool installerLeft; // extraction failures leave what was extracted
    };

    const Case cases[] = {
        { "traversal after the installer", with ({ "../" + outside.getFileName() + "/escaped", "x" }), true },
        { "traversal inside a path", with ({ "data/../../escaped", "x" }), true },
        { "backslash traversal", with ({ "..\\escaped", "x" }), true },
        { "absolute name", with ({ escaped.getFullPathName(), "x" }), true },
        { "link entry", with ({ "data", outside.getFullPathName(), Entry::link }), true },
        { "link as the installer", { { "Ferrowin_setup", "/bin/true", Entry::link }, signedInstaller()[1] }, false },
        { "entry replacing the archive", with ({ "Ferrowin_setup.zip", "x" }), true },
    };

    for (const auto& c : cases)
    {
        folder.deleteRecursively();
        folder.createDirectory();
        makeArchive (archive, c.entries);

        EXPECT_EQ (install(), UpdateInstaller::Outcome::extractionFailed) << c.name;
        EXPECT_EQ (folder.getChildFile ("Ferrowin_setup").existsAsFile(), c.installerLeft) << c.name;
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
    EXPECT_EQ (install(), UpdateInstaller::Outcome::extractionFailed);
    archive = folder.getChildFile ("missing.zip");
    EXPECT_NE (install(), UpdateInstaller::Outcome::started);
}
