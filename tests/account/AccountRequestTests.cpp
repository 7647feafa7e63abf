/*
 * Tests sign-in and sign-out requests against a local HTTPS test site: the form body, how answers
 * are decoded and judged, libcurl errors in the error box, cancelling, the private cookie file and
 * the answer-size cap. Each test clears the settings, points the site root at the site and adds
 * one account. Sign-ins go through a fresh SigninComponent, and sign-outs through
 * SignoutComponent, whose constructor already sends one request. shownBox() reads and dismisses
 * the single box a request leaves, and ts::WhenModal runs a callback once a modal alert with the
 * given title appears.
 */
#include <gtest/gtest.h>

#include "account/SigninComponent.h"
#include "account/SignoutComponent.h"
#include "app/SettingsStore.h"
#include "platform/PrivateTempFolder.h"
#include "tests/account/AccountTestSupport.h"
#include "tests/support/TestSite.h"

#include <curl/curl.h>
#include <sys/stat.h>
#include <thread>

namespace
{
namespace ts = AccountTestSupport;

constexpr auto loginPath = "/wordpress/quorvel_login.php";
constexpr auto logoutPath = "/wordpress/quorvel_logout.php";

// libcurl's own message for a code, which is the text the error box is expected to show.
juce::String curlText (CURLcode code)
{
    return curl_easy_strerror (code);
}

int modeOf (const juce::File& file)
{
    struct stat info;
    // Only the permission bits, so a result compares directly with octal literals such as 0600; -1
    // when stat fails.
    return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 ? static_cast<int> (info.st_mode & 07777) : -1;
}

juce::File cookieFile()
{
    // The cookie jar inside the per-instance private temp folder; sign-in writes it and sign-out
    // deletes it.
    return PrivateTempFolder::getInstanceFolder().getChildFile ("quorvelsoft_com");
}

class AccountRequestTest : public ts::DisplayTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (site.isRunning()) << site.getStartError();
        // Cleared first so that values from another test cannot change the site root or anything
        // else a request reads.
        SettingsStore::getInstance()->getSettingsFile().clear();
        setSiteRoot (site.getRootUrl());
        site.addAccount ("joe@example.com", "secret");
        // Every test starts without a cookie jar.
        cookieFile().deleteFile();
    }

    static void setSiteRoot (const juce::String& root) { SettingsStore::getInstance()->getSettingsFile().setValue ("siteroot", root); }

    // A sign-in from a fresh panel; the panel reads the site root when it is built.
    bool signIn (const juce::String& email = "joe@example.com", const juce::String& password = "secret")
    {
        // A new panel for each call because the site root is read at construction, so setSiteRoot
        // has to come before signIn.
        SigninComponent panel (nullptr);
        return panel.signIn (email, password);
    }

    // The one alert box shown after a request, as "title|message"; "" when none is shown.
    static juce::String shownBox()
    {
        // Waits up to 300 ms for a box. When several are shown they are reported as a failure
        // string and left open.
        ts::waitUntil ([]
                       { return ! ts::visibleAlerts().isEmpty(); },
                       300);
        const auto alerts = ts::visibleAlerts();

        if (alerts.size() != 1)
            return alerts.isEmpty() ? "" : "several boxes";

        auto* alert = alerts.getFirst();
        const auto text = alert->getName() + "|" + ts::alertMessage (*alert);
        // Dismissed so that the next request starts with no box open.
        ts::dismissAllAlerts();
        return text;
    }

    TestSite site;
};
} // namespace

