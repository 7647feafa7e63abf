#include "app/MainWindow.h"

#include "app/ContentComp.h"
#include "app/SettingsStore.h"

#include <algorithm>

MainWindow::MainWindow()
    : juce::DocumentWindow ("Quorvel " + juce::JUCEApplication::getInstance()->getApplicationName(),
                            juce::Colour (0xffffffff),
                            juce::DocumentWindow::allButtons,
                            false)
{
    centreWithSize (500, 300);
    setContentOwned (new ContentComp(), false);
    centreWithSize (getWidth(), getHeight());

    // The native title bar and the saved place come before the window is put on the desktop, so
    // that its peer is made once, where it was left, and the window does not first appear with a
    // title bar of its own. (Changing the title bar of a window already on the desktop maps it
    // at once, and the window manager may then have told JUCE its frame before the state is
    // restored, so the frame would be taken off twice.)
    setUsingNativeTitleBar (true);
    restoreWindowStateFromString (restorableState (SettingsStore::getInstance()->getSettingsFile().getValue ("lastMainWindowPos", {}),
                                                   juce::Desktop::getInstance().getDisplays().getRectangleList (false)));
    addToDesktop();
    setVisible (true);
}

MainWindow::~MainWindow()
{
    SettingsStore::getInstance()->getSettingsFile().setValue ("lastMainWindowPos", getWindowStateAsString());
    clearContentComponent();
}

namespace
{
// A whole number of at most seven digits, as the window state writes them; nothing else.
bool readNumber (const juce::String& token, int& number)
{
    const auto digits = token.startsWithChar ('-') ? token.substring (1) : token;

    if (digits.isEmpty() || digits.length() > 7 || ! digits.containsOnly ("0123456789"))
        return false;

    number = token.getIntValue();
    return true;
}
} // namespace

juce::String MainWindow::restorableState (const juce::String& state, const juce::RectangleList<int>& displays)
{
    auto tokens = juce::StringArray::fromTokens (state, false);
    tokens.removeEmptyStrings();
    const bool fullScreen = tokens[0].startsWithIgnoreCase ("fs");
    const int first = fullScreen ? 1 : 0;
    const bool framed = tokens.size() == first + 9 && tokens[first + 4] == "frame";

    if (tokens.size() != first + 4 && ! framed)
        return {};

    int numbers[8] = {};

    for (int i = 0; i < (framed ? 8 : 4); ++i)
        if (! readNumber (tokens[first + (i < 4 ? i : i + 1)], numbers[i]))
            return {};

    const auto [x, y, width, height, top, left, bottom, right] = numbers;
    juce::ignoreUnused (bottom, right);

    const auto withinBounds = [] (int value, int bound)
    { return value >= -bound && value <= bound; };

    if (width <= 0 || height <= 0 || width > maxSide || height > maxSide
        || ! withinBounds (x, maxCoordinate) || ! withinBounds (y, maxCoordinate)
        || ! withinBounds (top, maxSide) || ! withinBounds (left, maxSide))
        return {};

    const juce::Rectangle<int> placed (x - left, y - top, width, height);

    // Enough of it on one display to be seen and taken hold of.
    const auto isOnDisplay = [&placed] (const juce::Rectangle<int>& display)
    {
        const auto shown = display.getIntersection (placed);
        return shown.getWidth() >= 32 && shown.getHeight() >= 32;
    };

    if (std::none_of (displays.begin(), displays.end(), isOnDisplay))
        return {};

    return (fullScreen ? "fs " : "") + placed.toString();
}

void MainWindow::closeButtonPressed()
{
    juce::JUCEApplication::getInstance()->systemRequestedQuit();
}
