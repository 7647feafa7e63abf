#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The one 500 x 300 window, titled "Quorvel Ferrowin", at the position it was left.
class MainWindow : public juce::DocumentWindow
{
public:
    MainWindow();
    ~MainWindow() override;

    void closeButtonPressed() override;

    // The saved state to restore, or an empty text (the window then stays centred) when it is
    // not a window of a sane size on one of the displays. The state records the client area and
    // the window manager's frame. The window is not yet shown when the state is restored, so
    // JUCE does not know the frame, and the window manager then puts its frame where the client
    // area was asked for; so the frame is taken off here, and the window opens where it was left
    // rather than one title bar lower.
    static juce::String restorableState (const juce::String& state, const juce::RectangleList<int>& displays);

    // Bounds the numbers of a saved state, so that the sums made with them cannot overflow.
    static constexpr int maxSide = 16384;
    static constexpr int maxCoordinate = 1000000;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainWindow)
};
