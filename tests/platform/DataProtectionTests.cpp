/*
 * Exercises DataProtection::protect and unprotect, which turn a value into a stored form that only
 * the holder of a per-user key file can read back, and getKeyFile, which names that file. The
 * fixture points HOME and XDG_DATA_HOME into a fresh temporary folder, so each test starts with no
 * key. The tests cover round trips, rejection of altered or foreign values, refusal of unsafe key
 * files and folders, and concurrent first use.
 */
#include <gtest/gtest.h>

#include "platform/DataProtection.h"

#include <algorithm>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
class DataProtectionTest : public ::testing::Test
{
protected:
    // Members are initialised before this body runs, so root is ready here. With these variables
    // set, the key lands in root/data/Ferrowin.
    DataProtectionTest()
    {
        root.createDirectory();
        setenv ("HOME", root.getFullPathName().toRawUTF8(), 1);
        setenv ("XDG_DATA_HOME", root.getChildFile ("data").getFullPathName().toRawUTF8(), 1);
    }

    ~DataProtectionTest() override { root.deleteRecursively(); }

    // No terminating zero is stored: bytes ("hunter2") is 7 bytes.
    static juce::MemoryBlock bytes (const char* text) { return juce::MemoryBlock (text, std::strlen (text)); }

    // The four-iterator std::equal also compares lengths, so an empty input passes only if it
    // comes back empty.
    static bool roundTrips (const juce::MemoryBlock& clear)
    {
        juce::MemoryBlock stored, back;
        // Not MemoryBlock's ==: for two empty blocks it hands memcmp null pointers.
        return DataProtection::protect (clear, stored) && DataProtection::unprotect (stored, back)
               && std::equal (back.begin(), back.end(), clear.begin(), clear.end());
    }

    // lstat reports a link itself, not its target. A failed lstat gives 0, which matches no
    // expected mode, so a missing file fails the check.
    static mode_t modeOf (const juce::File& f)
    {
        struct stat info;
        return ::lstat (f.getFullPathName().toRawUTF8(), &info) == 0 ? (info.st_mode & 07777) : 0;
    }

    const juce::File root = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("ferrowin-dp", {}, false);
};
} // namespace

TEST_F (DataProtectionTest, RoundTripsAndMakesAPrivateKeyFile)
{
    // Nothing exists yet, so the key file is made by the first protect and not by getKeyFile.
    auto key = DataProtection::getKeyFile();
    EXPECT_EQ (key.getParentDirectory(), root.getChildFile ("data").getChildFile ("Ferrowin"));
    EXPECT_FALSE (key.exists());

    juce::MemoryBlock big (100000);
    big.fillWith (0x5a);

    for (auto& clear : { bytes ("hunter2"), bytes ("x"), juce::MemoryBlock(), big })
        EXPECT_TRUE (roundTrips (clear)) << clear.getSize();

    // A 32-byte key that only its owner can use, in a folder only the owner may enter.
    EXPECT_EQ (key.getSize(), 32);
    EXPECT_EQ (modeOf (key), 0600u);
    EXPECT_EQ (modeOf (key.getParentDirectory()), 0700u);
    EXPECT_EQ (key.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1); // no temporary file left

    // A fresh nonce for every value, and no clear text in the result.
    juce::MemoryBlock a, b;
    ASSERT_TRUE (DataProtection::protect (bytes ("hunter2"), a));
    ASSERT_TRUE (DataProtection::protect (bytes ("hunter2"), b));
    EXPECT_NE (a, b);
    EXPECT_EQ (a.toString().indexOf ("hunter2"), -1);
    // 24 + 7 + 16 = 47: a 24-byte lead, one byte for each byte of "hunter2", and 16 more.
    EXPECT_EQ (a.getSize(), 24u + 7u + 16u);
}

