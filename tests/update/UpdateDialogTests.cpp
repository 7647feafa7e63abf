#include <gtest/gtest.h>

#include "tests/account/AccountTestSupport.h"
#include "tests/support/StalledNameServer.h"
#include "tests/support/TestProxy.h"
#include "tests/support/TestSite.h"
#include "tests/update/SiteRedirects.h"
#include "update/UpdateDialog.h"
#include "update/UpdateDialogWindow.h"

#include <curl/curl.h>
#include <optional>
#include <sys/mount.h>
#include <sys/statvfs.h>

namespace
{
namespace ts = AccountTestSupport;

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

    void open (const juce::String& siteRoot = {})
    {
        window = nullptr;
        dialog = std::make_unique<UpdateDialog> ("notice", "Ferrowin_setup", archive, siteRoot.isNotEmpty() ? siteRoot : site.getRootUrl());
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

    ASSERT_EQ (dialog->getNumChildComponents(), 7);

    for (int i = 0; i < 7; ++i)
    {
        auto* child = dialog->getChildComponent (i);
        const auto& expected = children[i];
        EXPECT_EQ (child->getBounds(), expected.bounds) << i;
        EXPECT_TRUE (child->isVisible()) << i;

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
            EXPECT_EQ (label->getJustificationType(), juce::Justification (juce::Justification::centredLeft)) << i;
        }
        else if (auto* button = dynamic_cast<juce::TextButton*> (child))
        {
            EXPECT_EQ (button->getButtonText(), expected.text) << i;
            EXPECT_EQ (button->getTooltip(), expected.text) << i;
        }
        else
        {
            EXPECT_NE (dynamic_cast<juce::ProgressBar*> (child), nullptr) << i;
        }
    }

    // The background runs from 0xfff6f3f2 at the top to 0xfff1f0f2 at the bottom.
    juce::Image image (juce::Image::ARGB, 430, 440, true);
    {
        juce::Graphics g (image);
        dialog->paint (g);
    }

    const auto near = [] (juce::Colour a, juce::Colour b)
    { return std::abs (a.getRed() - b.getRed()) <= 1 && std::abs (a.getGreen() - b.getGreen()) <= 1 && std::abs (a.getBlue() - b.getBlue()) <= 1 && a.getAlpha() == 255; };
    EXPECT_TRUE (near (image.getPixelAt (5, 0), juce::Colour (0xfff6f3f2))) << image.getPixelAt (5, 0).toString();
    EXPECT_TRUE (near (image.getPixelAt (5, 439), juce::Colour (0xfff1f0f2))) << image.getPixelAt (5, 439).toString();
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
    // Behind a web proxy libcurl also hands over the proxy's own "200 Connection established".
    TestProxy proxy;
    ASSERT_TRUE (proxy.isRunning()) << proxy.getStartError();

