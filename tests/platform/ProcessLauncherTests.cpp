/*
 * Tests ProcessLauncher by starting real child programs and reading the files they write, since
 * startDetached returns before the child finishes. Each child creates a marker named after its
 * output file with a .done suffix, and waitForText polls for that marker before reading. The
 * checks cover arguments passed without a shell, the descriptors left open in the child, the child
 * being reaped instead of staying a zombie, failure for missing programs, and openInBrowser
 * handing xdg-open the URL as one argument.
 */
#include <gtest/gtest.h>

#include "platform/ProcessLauncher.h"

#include <cstdlib>

namespace
{
// Waits up to 10 s for a file that a started child writes.
juce::String waitForText (const juce::File& file)
{
    // The marker is found through the parent folder, so for a file named out it is ../out.done
    // beside it. After 1000 tries of 10 ms the file is read anyway, and a timeout shows as missing
    // or partial text.
    for (int i = 0; i < 1000 && ! file.getChildFile ("../" + file.getFileName() + ".done").existsAsFile(); ++i)
        juce::Thread::sleep (10);

    return file.loadFileAsString();
}

// Reads the state field of /proc/<pid>/stat after the last ), because the command name inside the
// parentheses may hold spaces or brackets. An empty read means the process is gone, and any state
// but Z counts as reaped; it gives up after about 5 s.
bool isGoneOrNotZombie (int pid)
{
    const auto stat = juce::File ("/proc/" + juce::String (pid) + "/stat");

    for (int i = 0; i < 500; ++i)
    {
        const auto text = stat.loadFileAsString();

        if (text.isEmpty() || text.fromLastOccurrenceOf (")", false, false).trim().substring (0, 1) != "Z")
            return true;

        juce::Thread::sleep (10);
    }

    return false;
}

class ProcessLauncherTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE (folder.getFile().createDirectory()); }
    void TearDown() override { folder.getFile().deleteRecursively(); }

    juce::File dir() const { return folder.getFile(); }

    juce::TemporaryFile folder { "", juce::TemporaryFile::useHiddenFile };
};
} // namespace

TEST_F (ProcessLauncherTest, ArgumentsArriveUnchangedWithoutShell)
{
    const auto out = dir().getChildFile ("out");
    // Each argument would change meaning in a shell: spaces, command substitution, separators, an
    // empty string, quotes and a glob. If a shell read them, the second would create pwned.
    const juce::StringArray arguments { "two words", "$(touch " + dir().getFullPathName() + "/pwned)", "a;b|c", "", "'\"", "*" };

    // The child prints its pid, its arguments one a line, and its open descriptors.
    const juce::String script = "echo $$ > \"$0.pid\"; printf '%s\\n' \"$@\" > \"$0\"; ls /proc/self/fd > \"$0.fd\"; touch \"$0.done\"";
    // With sh -c the word after the script becomes $0, so the output path is $0 and the test
    // arguments are $1 onwards.
    juce::StringArray all { "-c", script, out.getFullPathName() };
    all.addArray (arguments);

    ASSERT_TRUE (ProcessLauncher::startDetached ("sh", all));

    const auto text = waitForText (out);
    juce::StringArray received;
    // The final newline is trimmed so addLines adds no extra empty entry; the empty argument is
    // mid-list, so its blank line survives.
    received.addLines (text.trimCharactersAtEnd ("\n"));
    EXPECT_EQ (received, arguments);
    EXPECT_FALSE (dir().getChildFile ("pwned").exists());

    // Only stdin, stdout and stderr (and ls's own listing descriptor) are open in the child.
    juce::StringArray fds;
    fds.addLines (dir().getChildFile ("out.fd").loadFileAsString().trim());
    for (const auto& fd : fds)
        EXPECT_LE (fd.getIntValue(), 3) << fd;

    const auto pid = dir().getChildFile ("out.pid").loadFileAsString().getIntValue();
    ASSERT_GT (pid, 0);
    // The pid is that of sh, which has exited by now and must be reaped instead of remaining a
    // zombie.
    EXPECT_TRUE (isGoneOrNotZombie (pid));
}

TEST_F (ProcessLauncherTest, MissingProgramFails)
{
    // A bare name not on PATH, an absolute path to nothing and an empty program name each return
    // false.
    EXPECT_FALSE (ProcessLauncher::startDetached ("ferrowin-no-such-program", {}));
    EXPECT_FALSE (ProcessLauncher::startDetached (dir().getChildFile ("nothing").getFullPathName(), {}));
    EXPECT_FALSE (ProcessLauncher::startDetached ({}, {}));
}

TEST_F (ProcessLauncherTest, BrowserGetsTheAddressAsItsOneArgument)
{
    // A stand-in xdg-open first on PATH records what it was given.
    const auto bin = dir().getChildFile ("bin");
    ASSERT_TRUE (bin.createDirectory());
    const auto fake = bin.getChildFile ("xdg-open");
    // The script writes its argument count, then each argument on its own line, then the .done
    // marker that waitForText waits for.
    ASSERT_TRUE (fake.replaceWithText ("#!/bin/sh\nout=\"$(dirname \"$0\")/../args\"\nprintf '%s\\n' \"$#\" \"$@\" > \"$out\"\ntouch \"$out.done\"\n", false, false, "\n"));
    ASSERT_TRUE (fake.setExecutePermission (true));

    const auto oldPath = juce::SystemStats::getEnvironmentVariable ("PATH", {});
    ::setenv ("PATH", (bin.getFullPathName() + ":" + oldPath).toRawUTF8(), 1);

    // The folder name holds a space, a semicolon, $( ) and &, which must all arrive inside the
    // single URL argument.
    const auto page = dir().getChildFile ("my docs; $(x) & co").getChildFile ("Acknowledgements.html");
    const juce::URL url (page);
    EXPECT_TRUE (ProcessLauncher::openInBrowser (url)) << url.toString (true);
    const auto text = waitForText (dir().getChildFile ("args"));

    ::setenv ("PATH", oldPath.toRawUTF8(), 1);

    juce::StringArray lines;
    lines.addLines (text.trimCharactersAtEnd ("\n"));
    ASSERT_EQ (lines.size(), 2);
    EXPECT_EQ (lines[0], "1");
    EXPECT_TRUE (lines[1].startsWith ("file:///"));
    EXPECT_EQ (lines[1], url.toString (true));
    // The expected tail shows the space, ; and & percent-encoded, while $ and the parentheses stay
    // as they are.
    EXPECT_TRUE (lines[1].endsWith ("/my%20docs%3B%20$(x)%20%26%20co/Acknowledgements.html")) << lines[1];
}

TEST_F (ProcessLauncherTest, AddressThatLooksLikeAnOptionIsRefused)
{
    // A text starting with - could be taken by xdg-open as an option, and an empty URL has nothing
    // to open; both are refused.
    EXPECT_FALSE (ProcessLauncher::openInBrowser (juce::URL ("--help")));
    EXPECT_FALSE (ProcessLauncher::openInBrowser (juce::URL()));
}