TEST_F (DataProtectionTest, ChangedOrForeignValuesAreRejected)
{
    juce::MemoryBlock stored, back;
    ASSERT_TRUE (DataProtection::protect (bytes ("hunter2"), stored));

    // Indexes 0 and 23 are the first and last bytes of the 24-byte lead, 24 is the first byte
    // after it, and the last index is the final byte. Each flip must be caught, and a failed
    // unprotect leaves the output empty.
    for (size_t i : { (size_t) 0, (size_t) 23, (size_t) 24, stored.getSize() - 1 })
    {
        auto changed = stored;
        changed[i] = (char) (changed[i] ^ 1);
        EXPECT_FALSE (DataProtection::unprotect (changed, back)) << i;
        EXPECT_EQ (back.getSize(), 0u);
    }

    // A value one byte short must fail. An empty input gives 24 + 0 + 16 = 40 bytes, the smallest
    // valid value, so the empty block and the 39 zero bytes below can never be accepted.
    juce::MemoryBlock shortened (stored.getData(), stored.getSize() - 1);
    EXPECT_FALSE (DataProtection::unprotect (shortened, back));
    EXPECT_FALSE (DataProtection::unprotect (juce::MemoryBlock(), back));
    EXPECT_FALSE (DataProtection::unprotect (juce::MemoryBlock (39, true), back));

    // Another key (another user, another machine) cannot read it.
    ASSERT_TRUE (DataProtection::getKeyFile().deleteFile());
    juce::MemoryBlock other;
    ASSERT_TRUE (DataProtection::protect (bytes ("other"), other));
    EXPECT_FALSE (DataProtection::unprotect (stored, back));
}

// 64 bytes is long enough to parse, yet with no key unprotect must fail and must not create one.
TEST_F (DataProtectionTest, UnprotectWithoutAKeyFileFailsAndMakesNone)
{
    juce::MemoryBlock back;
    EXPECT_FALSE (DataProtection::unprotect (juce::MemoryBlock (64, true), back));
    EXPECT_FALSE (DataProtection::getKeyFile().exists());
}

TEST_F (DataProtectionTest, UnsafeKeyFilesAreRefused)
{
    // A well-formed copy of the key serves as the link target, so the link case fails only because
    // the key is a link.
    auto key = DataProtection::getKeyFile();
    juce::MemoryBlock stored, back;
    ASSERT_TRUE (DataProtection::protect (bytes ("hunter2"), stored));
    juce::MemoryBlock keyBytes;
    ASSERT_TRUE (key.loadFileAsData (keyBytes));
    auto elsewhere = root.getChildFile ("elsewhere.key");
    ASSERT_TRUE (elsewhere.replaceWithData (keyBytes.getData(), keyBytes.getSize()));
    ::chmod (elsewhere.getFullPathName().toRawUTF8(), 0600);

    // Giving a file to uid 65534 takes root, so cases that do this are skipped otherwise.
    struct Case
    {
        const char* name;
        std::function<void()> make;
        bool needsRoot = false; // to give the file to another user
    };

    // Each mode adds one group or other bit to 0600. The size cases reset the mode to 0600, so
    // only the size is wrong.
    const Case cases[] = {
        { "readable by others", [&]
          { ::chmod (key.getFullPathName().toRawUTF8(), 0604); } },
        { "readable by the group", [&]
          { ::chmod (key.getFullPathName().toRawUTF8(), 0640); } },
        { "writable by the group", [&]
          { ::chmod (key.getFullPathName().toRawUTF8(), 0620); } },
        { "a link", [&]
          { key.deleteFile(); elsewhere.createSymbolicLink (key, true); } },
        { "a folder", [&]
          { key.deleteFile(); key.createDirectory(); } },
        { "too short", [&]
          { key.replaceWithData (keyBytes.getData(), 31); ::chmod (key.getFullPathName().toRawUTF8(), 0600); } },
        { "too long", [&]
          { key.replaceWithText ("0123456789abcdef0123456789abcdef0"); ::chmod (key.getFullPathName().toRawUTF8(), 0600); } },
        { "owned by someone else", [&]
          { ASSERT_EQ (::chown (key.getFullPathName().toRawUTF8(), 65534, 65534), 0); },
          true },
    };

    for (auto& c : cases)
    {
        if (c.needsRoot && ::geteuid() != 0)
            continue;

        // Restores a working key, which also removes the directory left by the folder case, and
        // checks it. A later failure therefore comes from make alone.
        key.deleteRecursively();
        ASSERT_TRUE (key.replaceWithData (keyBytes.getData(), keyBytes.getSize()));
        ::chmod (key.getFullPathName().toRawUTF8(), 0600);
        ASSERT_TRUE (DataProtection::unprotect (stored, back)) << c.name;

        // protect must fail as well, rather than replace the bad key with a new one.
        c.make();
        EXPECT_FALSE (DataProtection::unprotect (stored, back)) << c.name;
        juce::MemoryBlock fresh;
        EXPECT_FALSE (DataProtection::protect (bytes ("new"), fresh)) << c.name;
        EXPECT_EQ (fresh.getSize(), 0u) << c.name;
    }
}

