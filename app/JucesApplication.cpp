#include "app/JucesApplication.h"

#include "style/QuorvelLookAndFeel.h"

void JucesApplication::initialise (const juce::String&)
{
    juce::Desktop::getInstance().setDefaultLookAndFeel (QuorvelLookAndFeel::getInstance());
    juce::Logger::setCurrentLogger (nullptr);

    mainWindow = std::make_unique<juce::DocumentWindow> ("Quorvel " + getApplicationName(), juce::Colours::white, juce::DocumentWindow::allButtons);
    mainWindow->centreWithSize (500, 300);
    mainWindow->setVisible (true);
    mainWindow->setUsingNativeTitleBar (true);
}

void JucesApplication::shutdown()
{
    mainWindow = nullptr;
}

void JucesApplication::systemRequestedQuit()
{
    quit();
}

void JucesApplication::anotherInstanceStarted (const juce::String&)
{
}
