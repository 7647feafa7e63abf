#include <gtest/gtest.h>

#include "platform/MachineSettings.h"

#include <cstdlib>
#include <sys/stat.h>

namespace
{
class MachineSettingsTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE (root.getFile().createDirectory()); }
    void TearDown() override
    {
        ::unsetenv ("XDG_CONFIG_DIRS");
        root.getFile().deleteRecursively();
    }

    juce::File write (const juce::String& folder, const juce::String& text, int mode = 0644)
    {
        const auto file = root.getFile().getChildFile (folder).getChildFile ("Quorvel").getChildFile ("Quorvel Ferrowin 64bit.conf");
        EXPECT_TRUE (file.create());
        EXPECT_TRUE (file.replaceWithText (text));
        ::chmod (file.getFullPathName().toRawUTF8(), static_cast<mode_t> (mode));
        return file;
    }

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
    write ("b", "Other=1\r\nHelp_file = /opt/Quorvel/Ferrowin/help.pdf \r\nHelp_file=/second\n");
    write ("c", "Help_file=/from-c\n");
    setFolders ({ "a", "", "b", "c" });
    EXPECT_EQ (helpFile(), "/opt/Quorvel/Ferrowin/help.pdf");

    // The first folder with the file decides, even when it lacks the value.
    write ("a", "Something=else\n");
    EXPECT_EQ (helpFile(), "");
}

TEST_F (MachineSettingsTest, FileWritableByOthersIsIgnored)
{
    write ("a", "Help_file=/evil\n", 0666);
    write ("b", "Help_file=/good\n", 0644);
    setFolders ({ "a", "b" });
    EXPECT_EQ (helpFile(), "/good");

    write ("a", "Help_file=/evil\n", 0664);
    EXPECT_EQ (helpFile(), "/good");
}

TEST_F (MachineSettingsTest, MissingValuesGiveTheEmptyDefault)
{
    setFolders ({ "nothing-here" });
    EXPECT_EQ (helpFile(), "");

    write ("a", "Help_file\n=x\nhelp_file=/wrong-case\n");
    setFolders ({ "a" });
    EXPECT_EQ (helpFile(), "");

    // A huge file is not a settings file.
    write ("a", "Help_file=/big\n" + juce::String::repeatedString ("#", 100000));
    EXPECT_EQ (helpFile(), "");
}

TEST_F (MachineSettingsTest, FolderListDefaultsToEtcXdgAndSkipsRelativeEntries)
{
    ::unsetenv ("XDG_CONFIG_DIRS");
    EXPECT_EQ (MachineSettings::getConfigFolders(), juce::Array<juce::File> { juce::File ("/etc/xdg") });

    ::setenv ("XDG_CONFIG_DIRS", "relative/dir::", 1);
    EXPECT_EQ (MachineSettings::getConfigFolders(), juce::Array<juce::File> { juce::File ("/etc/xdg") });

    ::setenv ("XDG_CONFIG_DIRS", "/one:rel:/two", 1);
    EXPECT_EQ (MachineSettings::getConfigFolders(), (juce::Array<juce::File> { juce::File ("/one"), juce::File ("/two") }));
}
