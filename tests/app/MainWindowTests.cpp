/*
 * Opens the real main window and waits, through WindowSync, for the window manager to settle it
 * before checking its title, size, placement and saved position. Positions are compared with
 * tolerances because the manager frames the window itself. restorableState is tested on its own
 * against a fixed list of displays, so those cases do not depend on the machine's screens.
 */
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
    // Centres a w by h rectangle on the primary display's usable area. For an area of 0, 0, 1280,
    // 1024, a 500 by 300 window gets its top left at 390, 362.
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
    // Across, the centre may be off by up to two pixels.
    EXPECT_LE (std::abs (window->getBounds().getCentreX() - centre.x), 2);
    EXPECT_GE (window->getBounds().getCentreY(), centre.y);
    EXPECT_LE (window->getBounds().getCentreY(), centre.y + 40);

    window.reset();
    // Destroying the window stores its position, so the setting is no longer empty.
    EXPECT_NE (settings().getValue ("lastMainWindowPos"), "");
}

TEST_F (MainWindowTest, PositionIsStoredAndRestored)
{
    // The move is made once the window manager has framed the window, and read once it has
    // carried the move out, as a user moves a window that is up.
    auto window = std::make_unique<MainWindow>();
    ASSERT_TRUE (WindowSync::waitUntilSettled (*window));
    // placed is read after the second settle, so it is the position that the next window must
    // reproduce.
    window->setTopLeftPosition (140, 170);
    ASSERT_TRUE (WindowSync::waitUntilSettled (*window));
    auto placed = window->getBounds();
    window.reset();

    auto stored = settings().getValue ("lastMainWindowPos");
    ASSERT_NE (stored, "");

    // Through the file, as at the next start.
    SettingsStore::deleteInstance();
    EXPECT_EQ (SettingsFiles::read (SettingsStore::getSettingsFileLocation())["lastMainWindowPos"], stored);

    window = std::make_unique<MainWindow>();
    ASSERT_TRUE (WindowSync::waitUntilSettled (*window));
    EXPECT_EQ (window->getBounds(), placed);
    EXPECT_EQ (window->getContentComponent()->getWidth(), 500);
    EXPECT_EQ (window->getContentComponent()->getHeight(), 300);
}

TEST_F (MainWindowTest, UnusableSavedStateLeavesTheWindowCentred)
{
    // Each string fails restorableState for a reason that the cases below also list: it cannot be
    // parsed, it has no size, it holds a bad number, its frame overflows, it lies off every
    // display, or it is too wide.
    for (auto* state : { "garbage", "0 0 0 0", "-5 x", "0 -2147483648 500 300 frame 1 0 0 0", "-20000 -20000 500 300 frame 20 1 1 1", "140 170 99999 300" })
    {
        settings().setValue ("lastMainWindowPos", state);
        auto window = std::make_unique<MainWindow>();
        ASSERT_TRUE (WindowSync::waitUntilSettled (*window)) << state;
        EXPECT_EQ (window->getContentComponent()->getWidth(), 500) << state;
        EXPECT_EQ (window->getContentComponent()->getHeight(), 300) << state;

        auto centre = centredOnMainDisplay (500, 300).getCentre();
        EXPECT_LE (std::abs (window->getBounds().getCentreX() - centre.x), 2) << state;
        EXPECT_GE (window->getBounds().getCentreY(), centre.y) << state;
        EXPECT_LE (window->getBounds().getCentreY(), centre.y + 40) << state;
    }
}

TEST (MainWindowState, OnlyASaneWindowOnADisplayIsRestoredWithItsFrameTakenOff)
{
    juce::RectangleList<int> displays;
    displays.add ({ 0, 0, 1280, 1024 });
    displays.add ({ 1280, 0, 800, 600 });

    // Each pair is a saved state and what may be restored from it, with "" meaning nothing. With a
    // frame, its first number comes off y and its second off x, so 140 170 with frame 20 1 gives
    // 139 150. An fs prefix is kept and a frame needs all four numbers. Extra words, overflow, a
    // missing or oversized size, and too little of the window on a display all reject the state.
    const std::pair<const char*, const char*> cases[] = {
        { "140 170 500 300 frame 20 1 1 1", "139 150 500 300" },
        { "fs 140 170 500 300 frame 20 1 1 1", "fs 139 150 500 300" },
        { "140 170 500 300", "140 170 500 300" },
        { "1500 100 500 300", "1500 100 500 300" }, // on the second display
        { "-400 -200 500 300", "-400 -200 500 300" }, // partly on the first
        { "140 170 500 300 frame 20 1", "" },
        { "140 170 500 300 extra", "" },
        { "", "" },
        { "garbage", "" },
        { "1 2 x 4", "" },
        { "0 -2147483648 500 300 frame 1 0 0 0", "" },
        { "2147483647 0 500 300 frame 0 -2147483648 0 0", "" },
        { "99999999 0 500 300", "" },
        { "0 0 500 300 frame 99999 0 0 0", "" },
        { "-20000 -20000 500 300 frame 20 1 1 1", "" },
        { "2080 0 500 300", "" }, // right of both displays
        { "1270 590 500 300", "" }, // only a corner showing
        { "140 170 0 300", "" },
        { "140 170 -500 300", "" },
        { "140 170 500 99999", "" },
    };

    for (auto& [saved, restored] : cases)
        EXPECT_EQ (MainWindow::restorableState (saved, displays), restored) << saved;

    // With no displays at all, no state can be restored.
    EXPECT_EQ (MainWindow::restorableState ("140 170 500 300", {}), "");
}
