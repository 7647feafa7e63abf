/*
 * Owns the single panel in the main window, starting with the sign-in panel; setPanel swaps it. At
 * construction the settings' checkupdates and lastchecked values go to UpdateSchedule. A due check
 * runs at once, inside the constructor. If that check starts an installer, the application is
 * asked to quit.
 */
#include "app/ContentComp.h"

#include "account/SigninComponent.h"
#include "app/SettingsStore.h"
#include "app/UpdateSchedule.h"
#include "platform/PrivateTempFolder.h"
#include "update/UpdateCheck.h"

ContentComp::ContentComp()
{
    panel = std::make_unique<SigninComponent> (this);
    addAndMakeVisible (*panel);
    // This sizes the panel to the component's current bounds, which stay zero until the window
    // sets its size.
    resized();

    currentPanel = signinPanelId;

    auto& settings = SettingsStore::getInstance()->getSettingsFile();
    // Missing values default to "1" and "0".
    auto decision = UpdateSchedule::decide (settings.getValue ("checkupdates", "1"),
                                            settings.getValue ("lastchecked", "0"),
                                            juce::Time::currentTimeMillis());

    if (decision == UpdateSchedule::Decision::check)
        checkForUpdates();
    else if (decision == UpdateSchedule::Decision::switchedOff)
        settings.setValue ("lastchecked", "0");
}

ContentComp::~ContentComp()
{
    panel.reset();
}

void ContentComp::setPanel (juce::Component* newPanel)
{
    // Stores the new panel, then deletes the old one: its destructor runs before the new
    // panel is shown.
    panel.reset (newPanel);

    // A null newPanel leaves the component empty.
    if (panel != nullptr)
        addAndMakeVisible (*panel);

    resized();
}

void ContentComp::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xffffffff));
}

void ContentComp::resized()
{
    if (panel != nullptr)
        panel->setBounds (0, 0, getWidth(), getHeight());
}

void ContentComp::actionListenerCallback (const juce::String&)
{
}

// Runs the update check; its body belongs to the update code.
void ContentComp::checkForUpdates()
{
    auto* app = juce::JUCEApplication::getInstance();
    auto* settings = SettingsStore::getInstance();
    // With no application object, the check gets an empty version string.
    UpdateCheck check (settings->getSiteRoot(), PrivateTempFolder::getInstanceFolder(), app != nullptr ? app->getApplicationVersion() : juce::String());

    // The quit request goes through systemRequestedQuit and is asked for only when an installer
    // was started.
    if (check.run (settings->getSettingsFile().getPropertySet(), this) == UpdateCheck::Result::installerStarted && app != nullptr)
        app->systemRequestedQuit();
}