TEST_F (AccountRequestTest, FormBodyIsSentExactlyOverHttps)
{
    struct Case
    {
        juce::String email, password, body;
    };

    // '+', '&', '=', '@' and spaces are percent-encoded while parentheses pass as they are, so a
    // value can never add a form field; the second case checks exactly that.
    const Case cases[] = {
        { "joe+news@example.com", "secret", "email_address=joe%2Bnews%40example.com&password=secret" },
        { "a&password=x@b.c", "p&w=1", "email_address=a%26password%3Dx%40b.c&password=p%26w%3D1" },
        { "joe@example.com", "my (pass) word", "email_address=joe%40example.com&password=my%20(pass)%20word" },
        { juce::String::fromUTF8 ("j\xc3\xb6rg@example.com"), juce::String::fromUTF8 ("\xe2\x82\xac uro"), "email_address=j%C3%B6rg%40example.com&password=%E2%82%AC%20uro" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.email);
        site.addAccount (c.email, c.password);
        site.clearRequests();
        EXPECT_TRUE (signIn (c.email, c.password));
        EXPECT_EQ (shownBox(), "");

        const auto requests = site.getRequests (loginPath);
        // Each sign-in sends exactly one POST, and its form parses back to the original email with
        // two fields.
        ASSERT_EQ (requests.size(), 1);
        EXPECT_EQ (requests[0].method, "POST");
        EXPECT_EQ (requests[0].body, c.body);
        EXPECT_EQ (requests[0].headers["content-type"], "application/x-www-form-urlencoded");
        EXPECT_EQ (requests[0].form["email_address"], c.email);
        EXPECT_EQ (requests[0].form.size(), 2);
    }
}

