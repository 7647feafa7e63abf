#include <gtest/gtest.h>

#include "account/SigninComponent.h"
#include "account/SignoutComponent.h"
#include "app/ContentComp.h"
#include "app/JucesApplication.h"
#include "app/MainWindow.h"
#include "tests/account/AccountTestSupport.h"
#include "tests/app/SettingsFixture.h"
#include "tests/support/TestSite.h"
#include "tests/support/WindowSync.h"

#include <csignal>

// Once the application has quit, this process's message loop is over: each test that quits and
// then needs the loop runs in a process of its own (see CMakeLists.txt).
namespace
{
namespace ts = AccountTestSupport;

constexpr auto logoutPath = "/wordpress/quorvel_logout.php";
constexpr auto loginPath = "/wordpress/quorvel_login.php";

void pump (int ms)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}

struct ModalBox : public juce::Component
{
    ModalBox()
    {
        setSize (200, 100);
        addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        setVisible (true);
        enterModalState (false);
    }
};

ContentComp& contentOf (JucesApplication& app)
{
    return *dynamic_cast<ContentComp*> (app.getMainWindow()->getContentComponent());
}

template <typename Panel>
Panel* shownPanel (JucesApplication& app)
{
    auto& content = contentOf (app);
    return content.getNumChildComponents() == 1 ? dynamic_cast<Panel*> (content.getChildComponent (0)) : nullptr;
}

juce::TextEditor& emailEditorOf (SigninComponent& panel)
{
    return *dynamic_cast<juce::TextEditor*> (panel.getChildComponent (0));
}

juce::String alertTitles()
{
    juce::StringArray titles;

    for (auto* alert : ts::visibleAlerts())
        titles.add (alert->getName());

    return titles.joinIntoString ("|");
}
} // namespace

class QuitTest : public RecentCheckFixture
{
protected:
    // Started before the fixture moves HOME into the scratch folder.
    static void SetUpTestSuite() { site = std::make_unique<TestSite>(); }
    static void TearDownTestSuite() { site.reset(); }

    void SetUp() override
    {
        ASSERT_TRUE (site->isRunning()) << site->getStartError();
        settings().setValue ("siteroot", site->getRootUrl());
        site->clearRequests();
    }

    // Starts the application and types the e-mail address into the sign-in panel.
    void start (JucesApplication& app, const juce::String& email)
    {
        app.initialise ({});
        pump (200);
        ASSERT_NE (app.getMainWindow(), nullptr);
        auto* signin = shownPanel<SigninComponent> (app);
        ASSERT_NE (signin, nullptr);
        emailEditorOf (*signin).setText (email);
    }

    static juce::String storedEmail() { return settings().getValue ("username", "(none)"); }

    static std::unique_ptr<TestSite> site;
};

std::unique_ptr<TestSite> QuitTest::site;

TEST_F (QuitTest, ModalComponentsHoldTheCloseButtonButNotASignal)
{
    JucesApplication app;
    app.initialise ({});
    pump (200);
    auto* window = app.getMainWindow();
    ASSERT_NE (window, nullptr);

    ModalBox modal;
    pump (100);

    // The window manager's close request still reaches the window while a modal box is up.
    window->closeButtonPressed();
    app.systemRequestedQuit();
    pump (100);
    EXPECT_FALSE (app.isQuitting());
    EXPECT_EQ (app.getMainWindow(), window);
    EXPECT_TRUE (modal.isCurrentlyModal());

    // The session's request to end does not wait: the box is dismissed and the program signs out.
    ::raise (SIGTERM);
    EXPECT_TRUE (WindowSync::waitUntil ([&app]
                                        { return app.isQuitting(); }));
    EXPECT_FALSE (modal.isCurrentlyModal());
    EXPECT_EQ (contentOf (app).currentPanel, 4098);
    EXPECT_NE (shownPanel<SignoutComponent> (app), nullptr);

    // Further requests change nothing: one sign-out only.
    window->closeButtonPressed();
    ::raise (SIGHUP);
    pump (300);
    EXPECT_TRUE (app.isQuitting());
    EXPECT_EQ (site->getRequests (logoutPath).size(), 1);

    app.shutdown();
    auto values = SettingsFiles::read (SettingsStore::getSettingsFileLocation());
    EXPECT_NE (values["lastMainWindowPos"], "");
}

