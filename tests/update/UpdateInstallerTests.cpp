/*
 * Tests the path from a downloaded update archive to a started installer. This covers the
 * signature and digest helpers, the trust verdict on an unpacked release, the extraction of
 * entries, and UpdateInstaller::install, which extracts into a fresh unpacked- folder, checks the
 * signed manifest and starts the installer. The UpdateInstall fixture gives each test a case
 * folder holding the archive and the session cookie file, plus an outside folder whose record file
 * the test installer script writes to when it runs, so a test can tell whether anything ran.
 * Hostile archives, a file size limit and a tiny mounted file system check that refusals leave the
 * folder as it was. The last tests cover entry-name parsing and the reading of the zip central
 * directory.
 */
#include <gtest/gtest.h>

#include "platform/CodeSignature.h"
#include "platform/PrivateTempFolder.h"
#include "tests/update/ScratchTemp.h"
#include "tests/update/TestArchive.h"
#include "tests/update/TestSigner.h"
#include "update/ReleaseTrust.h"
#include "update/UpdateArchive.h"
#include "update/UpdateInstaller.h"
#include "update/ZipDirectory.h"
#include "update/ZipEntryName.h"

#include <csignal>
#include <filesystem>
#include <functional>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
using Entry = TestArchive::Entry;
using RawEntry = TestArchive::RawEntry;

// The cookie file sits beside the archive; the tests check that installing never replaces or
// changes it.
constexpr auto cookieName = "quorvelsoft_com";
constexpr auto cookieText = "# Netscape HTTP Cookie File\n";

void makeArchive (const juce::File& archive, const std::vector<Entry>& entries)
{
    // A fatal failure here ends only this helper; the calling test carries on.
    ASSERT_TRUE (TestArchive::make (archive, entries));
}

juce::MemoryBlock bytesOf (const juce::String& text)
{
    // The text's UTF-8 bytes, without a terminating zero.
    return juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

juce::String signedManifest (const juce::String& version, const TestSigner::Files& files, bool trusted = true)
{
    // trusted false signs with a key the program does not trust.
    return TestSigner::signManifest (TestSigner::manifestBody (version, files), trusted);
}

bool waitForFile (const juce::File& f, int ms)
{
    // Polls every 20 ms until the deadline, then checks once more so that a file made during the
    // last sleep is still seen.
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
        // Existence alone is not enough: the line ends in a newline only once the shell has
        // written it.
        if (f.loadFileAsString().endsWith ("\n"))
            return true;

        juce::Thread::sleep (20);
    }

    return f.loadFileAsString().endsWith ("\n");
}

// Everything below the folder, as paths relative to it, sorted.
juce::StringArray listTree (const juce::File& folder)
{
    juce::StringArray names;

    // Symlinks are not followed, so a planted link appears as one entry instead of listing its
    // target's contents.
    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories, juce::File::FollowSymlinks::no))
        names.add (entry.getFile().getRelativePathFrom (folder));

    names.sort (true);
    return names;
}

// Runs the body in a child process and returns its exit code (-1 when it did not exit normally),
// for what must not happen to the test program itself: a file size limit, a mount namespace.
int runInChild (const std::function<int()>& body)
{
    const auto pid = ::fork();

    // The child leaves with _exit, which skips the exit handlers and test-framework teardown it
    // copied from the parent.
    if (pid == 0)
        ::_exit (body());

    int status = 0;

    // A failed fork, a failed wait, or a child killed by a signal all give -1.
    if (pid < 0 || ::waitpid (pid, &status, 0) != pid || ! WIFEXITED (status))
        return -1;

    return WEXITSTATUS (status);
}

// The exit code a child returns when it cannot set up its conditions, so the test skips instead of
// failing.
constexpr int skipped = 77;

std::vector<RawEntry> withData (std::vector<RawEntry> entries, const std::vector<RawEntry>& more)
{
    // entries is taken by value, so a shared list such as release() can be extended for each case
    // without being changed.
    entries.insert (entries.end(), more.begin(), more.end());
    return entries;
}

