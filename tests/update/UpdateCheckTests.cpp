#include <gtest/gtest.h>

#include "platform/PrivateTempFolder.h"
#include "tests/account/AccountTestSupport.h"
#include "tests/support/StalledNameServer.h"
#include "tests/support/TestSite.h"
#include "tests/update/ScratchTemp.h"
#include "tests/update/SiteRedirects.h"
#include "tests/update/TestArchive.h"
#include "tests/update/TestSigner.h"
#include "update/UpdateCheck.h"
#include "update/UpdateDialog.h"
#include "update/UpdateDialogWindow.h"

namespace
{
namespace ts = AccountTestSupport;

juce::String feedOffering (const juce::String& version, const juce::String& fileName = "Ferrowin_setup")
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<updates><product id=\"fwin\"><filenamex64>" + fileName
           + "</filenamex64><version>" + version + "</version><price>0</price><releasenotes>Better.</releasenotes></product></updates>";
}

// Acts once on the update dialog's window as soon as it is shown, from inside the check's modal loop.
class DialogDriver : private juce::Timer
{
public:
    explicit DialogDriver (std::function<void (UpdateDialogWindow&, UpdateDialog&)> actionToRun)
        : action (std::move (actionToRun))
    {
        startTimer (20);
    }

    ~DialogDriver() override { stopTimer(); }

    int timesShown = 0;

private:
    void timerCallback() override
    {
        for (int i = juce::Desktop::getInstance().getNumComponents(); --i >= 0;)
        {
            if (auto* window = dynamic_cast<UpdateDialogWindow*> (juce::Desktop::getInstance().getComponent (i)))
            {
                if (window == seen || ! window->isVisible())
                    continue;

                seen = window;
                ++timesShown;

                if (auto* dialog = dynamic_cast<UpdateDialog*> (window->getContentComponent()))
                    action (*window, *dialog);
            }
        }
    }

    std::function<void (UpdateDialogWindow&, UpdateDialog&)> action;
    UpdateDialogWindow* seen = nullptr;
};

// Runs a step on the message thread every 20 ms until it returns true.
class Poller : private juce::Timer
{
public:
    explicit Poller (std::function<bool()> stepToRun)
        : step (std::move (stepToRun))
    {
        startTimer (20);
    }

    ~Poller() override { stopTimer(); }

private:
    void timerCallback() override
    {
        if (step())
            stopTimer();
    }

    std::function<bool()> step;
};

class UpdateCheckTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (site.isRunning()) << site.getStartError();
        folder = PrivateTempFolder::getInstanceFolder().getChildFile ("check" + juce::String (++counter));
        ASSERT_TRUE (folder.createDirectory());
        record = folder.getSiblingFile ("record" + juce::String (counter));
        settings.setValue ("lastchecked", "12345");
    }

    void TearDown() override
    {
        folder.deleteRecursively();
        record.deleteFile();
    }

    UpdateCheck::Result runCheck (const juce::String& version = "2.2.2.2", int overallTimeoutMs = 4000)
    {
        UpdateCheck check (site.getRootUrl(), folder, version);
        check.connectionTimeoutMs = 2000;
        check.overallTimeoutMs = overallTimeoutMs;
        return check.run (settings, nullptr);
    }

    int plainRequests() const
    {
        int n = 0;

        for (const auto& r : site.getRequests())
            n += r.scheme != "https" ? 1 : 0;

        return n;
    }

    bool lastCheckedIsRecent() const
    {
        return std::abs (settings.getValue ("lastchecked").getLargeIntValue() - juce::Time::currentTimeMillis()) < 60000;
    }

    static inline int counter = 0;
    TestSite site;
    juce::File folder, record;
    juce::PropertySet settings;
};
} // namespace

