#include "tests/account/AccountTestSupport.h"

#include "app/SettingsStore.h"
#include "style/QuorvelLookAndFeel.h"
#include "tests/support/WindowSync.h"

#include <cstdlib>

namespace
{
// Stays a default File until useScratchHome first runs, so the default value means "not created
// yet".
juce::File scratchHome;

void removeScratchHome()
{
    if (scratchHome != juce::File())
        scratchHome.deleteRecursively();
}

void setVariable (const char* name, const juce::File& folder)
{
    // The folder is created before it is exported, so anything reading the variable finds a real
    // directory; the final 1 makes setenv overwrite an existing value.
    folder.createDirectory();
    ::setenv (name, folder.getFullPathName().toRawUTF8(), 1);
}

juce::File browserRecordFile()
{
    // Goes through useScratchHome so the record file sits in the scratch folder even if this is
    // the first helper called.
    return AccountTestSupport::useScratchHome().getChildFile ("browser-record.txt");
}

juce::ComponentPeer& peerOf (juce::Component& component)
{
    auto* peer = component.getPeer();
    // The component must be on the desktop, because only then does it have a peer.
    jassert (peer != nullptr);
    return *peer;
}
} // namespace

juce::File AccountTestSupport::useScratchHome()
{
    if (scratchHome == juce::File())
    {
        // getNonexistentChildFile picks a name that is not yet taken in the temp directory, adding
        // a suffix when needed.
        scratchHome = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("ferrowin-account-test", "", false);
        scratchHome.createDirectory();
        // This is registered only in the branch that creates the folder, so it is registered at
        // most once per process.
        std::atexit (removeScratchHome);

        // These run before the function returns, so later lookups of user folders through these
        // variables resolve inside the scratch folder.
        setVariable ("HOME", scratchHome);
        setVariable ("XDG_CONFIG_HOME", scratchHome.getChildFile (".config"));
        setVariable ("XDG_DATA_HOME", scratchHome.getChildFile (".local/share"));
        setVariable ("XDG_CACHE_HOME", scratchHome.getChildFile (".cache"));
        setVariable ("XDG_CONFIG_DIRS", scratchHome.getChildFile ("xdg"));
        setVariable ("TMPDIR", scratchHome.getChildFile ("tmp"));
    }

    return scratchHome;
}

juce::File AccountTestSupport::installStandInBrowser()
{
    const auto bin = useScratchHome().getChildFile ("bin");
    bin.createDirectory();
    const auto browser = bin.getChildFile ("xdg-open");
    // Each call appends one line holding the argument count and the first argument, joined by '|';
    // for example, "xdg-open page" records "1|page". The record path is quoted inside the script.
    browser.replaceWithText ("#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" >> \"" + browserRecordFile().getFullPathName() + "\"\n",
                             false,
                             false,
                             "\n");
    browser.setExecutePermission (true);

    const auto path = juce::SystemStats::getEnvironmentVariable ("PATH", {});

    // Prepends only when bin is not already first, so repeated installs do not keep growing PATH.
    if (! path.startsWith (bin.getFullPathName() + ":"))
        ::setenv ("PATH", (bin.getFullPathName() + ":" + path).toRawUTF8(), 1);

    // Deleting the record means each install starts from an empty record.
    browserRecordFile().deleteFile();
    return browserRecordFile();
}

juce::StringArray AccountTestSupport::browserRecord()
{
    juce::StringArray lines;
    // trim removes the final newline, and a missing file loads as an empty string, which gives an
    // empty array.
    lines.addLines (browserRecordFile().loadFileAsString().trim());
    lines.removeEmptyStrings();
    return lines;
}

bool AccountTestSupport::waitUntil (const std::function<bool()>& condition, int timeoutMs)
{
    return WindowSync::waitUntil (condition, timeoutMs);
}

bool AccountTestSupport::drainMessages (int timeoutMs)
{
    // The flag is shared rather than on the stack because the posted callback may still run after
    // a timeout has returned from this function.
    auto handled = std::make_shared<bool> (false);
    juce::MessageManager::callAsync ([handled]
                                     { *handled = true; });
    return waitUntil ([handled]
                      { return *handled; },
                      timeoutMs);
}

void AccountTestSupport::click (juce::Component& component, juce::Point<int> position)
{
    auto& peer = peerOf (component);
    // Converts the component-local point to global coordinates, then into the peer's own float
    // coordinates.
    const auto inPeer = peer.globalToLocal (component.localPointToGlobal (position).toFloat());
    const auto time = juce::Time::currentTimeMillis();

    // The event sequence is a move with no buttons, then a left-button press, then a release with
    // no modifiers. Timestamps rise by 1 ms so the peer sees them in order.
    peer.handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, inPeer, {}, juce::MouseInputSource::defaultPressure, 0.0f, time);
    peer.handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse,
                           inPeer,
                           juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                           juce::MouseInputSource::defaultPressure,
                           0.0f,
                           time + 1);
    peer.handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, inPeer, {}, juce::MouseInputSource::defaultPressure, 0.0f, time + 2);
}

void AccountTestSupport::pressKey (juce::Component& anyComponentOfTheWindow, const juce::KeyPress& key)
{
    peerOf (anyComponentOfTheWindow).handleKeyPress (key);
}

void AccountTestSupport::typeText (juce::Component& anyComponentOfTheWindow, const juce::String& text)
{
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        // The character serves as both the key code and the text character, with no modifiers.
        pressKey (anyComponentOfTheWindow, juce::KeyPress (static_cast<int> (c), {}, c));
    }
}