TEST_F (AccountRequestTest, AnswersAreDecodedAndJudged)
{
    struct Case
    {
        const char* what;
        TestSite::Answer answer;
        bool signedIn;
        juce::String box; // "" for none
    };

    // 3000 characters, longer than the 2048 that the message keeps.
    const auto longText = juce::String::repeatedString ("0123456789", 300);

    // The marker counts anywhere in the text and in any case, even with a 500 status. Otherwise
    // the text becomes the error message, with entities decoded (&amp;lt; ends as '<'), cut to
    // 2048 characters. The byte order mark picks UTF-8 or UTF-16 in either byte order.
    const Case cases[] = {
        { "marker", { "Login_ok" }, true, "" },
        { "marker in capitals", { "<b>LOGIN_OK</b>" }, true, "" },
        { "marker with an error status", { "Login_ok", "utf-8", 500 }, true, "" },
        { "UTF-16 LE with BOM", { "Welcome! Login_ok", "utf-16le-bom" }, true, "" },
        { "UTF-8 with BOM", { "Login_ok", "utf-8-bom" }, true, "" },
        { "almost the marker", { "Login_o" }, false, "Error!|Login_o" },
        { "entities", { "Wrong &amp;lt;password&amp;gt; &quot;x&quot;&nbsp;&amp;" }, false, "Error!|Wrong <password> \"x\" &" },
        { "UTF-16 BE with BOM", { juce::String::fromUTF8 ("Kein Zugang f\xc3\xbcr dich"), "utf-16be-bom" }, false, juce::String::fromUTF8 ("Error!|Kein Zugang f\xc3\xbcr dich") },
        { "empty", { "" }, false, "Error!|" },
        { "long", { longText }, false, "Error!|" + longText.substring (0, 2048) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        site.setLoginAnswer (c.answer);
        EXPECT_EQ (signIn(), c.signedIn);
        EXPECT_EQ (shownBox(), c.box);
    }
}

TEST_F (AccountRequestTest, TransferFailuresShowLibcurlsText)
{
    // A second site whose certificate the client rejects; at the end it must have received no
    // request.
    TestSite rogue (TestSite::Certificate::rogue);
    ASSERT_TRUE (rogue.isRunning()) << rogue.getStartError();

    auto redirectTo = [this] (const juce::String& location)
    {
        // The site answers with a 307 to the given location; the var holding the DynamicObject
        // takes ownership of it through reference counting.
        auto* redirect = new juce::DynamicObject();
        redirect->setProperty ("status", 307);
        redirect->setProperty ("location", location);
        site.setConfigValue ("redirect", juce::var (redirect));
    };

    struct Case
    {
        const char* what;
        std::function<void()> prepare;
        bool signedIn;
        juce::String box;
    };

    // Port 1 on localhost is expected to refuse the connection. Plain http and a redirect to http
    // both fail as an unsupported protocol, while a relative redirect within the https site is
    // followed and signs in.
    const Case cases[] = {
        { "nobody listens", []
          { setSiteRoot ("https://localhost:1"); },
          false,
          "Error!|" + curlText (CURLE_COULDNT_CONNECT) },
        { "untrusted certificate", [&]
          { setSiteRoot (rogue.getRootUrl()); },
          false,
          "Error!|" + curlText (CURLE_PEER_FAILED_VERIFICATION) },
        { "plain http", [this]
          { setSiteRoot ("http://localhost:" + juce::String (site.getPort())); },
          false,
          "Error!|" + curlText (CURLE_UNSUPPORTED_PROTOCOL) },
        { "redirect to http", [&]
          { redirectTo ("http://localhost:" + juce::String (site.getPort()) + "/wordpress/quorvel_login_moved.php"); },
          false,
          "Error!|" + curlText (CURLE_UNSUPPORTED_PROTOCOL) },
        { "redirect within https", [&]
          { redirectTo ("/wordpress/quorvel_login_moved.php"); },
          true,
          "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        setSiteRoot (site.getRootUrl());
        // Reset before each case so that a redirect from the previous case does not linger.
        site.setConfigValue ("redirect", juce::var());
        site.clearRequests();
        c.prepare();

        EXPECT_EQ (signIn(), c.signedIn);
        EXPECT_EQ (shownBox(), c.box);
    }

    // The password never reached the site but over TLS: the refused redirect was not followed.
    EXPECT_TRUE (rogue.getRequests().isEmpty());
}

TEST_F (AccountRequestTest, ProgressAlertCancelAndEscape)
{
    TestSite::Answer slow { "Login_ok" };
    // The 20-second delay means only a working cancel can end the request within the test's
    // 15-second limit.
    slow.delaySeconds = 20;
    site.setLoginAnswer (slow);

    struct Case
    {
        const char* what;
        std::function<void (juce::AlertWindow&)> cancel;
    };

    const Case cases[] = {
        { "Cancel", [] (juce::AlertWindow& alert)
          { ts::pressAlertButton (alert, "Cancel"); } },
        { "escape", [] (juce::AlertWindow& alert)
          { ts::pressKey (alert, juce::KeyPress (juce::KeyPress::escapeKey)); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::String seen;
        // Records the alert's message and its counts of progress bars and buttons, then waits for
        // the site to have the request before cancelling, so the cancel hits a running transfer.
        ts::WhenModal whenModal ("Signing in", [&] (juce::AlertWindow& alert)
                                 {
                                     seen = ts::alertMessage (alert);
                                     int bars = 0, buttons = 0;

                                     for (auto* child : alert.getChildren())
                                     {
                                         bars += dynamic_cast<juce::ProgressBar*> (child) != nullptr ? 1 : 0;
                                         buttons += dynamic_cast<juce::Button*> (child) != nullptr ? 1 : 0;
                                     }

                                     seen << "|" << bars << "|" << buttons;

                                     // Wait until the site has the request, so the transfer runs.
                                     ts::waitUntil ([this]
                                                    { return site.getRequests (loginPath).size() > 0; });
                                     c.cancel (alert); });

        site.clearRequests();
        const auto started = juce::Time::getMillisecondCounter();
        EXPECT_FALSE (signIn());
        EXPECT_TRUE (whenModal.hasRun());
        EXPECT_EQ (seen, "Waiting for remote server...|1|1");
        EXPECT_LT (juce::Time::getMillisecondCounter() - started, 15000u); // well before the answer
        // A cancelled request shows its own box, and signIn returns false.
        EXPECT_EQ (shownBox(), "Canceled!|User abort.");
    }
}

TEST_F (AccountRequestTest, CancelWhileTheTransferThreadStillWaitsToStart)
{
    // A panel whose transfer thread is held at the start of transferStarting until the user
    // has cancelled: the request still ends, with "Canceled!".
    struct HeldStart : public SigninComponent
    {
        HeldStart() : SigninComponent (nullptr) {}

        // Polls every 10 ms, for at most 2000 rounds, until abortTransfer is set, then runs the
        // normal start, which must still end the request with the cancel box.
        void transferStarting() override
        {
            waiting = true;

            for (int i = 0; i < 2000 && ! abortTransfer.load(); ++i)
                juce::Thread::sleep (10);

            SigninComponent::transferStarting();
        }

        std::atomic<bool> waiting { false };
    };

    HeldStart panel;
    ts::WhenModal whenModal ("Signing in", [&] (juce::AlertWindow& alert)
                             {
                                 ts::waitUntil ([&]
                                                { return panel.waiting.load(); });
                                 ts::pressAlertButton (alert, "Cancel"); });

    EXPECT_FALSE (panel.signIn ("joe@example.com", "secret"));
    EXPECT_TRUE (panel.waiting.load());
    EXPECT_EQ (shownBox(), "Canceled!|User abort.");
}

namespace
{
// Lifts the protected members to public, so tests can drive a bare request without a panel or an
// alert.
struct Probe : public AccountRequest
{
    using AccountRequest::abortTransfer;
    using AccountRequest::alertIsModal;
    using AccountRequest::cancel;
    using AccountRequest::setAlertIsModal;
};
} // namespace

TEST_F (AccountRequestTest, CancelWakesTheWaitingTransferThreadAtOnce)
{
    struct Case
    {
        const char* what;
        std::function<void (Probe&)> release;
    };

    // Three ways to release transferStarting: cancel(), the alert becoming modal, or the abort
    // flag set directly, which the waiting thread only notices at its periodic check.
    const Case cases[] = {
        { "cancelled", [] (Probe& p)
          { p.cancel(); } },
        { "alert modal", [] (Probe& p)
          { p.setAlertIsModal(); } },
        { "flag only, found by the periodic check", [] (Probe& p)
          { p.abortTransfer = true; } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Probe probe;
        std::atomic<bool> returned { false };
        std::thread transferThread ([&]
                                    {
                                        probe.transferStarting();
                                        returned = true; });

        // After 250 ms the thread must still be blocked, which shows that transferStarting waits
        // for the alert or a cancel.
        juce::Thread::sleep (250);
        EXPECT_FALSE (returned.load()); // still waiting for the alert
        c.release (probe);
        transferThread.join();
        EXPECT_TRUE (returned.load());
    }
}

TEST_F (AccountRequestTest, TransferStartsAsSoonAsTheAlertIsModal)
{
    // The alert becomes modal 30 ms into the waiting thread's 100 ms between checks, so a thread
    // that only woke for its next check would start 30 ms or more later. The best of several
    // runs counts, so a busy machine does not make the test fail.
    constexpr double modalAfterMs = 30.0, latestValidMs = 70.0;
    double best = 1.0e9;
    int valid = 0;

    // Up to 20 attempts, stopping at 5 valid ones. An attempt counts only if the modal moment came
    // under 70 ms after waiting began, so a wake at the next periodic check would be at least 30
    // ms late.
    for (int attempt = 0; attempt < 20 && valid < 5; ++attempt)
    {
        Probe probe;
        std::atomic<double> waitingFrom { 0.0 }, startedAt { 0.0 };
        std::thread transferThread ([&]
                                    {
                                        waitingFrom = juce::Time::getMillisecondCounterHiRes();
                                        probe.transferStarting();
                                        startedAt = juce::Time::getMillisecondCounterHiRes(); });

        // Spins until the thread has recorded its start, so that the 30 ms sleep is measured from
        // when it began waiting.
        while (waitingFrom.load() == 0.0)
            std::this_thread::yield();

        juce::Thread::sleep (static_cast<int> (modalAfterMs));
        const auto modalAt = juce::Time::getMillisecondCounterHiRes();
        probe.setAlertIsModal();
        transferThread.join();

        if (modalAt - waitingFrom.load() < latestValidMs)
        {
            ++valid;
            best = std::min (best, startedAt.load() - modalAt);
        }
    }

    ASSERT_GT (valid, 0) << "the machine was too busy to time the start";
    // A best start under 10 ms after setAlertIsModal rules out waking at the next periodic check.
    EXPECT_LT (best, 10.0);
}

TEST_F (AccountRequestTest, CallsWaitUntilNoRequestRuns)
{
    TestSite::Answer slow { "Login_ok" };
    slow.delaySeconds = 1;
    site.setLoginAnswer (slow);

    juce::StringArray events;
    ts::WhenModal whenModal ("Signing in", [&] (juce::AlertWindow&)
                             {
                                 // Inside the alert's callback the request already counts as
                                 // running, so the call is queued rather than made.
                                 events.add (AccountRequest::isAnyRunning() ? "running" : "idle");
                                 AccountRequest::callWhenNoneRuns ([&]
                                                                   { events.add ("call"); }); });

    EXPECT_FALSE (AccountRequest::isAnyRunning());
    EXPECT_TRUE (signIn());
    events.add ("returned");
    EXPECT_TRUE (ts::waitUntil ([&]
                                { return events.contains ("call"); }));
    // The order shows that the queued call runs only after signIn has returned and no request
    // runs.
    EXPECT_EQ (events.joinIntoString (","), "running,returned,call");

    // With no request running the call is posted at once.
    AccountRequest::callWhenNoneRuns ([&]
                                      { events.add ("at once"); });
    // The call is posted rather than made inline, so it has run once pending messages are
    // processed.
    EXPECT_TRUE (ts::drainMessages());
    EXPECT_EQ (events[events.size() - 1], "at once");
}

TEST_F (AccountRequestTest, WithoutAPrivateCookieFileNothingIsSent)
{
    struct Case
    {
        const char* what;
        std::function<void()> prepare;
        juce::String box;
    };

    const auto outside = ts::useScratchHome().getChildFile ("outside");
    const auto path = cookieFile().getFullPathName();

    // A symlink or a folder at the cookie path makes the request fail before anything is sent, and
    // the link's target must not get created through the link.
    const Case cases[] = {
        { "a link in its place", [&]
          { ASSERT_TRUE (outside.createSymbolicLink (cookieFile(), true)); },
          "Error!|Could not create the cookie file " + path + "." },
        { "a folder in its place", []
          { ASSERT_TRUE (cookieFile().createDirectory()); },
          "Error!|Could not create the cookie file " + path + "." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        site.clearRequests();
        c.prepare();

        EXPECT_FALSE (signIn());
        EXPECT_EQ (shownBox(), c.box);
        EXPECT_TRUE (site.getRequests().isEmpty());
        EXPECT_FALSE (outside.exists());
        // Removed recursively because one case leaves a folder behind.
        cookieFile().deleteRecursively (false);
    }

    // A removed folder is made again at the next request.
    const auto removed = PrivateTempFolder::getInstanceFolder();
    ASSERT_TRUE (removed.deleteRecursively());
    EXPECT_TRUE (signIn());
    EXPECT_EQ (shownBox(), "");
    EXPECT_TRUE (cookieFile().loadFileAsString().contains ("wordpress_logged_in_ferrowin"));
    // The recreated jar is readable and writable by its owner only.
    EXPECT_EQ (modeOf (cookieFile()), 0600);
}

TEST_F (AccountRequestTest, HttpsOnlyIsRequired)
{
    // allowHttpsOnly succeeds on an initialised handle; on one never initialised it fails and sets
    // lastError.
    cURLWrapper ready;
    ASSERT_TRUE (ready.init());
    EXPECT_TRUE (ready.allowHttpsOnly());

    // A refusal is reported, with libcurl's reason.
    cURLWrapper unready;
    EXPECT_FALSE (unready.allowHttpsOnly());
    EXPECT_EQ (unready.lastError, "CURL not initialized");
}

TEST_F (AccountRequestTest, SignOutWithATimeLimitGivesUp)
{
    TestSite::Answer stalled { "You have been logged off your account." };
    stalled.delaySeconds = 60;
    site.setLogoutAnswer (stalled);
    ASSERT_TRUE (cookieFile().replaceWithText ("# Netscape HTTP Cookie File\n"));

    // On a slow machine the limit may already end the TLS handshake: the request need not arrive.
    const auto started = juce::Time::getMillisecondCounter();
    // The second argument is a limit in milliseconds. The constructor blocks for the whole
    // sign-out, so timing it measures the limit.
    SignoutComponent panel (nullptr, 2000);
    const auto took = juce::Time::getMillisecondCounter() - started;

    EXPECT_GE (took, 2000u);
    EXPECT_LT (took, 15000u);
    EXPECT_LE (site.getRequests (logoutPath).size(), 1);
    // The cookie file is deleted even though the sign-out timed out.
    EXPECT_FALSE (cookieFile().exists());
    EXPECT_EQ (shownBox(), "Error!|" + curlText (CURLE_OPERATION_TIMEDOUT));
}

TEST_F (AccountRequestTest, SignOutSendsTheSessionCookiesAndDeletesTheFile)
{
    ASSERT_TRUE (signIn());

    // The jar is written when the request's transfer object goes, private to this user.
    ASSERT_TRUE (cookieFile().existsAsFile());
    EXPECT_EQ (modeOf (cookieFile()), 0600);
    // The folder holding the jar is private as well, at 0700.
    EXPECT_EQ (modeOf (cookieFile().getParentDirectory()), 0700);
    EXPECT_TRUE (cookieFile().loadFileAsString().contains ("wordpress_logged_in_ferrowin"));
    const auto login = site.getRequests (loginPath);
    ASSERT_EQ (login.size(), 1);

    {
        SignoutComponent panel (nullptr);
        EXPECT_EQ (panel.getCookieFilePath(), cookieFile().getFullPathName());
        EXPECT_EQ (panel.getBounds(), juce::Rectangle<int> (0, 0, 500, 300));
        // The panel holds exactly an About button and a status label, in that order.
        ASSERT_EQ (panel.getNumChildComponents(), 2);
        auto* about = dynamic_cast<juce::TextButton*> (panel.getChildComponent (0));
        auto* label = dynamic_cast<juce::Label*> (panel.getChildComponent (1));
        ASSERT_TRUE (about != nullptr && label != nullptr);
        EXPECT_EQ (about->getButtonText(), "About");
        EXPECT_EQ (about->getBounds(), juce::Rectangle<int> (408, 12, 48, 16));
        EXPECT_EQ (label->getText(), "Signin out, please wait...");
        EXPECT_EQ (label->getBounds(), juce::Rectangle<int> (24, 100, 448, 32));
        EXPECT_FALSE (panel.getWantsKeyboardFocus());
        // By the time the constructor returns, the sign-out has run and the jar is gone.
        EXPECT_FALSE (cookieFile().exists());
    }

    EXPECT_EQ (shownBox(), "");
    const auto logout = site.getRequests (logoutPath);
    ASSERT_EQ (logout.size(), 1);
    EXPECT_EQ (logout[0].method, "GET");
    // Both session cookies from the sign-in are sent, and the two are expected to carry the same
    // value.
    EXPECT_EQ (logout[0].cookies.size(), 2);
    EXPECT_TRUE (logout[0].cookies["wordpress_logged_in_ferrowin"].isNotEmpty());
    EXPECT_EQ (logout[0].cookies["wordpress_logged_in_ferrowin"], logout[0].cookies["wordpress_sec_ferrowin"]);
}

TEST_F (AccountRequestTest, SignOutOutcomes)
{
    struct Case
    {
        const char* what;
        std::function<void()> prepare;
        bool cookieFileBefore;
        int requests;
        juce::String box;
        bool result;
    };

    const auto cancelWhenShown = [] (juce::AlertWindow& alert)
    { ts::pressAlertButton (alert, "Cancel"); };
    TestSite::Answer slow { "You have been logged off your account." };
    slow.delaySeconds = 20;

    // Fields: whether a jar exists beforehand, the logout requests the constructor makes, the box
    // it leaves, and signOut()'s result for a second request. A missing marker is a quiet failure;
    // only transfer errors and cancels show a box.
    const Case cases[] = {
        { "without a sign-in", [] {}, false, 1, "", true },
        { "marker in capitals", [this]
          { site.setLogoutAnswer ({ "YOU HAVE BEEN LOGGED OFF YOUR ACCOUNT." }); },
          true,
          1,
          "",
          true },
        { "no marker: no message", [this]
          { site.setLogoutAnswer ({ "Something else", "utf-8", 500 }); },
          true,
          1,
          "",
          false },
        { "unreachable", []
          { setSiteRoot ("https://localhost:1"); },
          true,
          0,
          "Error!|" + curlText (CURLE_COULDNT_CONNECT),
          false },
        { "cancelled", [&]
          { site.setLogoutAnswer (slow); },
          true,
          1,
          "Canceled!|User abort.",
          false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        setSiteRoot (site.getRootUrl());
        // The default answer carries the marker inside markup, so each case changes only what it
        // tests.
        site.setLogoutAnswer ({ "<p>You have been logged off your account.</p>" });
        site.clearRequests();
        c.prepare();

        if (c.cookieFileBefore)
            ASSERT_TRUE (cookieFile().replaceWithText ("# Netscape HTTP Cookie File\n"));

        std::unique_ptr<ts::WhenModal> whenModal;

        // Only the cancelled case installs a watcher, which waits until the site has the request
        // before pressing Cancel.
        if (juce::String (c.what) == "cancelled")
            whenModal = std::make_unique<ts::WhenModal> ("Signing out", [&] (juce::AlertWindow& alert)
                                                         {
                                                              ts::waitUntil ([this]
                                                                             { return site.getRequests (logoutPath).size() > 0; });
                                                              cancelWhenShown (alert); });

        // The constructor signs out; signOut() then reports the outcome of a second request.
        SignoutComponent panel (nullptr);
        // After the constructor the cookie file is gone in every case, whatever the outcome.
        EXPECT_FALSE (cookieFile().exists());
        EXPECT_EQ (shownBox(), c.box);
        EXPECT_EQ (site.getRequests (logoutPath).size(), c.requests);

        // A new watcher cancels the second request as soon as its alert shows, so signOut()
        // returns false without waiting 20 seconds.
        if (whenModal != nullptr)
            whenModal = std::make_unique<ts::WhenModal> ("Signing out", cancelWhenShown);

        EXPECT_EQ (panel.signOut(), c.result);
        // Dismisses any box that signOut() leaves, before the next case.
        shownBox();
    }
}

TEST_F (AccountRequestTest, AnswersAreCappedAtFourMebibytes)
{
    // An answer of exactly maxAnswerBytes is read; one byte more is refused whether or not a
    // Content-Length announces it.
    constexpr auto cap = AccountRequest::maxAnswerBytes;
    const juce::String tooLarge = juce::String ("Error!|") + AccountRequest::answerTooLargeText;

    // size: the whole answer, the text first and then "." up to it; chunked: no Content-Length,
    // so only the written bytes tell.
    struct Case
    {
        const char* what;
        juce::String text;
        juce::int64 size;
        bool chunked;
        bool signedIn, signedOut;
        juce::String signinBox;
    };

    // The expected message is the text padded with dots to 2048 characters, the message cut-off;
    // 15 is the length of "Wrong password.".
    const auto rejected = "Wrong password." + juce::String::repeatedString (".", 2048 - 15);

    const Case cases[] = {
        { "at the cap, with the marker", "Login_ok You have been logged off your account.", cap, false, true, true, "" },
        { "at the cap, chunked, decoded", "Wrong password.", cap, true, false, false, "Error!|" + rejected },
        { "one byte over, announced", "Login_ok You have been logged off your account.", cap + 1, false, false, false, tooLarge },
        { "one byte over, chunked", "Login_ok You have been logged off your account.", cap + 1, true, false, false, tooLarge },
        { "200 MB, chunked", "Login_ok You have been logged off your account.", 200 * 1024 * 1024, true, false, false, tooLarge },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TestSite::Answer answer { c.text };
        answer.size = c.size;
        answer.chunked = c.chunked;
        site.setLoginAnswer (answer);
        site.setLogoutAnswer (answer);

        EXPECT_EQ (signIn(), c.signedIn);
        EXPECT_EQ (shownBox(), c.signinBox);

        // The constructor's sign-out reaches the site and, whatever the answer, ends without a
        // box and deletes the cookie file; signOut() then tells the outcome of a second one.
        ASSERT_TRUE (cookieFile().replaceWithText ("# Netscape HTTP Cookie File\n"));
        site.clearRequests();
        SignoutComponent panel (nullptr);
        EXPECT_EQ (site.getRequests (logoutPath).size(), 1);
        EXPECT_FALSE (cookieFile().exists());
        EXPECT_EQ (shownBox(), "");
        // signOut() succeeds only when the whole answer fits the cap and carries the marker, and
        // even an answer that is too large leaves no box here, unlike sign-in.
        EXPECT_EQ (panel.signOut(), c.signedOut);
        EXPECT_EQ (site.getRequests (logoutPath).size(), 2);
        EXPECT_EQ (shownBox(), "");
    }
}