TEST_F (UpdateCheckTest, FailedFeedReadsLeaveLastCheckedAlone)
{
    struct Case
    {
        const char* name;
        TestSite::Answer answer;
        bool missing;
    };

    TestSite::Answer notXml;
    notXml.body = "Service unavailable";
    TestSite::Answer otherRoot;
    otherRoot.body = "<update><product id=\"fwin\"><version>9</version></product></update>";
    TestSite::Answer stalled;
    stalled.body = feedOffering ("9.0");
    stalled.delaySeconds = 30;
    TestSite::Answer huge;
    huge.body = "<updates>" + juce::String::repeatedString ("<x/>", 1200000) + "</updates>";

    const Case cases[] = {
        { "not found", {}, true },
        { "not xml", notXml, false },
        { "other root", otherRoot, false },
        { "stalled server", stalled, false },
        { "larger than any feed", huge, false },
    };

    DialogDriver driver ([] (UpdateDialogWindow& w, UpdateDialog&)
                         { w.closeButtonPressed(); });

    for (const auto& c : cases)
    {
        if (c.missing)
            site.removeFeed();
        else
            site.setFeed (c.answer);

        const auto start = juce::Time::getMillisecondCounter();
        EXPECT_EQ (runCheck(), UpdateCheck::Result::feedNotRead) << c.name;
        EXPECT_LT (juce::Time::getMillisecondCounter() - start, 20000u) << c.name;
        EXPECT_EQ (settings.getValue ("lastchecked"), "12345") << c.name;
    }

    EXPECT_EQ (driver.timesShown, 0);
}

TEST_F (UpdateCheckTest, ADeadNameServerIsGivenUpAtTheConnectionLimit)
{
    if (StalledNameServer::getName().isEmpty())
        GTEST_SKIP() << "needs the stalled name server of runtest --site";

    // The program's own limits: 15 s to connect, name lookup included.
    UpdateCheck check (StalledNameServer::getSiteRoot (site.getPort()), folder, "2.2.2.2");
    const auto queries = StalledNameServer::getQueriesRead();
    const auto start = juce::Time::getMillisecondCounter();
    EXPECT_EQ (check.run (settings, nullptr), UpdateCheck::Result::feedNotRead);
    const auto elapsed = juce::Time::getMillisecondCounter() - start;

    EXPECT_GE (elapsed, (juce::uint32) check.connectionTimeoutMs - 1000);
    EXPECT_LT (elapsed, 17000u);
    EXPECT_GT (StalledNameServer::getQueriesRead(), queries);
    EXPECT_EQ (settings.getValue ("lastchecked"), "12345");
}

TEST_F (UpdateCheckTest, FeedsWithoutAnUpdateStillCount)
{
    const juce::String feeds[] = {
        "<updates><product id=\"other\"><filenamex64>a</filenamex64><version>9.0</version></product></updates>",
        "<UPDATES/>",
        feedOffering ("2.2.2.2"),
        feedOffering ("3.0.0.0", "../evil"),
    };

    DialogDriver driver ([] (UpdateDialogWindow& w, UpdateDialog&)
                         { w.closeButtonPressed(); });

    for (const auto& feed : feeds)
    {
        settings.setValue ("lastchecked", "12345");
        site.setFeed (feed);
        EXPECT_EQ (runCheck(), UpdateCheck::Result::noUpdate) << feed;
        EXPECT_TRUE (lastCheckedIsRecent()) << feed;
    }

    EXPECT_EQ (driver.timesShown, 0);
}

