#include "app/MainWindow.h"

#include "app/ContentComp.h"
#include "app/SettingsStore.h"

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
    restoreWindowStateFromString (allowForFrame (SettingsStore::getInstance()->getPropertiesFile().getValue ("lastMainWindowPos", {})));
    addToDesktop();
    setVisible (true);
}

MainWindow::~MainWindow()
{
    SettingsStore::getInstance()->getPropertiesFile().setValue ("lastMainWindowPos", getWindowStateAsString());
    clearContentComponent();
}

juce::String MainWindow::allowForFrame (const juce::String& state)
{
    auto tokens = juce::StringArray::fromTokens (state, false);
    tokens.removeEmptyStrings();
    const int first = tokens[0].startsWithIgnoreCase ("fs") ? 1 : 0;

    if (tokens.size() != first + 9 || tokens[first + 4] != "frame")
        return state;

    auto top = tokens[first + 5].getIntValue();
    auto left = tokens[first + 6].getIntValue();
    tokens.set (first, juce::String (tokens[first].getIntValue() - left));
    tokens.set (first + 1, juce::String (tokens[first + 1].getIntValue() - top));
    tokens.removeRange (first + 4, 5);
    return tokens.joinIntoString (" ");
}

void MainWindow::closeButtonPressed()
{
    juce::JUCEApplication::getInstance()->systemRequestedQuit();
}