class UpdateInstall : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The counter gives every test in this process its own case folder inside the private temp
        // folder.
        static int counter = 0;
        folder = PrivateTempFolder::getInstanceFolder().getChildFile ("case" + juce::String (++counter));
        ASSERT_TRUE (folder.createDirectory());
        // A temporary path made into a directory outside the case folder; the traversal cases look
        // for escaped files here.
        outside = juce::File::createTempFile ("outside");
        outside.createDirectory();
        record = outside.getChildFile ("record");
        // The script writes to record when it runs, so record existing means an installer was
        // started.
        script = TestSigner::installerScript (record);
        archive = folder.getChildFile ("Ferrowin_setup.zip");
        cookie = folder.getChildFile (cookieName);
    }

    void TearDown() override
    {
        folder.deleteRecursively();
        outside.deleteRecursively();
    }

    // The folder as the program has it: the session's cookie file beside the downloaded archive.
    void resetFolder()
    {
        folder.deleteRecursively();
        folder.createDirectory();
        // Written without Unicode header bytes and with line endings untouched, so later
        // comparisons with cookieText are exact.
        cookie.replaceWithText (cookieText, false, false, nullptr);
    }

    juce::File unpackedFolder() const
    {
        // Exactly one unpacked- folder counts. None, or more than one, gives a nonexistent File,
        // so the checks that follow fail.
        const auto found = folder.findChildFiles (juce::File::findDirectories, false, "unpacked-*");
        return found.size() == 1 ? found.getFirst() : juce::File();
    }

    // The release as a list of raw entries: the installer and the manifest that lists it.
    std::vector<RawEntry> release() const
    {
        // r[0] is the installer and r[1] its manifest, for raw archives that add or replace
        // entries around them.
        return { { "Ferrowin_setup", script.toStdString() }, { "Ferrowin_setup.sig", signedManifest ("2.3", { { "Ferrowin_setup", script } }).toStdString() } };
    }

    UpdateInstaller::Outcome install (const juce::String& offered = "2.3", const juce::String& running = "2.2.2.2")
    {
        // By default the offered version equals the manifest's 2.3, which is newer than the
        // running one.
        return UpdateInstaller::install (archive, "Ferrowin_setup", offered, running);
    }

    // The installer and the manifest that lists it, for archives that are refused before it counts.
    std::vector<Entry> signedInstaller() const
    {
        return { { "Ferrowin_setup", script }, { "Ferrowin_setup.sig", signedManifest ("2.3", { { "Ferrowin_setup", script } }) } };
    }

    juce::File folder, outside, record, archive, cookie;
    juce::String script;
};
} // namespace

TEST (CodeSignature, SignatureAndDigest)
{
    const auto message = bytesOf ("version 2.3\n");
    // The message signed with the trusted key.
    const auto good = TestSigner::signatureOf (message);

    EXPECT_TRUE (CodeSignature::isSignedByMaker (message, good));
    // An empty message signs and verifies like any other.
    EXPECT_TRUE (CodeSignature::isSignedByMaker ({}, TestSigner::signatureOf ({})));
    EXPECT_FALSE (CodeSignature::isSignedByMaker (bytesOf ("version 2.4\n"), good));
    // A signature made with the other key is refused.
    EXPECT_FALSE (CodeSignature::isSignedByMaker (message, TestSigner::signatureOf (message, false)));

    auto cut = good;
    // A signature cut down to 63 bytes is refused, and so is an empty one.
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

    // Expected lowercase hex SHA-256 digests of the empty content and of abc.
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
    // The larger file is checked against the signer's own digest of the same text.
    EXPECT_EQ (CodeSignature::sha256Of (file), TestSigner::sha256Of (big));

    const auto link = dir.getChildFile ("link");
    ASSERT_TRUE (file.createSymbolicLink (link, true));
    // A link, a folder and a missing path all give an empty digest; the link's target is never
    // hashed.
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

    // A trusted manifest is validly signed, and names the offered version in any number of parts,
    // so 2.3 equals 2.3.0.0. That version must also be newer than the running one. The manifest
    // lists the installer and exactly the files in the archive, in any order, with matching
    // digests, and never itself. A line that is not a digest line, or is too long, makes the
    // manifest malformed.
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
        // Every archive gets a docs/ folder entry that no manifest lists, so folders need no line
        // of their own.
        std::vector<Entry> entries { { "docs/", {}, Entry::folder } };

        for (const auto& [name, content] : c.archived)
            entries.push_back ({ name, content });

        if (c.manifest.isNotEmpty())
            entries.push_back ({ "Ferrowin_setup.sig", c.manifest });

        makeArchive (archive, entries);
        juce::Array<juce::File> made;
        // made receives the paths extraction created, which check compares against the manifest.
        ASSERT_TRUE (UpdateArchive::extract (archive, folder, made)) << c.name;
        // Deleted before the check, so only what extraction made is left in the folder.
        archive.deleteFile();

        // Compared as ints, so a failure prints both verdicts as numbers.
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

        // Every refused release leaves the folder completely empty, with both the archive and the
        // unpacked files removed.
        EXPECT_EQ (install(), UpdateInstaller::Outcome::notValidlySigned) << c.name;
        EXPECT_EQ (folder.findChildFiles (juce::File::findFilesAndDirectories, true).size(), 0) << c.name;
    }

    // Nothing ran, not even late.
    juce::Thread::sleep (500);
    EXPECT_FALSE (record.exists());
}