    for (const auto throughProxy : { false, true })
    {
        open();
        site.clearRequests();
        // Another cut each time: the site counts its cuts again only when its set-up changes.
        const auto cutAfter = throughProxy ? 400000 : 300000;
        auto file = TestSite::Download::generated (1000000);
        file.cutAfter = cutAfter;
        file.cutTimes = 1;
        site.setDownload ("Ferrowin_setup.zip", file);

        std::optional<TestProxy::UseProxy> useProxy;

        if (throughProxy)
            useProxy.emplace (proxy);

        download();
        ASSERT_TRUE (waitUntil ([this]
                                { return dialog->isIdle() && ! window->isVisible(); }))
            << throughProxy << statuses.joinIntoString (" | ");

        EXPECT_TRUE (dialog->hasDownloaded()) << throughProxy;
        EXPECT_EQ (archiveBytes(), TestSite::generatedBytes (0, 1000000)) << throughProxy;
        ASSERT_EQ (statuses.size(), 4) << statuses.joinIntoString (" | ");
        EXPECT_EQ (statuses[1], "Downloading file " + archiveName());
        EXPECT_TRUE (statuses[2].isNotEmpty());
        EXPECT_EQ (statuses[3], "Resuming download of file " + archiveName() + ", attempt 2 of 3");

        auto requests = site.getRequests ("/get_update.php");
        ASSERT_EQ (requests.size(), 2);
        EXPECT_EQ (requests[1].headers["range"], "bytes=" + juce::String (cutAfter) + "-");
        EXPECT_EQ (proxy.getTunnels().size(), throughProxy ? 2 : 0);
    }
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

TEST_F (UpdateDialogTest, DownloadStaysOnHttps)
{
    site.setDownload ("Ferrowin_setup.zip", TestSite::Download::generated (5000));
    const juce::String target = "/get_update.php?f=Ferrowin_setup.zip";

    const auto redirect = [&] (const juce::String& location)
    { site.setConfigValue ("redirects", redirectTo (target, location)); };

    redirect ("{http}" + target);
    download();
    ASSERT_TRUE (waitForIdle());

    EXPECT_FALSE (dialog->hasDownloaded());
    EXPECT_FALSE (archive.exists());
    ASSERT_EQ (statuses.size(), 7) << statuses.joinIntoString (" | ");

    for (auto i : { 2, 4, 6 })
        EXPECT_EQ (statuses[i], "Unsupported protocol");

    for (const auto& r : site.getRequests())
        EXPECT_EQ (r.scheme, "https") << r.path;

    EXPECT_EQ (site.getRequests ("/get_update.php").size(), 3);

    // A redirect that stays on https is followed.
    open();
    site.clearRequests();
    redirect ("{https}" + target + "&moved=1");
    download();
    ASSERT_TRUE (waitUntil ([this]
                            { return ! window->isVisible(); }));
    EXPECT_TRUE (dialog->hasDownloaded());
    EXPECT_EQ (archiveBytes(), TestSite::generatedBytes (0, 5000));
    EXPECT_EQ (site.getRequests ("/get_update.php").size(), 2);
}

TEST_F (UpdateDialogTest, ArchiveSizeLimit)
{
    const auto tooLarge = juce::String ("Maximum file size exceeded");

    // The site's file entry as given, beside the generated bytes.
    const auto file = [] (juce::int64 size, std::initializer_list<std::pair<const char*, juce::var>> more)
    {
        auto* object = new juce::DynamicObject();
        object->setProperty ("size", size);

        for (const auto& [key, value] : more)
            object->setProperty (key, value);

        auto* files = new juce::DynamicObject();
        files->setProperty ("Ferrowin_setup.zip", juce::var (object));
        return juce::var (files);
    };

    struct Case
    {
        const char* name;
        juce::var files;
        bool accepted;
        int requests;
    };

    const Case cases[] = {
        { "at the limit", file (100000, {}), true, 1 },
        { "at the limit once resumed", file (100000, { { "cut_after", 80000 }, { "cut_times", 1 } }), true, 2 },
        { "announced as larger", file (100001, {}), false, 3 },
        { "larger without a length", file (300000, { { "chunked", true } }), false, 3 },
        { "larger without a length once resumed", file (150000, { { "chunked", true }, { "cut_after", 80000 }, { "cut_times", 1 } }), false, 3 },
        { "at the limit without a length once resumed", file (100000, { { "chunked", true }, { "cut_after", 80000 }, { "cut_times", 1 } }), true, 2 },
    };

    for (const auto& c : cases)
    {
        open();
        site.clearRequests();
        site.setConfigValue ("files", c.files);
        dialog->maxArchiveBytes = 100000;
        download();
        ASSERT_TRUE (waitForIdle()) << c.name;

        EXPECT_EQ (dialog->hasDownloaded(), c.accepted) << c.name;
        EXPECT_EQ (archive.existsAsFile(), c.accepted) << c.name;
        EXPECT_EQ (site.getRequests ("/get_update.php").size(), c.requests) << c.name;

        if (c.accepted)
            EXPECT_EQ (archiveBytes(), TestSite::generatedBytes (0, 100000)) << c.name;
        else
            EXPECT_EQ (dialog->getStatusText(), tooLarge) << c.name;
    }
}

TEST_F (UpdateDialogTest, ResumeThatTheServerIgnores)
{
    auto file = TestSite::Download::generated (1000000);
    file.cutAfter = 300000;
    file.cutTimes = 1;
    file.ignoreRange = true;
    site.setDownload ("Ferrowin_setup.zip", file);

    download();
    ASSERT_TRUE (waitForIdle());

    EXPECT_FALSE (dialog->hasDownloaded());
    EXPECT_FALSE (archive.exists());
    ASSERT_EQ (statuses.size(), 7) << statuses.joinIntoString (" | ");
    EXPECT_EQ (statuses[4], "Requested range was not delivered by the server");
    EXPECT_EQ (statuses[6], statuses[4]);
    EXPECT_EQ (site.getRequests ("/get_update.php").size(), 3);
}

TEST_F (UpdateDialogTest, CancelAsTheDownloadEndsIsNeverLost)
{
    // Presses Cancel the moment it is enabled again, which is after a good download here.
    struct CancelWhenEnabled : public juce::ComponentListener
    {
        explicit CancelWhenEnabled (UpdateDialog& d) : dialog (d) {}

        void componentEnablementChanged (juce::Component& c) override
        {
            if (! c.isEnabled() || pressed)
                return;

            pressed = true;
            idleWhenPressed = dialog.isIdle();
            dialog.buttonClicked (&dialog.getCancelButton());
        }

        UpdateDialog& dialog;
        bool pressed = false;
        bool idleWhenPressed = false;
    };

    for (int round = 0; round < 5; ++round)
    {
        open();
        site.setDownload ("Ferrowin_setup.zip", TestSite::Download::generated (20000));
        CancelWhenEnabled canceller (*dialog);
        dialog->getCancelButton().setEnabled (false);
        dialog->getCancelButton().addComponentListener (&canceller);

        download();
        ASSERT_TRUE (waitUntil ([&]
                                { return canceller.pressed && ! window->isVisible(); }))
            << round;
        settle();

        EXPECT_TRUE (canceller.idleWhenPressed) << round;
        EXPECT_FALSE (dialog->hasDownloaded()) << round;
        EXPECT_FALSE (archive.exists()) << round;
        dialog->getCancelButton().removeComponentListener (&canceller);
    }
}

TEST_F (UpdateDialogTest, CancelWhileTheNameServerDoesNotAnswer)
{
    if (StalledNameServer::getName().isEmpty())
        GTEST_SKIP() << "needs the stalled name server of runtest --site";

    open (StalledNameServer::getSiteRoot (site.getPort()));
    const auto queries = StalledNameServer::getQueriesRead();
    download();
    ASSERT_TRUE (waitUntil ([&]
                            { return StalledNameServer::getQueriesRead() > queries; }));
    juce::Thread::sleep (300);

    const auto start = juce::Time::getMillisecondCounter();
    dialog->buttonClicked (&dialog->getCancelButton());
    ASSERT_TRUE (waitUntil ([this]
                            { return dialog->isIdle() && ! dialog->isThreadRunning(); },
                            60000));
    EXPECT_LT (juce::Time::getMillisecondCounter() - start, 2000u);
    settle();

    EXPECT_TRUE (window->isVisible());
    EXPECT_FALSE (dialog->hasDownloaded());
    EXPECT_FALSE (archive.exists());
    EXPECT_TRUE (dialog->getCancelButton().isEnabled());
}

TEST_F (UpdateDialogTest, FullDiskAtTheLastWrite)
{
    // Only inside the private mount namespace that runtest --site makes.
    if (juce::SystemStats::getEnvironmentVariable ("FERROWIN_IN_NAMESPACE", {}).isEmpty())
        GTEST_SKIP() << "needs the private mount namespace of runtest --site";

    const auto small = folder.getFile().getChildFile ("small");
    ASSERT_TRUE (small.createDirectory());

    if (::mount ("tmpfs", small.getFullPathName().toRawUTF8(), "tmpfs", 0, "size=1m,mode=0700") != 0)
        GTEST_SKIP() << "cannot mount a small file system here";

    struct Unmount
    {
        ~Unmount() { ::umount2 (path.toRawUTF8(), MNT_DETACH); }
        juce::String path;
    } unmount { small.getFullPathName() };

    struct statvfs info;
    ASSERT_EQ (::statvfs (small.getFullPathName().toRawUTF8(), &info), 0);
    const auto freeBytes = (juce::int64) info.f_bavail * (juce::int64) info.f_frsize;

    archive = small.getChildFile ("Ferrowin_setup.zip");
    open();
    site.setDownload ("Ferrowin_setup.zip", TestSite::Download::generated (freeBytes + 52));
    download();
    ASSERT_TRUE (waitForIdle());

    EXPECT_FALSE (dialog->hasDownloaded());
    EXPECT_TRUE (window->isVisible());
    EXPECT_FALSE (archive.exists());
    EXPECT_EQ (dialog->getStatusText(), "Cannot write file " + archiveName());
    EXPECT_TRUE (statuses.contains ("Cannot write file " + archiveName())) << statuses.joinIntoString (" | ");
}

TEST_F (UpdateDialogTest, RedirectLoopsAndWrongRangesFailEachAttempt)
{
    const juce::String target = "/get_update.php?f=Ferrowin_setup.zip";
    const juce::String tooManyRedirects = curl_easy_strerror (CURLE_TOO_MANY_REDIRECTS);
    const juce::String rangeRefused = curl_easy_strerror (CURLE_RANGE_ERROR);
    const juce::String partialFile = curl_easy_strerror (CURLE_PARTIAL_FILE);

    // The first answer is cut after 300000 bytes, so attempt 2 asks for "bytes=300000-"; a range
    // length sends only that much of each range.
    const auto resumedWith = [] (const char* contentRange, juce::int64 rangeLength = -1)
    {
        auto file = TestSite::Download::generated (1000000);
        file.cutAfter = 300000;
        file.cutTimes = 1;
        file.contentRange = contentRange;
        file.rangeLength = rangeLength;
        return file;
    };

    struct Case
    {
        const char* name;
        TestSite::Download file;
        juce::var redirects;
        bool accepted;
        int requests;
        juce::String status; // the last status when refused
    };

    const Case cases[] = {
        { "redirected to itself", TestSite::Download::generated (5000), redirectTo (target, "{https}" + target), false, 3 * 6, tooManyRedirects },
        { "the range asked for", resumedWith ("bytes {start}-{last}/{size}"), {}, true, 2, {} },
        { "no start, only the size", resumedWith ("bytes */{size}"), {}, false, 3, rangeRefused },
        { "from the beginning", resumedWith ("bytes 0-{last}/{size}"), {}, false, 3, rangeRefused },
        { "a longer number", resumedWith ("bytes {start}0-{last}/{size}"), {}, false, 3, rangeRefused },
        { "no Content-Range", resumedWith (""), {}, false, 3, rangeRefused },
        { "a range that ends early, then the rest", resumedWith ("bytes {start}-{last}/{size}", 400000), {}, true, 3, {} },
        { "ranges that end early every time", resumedWith ("bytes {start}-{last}/{size}", 100000), {}, false, 3, partialFile },
    };

    for (const auto& c : cases)
    {
        open();
        site.clearRequests();
        site.setDownload ("Ferrowin_setup.zip", c.file);
        site.setConfigValue ("redirects", c.redirects);
        download();
        ASSERT_TRUE (waitForIdle()) << c.name;

        EXPECT_EQ (dialog->hasDownloaded(), c.accepted) << c.name;
        EXPECT_EQ (site.getRequests ("/get_update.php").size(), c.requests) << c.name;

        if (c.accepted)
        {
            EXPECT_EQ (archiveBytes(), TestSite::generatedBytes (0, 1000000)) << c.name;
            continue;
        }

        EXPECT_TRUE (window->isVisible()) << c.name;
        EXPECT_FALSE (archive.exists()) << c.name;
        EXPECT_EQ (dialog->getStatusText(), c.status) << c.name;
    }
}

TEST_F (UpdateDialogTest, TransferThatCannotStart)
{
    // libcurl refuses an address this long, so the download never starts.
    const auto tooLong = site.getRootUrl() + "/" + juce::String::repeatedString ("x", 8 * 1000 * 1000);
    const juce::String refused = curl_easy_strerror (CURLE_BAD_FUNCTION_ARGUMENT);

    open (tooLong);
    download();
    ASSERT_TRUE (waitForIdle());
    ASSERT_TRUE (ts::waitUntil ([]
                                { return ts::findAlert ("Error!") != nullptr; }));
    auto* box = ts::findAlert ("Error!");
    EXPECT_EQ (ts::alertMessage (*box), refused);
    EXPECT_TRUE (ts::pressAlertButton (*box, "OK"));
    EXPECT_EQ (dialog->getStatusText(), "");
    EXPECT_TRUE (window->isVisible());
    EXPECT_TRUE (dialog->getCancelButton().isEnabled());
    EXPECT_FALSE (archive.exists());

    // Dismissed the moment it fails, as a termination signal does, round after round: the box is
    // posted, never waited for, so the dialog always goes.
    for (int round = 0; round < 20; ++round)
    {
        open (tooLong);
        download();
        window = nullptr;
        dialog = nullptr;
    }

    ts::drainMessages();
    ts::dismissAllAlerts();
    ts::drainMessages();
    EXPECT_EQ (site.getRequests ("/get_update.php").size(), 0);
}
