#include <gtest/gtest.h>

#include "tests/support/TestSite.h"
#include "update/UpdateDialog.h"
#include "update/UpdateDialogWindow.h"

namespace
{
bool waitUntil (const std::function<bool()>& condition, int ms = 20000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) ms;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;

        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }

    return true;
}

// A while of the message loop, then until a message posted now has come through, so that what
// was posted before it has run however slow the machine is.
void settle (int ms = 100)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
    auto handled = std::make_shared<bool> (false);
    juce::MessageManager::callAsync ([handled]
                                     { *handled = true; });
    EXPECT_TRUE (waitUntil ([handled]
                            { return *handled; }));
}

class UpdateDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (site.isRunning()) << site.getStartError();
        ASSERT_TRUE (folder.getFile().createDirectory());
        archive = folder.getFile().getChildFile ("Ferrowin_setup.zip");
        open();
    }

    void TearDown() override
    {
        window = nullptr;
        dialog = nullptr;
    }

    void open()
    {
        window = nullptr;
        dialog = std::make_unique<UpdateDialog> ("notice", "Ferrowin_setup", archive, site.getRootUrl());
        dialog->onStatusChange = [this] (const juce::String& s)
        { statuses.add (s); };
        window = std::make_unique<UpdateDialogWindow>();
        window->setContentNonOwned (dialog.get(), true);
        window->centreWithSize (window->getWidth(), window->getHeight());
        window->setVisible (true);
        statuses.clear();
    }

    // A download that takes far longer than any test.
    void startSlowDownload()
    {
        auto slow = TestSite::Download::generated (2000000);
        slow.chunkSize = 2000;
        slow.chunkDelay = 0.02;
        site.setDownload ("Ferrowin_setup.zip", slow);
        download();
    }

    void download()
    {
        dialog->buttonClicked (&dialog->getDownloadButton());
    }

    bool waitForIdle()
    {
        return waitUntil ([this]
                          { return dialog->isIdle() && ! dialog->isThreadRunning(); })
               && (settle(), true);
    }

    juce::MemoryBlock archiveBytes() const
    {
        juce::MemoryBlock bytes;
        archive.loadFileAsData (bytes);
        return bytes;
    }

    juce::String archiveName() const { return archive.getFileName(); }

    TestSite site;
    juce::TemporaryFile folder;
    juce::File archive;
    std::unique_ptr<UpdateDialog> dialog;
    std::unique_ptr<UpdateDialogWindow> window;
    juce::StringArray statuses;
};
} // namespace

TEST_F (UpdateDialogTest, Layout)
{
    EXPECT_EQ (window->getName(), "Check Update");
    EXPECT_EQ (dialog->getWidth(), 430);
    EXPECT_EQ (dialog->getHeight(), 440);
    EXPECT_EQ (dialog->getDownloadButton().getButtonText(), "Download and Install");
    EXPECT_EQ (dialog->getDownloadButton().getBounds(), juce::Rectangle<int> (24, 392, 150, 24));
    EXPECT_EQ (dialog->getCancelButton().getBounds(), juce::Rectangle<int> (430 - 174, 392, 150, 24));
    EXPECT_EQ (dialog->getStatusText(), "");
}

TEST_F (UpdateDialogTest, SucceedsOnTheFirstAttempt)
{
    site.setDownload ("Ferrowin_setup.zip", TestSite::Download::generated (300000));
    archive.replaceWithText ("left over from an earlier run");

    download();
    ASSERT_TRUE (waitUntil ([this]
                            { return ! window->isVisible(); }));

    EXPECT_TRUE (dialog->hasDownloaded());
    EXPECT_EQ (archiveBytes(), TestSite::generatedBytes (0, 300000));
    EXPECT_EQ (statuses, juce::StringArray ("Connecting to server...", "Downloading file " + archiveName()));

    auto requests = site.getRequests ("/get_update.php");
    ASSERT_EQ (requests.size(), 1);
    EXPECT_EQ (requests[0].query, "f=Ferrowin_setup.zip");
    EXPECT_FALSE (requests[0].headers.containsKey ("range"));
    EXPECT_FALSE (requests[0].headers.containsKey ("accept-encoding"));
}