TEST_F (DataProtectionTest, KeyFolderMustBeTheUsersOwnRealFolder)
{
    juce::MemoryBlock stored, back;
    ASSERT_TRUE (DataProtection::protect (bytes ("hunter2"), stored));
    const auto folder = DataProtection::getKeyFile().getParentDirectory();
    const auto keyFolder = root.getChildFile ("key-folder"); // the folder with its key, moved aside

    struct Case
    {
        const char* name;
        std::function<void()> make;
        bool accepted;
        bool needsRoot = false; // to give the folder to another user
    };

    // A real folder of mode 0755 is accepted, and the calls must leave it at 0700. A link or a
    // plain file at the folder's path is refused.
    const Case cases[] = {
        { "a link to a folder with the key", [&]
          { ASSERT_TRUE (keyFolder.createSymbolicLink (folder, true)); },
          false },
        { "someone else's folder", [&]
          { ASSERT_TRUE (keyFolder.moveFileTo (folder)); ASSERT_EQ (::chown (folder.getFullPathName().toRawUTF8(), 65534, 65534), 0); },
          false,
          true },
        { "a folder of mode 0755", [&]
          { ASSERT_TRUE (keyFolder.moveFileTo (folder)); ::chmod (folder.getFullPathName().toRawUTF8(), 0755); },
          true },
        { "a file in place of the folder", [&]
          { ASSERT_TRUE (folder.replaceWithText ("not a folder")); ::chmod (folder.getFullPathName().toRawUTF8(), 0700); },
          false },
    };

    for (auto& c : cases)
    {
        if (c.needsRoot && ::geteuid() != 0)
            continue;

        SCOPED_TRACE (c.name);
        ASSERT_TRUE (DataProtection::unprotect (stored, back));

        keyFolder.deleteRecursively();
        ASSERT_TRUE (folder.moveFileTo (keyFolder));
        ASSERT_NO_FATAL_FAILURE (c.make());

        EXPECT_EQ (DataProtection::unprotect (stored, back), c.accepted);
        juce::MemoryBlock fresh;
        EXPECT_EQ (DataProtection::protect (bytes ("new"), fresh), c.accepted);
        EXPECT_EQ (fresh.isEmpty(), ! c.accepted);

        if (c.accepted)
            EXPECT_EQ (modeOf (folder), 0700u);

        // Nothing was written through a refused folder: the moved-aside folder holds its key only.
        if (keyFolder.isDirectory())
            EXPECT_EQ (keyFolder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);

        // Back as it was, for the next case.
        if (folder.isSymbolicLink() || ! folder.isDirectory())
        {
            // unlink removes the link or file itself, not its target; the real folder then moves
            // back.
            ASSERT_TRUE (::unlink (folder.getFullPathName().toRawUTF8()) == 0);
            ASSERT_TRUE (keyFolder.moveFileTo (folder));
        }

        ASSERT_EQ (::chown (folder.getFullPathName().toRawUTF8(), ::geteuid(), ::getegid()), 0);
        ::chmod (folder.getFullPathName().toRawUTF8(), 0700);
    }
}

TEST_F (DataProtectionTest, ConcurrentFirstUseAgreesOnOneKey)
{
    // Eight threads call protect with no key present, and each fills only its own slot of results
    // and ok.
    constexpr int count = 8;
    juce::MemoryBlock results[count];
    bool ok[count] {};

    {
        juce::OwnedArray<juce::Thread> threads;

        for (int i = 0; i < count; ++i)
        {
            struct Protector : juce::Thread
            {
                Protector (juce::MemoryBlock& r, bool& o) : juce::Thread ("protect"), result (r), succeeded (o) {}
                void run() override { succeeded = DataProtection::protect (juce::MemoryBlock ("same", 4), result); }
                juce::MemoryBlock& result;
                bool& succeeded;
            };

            threads.add (new Protector (results[i], ok[i]))->startThread();
        }

        // stopThread waits for each run to end, and leaving the block deletes the threads before
        // their results are read.
        for (auto* t : threads)
            t->stopThread (10000);
    }

    for (int i = 0; i < count; ++i)
    {
        ASSERT_TRUE (ok[i]) << i;
        juce::MemoryBlock back;
        // Each result must read back with the key that survives, so no thread can have used a key
        // that was later replaced.
        EXPECT_TRUE (DataProtection::unprotect (results[i], back)) << i;
    }
}
