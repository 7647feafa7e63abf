/*
 * Drives the update dialog against a local test site and the real message loop. Each test opens
 * the dialog in its own window, presses its buttons as a user would, and checks the layout, the
 * status lines, the downloaded archive and the requests the site received. Downloads run on a
 * background thread whose results arrive as posted messages, so the tests wait with waitUntil and
 * settle instead of sleeping. Slow downloads, a stalled name lookup and an address libcurl refuses
 * let cancel, close and destruction be tried while a transfer is still running or cannot start.
 */
#include <gtest/gtest.h>

#include "tests/account/AccountTestSupport.h"
#include "tests/support/StalledNameServer.h"
#include "tests/support/TestSite.h"
#include "update/UpdateDialog.h"
#include "update/UpdateDialogWindow.h"

#include <curl/curl.h>

namespace
{
namespace ts = AccountTestSupport;

// Pumps the message loop in 5 ms steps until the condition holds, and returns false once ms
// milliseconds have passed. Pumping instead of sleeping lets messages posted by the download
// thread reach the dialog while the test waits.
bool waitUntil (const std::function<bool()>& condition, int ms = 20000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) ms;

    while (! condition())
    {
        // Checked only after the condition fails, so a condition that becomes true in the last
        // step still counts as success.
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
    // Shared so the flag stays alive if the callback runs after settle has already returned on a
    // timeout.
    auto handled = std::make_shared<bool> (false);
    juce::MessageManager::callAsync ([handled]
                                     { *handled = true; });
    // Messages are delivered in the order they were posted, so once this one has run, everything
    // posted before it has run too.
    EXPECT_TRUE (waitUntil ([handled]
                            { return *handled; }));
}

// Each test starts with a running site, a fresh folder for the archive and an open dialog.
// statuses collects every status the dialog reports after open().
class UpdateDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Stops the test with the site's own start error, so a site that never came up is not
        // mistaken for a dialog failure.
        ASSERT_TRUE (site.isRunning()) << site.getStartError();
        // The TemporaryFile only names a path; it is made a directory here so the archive can be
        // written inside it.
        ASSERT_TRUE (folder.getFile().createDirectory());
        archive = folder.getFile().getChildFile ("Ferrowin_setup.zip");
        open();
    }

    void TearDown() override
    {
        // The window goes before the dialog because it holds the dialog as non-owned content, so
        // the dialog must outlive it.
        window = nullptr;
        dialog = nullptr;
    }

    // Replaces any open dialog with a new one. An empty site root means the test site's own root.
    void open (const juce::String& siteRoot = {})
    {
        // The old window still shows the old dialog, which the next line destroys, so the window
        // has to go first.
        window = nullptr;
        dialog = std::make_unique<UpdateDialog> ("notice", "Ferrowin_setup", archive, siteRoot.isNotEmpty() ? siteRoot : site.getRootUrl());
        dialog->onStatusChange = [this] (const juce::String& s)
        { statuses.add (s); };
        window = std::make_unique<UpdateDialogWindow>();
        // The second argument sizes the window to fit the dialog, so centring with the window's
        // own size only moves it.
        window->setContentNonOwned (dialog.get(), true);
        window->centreWithSize (window->getWidth(), window->getHeight());
        window->setVisible (true);
        // Cleared after the window is shown, so the tests see only statuses caused by their own
        // actions.
        statuses.clear();
    }

    // A download that takes far longer than any test.
    void startSlowDownload()
    {
        // 2,000,000 bytes sent in 2,000-byte chunks makes 1,000 chunks, each followed by a delay.
        // This keeps the transfer running whenever a test acts on it.
        auto slow = TestSite::Download::generated (2000000);
        slow.chunkSize = 2000;
        slow.chunkDelay = 0.02;
        site.setDownload ("Ferrowin_setup.zip", slow);
        download();
    }

    void download()
    {
        // Calls the dialog's button listener directly with the Download button, which is what a
        // click ends up doing.
        dialog->buttonClicked (&dialog->getDownloadButton());
    }

    // True once the dialog is idle and its thread has stopped, after settling so that messages the
    // thread posted on its way out have run. False if the 20 s wait runs out.
    bool waitForIdle()
    {
        // The comma expression runs settle only after a successful wait, and still yields true.
        return waitUntil ([this]
                          { return dialog->isIdle() && ! dialog->getDownload().isThreadRunning(); })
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

// Checks the dialog's fixed size, each child's position, text and styling in creation order, and
// the gradient its paint method draws.
TEST_F (UpdateDialogTest, Layout)
{
    EXPECT_EQ (window->getName(), "Check Update");
    EXPECT_EQ (dialog->getWidth(), 430);
    EXPECT_EQ (dialog->getHeight(), 440);

    const juce::Colour white (0xffffffff), outline (0x80000000);

    struct Child
    {
        juce::Rectangle<int> bounds;
        juce::String text;
    };

    // In the order they were made.
    const Child children[] = {
        { { 24, 300, 382, 24 }, "" },
        { { 24, 24, 382, 249 }, "notice" },
        { { 24, 352, 382, 24 }, "" },
        { { 24, 275, 150, 24 }, "Status" },
        { { 24, 328, 150, 24 }, "Progress" },
        { { 24, 392, 150, 24 }, "Download and Install" },
        { { 256, 392, 150, 24 }, "Cancel" },
    };

    // The table is matched to children by index, so an added or reordered child shifts every later
    // check.
    ASSERT_EQ (dialog->getNumChildComponents(), 7);

    for (int i = 0; i < 7; ++i)
    {
        auto* child = dialog->getChildComponent (i);
        const auto& expected = children[i];
        EXPECT_EQ (child->getBounds(), expected.bounds) << i;
        EXPECT_TRUE (child->isVisible()) << i;

        // Of the editors, only child 1, the notice, is multi-line; every editor is read-only,
        // white and outlined.
        if (auto* editor = dynamic_cast<juce::TextEditor*> (child))
        {
            EXPECT_EQ (editor->getText(), expected.text) << i;
            EXPECT_EQ (editor->findColour (juce::TextEditor::backgroundColourId), white) << i;
            EXPECT_EQ (editor->findColour (juce::TextEditor::outlineColourId), outline) << i;
            EXPECT_TRUE (editor->isReadOnly()) << i;
            EXPECT_EQ (editor->isMultiLine(), i == 1) << i;
        }
        else if (auto* label = dynamic_cast<juce::Label*> (child))
        {
            EXPECT_EQ (label->getText(), expected.text) << i;
            // Labels compare with a Justification built from the flag, since getJustificationType
            // returns that type.
            EXPECT_EQ (label->getJustificationType(), juce::Justification (juce::Justification::centredLeft)) << i;
        }
        else if (auto* button = dynamic_cast<juce::TextButton*> (child))
        {
            EXPECT_EQ (button->getButtonText(), expected.text) << i;
            // Each button's tooltip repeats its text.
            EXPECT_EQ (button->getTooltip(), expected.text) << i;
        }
        else
        {
            // A child that is neither an editor, a label nor a text button must be the progress
            // bar.
            EXPECT_NE (dynamic_cast<juce::ProgressBar*> (child), nullptr) << i;
        }
    }

    // The background runs from 0xfff6f3f2 at the top to 0xfff1f0f2 at the bottom.
    juce::Image image (juce::Image::ARGB, 430, 440, true);
    {
        // The Graphics is scoped so it is finished before the image's pixels are read.
        juce::Graphics g (image);
        dialog->paint (g);
    }

    // Allows one step per channel for rounding in the gradient, but the pixel must be fully
    // opaque.
    const auto near = [] (juce::Colour a, juce::Colour b)
    { return std::abs (a.getRed() - b.getRed()) <= 1 && std::abs (a.getGreen() - b.getGreen()) <= 1 && std::abs (a.getBlue() - b.getBlue()) <= 1 && a.getAlpha() == 255; };
    EXPECT_TRUE (near (image.getPixelAt (5, 0), juce::Colour (0xfff6f3f2))) << image.getPixelAt (5, 0).toString();
    EXPECT_TRUE (near (image.getPixelAt (5, 439), juce::Colour (0xfff1f0f2))) << image.getPixelAt (5, 439).toString();
    EXPECT_EQ (dialog->getStatusText(), "");
}

TEST_F (UpdateDialogTest, SucceedsOnTheFirstAttempt)
{
    site.setDownload ("Ferrowin_setup.zip", TestSite::Download::generated (300000));
    // Stale content at the archive path must be replaced by the download, not kept or appended to.
    archive.replaceWithText ("left over from an earlier run");

    download();
    // A successful download closes the window by itself.
    ASSERT_TRUE (waitUntil ([this]
                            { return ! window->isVisible(); }));

    EXPECT_TRUE (dialog->hasDownloaded());
    EXPECT_EQ (archiveBytes(), TestSite::generatedBytes (0, 300000));
    // Exactly two statuses, in this order, and nothing reported after the download.
    EXPECT_EQ (statuses, juce::StringArray ("Connecting to server...", "Downloading file " + archiveName()));

    auto requests = site.getRequests ("/get_update.php");
    ASSERT_EQ (requests.size(), 1);
    EXPECT_EQ (requests[0].query, "f=Ferrowin_setup.zip");
    // The first attempt asks for the whole file: no range header and no accept-encoding header.
    EXPECT_FALSE (requests[0].headers.containsKey ("range"));
    EXPECT_FALSE (requests[0].headers.containsKey ("accept-encoding"));
}

TEST_F (UpdateDialogTest, ResponseCodeEndsAtOnce)
{
    download(); // no such file: 404
    ASSERT_TRUE (waitForIdle());

    // The response code appears in the status. There is a single request with no retry, no archive
    // is created, and the dialog stays open with Cancel usable.
    EXPECT_EQ (dialog->getStatusText(), "Server replied with response code 404");
    EXPECT_EQ (site.getRequests ("/get_update.php").size(), 1);
    EXPECT_FALSE (archive.exists());
    EXPECT_TRUE (window->isVisible());
    EXPECT_TRUE (dialog->getCancelButton().isEnabled());
}

TEST_F (UpdateDialogTest, CancelDuringADownload)
{
    startSlowDownload();
    // Waits until bytes reach the archive, so everything below happens in the middle of the
    // transfer.
    ASSERT_TRUE (waitUntil ([this]
                            { return archive.getSize() > 0; }));
    download(); // a second press while downloading changes nothing
    settle();

    // Close and escape are ignored while the download runs.
    window->closeButtonPressed();
    // keyPressed returns true, so escape is consumed even though it closes nothing.
    EXPECT_TRUE (static_cast<juce::Component&> (*window).keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    settle();
    EXPECT_TRUE (window->isVisible());

    const auto statusBefore = dialog->getStatusText();
    // Cancel is disabled at once and re-enabled only when the background run has finished.
    dialog->buttonClicked (&dialog->getCancelButton());
    EXPECT_FALSE (dialog->getCancelButton().isEnabled()); // until the run has ended
    ASSERT_TRUE (waitForIdle());

    EXPECT_TRUE (window->isVisible());
    EXPECT_FALSE (archive.exists());
    EXPECT_FALSE (dialog->hasDownloaded());
    EXPECT_TRUE (dialog->getCancelButton().isEnabled());
    // Cancelling leaves the last status as it was and removes the partial archive.
    EXPECT_EQ (dialog->getStatusText(), statusBefore);
    // Still only one request, so a cancel is never followed by a retry.
    EXPECT_EQ (site.getRequests ("/get_update.php").size(), 1);

    // A new download is not ended early by the cancelled one.
    site.setDownload ("Ferrowin_setup.zip", TestSite::Download::generated (500000));
    download();
    ASSERT_TRUE (waitUntil ([this]
                            { return ! window->isVisible(); }));
    EXPECT_TRUE (dialog->hasDownloaded());
    EXPECT_EQ (archiveBytes(), TestSite::generatedBytes (0, 500000));
}

// While idle, each of the close button, escape and Cancel hides the window. The dialog is reopened
// between them because each one closes it.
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
    // No request at all: the site is contacted only when Download is pressed.
    EXPECT_EQ (site.getRequests ("/get_update.php").size(), 0);
}

TEST_F (UpdateDialogTest, DestroyedWhileDownloading)
{
    startSlowDownload();
    ASSERT_TRUE (waitUntil ([this]
                            { return archive.getSize() > 0; }));
    // Destroying both in the middle of the transfer must stop the download and delete the partial
    // archive. settle lets the messages posted so far drain first.
    window = nullptr;
    dialog = nullptr;
    settle();
    EXPECT_FALSE (archive.exists());
}

TEST_F (UpdateDialogTest, CancelAsTheDownloadEndsIsNeverLost)
{
    // Presses Cancel the moment it is enabled again, which is after a good download here.
    struct CancelWhenEnabled : public juce::ComponentListener
    {
        explicit CancelWhenEnabled (UpdateDialog& d) : dialog (d) {}

        // Acts only on the first change to enabled; being disabled and any later change are
        // ignored.
        void componentEnablementChanged (juce::Component& c) override
        {
            if (! c.isEnabled() || pressed)
                return;

            pressed = true;
            // Records whether the dialog was already idle when Cancel became clickable; the test
            // requires that it was.
            idleWhenPressed = dialog.isIdle();
            dialog.buttonClicked (&dialog.getCancelButton());
        }

        UpdateDialog& dialog;
        bool pressed = false;
        bool idleWhenPressed = false;
    };

    // Several rounds with a fresh dialog each, because exactly when a short download ends varies
    // from run to run.
    for (int round = 0; round < 5; ++round)
    {
        open();
        site.setDownload ("Ferrowin_setup.zip", TestSite::Download::generated (20000));
        CancelWhenEnabled canceller (*dialog);
        // Disabled by hand, so the dialog enabling it at the end of the run is a change the
        // listener hears about.
        dialog->getCancelButton().setEnabled (false);
        dialog->getCancelButton().addComponentListener (&canceller);

        download();
        ASSERT_TRUE (waitUntil ([&]
                                { return canceller.pressed && ! window->isVisible(); }))
            << round;
        settle();

        // Cancel pressed after a finished download still wins: nothing counts as downloaded and
        // the archive is gone.
        EXPECT_TRUE (canceller.idleWhenPressed) << round;
        EXPECT_FALSE (dialog->hasDownloaded()) << round;
        EXPECT_FALSE (archive.exists()) << round;
        dialog->getCancelButton().removeComponentListener (&canceller);
    }
}

TEST_F (UpdateDialogTest, CancelWhileTheNameServerDoesNotAnswer)
{
    // Without the stalled server there is nothing to block on, so the test is skipped rather than
    // failed.
    if (StalledNameServer::getName().isEmpty())
        GTEST_SKIP() << "needs the stalled name server of runtest --site";

    open (StalledNameServer::getSiteRoot (site.getPort()));
    const auto queries = StalledNameServer::getQueriesRead();
    download();
    // Waits for the server to have read a new query, so the lookup is known to be under way.
    ASSERT_TRUE (waitUntil ([&]
                            { return StalledNameServer::getQueriesRead() > queries; }));
    // Lets the resolver sit blocked for a while before the cancel.
    juce::Thread::sleep (300);

    const auto start = juce::Time::getMillisecondCounter();
    dialog->buttonClicked (&dialog->getCancelButton());
    // The wait allows 60 s so that a slow cancel is caught by the timing check below instead of
    // ending the test.
    ASSERT_TRUE (waitUntil ([this]
                            { return dialog->isIdle() && ! dialog->getDownload().isThreadRunning(); },
                            60000));
    // Cancel must finish within 2 s even though the name lookup never answers.
    EXPECT_LT (juce::Time::getMillisecondCounter() - start, 2000u);
    settle();

    EXPECT_TRUE (window->isVisible());
    EXPECT_FALSE (dialog->hasDownloaded());
    EXPECT_FALSE (archive.exists());
    EXPECT_TRUE (dialog->getCancelButton().isEnabled());
}

TEST_F (UpdateDialogTest, TransferThatCannotStart)
{
    // libcurl refuses an address this long, so the download never starts.
    const auto tooLong = site.getRootUrl() + "/" + juce::String::repeatedString ("x", 8 * 1000 * 1000);
    // The alert must show exactly libcurl's own text for this error.
    const juce::String refused = curl_easy_strerror (CURLE_BAD_FUNCTION_ARGUMENT);

    open (tooLong);
    download();
    ASSERT_TRUE (waitForIdle());
    ASSERT_TRUE (ts::waitUntil ([]
                                { return ts::findAlert ("Error!") != nullptr; }));
    auto* box = ts::findAlert ("Error!");
    EXPECT_EQ (ts::alertMessage (*box), refused);
    EXPECT_TRUE (ts::pressAlertButton (*box, "OK"));
    // The status stays empty; the failure is reported only in the alert.
    EXPECT_EQ (dialog->getStatusText(), "");
    EXPECT_TRUE (window->isVisible());
    EXPECT_TRUE (dialog->getCancelButton().isEnabled());
    EXPECT_FALSE (archive.exists());

    // Dismissed the moment it fails, as a termination signal does, round after round: the box is
    // posted, never waited for, so the dialog always goes. (Each round's box takes a while to
    // show on the test's display, hence not more rounds.)
    for (int round = 0; round < 8; ++round)
    {
        open (tooLong);
        download();
        // Destroyed right after pressing Download, before the failure has been delivered.
        window = nullptr;
        dialog = nullptr;
    }

    // Drains the posted alerts, closes every one that opened, then drains whatever closing them
    // posted.
    ts::drainMessages();
    ts::dismissAllAlerts();
    ts::drainMessages();
    // The refused address never produced a request to the site.
    EXPECT_EQ (site.getRequests ("/get_update.php").size(), 0);
}
