/*
 * Exercises MachineSettings::getValue, which looks for a Quorvel/<name>.conf file in the folders
 * listed by XDG_CONFIG_DIRS and returns a key's value from it, and getConfigFolders, which parses
 * that list. The fixture builds the files in a hidden temporary folder and points XDG_CONFIG_DIRS
 * at its subfolders. TearDown unsets the variable and deletes everything.
 */
#include <gtest/gtest.h>

#include "platform/MachineSettings.h"

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
class MachineSettingsTest : public testing::Test
{
protected:
    // TemporaryFile only picks a name; the folder itself is made here.
    void SetUp() override { ASSERT_TRUE (root.getFile().createDirectory()); }
    void TearDown() override
    {
        ::unsetenv ("XDG_CONFIG_DIRS");
        root.getFile().deleteRecursively();
    }

    // create also makes any missing parent folders. The mode is set last, after the text is
    // written.
    juce::File write (const juce::String& folder, const juce::String& text, int mode = 0644)
    {
        const auto file = root.getFile().getChildFile (folder).getChildFile ("Quorvel").getChildFile ("Quorvel Ferrowin 64bit.conf");
        EXPECT_TRUE (file.create());
        EXPECT_TRUE (file.replaceWithText (text));
        ::chmod (file.getFullPathName().toRawUTF8(), static_cast<mode_t> (mode));
        return file;
    }

    // Absolute and empty names pass unchanged and the others go under root, so { "a", "", "b" }
    // becomes "<root>/a::<root>/b".
    void setFolders (const juce::StringArray& names)
    {
        juce::StringArray paths;
        for (const auto& name : names)
            paths.add (name.startsWith ("/") || name.isEmpty() ? name : root.getFile().getChildFile (name).getFullPathName());
        ::setenv ("XDG_CONFIG_DIRS", paths.joinIntoString (":").toRawUTF8(), 1);
    }

    juce::String helpFile() { return MachineSettings::getValue ("Quorvel", "Quorvel Ferrowin 64bit", "Help_file"); }

    juce::TemporaryFile root { "", juce::TemporaryFile::useHiddenFile };
};
} // namespace

TEST_F (MachineSettingsTest, ValueFromTheFirstFolderThatHasTheFile)
{
    // Folder a has no file yet and the empty entry is skipped, so b decides. Its CRLF line is
    // read, spaces around key and value are trimmed, and the first Help_file wins.
    write ("b", "Other=1\r\nHelp_file = /opt/Quorvel/Ferrowin/help.pdf \r\nHelp_file=/second\n");
    write ("c", "Help_file=/from-c\n");
    setFolders ({ "a", "", "b", "c" });
    EXPECT_EQ (helpFile(), "/opt/Quorvel/Ferrowin/help.pdf");

    // The first folder with the file decides, even when it lacks the value.
    write ("a", "Something=else\n");
    EXPECT_EQ (helpFile(), "");
}

TEST_F (MachineSettingsTest, OnlyATrustworthyFileIsRead)
{
    const auto line = juce::String ("Help_file=/from-a\n");

    // The line, then comment characters up to the size in bytes.
    const auto fillTo = [&] (const juce::File& file, int size)
    {
        // No Unicode, no header bytes, and a null line-feed string leaves "\n" alone, so the
        // 18-character line plus its padding comes to exactly size bytes.
        ASSERT_TRUE (file.replaceWithText (line + juce::String::repeatedString ("#", size - line.length()), false, false, nullptr));
        ::chmod (file.getFullPathName().toRawUTF8(), 0644);
        ASSERT_EQ (file.getSize(), size);
    };

    struct Case
    {
        const char* name;
        std::function<void (const juce::File&)> make; // given the path of the file in folder a
        bool trusted;
        bool needsRoot = false; // to give the file to another user
    };

    const Case cases[] = {
        { "good", [] (const juce::File&) {}, true },
        { "a link to a good file", [&] (const juce::File& file)
          {
              const auto target = root.getFile().getChildFile ("elsewhere.conf");
              ASSERT_TRUE (target.replaceWithText (line));
              ::chmod (target.getFullPathName().toRawUTF8(), 0644);
              ASSERT_TRUE (file.deleteFile());
              ASSERT_TRUE (target.createSymbolicLink (file, true));
          },
          false },
        { "owned by another user", [] (const juce::File& file)
          { ASSERT_EQ (::chown (file.getFullPathName().toRawUTF8(), 65534, 65534), 0); },
          false,
          true },
        { "group-writable", [] (const juce::File& file)
          { ::chmod (file.getFullPathName().toRawUTF8(), 0664); },
          false },
        { "world-writable", [] (const juce::File& file)
          { ::chmod (file.getFullPathName().toRawUTF8(), 0646); },
          false },
        { "64 KB", [&] (const juce::File& file)
          { fillTo (file, 64 * 1024); },
          true },
        { "over 64 KB", [&] (const juce::File& file)
          { fillTo (file, 64 * 1024 + 1); },
          false },
    };

    // b is the fallback. An untrusted file in a is passed over rather than deciding, unlike a
    // trusted a that lacks the value.
    write ("b", "Help_file=/from-b\n");
    setFolders ({ "a", "b" });

    for (const auto& c : cases)
    {
        if (c.needsRoot && ::geteuid() != 0)
            continue;

        SCOPED_TRACE (c.name);
        const auto file = write ("a", line);
        ASSERT_NO_FATAL_FAILURE (c.make (file));
        EXPECT_EQ (helpFile(), c.trusted ? "/from-a" : "/from-b");
        // Removed so the next write starts from no file rather than from a link.
        ASSERT_TRUE (file.deleteFile());
    }
}

TEST_F (MachineSettingsTest, MissingValuesGiveTheEmptyDefault)
{
    setFolders ({ "nothing-here" });
    EXPECT_EQ (helpFile(), "");

    // A key without "=", a line with no key, and the key in a different case all miss.
    write ("a", "Help_file\n=x\nhelp_file=/wrong-case\n");
    setFolders ({ "a" });
    EXPECT_EQ (helpFile(), "");

    // A huge file is not a settings file.
    write ("a", "Help_file=/big\n" + juce::String::repeatedString ("#", 100000));
    // 15 + 100000 bytes is over the 64 KB limit, so nothing is read.
    EXPECT_EQ (helpFile(), "");
}

TEST_F (MachineSettingsTest, FolderListDefaultsToEtcXdgAndSkipsRelativeEntries)
{
    ::unsetenv ("XDG_CONFIG_DIRS");
    // When the variable is unset, or holds only relative and empty entries, the list is /etc/xdg;
    // otherwise the absolute entries are kept in order.
    EXPECT_EQ (MachineSettings::getConfigFolders(), juce::Array<juce::File> { juce::File ("/etc/xdg") });

    ::setenv ("XDG_CONFIG_DIRS", "relative/dir::", 1);
    EXPECT_EQ (MachineSettings::getConfigFolders(), juce::Array<juce::File> { juce::File ("/etc/xdg") });

    ::setenv ("XDG_CONFIG_DIRS", "/one:rel:/two", 1);
    EXPECT_EQ (MachineSettings::getConfigFolders(), (juce::Array<juce::File> { juce::File ("/one"), juce::File ("/two") }));
}
