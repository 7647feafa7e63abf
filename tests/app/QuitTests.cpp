#include <gtest/gtest.h>

#include "app/JucesApplication.h"
#include "app/MainWindow.h"
#include "tests/app/SettingsFixture.h"

#include <csignal>

// One test per process: once the application has quit, this process's message loop is over.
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

using QuitTest = RecentCheckFixture;

TEST_F (QuitTest, RequestsWaitForModalComponentsAndHappenOnce)
{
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

    pump (700);
    EXPECT_TRUE (app.isQuitting());

    // Further requests change nothing.
    window->closeButtonPressed();
    ::raise (SIGHUP);
    EXPECT_TRUE (app.isQuitting());

    app.shutdown();
    auto values = SettingsFiles::read (SettingsStore::getSettingsFile());
    EXPECT_NE (values["lastMainWindowPos"], "");
}
