/*
 * Checks that PrivateTempFolder gives a process one private working folder under TMPDIR, inside a
 * per-user folder named from the effective user id, and that it will not use a link, a plain file
 * or another user's folder at that name. The fixture points TMPDIR at a fresh hidden scratch
 * folder and removes any instance folder before and after each test, so every test makes its
 * folder anew. Modes are read with lstat, so a link is judged as itself and not by its target.
 * createPrivateFile is also checked: it gives mode 0600, keeps existing content, and refuses
 * links, folders and missing parents.
 */
#include <gtest/gtest.h>

#include "platform/PrivateTempFolder.h"

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

// The instance folder is process-wide state, so this program holds only these tests, and the
// one that keeps the folder runs last.
namespace
{
// Returns the low twelve mode bits of the path itself, without following a link, or -1 when lstat
// fails, so a missing path never equals an expected mode.
int modeOf (const juce::File& file)
{
    struct stat info;
    return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0 ? static_cast<int> (info.st_mode & 07777) : -1;
}

// The name the per-user folder is expected to have: the fixed prefix, then the effective user id
// in decimal, e.g. ferrowin-1000 for id 1000.
juce::String userFolderName()
{
    return "ferrowin-" + juce::String (static_cast<juce::uint64> (::geteuid()));
}

class PrivateTempFolderTest : public testing::Test
{
protected:
    // Removal comes first so that a folder cached by an earlier test is dropped. The scratch
    // folder is then made and set as TMPDIR, overwriting any value, before a test asks for a
    // folder.
    void SetUp() override
    {
        PrivateTempFolder::removeInstanceFolder();
        ASSERT_TRUE (scratch.getFile().createDirectory());
        ::setenv ("TMPDIR", scratch.getFile().getFullPathName().toRawUTF8(), 1);
    }

    // Removes the instance folder before the scratch folder, so the next SetUp starts with nothing
    // cached; a per-user folder left in scratch is deleted with it.
    void TearDown() override
    {
        PrivateTempFolder::removeInstanceFolder();
        scratch.getFile().deleteRecursively();
    }

    juce::File temp() const { return scratch.getFile(); }

    // Only a hidden path until SetUp creates it as a directory; it then serves as TMPDIR.
    juce::TemporaryFile scratch { "", juce::TemporaryFile::useHiddenFile };
};
} // namespace

TEST_F (PrivateTempFolderTest, InstanceFolderIsPrivateStableAndRemoved)
{
    // The first call creates the folder; the second must return the same path and not a new one.
    const auto folder = PrivateTempFolder::getInstanceFolder();
    ASSERT_TRUE (folder.isDirectory());
    EXPECT_EQ (folder, PrivateTempFolder::getInstanceFolder());

    const auto userFolder = temp().getChildFile (userFolderName());
    EXPECT_EQ (folder.getParentDirectory(), userFolder);
    // Both levels must be exactly 0700, with no set-id or sticky bits, since modeOf keeps all
    // twelve bits.
    EXPECT_EQ (modeOf (userFolder), 0700);
    EXPECT_EQ (modeOf (folder), 0700);

    // A file inside shows that removal is recursive and not limited to empty folders.
    ASSERT_TRUE (folder.getChildFile ("inside").replaceWithText ("x"));
    PrivateTempFolder::removeInstanceFolder();
    EXPECT_FALSE (folder.exists());
    // Only the instance folder goes; the per-user parent stays for later use.
    EXPECT_TRUE (userFolder.isDirectory());

    // A later use makes a new folder; a second instance never gets the same one.
    const auto next = PrivateTempFolder::getInstanceFolder();
    EXPECT_TRUE (next.isDirectory());
    EXPECT_NE (next, folder);
}

TEST_F (PrivateTempFolderTest, LooseModeOfOwnFolderIsTightened)
{
    const auto userFolder = temp().getChildFile (userFolderName());
    // The per-user folder exists before the first call and is given a loose mode, so the code must
    // reuse it and tighten it to 0700 instead of choosing another name.
    ASSERT_TRUE (userFolder.createDirectory());
    ::chmod (userFolder.getFullPathName().toRawUTF8(), 0777);

    EXPECT_EQ (PrivateTempFolder::getInstanceFolder().getParentDirectory(), userFolder);
    EXPECT_EQ (modeOf (userFolder), 0700);
}

