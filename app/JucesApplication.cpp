#include "app/JucesApplication.h"

#include "app/ContentComp.h"
#include "app/MainWindow.h"
#include "app/SettingsStore.h"
#include "platform/TerminationSignals.h"
#include "style/QuorvelLookAndFeel.h"

JucesApplication::JucesApplication() = default;

JucesApplication::~JucesApplication() = default;

void JucesApplication::initialise (const juce::String&)
{
    juce::Desktop::getInstance().setDefaultLookAndFeel (QuorvelLookAndFeel::getInstance());
    juce::Logger::setCurrentLogger (nullptr);

    terminationSignals = std::make_unique<TerminationSignals> ([this]
                                                               { terminationRequested(); });

    mainWindow = std::make_unique<MainWindow>();
}

void JucesApplication::shutdown()
{
    sessionQuitRetry.stopTimer();
    terminationSignals.reset();
    mainWindow.reset();
    SettingsStore::deleteInstance();
}

void JucesApplication::systemRequestedQuit()
{
    if (quitting)
        return;

    if (mainWindow != nullptr)
    {
        if (juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0)
            return;

        quitting = true;
    }

    quitting = true;
    quit();
}

void JucesApplication::anotherInstanceStarted (const juce::String&)
{
}

bool JucesApplication::isQuitting() const
{
    return quitting;
}

void JucesApplication::terminationRequested()
{
    systemRequestedQuit();

    if (! quitting)
        sessionQuitRetry.startTimer (250);
}

void JucesApplication::SessionQuitRetry::timerCallback()
{
    app.systemRequestedQuit();

    if (app.isQuitting())
        stopTimer();
}