juce::Component* AccountTestSupport::topModal()
{
    return juce::Component::getCurrentlyModalComponent();
}

juce::Array<juce::AlertWindow*> AccountTestSupport::visibleAlerts()
{
    juce::Array<juce::AlertWindow*> alerts;
    auto& desktop = juce::Desktop::getInstance();

    // Only alerts that are top-level desktop components are found here.
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* alert = dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i)))
            if (alert->isVisible())
                alerts.add (alert);

    return alerts;
}

bool AccountTestSupport::pressAlertButton (juce::AlertWindow& alert, const juce::String& buttonText)
{
    for (auto* child : alert.getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child))
            if (button->getButtonText() == buttonText)
            {
                // Button::triggerClick is asynchronous, so the click's handlers run later from the
                // message loop.
                button->triggerClick();
                return true;
            }

    return false;
}

void AccountTestSupport::dismissAllAlerts()
{
    // Capped at 20 rounds of about 20 ms each, so alerts that keep opening new ones cannot loop
    // forever.
    for (int round = 0; round < 20; ++round)
    {
        const auto alerts = visibleAlerts();

        if (alerts.isEmpty())
            return;

        for (auto* alert : alerts)
            alert->exitModalState (0);

        // Lets the closings take effect before the alerts are counted again.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }
}

juce::String AccountTestSupport::alertMessage (juce::AlertWindow& alert)
{
    // The description reads "Title. message", and only the text after the first "Title. " is
    // returned. When that prefix is absent, the result is empty.
    return alert.getDescription().fromFirstOccurrenceOf (alert.getName() + ". ", false, false);
}

juce::AlertWindow* AccountTestSupport::findAlert (const juce::String& title)
{
    for (auto* alert : visibleAlerts())
        if (alert->getName() == title)
            return alert;

    return nullptr;
}

AccountTestSupport::WhenModal::WhenModal (const juce::String& alertTitle, std::function<void (juce::AlertWindow&)> actionToRun)
    : title (alertTitle),
      action (std::move (actionToRun))
{
    // Polls every 5 ms.
    startTimer (5);
}

AccountTestSupport::WhenModal::~WhenModal()
{
    stopTimer();
}

void AccountTestSupport::WhenModal::timerCallback()
{
    // 4000 ticks of 5 ms make 20 s; after that the helper gives up and hasRun stays false.
    if (++ticks > 4000)
    {
        stopTimer();
        return;
    }

    if (auto* alert = dynamic_cast<juce::AlertWindow*> (topModal()))
    {
        // The timer is stopped before the action runs, so the action runs once even if it enters a
        // nested modal loop.
        if (alert->getName() == title && alert->isShowing())
        {
            stopTimer();
            done = true;
            action (*alert);
        }
    }
}

namespace
{
// Counts the key releases that reach the top-level window (the panels leave them to it).
struct ReleaseCounter : public juce::KeyListener
{
    bool keyPressed (const juce::KeyPress&, juce::Component*) override { return false; }

    bool keyStateChanged (bool isKeyDown, juce::Component*) override
    {
        if (! isKeyDown)
            ++releases;

        return false;
    }

    int releases = 0;
};
} // namespace

void AccountTestSupport::pressRealKey (juce::Component& anyComponentOfTheWindow, const juce::String& keyName)
{
    auto* peer = anyComponentOfTheWindow.getPeer();
    jassert (peer != nullptr);
    // The native handle, read as an integer, is the X window id that xdotool takes.
    const auto window = juce::String (static_cast<juce::uint64> (reinterpret_cast<juce::pointer_sized_uint> (peer->getNativeHandle())));

    juce::ChildProcess activate;
    activate.start (juce::StringArray { "xdotool", "windowactivate", "--sync", window });
    activate.waitForProcessToFinish (20000);

    if (! waitUntil ([peer]
                     { return peer->isFocused(); },
                     20000))
        ADD_FAILURE() << "the window did not get the focus for the key " << keyName;

    // The listener is the window's newest, so it hears the release before the button shortcuts.
    auto* topLevel = anyComponentOfTheWindow.getTopLevelComponent();
    // The counter lives on the stack, so it must be removed from the window before the function
    // returns.
    ReleaseCounter counter;
    topLevel->addKeyListener (&counter);

    juce::ChildProcess key;
    // --clearmodifiers keeps modifiers that are still held from changing the key that is sent.
    key.start (juce::StringArray { "xdotool", "key", "--clearmodifiers", keyName });
    key.waitForProcessToFinish (20000);

    // The key has been handled once its release has arrived.
    if (! waitUntil ([&counter]
                     { return counter.releases > 0; },
                     20000))
        ADD_FAILURE() << "the key " << keyName << " did not arrive";

    topLevel->removeKeyListener (&counter);
}

void AccountTestSupport::DisplayTest::SetUpTestSuite()
{
    useScratchHome();
    // Set once per suite; TearDownTestSuite passes nullptr to return to the framework's default.
    juce::Desktop::getInstance().setDefaultLookAndFeel (QuorvelLookAndFeel::getInstance());
}

void AccountTestSupport::DisplayTest::TearDownTestSuite()
{
    juce::Desktop::getInstance().setDefaultLookAndFeel (nullptr);
}

void AccountTestSupport::DisplayTest::TearDown()
{
    dismissAllAlerts();
    // Deleting the store instance and its file means the next test starts from fresh settings.
    SettingsStore::deleteInstance();
    SettingsStore::getSettingsFileLocation().deleteFile();
}
