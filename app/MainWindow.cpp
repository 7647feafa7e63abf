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
    restoreWindowStateFromString (SettingsStore::getInstance()->getPropertiesFile().getValue ("lastMainWindowPos", {}));
    setVisible (true);
    setUsingNativeTitleBar (true);
}

MainWindow::~MainWindow()
{
    SettingsStore::getInstance()->getPropertiesFile().setValue ("lastMainWindowPos", getWindowStateAsString());
    clearContentComponent();
}

void MainWindow::closeButtonPressed()
{
    juce::JUCEApplication::getInstance()->systemRequestedQuit();
}