TEST_F (UpdateInstall, GoodArchiveStartsTheInstaller)
{
    resetFolder();
    // The manifest lists the files in a different order from the archive, and does not list the
    // data folder entry.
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
    // The short wait after the first line would let a second run add another line.
    juce::Thread::sleep (100);
    EXPECT_EQ (record.loadFileAsString(), "0\n"); // ran once, with no arguments
    // The archive is deleted once the installer has started, while the cookie beside it is left
    // untouched.
    EXPECT_FALSE (archive.exists());
    EXPECT_EQ (cookie.loadFileAsString(), juce::String (cookieText));

    const auto unpacked = unpackedFolder();
    ASSERT_TRUE (unpacked.isDirectory());
    // The unpacked tree holds exactly the archive's entries, the manifest included, with the
    // intermediate folders created for more/deeper.
    EXPECT_EQ (listTree (unpacked), juce::StringArray ({ "data", "data/readme.txt", "Ferrowin_setup", "Ferrowin_setup.sig", "more", "more/deeper", "more/deeper/file.bin" }));
    const auto mode = std::filesystem::status (unpacked.getChildFile ("Ferrowin_setup").getFullPathName().toStdString()).permissions();
    // The installer is made executable for its owner.
    EXPECT_NE (mode & std::filesystem::perms::owner_exec, std::filesystem::perms::none);
    EXPECT_EQ (unpacked.getChildFile ("data/readme.txt").loadFileAsString(), "hello");
    EXPECT_EQ (unpacked.getChildFile ("more/deeper/file.bin").loadFileAsString(), "x");
}

TEST_F (UpdateInstall, LeftoversBesideTheArchiveAreNeitherReplacedNorRun)
{
    resetFolder();
    const auto leftover = folder.getChildFile ("Ferrowin_setup");
    // A file already named like the installer must keep its text, and the installer that runs is
    // the unpacked copy.
    leftover.replaceWithText ("old contents that are much longer than the script");
    makeArchive (archive, signedInstaller());

    EXPECT_EQ (install(), UpdateInstaller::Outcome::started);
    EXPECT_TRUE (waitForFile (record, 20000));
    EXPECT_EQ (leftover.loadFileAsString(), "old contents that are much longer than the script");
    EXPECT_EQ (unpackedFolder().getChildFile ("Ferrowin_setup").loadFileAsString(), script);
}