TEST_F (UpdateDialogTest, ResumesAfterACut)
{
    auto file = TestSite::Download::generated (1000000);
    file.cutAfter = 300000;
    file.cutTimes = 1;
    site.setDownload ("Ferrowin_setup.zip", file);

    download();
    ASSERT_TRUE (waitUntil ([this]
                            { return ! window->isVisible(); }));

    EXPECT_TRUE (dialog->hasDownloaded());
    EXPECT_EQ (archiveBytes(), TestSite::generatedBytes (0, 1000000));
    ASSERT_EQ (statuses.size(), 4) << statuses.joinIntoString (" | ");
    EXPECT_EQ (statuses[1], "Downloading file " + archiveName());
    EXPECT_TRUE (statuses[2].isNotEmpty());
    EXPECT_EQ (statuses[3], "Resuming download of file " + archiveName() + ", attempt 2 of 3");

    auto requests = site.getRequests ("/get_update.php");
    ASSERT_EQ (requests.size(), 2);
    EXPECT_EQ (requests[1].headers["range"], "bytes=300000-");
}

TEST_F (UpdateDialogTest, GivesUpAfterThreeFailedAttempts)
{
    auto file = TestSite::Download::generated (1000000);
    file.cutAfter = 100000;
    file.cutTimes = -1;
    site.setDownload ("Ferrowin_setup.zip", file);

    download();
    ASSERT_TRUE (waitForIdle());

    EXPECT_FALSE (dialog->hasDownloaded());
    EXPECT_TRUE (window->isVisible());
    EXPECT_FALSE (archive.exists());
    EXPECT_TRUE (dialog->getCancelButton().isEnabled());

    ASSERT_EQ (statuses.size(), 7) << statuses.joinIntoString (" | ");
    EXPECT_EQ (statuses[0], "Connecting to server...");
    EXPECT_EQ (statuses[1], "Downloading file " + archiveName());
    EXPECT_EQ (statuses[3], "Resuming download of file " + archiveName() + ", attempt 2 of 3");
    EXPECT_EQ (statuses[5], "Resuming download of file " + archiveName() + ", attempt 3 of 3");

    for (auto i : { 2, 4, 6 })
    {
        EXPECT_TRUE (statuses[i].isNotEmpty());
        EXPECT_FALSE (statuses[i].startsWith ("Resuming"));
    }

    EXPECT_EQ (dialog->getStatusText(), statuses[6]);
    EXPECT_EQ (site.getRequests ("/get_update.php").size(), 3);
}

TEST_F (UpdateDialogTest, ResponseCodeEndsAtOnce)
{
    download(); // no such file: 404
    ASSERT_TRUE (waitForIdle());

    EXPECT_EQ (dialog->getStatusText(), "Server replied with response code 404");
    EXPECT_EQ (site.getRequests ("/get_update.php").size(), 1);
    EXPECT_FALSE (archive.exists());
    EXPECT_TRUE (window->isVisible());
}

