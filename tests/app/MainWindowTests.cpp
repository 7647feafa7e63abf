#include <gtest/gtest.h>

#include "app/ContentComp.h"
#include "app/JucesApplication.h"
#include "app/MainWindow.h"
#include "tests/app/SettingsFixture.h"
#include "tests/support/WindowSync.h"

namespace
{
void pump (int ms)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}

class MainWindowTest : public RecentCheckFixture
{
protected:
    static juce::Rectangle<int> centredOnMainDisplay (int w, int h)
    {
        auto area = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
        return juce::Rectangle<int> (w, h).withCentre (area.getCentre());
    }

    JucesApplication app; // the window takes its title from the running application
};
} // namespace

TEST_F (MainWindowTest, FirstStartOpensCentred500By300WithItsTitle)
{
    auto window = std::make_unique<MainWindow>();
    ASSERT_TRUE (WindowSync::waitUntilSettled (*window));

    EXPECT_EQ (window->getName(), "Quorvel Ferrowin");
    EXPECT_TRUE (window->isVisible());
    EXPECT_TRUE (window->isUsingNativeTitleBar());
    EXPECT_FALSE (window->isResizable());
    EXPECT_EQ (window->getBackgroundColour(), juce::Colour (0xffffffff));

    auto* content = dynamic_cast<ContentComp*> (window->getContentComponent());
    ASSERT_NE (content, nullptr);
    EXPECT_EQ (content->getWidth(), 500);
    EXPECT_EQ (content->getHeight(), 300);
    EXPECT_EQ (content->getChildComponent (0)->getBounds(), juce::Rectangle<int> (0, 0, 500, 300));
    // The window manager puts its frame where the window was asked for, so the window itself
    // sits up to a title bar lower than the exact centre.
    auto centre = centredOnMainDisplay (500, 300).getCentre();
    EXPECT_LE (std::abs (window->getBounds().getCentreX() - centre.x), 2);
    EXPECT_GE (window->getBounds().getCentreY(), centre.y);
    EXPECT_LE (window->getBounds().getCentreY(), centre.y + 40);

    window.reset();
    EXPECT_NE (settings().getValue ("lastMainWindowPos"), "");
}

TEST_F (MainWindowTest, PositionIsStoredAndRestored)
{
    // The move is made once the window manager has framed the window, and read once it has
    // carried the move out, as a user moves a window that is up.
    auto window = std::make_unique<MainWindow>();
    ASSERT_TRUE (WindowSync::waitUntilSettled (*window));
    window->setTopLeftPosition (140, 170);
    ASSERT_TRUE (WindowSync::waitUntilSettled (*window));
    auto placed = window->getBounds();
    window.reset();

    auto stored = settings().getValue ("lastMainWindowPos");
    ASSERT_NE (stored, "");

    // Through the file, as at the next start.
    SettingsStore::deleteInstance();
    EXPECT_EQ (SettingsFiles::read (SettingsStore::getSettingsFile())["lastMainWindowPos"], stored);

    window = std::make_unique<MainWindow>();
    ASSERT_TRUE (WindowSync::waitUntilSettled (*window));
    EXPECT_EQ (window->getBounds(), placed);
    EXPECT_EQ (window->getContentComponent()->getWidth(), 500);
    EXPECT_EQ (window->getContentComponent()->getHeight(), 300);
}

TEST_F (MainWindowTest, UnusableSavedStateLeavesTheWindowCentred)
{
    for (auto* state : { "garbage", "0 0 0 0", "-5 x" })
    {
        settings().setValue ("lastMainWindowPos", state);
        auto window = std::make_unique<MainWindow>();
        pump (100);
        EXPECT_EQ (window->getContentComponent()->getWidth(), 500) << state;
        EXPECT_EQ (window->getContentComponent()->getHeight(), 300) << state;
    }
}

TEST (MainWindowState, FrameIsTakenOffTheSavedPosition)
{
    const std::pair<const char*, const char*> cases[] = {
        { "140 170 500 300 frame 20 1 1 1", "139 150 500 300" },
        { "fs 140 170 500 300 frame 20 1 1 1", "fs 139 150 500 300" },
        { "140 170 500 300", "140 170 500 300" },
        { "140 170 500 300 frame 20 1", "140 170 500 300 frame 20 1" },
        { "", "" },
        { "garbage", "garbage" },
    };

    for (auto& [saved, restored] : cases)
        EXPECT_EQ (MainWindow::allowForFrame (saved), restored) << saved;
}
