#include <gtest/gtest.h>

#include "app/ContentComp.h"
#include "app/JucesApplication.h"
#include "app/MainWindow.h"
#include "tests/app/SettingsFixture.h"
#include "tests/support/TestSite.h"
#include "tests/support/WindowSync.h"

#include <csignal>

// Once the application has quit, this process's message loop is over: the test whose quit needs
// the loop afterwards comes first.
namespace
{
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
} // namespace

class QuitTest : public RecentCheckFixture
{
protected:
    // Started before the fixture moves HOME into the scratch folder.
    static void SetUpTestSuite() { site = std::make_unique<TestSite>(); }
    static void TearDownTestSuite() { site.reset(); }

    static std::unique_ptr<TestSite> site;
};

std::unique_ptr<TestSite> QuitTest::site;

TEST_F (QuitTest, RequestsWaitForModalComponentsAndHappenOnce)
{
    ASSERT_TRUE (site->isRunning()) << site->getStartError();
    settings().setValue ("siteroot", site->getRootUrl());

    JucesApplication app;
    app.initialise ({});
    pump (200);
    auto* window = app.getMainWindow();
    ASSERT_NE (window, nullptr);

    {
        ModalBox modal;
        pump (100);

        // The window manager's close request still reaches the window while a modal box is up.
        window->closeButtonPressed();
        app.systemRequestedQuit();
        EXPECT_FALSE (app.isQuitting());
        EXPECT_EQ (app.getMainWindow(), window);

        // So does the session's request to end; it waits for the modal box to go.
        ::raise (SIGTERM);
        pump (700);
        EXPECT_FALSE (app.isQuitting());

        modal.exitModalState (0);
    }

    // The session's request is tried again on a timer, which comes late on a busy machine.
    EXPECT_TRUE (WindowSync::waitUntil ([&app]
                                        { return app.isQuitting(); }));
    EXPECT_EQ (dynamic_cast<ContentComp*> (window->getContentComponent())->currentPanel, 4098);

    // Further requests change nothing: one sign-out only.
    window->closeButtonPressed();
    ::raise (SIGHUP);
    pump (300);
    EXPECT_TRUE (app.isQuitting());
    EXPECT_EQ (site->getRequests ("/wordpress/quorvel_logout.php").size(), 1);

    app.shutdown();
    auto values = SettingsFiles::read (SettingsStore::getSettingsFile());
    EXPECT_NE (values["lastMainWindowPos"], "");
}

TEST_F (QuitTest, WithoutAWindowQuitsWithoutSigningOut)
{
    // As when an update was started while the window was being built.
    ASSERT_TRUE (site->isRunning()) << site->getStartError();
    settings().setValue ("siteroot", site->getRootUrl());
    auto logouts = site->getRequests ("/wordpress/quorvel_logout.php").size();

    JucesApplication app;
    app.systemRequestedQuit();
    EXPECT_TRUE (app.isQuitting());
    EXPECT_EQ (site->getRequests ("/wordpress/quorvel_logout.php").size(), logouts);
}