TEST_F (UpdateDialogTest, ContentTypes)
{
    struct Case
    {
        const char* name;
        TestSite::Download file;
        bool accepted;
        const char* status; // the last status when refused
    };

    auto typed = [] (const char* type)
    {
        auto d = TestSite::Download::generated (5000);
        d.contentType = type;
        return d;
    };

    const Case cases[] = {
        { "exact", typed ("application/download"), true, "" },
        { "capitals", typed ("Application/DOWNLOAD"), true, "" },
        { "with parameters", typed ("application/download; charset=binary"), true, "" },
        { "octet stream", typed ("application/octet-stream"), false, "Server replied with wrong content type code" },
        { "none", typed (""), false, "Server replied with wrong content type code" },
        { "error page", TestSite::Download::ofText ("  \tError: no such release  \r\n<html><body>gone</body></html>", "text/html; charset=utf-8"), false, "Error: no such release" },
        { "empty first line", TestSite::Download::ofText ("\n<html></html>", "text/html"), false, "Server replied with wrong content type code" },
        { "huge first line", TestSite::Download::ofText (juce::String::repeatedString ("x", 100000), "text/plain"), false, nullptr },
    };

    for (const auto& c : cases)
    {
        open();
        site.setDownload ("Ferrowin_setup.zip", c.file);
        download();
        ASSERT_TRUE (waitForIdle()) << c.name;

        EXPECT_EQ (dialog->hasDownloaded(), c.accepted) << c.name;
        EXPECT_EQ (archive.existsAsFile(), c.accepted) << c.name;

        if (c.status != nullptr && ! c.accepted)
            EXPECT_EQ (dialog->getStatusText(), c.status) << c.name;
    }

    EXPECT_EQ (dialog->getStatusText(), juce::String::repeatedString ("x", 4096));
}

TEST_F (UpdateDialogTest, CancelDuringADownload)
{
    startSlowDownload();
    ASSERT_TRUE (waitUntil ([this]
                            { return archive.getSize() > 0; }));
    download(); // a second press while downloading changes nothing
    settle();

    // Close and escape are ignored while the download runs.
    window->closeButtonPressed();
    EXPECT_TRUE (static_cast<juce::Component&> (*window).keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    settle();
    EXPECT_TRUE (window->isVisible());

    const auto statusBefore = dialog->getStatusText();
    dialog->buttonClicked (&dialog->getCancelButton());
    EXPECT_FALSE (dialog->getCancelButton().isEnabled()); // until the run has ended
    ASSERT_TRUE (waitForIdle());

    EXPECT_TRUE (window->isVisible());
    EXPECT_FALSE (archive.exists());
    EXPECT_FALSE (dialog->hasDownloaded());
    EXPECT_TRUE (dialog->getCancelButton().isEnabled());
    EXPECT_EQ (dialog->getStatusText(), statusBefore);
    EXPECT_EQ (site.getRequests ("/get_update.php").size(), 1);

    // A new download is not ended early by the cancelled one.
    site.setDownload ("Ferrowin_setup.zip", TestSite::Download::generated (500000));
    download();
    ASSERT_TRUE (waitUntil ([this]
                            { return ! window->isVisible(); }));
    EXPECT_TRUE (dialog->hasDownloaded());
    EXPECT_EQ (archiveBytes(), TestSite::generatedBytes (0, 500000));
}

TEST_F (UpdateDialogTest, CloseEscapeAndCancelCloseWhenIdle)
{
    window->closeButtonPressed();
    EXPECT_FALSE (window->isVisible());

    open();
    EXPECT_TRUE (static_cast<juce::Component&> (*window).keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (window->isVisible());

    open();
    dialog->getCancelButton().triggerClick();
    ASSERT_TRUE (waitUntil ([this]
                            { return ! window->isVisible(); }));
    EXPECT_FALSE (archive.exists());
    EXPECT_EQ (site.getRequests ("/get_update.php").size(), 0);
}

TEST_F (UpdateDialogTest, ArchiveThatCannotBeWritten)
{
    site.setDownload ("Ferrowin_setup.zip", TestSite::Download::generated (1000));
    archive.createDirectory();
    archive.getChildFile ("blocker").replaceWithText ("x");

    download();
    ASSERT_TRUE (waitForIdle());

    EXPECT_FALSE (dialog->hasDownloaded());
    EXPECT_TRUE (window->isVisible());
    EXPECT_EQ (dialog->getStatusText(), "Cannot write file " + archiveName());
}

TEST_F (UpdateDialogTest, DestroyedWhileDownloading)
{
    startSlowDownload();
    ASSERT_TRUE (waitUntil ([this]
                            { return archive.getSize() > 0; }));
    window = nullptr;
    dialog = nullptr;
    settle();
    EXPECT_FALSE (archive.exists());
}