TEST_F (UpdateCheckTest, ClosingTheDialogInstallsNothing)
{
    site.setFeed (feedOffering ("2.3"));
    const auto leftover = folder.getChildFile ("Ferrowin_setup.zip");
    ASSERT_TRUE (TestArchive::makeRelease (leftover, "Ferrowin_setup", TestSigner::installerScript (record), "2.3"));

    juce::String title, notes;
    DialogDriver driver ([&] (UpdateDialogWindow& w, UpdateDialog& d)
                         {
                             title = w.getName();

                             for (auto* child : d.getChildren())
                                 if (auto* editor = dynamic_cast<juce::TextEditor*> (child); editor != nullptr && editor->isMultiLine())
                                     notes = editor->getText();

                             w.closeButtonPressed(); });

    EXPECT_EQ (runCheck(), UpdateCheck::Result::notDownloaded);
    EXPECT_EQ (driver.timesShown, 1);
    EXPECT_EQ (title, "Check Update");
    // The editor keeps line breaks as "\n".
    EXPECT_EQ (notes,
               juce::String ("A new version is available!\r\n\r\nCurrent version = 2.2.2.2\r\nAvailable version = 2.3.0.0\r\n\r\n"
                             "This is a free update.\r\n\r\nRelease notes for this version:\r\nBetter.\r\n")
                   .replace ("\r\n", "\n"));
    EXPECT_TRUE (lastCheckedIsRecent());
    EXPECT_FALSE (leftover.exists()); // a leftover archive is never installed
    EXPECT_TRUE (site.getRequests ("/get_update.php").isEmpty());
    juce::Thread::sleep (300);
    EXPECT_FALSE (record.exists());
}

TEST_F (UpdateCheckTest, FeedsThatLeaveHttpsOrTrickleAreNotRead)
{
    const juce::String feedPath = "/files_demos/updates_fwin.xml";
    auto* trickle = new juce::DynamicObject();
    trickle->setProperty ("body", feedOffering ("9.0"));
    trickle->setProperty ("chunk_size", 16);
    trickle->setProperty ("chunk_delay", 0.2);

    struct Case
    {
        const char* name;
        juce::var feed;
        juce::var redirects;
    };

    const Case cases[] = {
        { "redirected to http", feedOffering ("9.0"), redirectTo (feedPath, "{http}" + feedPath) },
        { "redirected to http on another path", feedOffering ("9.0"), redirectTo (feedPath, "{http}/feed.xml") },
        { "redirected to ftp", feedOffering ("9.0"), redirectTo (feedPath, "ftp://localhost/feed.xml") },
        { "trickling past the deadline", juce::var (trickle), {} },
    };

    DialogDriver driver ([] (UpdateDialogWindow& w, UpdateDialog&)
                         { w.closeButtonPressed(); });

    for (const auto& c : cases)
    {
        site.clearRequests();
        site.setConfigValue ("feed", c.feed);
        site.setConfigValue ("redirects", c.redirects);

        const auto start = juce::Time::getMillisecondCounter();
        EXPECT_EQ (runCheck ("2.2.2.2", 1000), UpdateCheck::Result::feedNotRead) << c.name;
        EXPECT_LT (juce::Time::getMillisecondCounter() - start, 10000u) << c.name;
        EXPECT_EQ (settings.getValue ("lastchecked"), "12345") << c.name;
        EXPECT_EQ (site.getRequests (feedPath).size(), 1) << c.name;
        EXPECT_EQ (plainRequests(), 0) << c.name;
    }

    EXPECT_EQ (driver.timesShown, 0);

    // A redirect that stays on https is followed.
    site.setConfigValue ("feed", feedOffering ("2.2.2.2"));
    site.setConfigValue ("redirects", redirectTo (feedPath, "{https}" + feedPath + "?moved=1"));
    EXPECT_EQ (runCheck(), UpdateCheck::Result::noUpdate);
    EXPECT_TRUE (lastCheckedIsRecent());
    EXPECT_EQ (plainRequests(), 0);
}