TEST_F (QuitTest, WithoutAWindowQuitsWithoutSigningOut)
{
    // As when an update was started while the window was being built.
    JucesApplication app;
    app.systemRequestedQuit();
    EXPECT_TRUE (app.isQuitting());
    EXPECT_EQ (site->getRequests (logoutPath).size(), 0);
}

// The sign-out runs before the sign-in panel goes; only then are its fields stored.
TEST_F (QuitTest, CancelledSignOutStillQuitsAndStoresTheFields)
{
    TestSite::Answer slow { "You have been logged off your account." };
    slow.delaySeconds = 20;
    site->setLogoutAnswer (slow);

    JucesApplication app;
    start (app, "ann@example.com");
    juce::String storedDuringSignOut;
    ts::WhenModal whenModal ("Signing out", [&] (juce::AlertWindow& alert)
                             {
                                 ts::waitUntil ([]
                                                { return site->getRequests (logoutPath).size() > 0; });
                                 storedDuringSignOut = storedEmail();
                                 ts::pressAlertButton (alert, "Cancel"); });

    const auto started = juce::Time::getMillisecondCounter();
    app.systemRequestedQuit();
    EXPECT_LT (juce::Time::getMillisecondCounter() - started, 15000u); // well before the answer

    EXPECT_TRUE (whenModal.hasRun());
    EXPECT_EQ (storedDuringSignOut, "(none)");
    EXPECT_EQ (storedEmail(), "ann@example.com");
    EXPECT_TRUE (app.isQuitting());
    EXPECT_EQ (contentOf (app).currentPanel, 4098);
    EXPECT_NE (shownPanel<SignoutComponent> (app), nullptr);
    EXPECT_EQ (alertTitles(), "Canceled!");
    app.shutdown();
}

TEST_F (QuitTest, FailingSignOutStillQuitsAndStoresTheFields)
{
    settings().setValue ("siteroot", "https://localhost:1");

    JucesApplication app;
    start (app, "bob@example.com");
    app.systemRequestedQuit();

    EXPECT_EQ (storedEmail(), "bob@example.com");
    EXPECT_TRUE (app.isQuitting());
    EXPECT_EQ (contentOf (app).currentPanel, 4098);
    EXPECT_NE (shownPanel<SignoutComponent> (app), nullptr);
    EXPECT_EQ (alertTitles(), "Error!");
    app.shutdown();
}

TEST_F (QuitTest, SignalDuringASignInCancelsItThenSignsOut)
{
    TestSite::Answer slow { "Login_ok" };
    slow.delaySeconds = 20;
    site->setLoginAnswer (slow);

    JucesApplication app;
    start (app, "cid@example.com");
    auto* signin = shownPanel<SigninComponent> (app);
    ts::WhenModal whenModal ("Signing in", [] (juce::AlertWindow&)
                             {
                                 ts::waitUntil ([]
                                                { return site->getRequests (loginPath).size() > 0; });
                                 ::raise (SIGTERM); });

    const auto started = juce::Time::getMillisecondCounter();
    EXPECT_FALSE (signin->signIn ("cid@example.com", "secret"));
    EXPECT_TRUE (whenModal.hasRun());
    EXPECT_FALSE (app.isQuitting()); // not while the sign-in unwinds

    // The "Canceled!" box goes too, and the usual quit follows.
    EXPECT_TRUE (WindowSync::waitUntil ([&app]
                                        { return app.isQuitting(); }));
    EXPECT_LT (juce::Time::getMillisecondCounter() - started, 10000u);
    EXPECT_EQ (site->getRequests (logoutPath).size(), 1);
    EXPECT_EQ (contentOf (app).currentPanel, 4098);
    EXPECT_EQ (storedEmail(), "cid@example.com");
    EXPECT_EQ (alertTitles(), "");
    app.shutdown();
}
