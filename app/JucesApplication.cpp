#include "app/JucesApplication.h"

#include "account/AccountRequest.h"
#include "account/SignoutComponent.h"
#include "app/ContentComp.h"
#include "app/MainWindow.h"
#include "app/SettingsStore.h"
#include "platform/MessageLoopWakeup.h"
#include "platform/PrivateTempFolder.h"
#include "platform/TerminationSignals.h"
#include "style/QuorvelLookAndFeel.h"

#include <thread>

JucesApplication::JucesApplication() = default;

JucesApplication::~JucesApplication() = default;

void JucesApplication::initialise (const juce::String&)
{
    // On Linux JUCE reads every system font before it loads the first face, even an embedded
    // one, and it asks the desktop settings for the display scale while the desktop is set up.
    // Both take tens of milliseconds: the font list is read on a thread of its own meanwhile.
    // Nothing else touches fonts until the thread has ended.
    std::thread fontList ([]
                          { juce::Font::findAllTypefaceNames(); });
    auto& desktop = juce::Desktop::getInstance();
    fontList.join();

    desktop.setDefaultLookAndFeel (QuorvelLookAndFeel::getInstance());
    juce::Logger::setCurrentLogger (nullptr);

    loopWakeup = std::make_unique<MessageLoopWakeup>();
    terminationSignals = std::make_unique<TerminationSignals> ([this]
                                                               { terminationRequested(); });

    mainWindow = std::make_unique<MainWindow>();

    // A signal that came while the window was being built (during the start-up update check)
    // finds no session of this run to end: its quit sends no sign-out, which a dead network
    // would hold for the whole time limit.
    signalledDuringStartUp = TerminationSignals::wasReceived();
}

void JucesApplication::shutdown()
{
    mainWindow.reset();
    SettingsStore::deleteInstance();

    // Every transfer object is gone by now, so libcurl has written its last cookie jar.
    PrivateTempFolder::removeInstanceFolder();

    // Only now, with the settings written, may a signal end the program the default way.
    terminationSignals.reset();
    loopWakeup.reset();
}

void JucesApplication::systemRequestedQuit()
{
    if (quitting)
        return;

    if (mainWindow != nullptr
        && (juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0 || AccountRequest::isAnyRunning()))
        return;

    beginQuit (0);
}

void JucesApplication::beginQuit (int signOutLimitMs)
{
    quitting = true;

    // The sign-out runs to its end in the panel's constructor, while the sign-in panel is still
    // shown; the sign-in panel's destructor then stores the fields. Without a window (an update
    // was started while the window was being built) or after a signal during the start-up
    // there is no sign-out.
    if (mainWindow != nullptr && ! signalledDuringStartUp)
    {
        if (auto* content = dynamic_cast<ContentComp*> (mainWindow->getContentComponent()))
        {
            // The quit builds the account's sign-out panel: the application links account/.
            content->setPanel (new SignoutComponent (content, signOutLimitMs));
            content->currentPanel = ContentComp::signoutPanelId;
        }
    }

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
    // A sign-out that runs now is cancelled; its quit then goes on at once.
    if (quitting)
        dismissModalComponents();
    else
        continueTermination();
}

void JucesApplication::continueTermination()
{
    if (quitting)
        return;

    dismissModalComponents();

    // A cancelled sign-in still unwinds its modal loop and may show "Canceled!": the quit
    // follows once it has returned.
    if (AccountRequest::isAnyRunning())
    {
        AccountRequest::callWhenNoneRuns ([]
                                          {
                                              if (auto* app = dynamic_cast<JucesApplication*> (juce::JUCEApplicationBase::getInstance()))
                                                  app->continueTermination(); });
        return;
    }

    beginQuit (signalSignOutLimitMs);
}

void JucesApplication::dismissModalComponents()
{
    auto& modal = *juce::ModalComponentManager::getInstance();
    juce::Array<juce::Component::SafePointer<juce::Component>> shown;

    for (int i = 0; i < modal.getNumModalComponents(); ++i)
        shown.add (modal.getModalComponent (i));

    // Alerts, the About window and the update dialog take 0 as their dismissal; a request's
    // progress alert takes it as "Cancel".
    for (auto& component : shown)
        if (component != nullptr)
            component->exitModalState (0);
}