TEST_F (UpdateCheckTest, EndingTheLoopDuringADownloadInstallsNothing)
{
    // A complete release, large enough to reach the disk in several pieces.
    juce::Random random (42);
    juce::String noise;

    for (int i = 0; i < 200000; ++i)
        noise << juce::String::charToString ((juce::juce_wchar) ('a' + random.nextInt (26)));

    const TestSigner::Files files { { "Ferrowin_setup", TestSigner::installerScript (record) }, { "noise.txt", noise } };
    juce::TemporaryFile served (".zip");
    ASSERT_TRUE (TestArchive::make (served.getFile(),
                                    { { files[0].first, files[0].second },
                                      { files[1].first, files[1].second },
                                      { "Ferrowin_setup.sig", TestSigner::signManifest (TestSigner::manifestBody ("2.3", files)) } }));
    auto slow = TestSite::Download::ofFile (served.getFile());
    slow.chunkSize = 4096;
    slow.chunkDelay = 0.05;
    site.setFeed (feedOffering ("2.3"));
    site.setDownload ("Ferrowin_setup.zip", slow);

    const auto archive = folder.getChildFile ("Ferrowin_setup.zip");
    std::unique_ptr<Poller> ender;
    auto archiveSizeAtEnd = (juce::int64) -1;

    DialogDriver driver ([&] (UpdateDialogWindow& w, UpdateDialog& d)
                         {
                             d.getDownloadButton().triggerClick();
                             ender = std::make_unique<Poller> ([&, window = &w]
                                                               {
                                                                   if (archive.getSize() == 0)
                                                                       return false;

                                                                   archiveSizeAtEnd = archive.getSize();
                                                                   window->exitModalState (0);
                                                                   return true; }); });

    EXPECT_EQ (runCheck(), UpdateCheck::Result::notDownloaded);
    EXPECT_GT (archiveSizeAtEnd, 0);
    EXPECT_LT (archiveSizeAtEnd, served.getFile().getSize());
    EXPECT_FALSE (archive.exists());
    EXPECT_FALSE (folder.getChildFile ("Ferrowin_setup").exists());
    EXPECT_FALSE (folder.getChildFile ("Ferrowin_setup.sig").exists());
    juce::Thread::sleep (300);
    EXPECT_FALSE (record.exists());
}

TEST_F (UpdateCheckTest, DownloadedReleaseStartsTheInstallerOrSaysWhyNot)
{
    struct Case
    {
        const char* name;
        juce::String signedVersion;
        bool trustedKey;
        juce::String script; // the installer's text; empty: one that records its run
        bool hostileEntry;
        UpdateCheck::Result result;
        juce::String message; // of the "Error!" box; empty: no box
    };

    // Its interpreter does not exist, so the start itself fails.
    const juce::String unstartable = "#!/nonexistent/ferrowin-shell\n";
    const juce::String unverified = "The downloaded release could not be verified, so nothing was installed.";

    // The feed offers 2.2.2.2 to the beta of that number.
    const Case cases[] = {
        { "validly signed", "2.2.2.2", true, {}, false, UpdateCheck::Result::installerStarted, {} },
        { "unknown key", "2.2.2.2", false, {}, false, UpdateCheck::Result::notInstalled, unverified },
        { "an older signed release", "2.2.2.1", true, {}, false, UpdateCheck::Result::notInstalled, unverified },
        { "installer that cannot start", "2.2.2.2", true, unstartable, false, UpdateCheck::Result::notInstalled, "The downloaded release could not be started, so nothing was installed." },
        { "entry outside the folder", "2.2.2.2", true, {}, true, UpdateCheck::Result::notInstalled, "The downloaded release could not be unpacked, so nothing was installed." },
    };

    for (const auto& c : cases)
    {
        record.deleteFile();
        folder.deleteRecursively();
        ASSERT_TRUE (folder.createDirectory());
        juce::TemporaryFile served (".zip");
        const auto script = c.script.isNotEmpty() ? c.script : TestSigner::installerScript (record);
        ASSERT_TRUE (TestArchive::makeRelease (served.getFile(), "Ferrowin_setup", script, c.signedVersion, c.trustedKey));

        if (c.hostileEntry)
        {
            ASSERT_TRUE (TestArchive::make (served.getFile(), { { "Ferrowin_setup", script }, { "../escaped", "x" } }));
        }

        site.setFeed (feedOffering ("2.2.2.2"));
        site.setDownload ("Ferrowin_setup.zip", TestSite::Download::ofFile (served.getFile()));

        DialogDriver driver ([] (UpdateDialogWindow&, UpdateDialog& d)
                             { d.getDownloadButton().triggerClick(); });

        EXPECT_EQ (runCheck ("2.2.2.2 beta"), c.result) << c.name;

        // The box comes once the loop runs again, after the check has returned; OK closes it.
        EXPECT_TRUE (ts::findAlert ("Error!") == nullptr) << c.name;
        ts::drainMessages();
        auto* box = ts::findAlert ("Error!");
        EXPECT_EQ (box != nullptr, c.message.isNotEmpty()) << c.name;

        if (box != nullptr)
        {
            EXPECT_EQ (ts::alertMessage (*box), c.message) << c.name;
            EXPECT_TRUE (box->isCurrentlyModal()) << c.name;
            EXPECT_TRUE (ts::pressAlertButton (*box, "OK")) << c.name;
            EXPECT_TRUE (ts::waitUntil ([]
                                        { return ts::findAlert ("Error!") == nullptr; }))
                << c.name;
        }

        // Only an archive that could not be unpacked stays, until the program's folder goes.
        EXPECT_EQ (folder.getChildFile ("Ferrowin_setup.zip").exists(), c.hostileEntry) << c.name;
        EXPECT_FALSE (folder.getChildFile ("escaped").exists()) << c.name;

        const auto started = c.result == UpdateCheck::Result::installerStarted;

        for (int i = 0; i < 400 && started && ! record.exists(); ++i)
            juce::Thread::sleep (50);

        juce::Thread::sleep (started ? 100 : 500);
        EXPECT_EQ (record.exists(), started) << c.name;
        EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, true, "Ferrowin_setup").size(), started ? 1 : 0) << c.name;
        EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, true, "readme.txt").size(), started ? 1 : 0) << c.name;
    }
}

