#include "app/MainWindow.h"

#include "app/ContentComp.h"
#include "app/SettingsStore.h"

MainWindow::MainWindow()
    : juce::DocumentWindow ("Quorvel " + juce::JUCEApplication::getInstance()->getApplicationName(),
                            juce::Colour (0xffffffff),
                            juce::DocumentWindow::allButtons,
                            true)
{
    centreWithSize (500, 300);
    setContentOwned (new ContentComp(), false);
    centreWithSize (getWidth(), getHeight());

    // The native title bar comes before the window is shown, so that its peer is made once and
    // the window does not first appear with a title bar of its own.
    setUsingNativeTitleBar (true);
    restoreWindowStateFromString (allowForFrame (SettingsStore::getInstance()->getPropertiesFile().getValue ("lastMainWindowPos", {})));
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