TEST_F (PrivateTempFolderTest, LinkOrFileAtTheUsualNameIsRefused)
{
    const auto elsewhere = temp().getChildFile ("elsewhere");
    ASSERT_TRUE (elsewhere.createDirectory());
    const auto userFolder = temp().getChildFile (userFolderName());
    // A symbolic link with the usual name points at a real folder, and getInstanceFolder must not
    // follow it.
    ASSERT_EQ (::symlink (elsewhere.getFullPathName().toRawUTF8(), userFolder.getFullPathName().toRawUTF8()), 0);

    const auto folder = PrivateTempFolder::getInstanceFolder();
    ASSERT_TRUE (folder.isDirectory());
    EXPECT_NE (folder.getParentDirectory(), userFolder);
    // The parent used instead still sits directly in TMPDIR and has the private mode, and nothing
    // is written through the link into its target.
    EXPECT_EQ (folder.getParentDirectory().getParentDirectory(), temp());
    EXPECT_EQ (modeOf (folder.getParentDirectory()), 0700);
    EXPECT_EQ (elsewhere.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);

    PrivateTempFolder::removeInstanceFolder();
    // deleteFile removes the link itself and leaves its target; a plain file then takes the usual
    // name.
    ASSERT_TRUE (userFolder.deleteFile());
    ASSERT_TRUE (userFolder.replaceWithText ("a file"));
    EXPECT_TRUE (PrivateTempFolder::getInstanceFolder().isDirectory());
    // The plain file is left untouched while a folder elsewhere is used.
    EXPECT_EQ (userFolder.loadFileAsString(), "a file");
}

TEST_F (PrivateTempFolderTest, ForeignFolderIsRefused)
{
    // Giving a folder to another owner with chown needs root, so the test skips otherwise.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give a folder to another user";

    const auto userFolder = temp().getChildFile (userFolderName());
    ASSERT_TRUE (userFolder.createDirectory());
    ASSERT_EQ (::chown (userFolder.getFullPathName().toRawUTF8(), 65534, 65534), 0);

    const auto folder = PrivateTempFolder::getInstanceFolder();
    ASSERT_TRUE (folder.isDirectory());
    EXPECT_NE (folder.getParentDirectory(), userFolder);
    // The foreign-owned folder is neither used nor written into.
    EXPECT_EQ (userFolder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}

TEST_F (PrivateTempFolderTest, PrivateFileIsCreatedOrTightenedAndLinksRefused)
{
    const auto folder = PrivateTempFolder::getInstanceFolder();

    const auto fresh = folder.getChildFile ("fresh");
    // A new file is made empty with mode 0600.
    EXPECT_TRUE (PrivateTempFolder::createPrivateFile (fresh));
    EXPECT_EQ (modeOf (fresh), 0600);
    EXPECT_EQ (fresh.getSize(), 0);

    const auto existing = folder.getChildFile ("existing");
    ASSERT_TRUE (existing.replaceWithText ("kept"));
    ::chmod (existing.getFullPathName().toRawUTF8(), 0644);
    // An existing file keeps its content and only has its mode tightened from 0644.
    EXPECT_TRUE (PrivateTempFolder::createPrivateFile (existing));
    EXPECT_EQ (modeOf (existing), 0600);
    EXPECT_EQ (existing.loadFileAsString(), "kept");

    const auto target = temp().getChildFile ("target");
    ASSERT_TRUE (target.replaceWithText ("t"));
    const auto link = folder.getChildFile ("link");
    ASSERT_EQ (::symlink (target.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);
    // A link, a directory and a path whose parent does not exist are each refused.
    EXPECT_FALSE (PrivateTempFolder::createPrivateFile (link));
    EXPECT_FALSE (PrivateTempFolder::createPrivateFile (folder));
    EXPECT_FALSE (PrivateTempFolder::createPrivateFile (folder.getChildFile ("missing").getChildFile ("file")));
}

TEST_F (PrivateTempFolderTest, UnusableTemporaryFolderGivesNoFolder)
{
    ::setenv ("TMPDIR", temp().getChildFile ("does-not-exist").getFullPathName().toRawUTF8(), 1);
    // With TMPDIR naming a missing folder, failure shows as a File that does not exist; removal
    // afterwards must cope with there being no folder.
    EXPECT_FALSE (PrivateTempFolder::getInstanceFolder().exists());
    PrivateTempFolder::removeInstanceFolder();
}

// Last: the flag stays set for the rest of the process.
TEST_F (PrivateTempFolderTest, ZKeptFolderSurvivesRemoval)
{
    const auto folder = PrivateTempFolder::getInstanceFolder();
    ASSERT_TRUE (folder.getChildFile ("installer").replaceWithText ("x"));
    // After keepInstanceFolder, removeInstanceFolder leaves the folder and its content in place,
    // so the test deletes it itself.
    PrivateTempFolder::keepInstanceFolder();
    PrivateTempFolder::removeInstanceFolder();
    EXPECT_TRUE (folder.getChildFile ("installer").existsAsFile());
    folder.deleteRecursively();
}