TEST_F (UpdateCheckTest, QuitAfterAGoodDownloadStartsNothing)
{
    struct Case
    {
        const char* name;
        bool whileUnpacking; // else as the dialog closes, before the release is touched
    };

    const Case cases[] = { { "as the dialog closes", false }, { "while the release is unpacked", true } };

    for (const auto& c : cases)
    {
        record.deleteFile();
        folder.deleteRecursively();
        ASSERT_TRUE (folder.createDirectory());
        juce::TemporaryFile served (".zip");
        ASSERT_TRUE (TestArchive::makeRelease (served.getFile(), "Ferrowin_setup", TestSigner::installerScript (record), "2.3"));
        site.setFeed (feedOffering ("2.3"));
        site.setDownload ("Ferrowin_setup.zip", TestSite::Download::ofFile (served.getFile()));

        juce::Component::SafePointer<UpdateDialog> shown;
        DialogDriver driver ([&shown] (UpdateDialogWindow&, UpdateDialog& d)
                             {
                                 shown = &d;
                                 d.getDownloadButton().triggerClick(); });

        UpdateCheck check (site.getRootUrl(), folder, "2.2.2.2");
        auto asked = 0;
        check.quitRequested = [&]
        {
            // The signal comes once the download has ended well, or once unpacking has begun.
            const auto unpacking = folder.findChildFiles (juce::File::findDirectories, false, "unpacked-*").size() > 0;
            const auto downloaded = shown != nullptr && shown->hasDownloaded();
            const auto quit = c.whileUnpacking ? unpacking : downloaded;
            asked += quit ? 1 : 0;
            return quit;
        };

        EXPECT_EQ (check.run (settings, nullptr), UpdateCheck::Result::quitRequested) << c.name;
        EXPECT_EQ (asked, 1) << c.name;
        ts::drainMessages();
        EXPECT_TRUE (ts::findAlert ("Error!") == nullptr) << c.name;

        // What was downloaded goes with the program's folder; nothing unpacked is left.
        EXPECT_EQ (folder.getChildFile ("Ferrowin_setup.zip").exists(), ! c.whileUnpacking) << c.name;
        EXPECT_EQ (folder.findChildFiles (juce::File::findFilesAndDirectories, false, "unpacked-*").size(), 0) << c.name;
        juce::Thread::sleep (300);
        EXPECT_FALSE (record.exists()) << c.name;
    }
}