TEST_F (UpdateInstall, ExtractionReportsWhatItMadeInOrder)
{
    const auto target = PrivateTempFolder::createFreshFolder (folder, "unpacked-");
    // The folder entry a/ comes after a file inside it, and one name uses backslashes as
    // separators.
    ASSERT_TRUE (TestArchive::makeRaw (archive, {
                                                    { "a/b/c.txt", std::string (100000, 'c'), true },
                                                    { "a/", {} },
                                                    { "empty", {} },
                                                    { "a\\b\\d.txt", "d" },
                                                    { "e/f/", {} },
                                                }));

    juce::Array<juce::File> made;
    ASSERT_TRUE (UpdateArchive::extract (archive, target, made));
    // Parents created on the way come before their child, a/ is not reported again once it exists,
    // and the backslash name ends up in a/b.
    EXPECT_EQ (made, juce::Array<juce::File> ({ target.getChildFile ("a"), target.getChildFile ("a/b"), target.getChildFile ("a/b/c.txt"), target.getChildFile ("empty"), target.getChildFile ("a/b/d.txt"), target.getChildFile ("e"), target.getChildFile ("e/f") }));
    EXPECT_EQ (target.getChildFile ("a/b/c.txt").loadFileAsString(), juce::String (std::string (100000, 'c')));
    EXPECT_EQ (target.getChildFile ("a/b/d.txt").loadFileAsString(), "d");
    EXPECT_EQ (target.getChildFile ("empty").getSize(), 0);

    namespace fs = std::filesystem;
    // Folders are created owner-only with full access, and files owner-only with read and write.
    EXPECT_EQ (fs::status (target.getChildFile ("a/b").getFullPathName().toStdString()).permissions(), fs::perms::owner_all);
    EXPECT_EQ (fs::status (target.getChildFile ("a/b/c.txt").getFullPathName().toStdString()).permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F (UpdateInstall, HostileArchivesInstallNothingAndLeaveNothing)
{
    using O = UpdateInstaller::Outcome;
    // The Unix file type and mode for a link, shifted into the upper half of the entry's external
    // attributes, where zip stores them.
    const auto linkType = 0120777u << 16;
    const auto r = release();

    std::string deep;

    // 4,000 levels of a/, far beyond the part limit.
    for (int i = 0; i < 4000; ++i)
        deep += "a/";

    std::string tooDeep;

    // 32 times a/, plus b, gives 33 parts, one more than accepted.
    for (int i = 0; i < 32; ++i)
        tooDeep += "a/";

    struct Case
    {
        const char* name;
        std::vector<RawEntry> entries;
        O outcome;
        juce::int64 maxBytes = UpdateArchive::maxUnpackedBytes;
    };

    // Archives refused only at the signature check lose the archive too, while archives refused
    // during extraction keep it, as the loop checks. An entry named like the archive is only an
    // unlisted file here, because extraction goes into its own unpacked folder. The size cases use
    // 1,200 bytes against a limit of 1,000, and two declared sizes just under 4 GiB each, whose
    // sum does not fit in 32 bits.
    const Case cases[] = {
        // The signature is checked only after a sound extraction.
        { "bad signature", { r[0], { "Ferrowin_setup.sig", signedManifest ("2.3", { { "Ferrowin_setup", script } }).replace ("version 2.3", "version 2.4").toStdString() } }, O::notValidlySigned },
        { "untrusted key", { r[0], { "Ferrowin_setup.sig", signedManifest ("2.3", { { "Ferrowin_setup", script } }, false).toStdString() } }, O::notValidlySigned },
        { "no signature", { r[0], { "data/a.txt", "a" } }, O::notValidlySigned },
        { "unlisted file", withData (r, { { "data/a.txt", "a" } }), O::notValidlySigned },
        { "entry named like the archive", withData (r, { { "Ferrowin_setup.zip", "x" } }), O::notValidlySigned },
        { "no installer", { { "other", script.toStdString() }, { "Ferrowin_setup.sig", signedManifest ("2.3", { { "other", script } }).toStdString() } }, O::notValidlySigned },
        { "installer is a folder", { { "Ferrowin_setup/", {} }, { "Ferrowin_setup.sig", signedManifest ("2.3", {}).toStdString() } }, O::notValidlySigned },

        // Names.
        { "invalid UTF-8", withData (r, { { "\xe2/x", "x" } }), O::extractionFailed },
        { "overlong dots", withData (r, { { "\xc0\xae\xc0\xae/escaped", "x" } }), O::extractionFailed },
        { "control character", withData (r, { { "data/a\nb.txt", "x" } }), O::extractionFailed },
        { "1,025-byte name", withData (r, { { std::string (1025, 'n'), "x" } }), O::extractionFailed },
        { "33 parts", withData (r, { { tooDeep + "b", "x" } }), O::extractionFailed },
        { "4,000 folders deep", withData (r, { { deep + "b", "x" } }), O::extractionFailed },
        { "traversal", withData (r, { { "../" + outside.getFileName().toStdString() + "/escaped", "x" } }), O::extractionFailed },
        { "traversal inside a path", withData (r, { { "data/../../escaped", "x" } }), O::extractionFailed },
        { "backslash traversal", withData (r, { { "..\\escaped", "x" } }), O::extractionFailed },
        { "home folder", withData (r, { { "~/escaped", "x" } }), O::extractionFailed },
        { "absolute name", withData (r, { { outside.getChildFile ("escaped").getFullPathName().toStdString(), "x" } }), O::extractionFailed },
        { "empty part", withData (r, { { "data//a.txt", "x" } }), O::extractionFailed },
        { "cookie plant, then traversal", withData (r, { { cookieName, "planted" }, { std::string ("../") + cookieName, "planted" } }), O::extractionFailed },

        // Links, and names that clash.
        { "link entry", withData (r, { { "data", outside.getFullPathName().toStdString(), false, {}, {}, linkType } }), O::extractionFailed },
        { "link as the installer", { { "Ferrowin_setup", "/bin/true", false, {}, {}, linkType }, r[1] }, O::extractionFailed },
        { "same file twice", withData (r, { { "Ferrowin_setup", "#!/bin/sh\n" } }), O::extractionFailed },
        { "file where a folder goes", withData (r, { { "data", "x" }, { "data/a.txt", "a" } }), O::extractionFailed },
        { "folder where a file goes", withData (r, { { "data/", {} }, { "data", "x" } }), O::extractionFailed },
        { "folder with contents", withData (r, { { "data/", "x" } }), O::extractionFailed },

        // Data that is not what the directory says.
        { "stored data longer than declared", withData (r, { { "data/a.txt", std::string (1000, 'a'), false, 10u } }), O::extractionFailed },
        { "deflated data longer than declared", withData (r, { { "data/a.txt", std::string (1 << 20, 0), true, 10u } }), O::extractionFailed },
        { "data shorter than declared", withData (r, { { "data/a.txt", "short", true, 100u } }), O::extractionFailed },
        { "CRC mismatch", withData (r, { { "data/a.txt", "abc", false, {}, 0x352441c2u ^ 1u } }), O::extractionFailed },
        { "cookie plant, then a CRC mismatch", withData (r, { { cookieName, "planted" }, { "data/a.txt", "abc", true, {}, 0u } }), O::extractionFailed },

        // Sizes.
        { "over the limit", withData (r, { { "a", std::string (600, 'a') }, { "b", std::string (600, 'b') } }), O::extractionFailed, 1000 },
        { "over 4 GiB declared", withData (r, { { "a", "a", false, 0xfffffff0u }, { "b", "b", false, 0xfffffff0u } }), O::extractionFailed },
    };

    // A name that reached the home folder would land where the checks below look.
    const auto home = juce::SystemStats::getEnvironmentVariable ("HOME", {});
    ::setenv ("HOME", outside.getFullPathName().toRawUTF8(), 1);

    for (const auto& c : cases)
    {
        // Each case starts from the folder as the program has it.
        resetFolder();
        ASSERT_TRUE (TestArchive::makeRaw (archive, c.entries)) << c.name;
        const auto before = listTree (folder);

        EXPECT_EQ (UpdateInstaller::install (archive, "Ferrowin_setup", "2.3", "2.2.2.2", c.maxBytes), c.outcome) << c.name;

        // Nothing unpacked is left; only a refused signature lets the archive go.
        auto expected = before;

        // Only refusals after extraction remove the archive; an extraction failure leaves it in
        // place.
        if (c.outcome != O::extractionFailed)
            expected.removeString (archive.getFileName());

        EXPECT_EQ (listTree (folder), expected) << c.name;
        // A cookie planted by an entry must not reach the real file, even when that entry is
        // written before the archive is found bad.
        EXPECT_EQ (cookie.loadFileAsString(), juce::String (cookieText)) << c.name;
        // outside holds the record, so staying empty also shows that no installer ran.
        EXPECT_EQ (listTree (outside), juce::StringArray()) << c.name;
    }

    ::setenv ("HOME", home.toRawUTF8(), 1);

    // Nothing ran, not even late.
    juce::Thread::sleep (500);
    EXPECT_FALSE (record.exists());
}

TEST_F (UpdateInstall, NotAnArchive)
{
    resetFolder();
    archive.replaceWithText ("<html>Not found</html>");
    // An HTML page saved as the archive, and a missing archive, both fail extraction.
    EXPECT_EQ (install(), UpdateInstaller::Outcome::extractionFailed);
    EXPECT_EQ (UpdateInstaller::install (folder.getChildFile ("missing.zip"), "missing", "2.3", "2.2.2.2"), UpdateInstaller::Outcome::extractionFailed);
    // The folder keeps exactly the archive and the cookie.
    EXPECT_EQ (listTree (folder), juce::StringArray (archive.getFileName(), cookieName));
}

TEST_F (UpdateInstall, FullDiskFailsTheInstallation)
{
    resetFolder();
    ASSERT_TRUE (TestArchive::makeRaw (archive, withData (release(), { { "data/big.bin", std::string (1 << 20, 'b'), true } })));
    const auto before = listTree (folder);

    // Writes beyond 64 KiB fail as on a full disk.
    const auto code = runInChild ([this]
                                  {
                                      // Files may not grow past 64 KiB in the child, while the
                                      // deflated 1 MiB entry expands past that.
                                      const rlimit limit { 64 * 1024, 64 * 1024 };
                                      // With SIGXFSZ ignored, writes past the limit fail with an
                                      // error instead of killing the child.
                                      std::signal (SIGXFSZ, SIG_IGN);

                                      if (::setrlimit (RLIMIT_FSIZE, &limit) != 0)
                                          return skipped;

                                      // The child exits 0 only when installing reports extraction
                                      // failure.
                                      return install() == UpdateInstaller::Outcome::extractionFailed ? 0 : 1; });

    ASSERT_NE (code, skipped) << "no file size limit";
    EXPECT_EQ (code, 0);
    // A write that fails partway leaves nothing behind in the folder.
    EXPECT_EQ (listTree (folder), before);
    EXPECT_EQ (cookie.loadFileAsString(), juce::String (cookieText));
    juce::Thread::sleep (500);
    EXPECT_FALSE (record.exists());
}

TEST_F (UpdateInstall, TooLittleFreeSpaceWritesNothing)
{
    const auto mountPoint = outside.getChildFile ("small");
    ASSERT_TRUE (mountPoint.createDirectory());

    // 2 MiB of zeros, deflated to a few KiB, for a file system of 1 MiB.
    const auto bytes = TestArchive::makeRaw (withData (release(), { { "data/zeros.bin", std::string (2 << 20, 0), true } }));

    const auto code = runInChild ([&]
                                  {
                                      // A private mount namespace keeps the tmpfs inside the
                                      // child. Remounting / as recursively private stops the new
                                      // mount from spreading to the parent's namespace. If any
                                      // step fails, the test is skipped.
                                      if (::unshare (CLONE_NEWNS) != 0 || ::mount ("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
                                          || ::mount ("tmpfs", mountPoint.getFullPathName().toRawUTF8(), "tmpfs", 0, "size=1m,mode=0700") != 0)
                                          return skipped;

                                      const auto small = mountPoint.getChildFile ("Ferrowin_setup.zip");

                                      if (! small.replaceWithData (bytes.getData(), bytes.getSize()))
                                          return 2;

                                      juce::Array<juce::File> made;

                                      // extract must fail and report nothing made, so no entry was
                                      // written before the refusal.
                                      if (UpdateArchive::extract (small, PrivateTempFolder::createFreshFolder (mountPoint, "direct-"), made) || ! made.isEmpty())
                                          return 3;

                                      if (UpdateInstaller::install (small, "Ferrowin_setup", "2.3", "2.2.2.2") != UpdateInstaller::Outcome::extractionFailed)
                                          return 4;

                                      // Install must also clean up its unpacked folder on the
                                      // small file system.
                                      return mountPoint.findChildFiles (juce::File::findDirectories, false, "unpacked-*").isEmpty() ? 0 : 5; });

    if (code == skipped)
        GTEST_SKIP() << "cannot mount a small file system here";

    EXPECT_EQ (code, 0) << "2: archive not written, 3: extraction not refused up front, 4: installed, 5: unpacked folder left";
    EXPECT_FALSE (record.exists());
}

TEST (ZipEntryName, OnlySafeRelativePathsPass)
{
    // 1,023 n characters and a slash make the longest accepted name, 1,024 bytes, which is a
    // folder; one more byte is refused.
    const std::string longest = std::string (1023, 'n') + "/";
    std::string deepest;

    // 31 times a/, plus b, gives 32 parts, the most accepted; a 33rd part is refused.
    for (int i = 0; i < 31; ++i)
        deepest += "a/";

    struct Case
    {
        std::string name;
        bool ok;
        std::vector<std::string> parts;
        bool isFolder = false;
    };

    // Backslashes split names just as slashes do, and a trailing separator marks a folder. Dots
    // are allowed inside a part but not as a whole part. A tilde is refused only at the start.
    // Empty parts, control characters including DEL and U+0085, and any invalid UTF-8 are refused.
    const Case cases[] = {
        { "setup", true, { "setup" } },
        { "data/readme.txt", true, { "data", "readme.txt" } },
        { "data\\sub\\file", true, { "data", "sub", "file" } },
        { "data/", true, { "data" }, true },
        { "a/b\\", true, { "a", "b" }, true },
        { "..a/b..", true, { "..a", "b.." } },
        { "\xc3\xa9t\xc3\xa9/\xf0\x9f\x8e\xb5", true, { "\xc3\xa9t\xc3\xa9", "\xf0\x9f\x8e\xb5" } },
        { longest, true, { std::string (1023, 'n') }, true },
        { deepest + "b", true, {} },
        { longest + "x", false, {} },
        { deepest + "b/c", false, {} },
        { "", false, {} },
        { "/", false, {} },
        { "/etc/passwd", false, {} },
        { "\\share", false, {} },
        { "~/.profile", false, {} },
        { "~root/x", false, {} },
        { "a/~b", true, { "a", "~b" } },
        { "a//b", false, {} },
        { ".", false, {} },
        { "./a", false, {} },
        { "a/.", false, {} },
        { "..", false, {} },
        { "a/../b", false, {} },
        { "a\\..", false, {} },
        { std::string ("a\0b", 3), false, {} },
        { "a\tb", false, {} },
        { "a\x7f", false, {} },
        { "a\xc2\x85", false, {} }, // U+0085
        { "\xe2/b", false, {} }, // lead byte alone
        { "a\x80", false, {} }, // continuation byte alone
        { "\xc0\xaf", false, {} }, // overlong "/"
        { "\xed\xa0\x80", false, {} }, // surrogate
        { "\xf4\x90\x80\x80", false, {} }, // beyond U+10FFFF
        { "\xf0\x9f\x8e", false, {} }, // cut short
        { "\xff", false, {} },
    };

    for (const auto& c : cases)
    {
        ZipEntryName name;
        // Parsing is given an explicit length, so the embedded zero byte is seen instead of ending
        // the name.
        ASSERT_EQ (name.parse (c.name.data(), c.name.size()), c.ok) << c.name;

        // Cases listed with no parts check only whether the name is accepted.
        if (c.ok && ! c.parts.empty())
        {
            EXPECT_EQ (name.parts, c.parts) << c.name;
            EXPECT_EQ (name.isFolder, c.isFolder) << c.name;
        }
    }
}

TEST (ZipDirectory, DamagedDirectoriesAreRefused)
{
    const auto good = TestArchive::makeRaw ({ { "a.txt", "hello" }, { "b/", {} }, { "b/c.bin", std::string (5000, 'c'), true } });
    const auto* goodBytes = static_cast<const char*> (good.getData());
    const auto size = good.getSize();

    // The directory starts after the entries; the end record takes the last 22 bytes.
    const auto endRecord = size - 22;
    // The directory's offset is stored 16 bytes into the end record, little-endian.
    const auto directory = (size_t) juce::ByteOrder::littleEndianInt (goodBytes + endRecord + 16);

    struct Case
    {
        const char* name;
        std::function<void (std::string&)> change;
        bool ok;
    };

    const auto put16 = [] (std::string& s, size_t at, juce::uint32 v)
    {
        // Writes the low 16 bits little-endian at the given offset.
        s[at] = (char) (v & 0xff);
        s[at + 1] = (char) ((v >> 8) & 0xff);
    };

    const auto put32 = [put16] (std::string& s, size_t at, juce::uint32 v)
    {
        put16 (s, at, v & 0xffff);
        put16 (s, at + 2, v >> 16);
    };

    // Each change patches the good bytes, either inside the end record or inside the first central
    // entry found at directory. Only the unchanged bytes, an added comment and an offset 4 bytes
    // past the real directory are accepted; every other change here is refused.
    const Case cases[] = {
        { "as made", [] (std::string&) {}, true },
        { "with a comment", [&] (std::string& s)
          { put16 (s, endRecord + 20, 7); s += "comment"; },
          true },
        { "directory offset 4 too far, which juce::ZipFile allows", [&] (std::string& s)
          { put32 (s, endRecord + 16, (juce::uint32) directory + 4); },
          true },
        { "empty", [] (std::string& s)
          { s = std::string ("PK\5\6", 4) + std::string (18, '\0'); },
          false },
        { "not an archive", [] (std::string& s)
          { s = "<html>Not found</html>"; },
          false },
        { "too short for an end record", [] (std::string& s)
          { s = s.substr (s.size() - 21); },
          false },
        { "end record cut", [] (std::string& s)
          { s.resize (s.size() - 1); },
          false },
        { "directory cut", [&] (std::string& s)
          { s.erase (endRecord - 10, 10); },
          false },
        { "more entries than there are", [&] (std::string& s)
          { put16 (s, endRecord + 8, 4); put16 (s, endRecord + 10, 4); },
          false },
        { "two disks", [&] (std::string& s)
          { put16 (s, endRecord + 4, 1); },
          false },
        { "zip64 marker", [&] (std::string& s)
          { put32 (s, endRecord + 16, 0xffffffff); },
          false },
        { "directory beyond the end", [&] (std::string& s)
          { put32 (s, endRecord + 16, (juce::uint32) size + 100); },
          false },
        { "bad central signature", [&] (std::string& s)
          { s[directory] = 'X'; },
          false },
        { "encrypted", [&] (std::string& s)
          { put16 (s, directory + 8, 1); },
          false },
        { "unknown method", [&] (std::string& s)
          { put16 (s, directory + 10, 12); },
          false },
        { "zip64 size", [&] (std::string& s)
          { put32 (s, directory + 24, 0xffffffff); },
          false },
        { "data beyond the directory", [&] (std::string& s)
          { put32 (s, directory + 20, 1 << 20); },
          false },
        { "local header beyond the directory", [&] (std::string& s)
          { put32 (s, directory + 42, (juce::uint32) directory); },
          false },
        { "name running past the directory", [&] (std::string& s)
          { put16 (s, directory + 28, 0xffff); },
          false },
    };

    for (const auto& c : cases)
    {
        std::string bytes (goodBytes, size);
        c.change (bytes);
        // The stream does not copy the bytes, so bytes must stay alive while it is read.
        juce::MemoryInputStream in (bytes.data(), bytes.size(), false);
        ZipDirectory read;
        EXPECT_EQ (read.read (in), c.ok) << c.name;

        if (c.ok)
        {
            // An accepted archive must list the same three entries, in order, with their sizes.
            ASSERT_EQ (read.entries.size(), 3u) << c.name;
            EXPECT_EQ (read.entries[0].name, "a.txt") << c.name;
            EXPECT_EQ (read.entries[2].uncompressedSize, 5000) << c.name;

            // juce::ZipFile, which takes ownership of its stream, reads the same bytes, and
            // matches confirms that both readers agree.
            juce::ZipFile zip (new juce::MemoryInputStream (bytes.data(), bytes.size(), false), true);
            EXPECT_TRUE (read.matches (zip)) << c.name;
        }
    }
}
