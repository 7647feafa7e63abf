#pragma once

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// Helpers for the account and About tests: a scratch home for the settings, a stand-in browser,
// real mouse and key events through a window's peer, and waiting on the message loop.
namespace AccountTestSupport
{
// Points HOME, the XDG folders and TMPDIR at a fresh scratch folder (once per process).
juce::File useScratchHome();

// Puts an xdg-open first on PATH that appends each address it is given to the returned file.
juce::File installStandInBrowser();

// Lines written so far to the stand-in browser's record.
juce::StringArray browserRecord();

// Runs the message loop until the condition holds or the time is up; the condition's last value.
bool waitUntil (const std::function<bool()>& condition, int timeoutMs = 15000);

// Runs the message loop until a message posted now has been handled, so every message posted
// before it has been too; false when that takes longer than the time given.
bool drainMessages (int timeoutMs = 20000);

// A left click at a position within the component, sent through its window's peer as X11
// events are, so it reaches whatever component lies there.
void click (juce::Component& component, juce::Point<int> position);

// A key press delivered to the component that has the keyboard focus, as the window's peer does.
void pressKey (juce::Component& anyComponentOfTheWindow, const juce::KeyPress& key);

// Types text into the focused component of the window, as key presses.
void typeText (juce::Component& anyComponentOfTheWindow, const juce::String& text);

// The modal component on top, if any.
juce::Component* topModal();

// Alert windows that are currently showing.
juce::Array<juce::AlertWindow*> visibleAlerts();

// Presses the alert's button with this text.
bool pressAlertButton (juce::AlertWindow& alert, const juce::String& buttonText);

// Ends every showing alert's modal state, ending any modal loops they run.
void dismissAllAlerts();

// The message an alert shows (as it gives it to accessibility clients).
juce::String alertMessage (juce::AlertWindow& alert);

// The showing alert with this title, if any.
juce::AlertWindow* findAlert (const juce::String& title);

// Runs the action once, from the message loop, as soon as an alert with this title is the
// modal component on top (use it before a call that runs a modal loop). Gives up after 20 s.
class WhenModal : private juce::Timer
{
public:
    WhenModal (const juce::String& alertTitle, std::function<void (juce::AlertWindow&)> action);
    ~WhenModal() override;

    bool hasRun() const noexcept { return done; }

private:
    void timerCallback() override;

    juce::String title;
    std::function<void (juce::AlertWindow&)> action;
    bool done = false;
    int ticks = 0;
};

// A real key press through the X server (xdotool), after giving the component's window the
// input focus. Needed where the framework reads the keyboard state, as buttons' shortcuts do.
void pressRealKey (juce::Component& anyComponentOfTheWindow, const juce::String& keyName);
// A fixture for tests on a display: a scratch home, the program's look-and-feel, and after each
// test no alert left open, no settings store and no settings file.
class DisplayTest : public testing::Test
{
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void TearDown() override;
};
} // namespace AccountTestSupport
