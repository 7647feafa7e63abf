// JUCE's X window system class is declared only with the X headers.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include <gtest/gtest.h>

#include "platform/MessageLoopWakeup.h"
#include "tests/support/WindowSync.h"

namespace
{
class ClosableWindow : public juce::DocumentWindow
{
public:
    ClosableWindow()
        : juce::DocumentWindow ("Held event", juce::Colours::white, juce::DocumentWindow::allButtons)
    {
        centreWithSize (300, 200);
        setVisible (true);
    }

    void closeButtonPressed() override { closeRequested = true; }

    bool closeRequested = false;
};

Display* jucesDisplay()
{
    return juce::XWindowSystem::getInstance()->getDisplay();
}

// Sends the window a close request from a connection of its own, as a window manager does, and
// then, still inside this message callback, makes a round trip on JUCE's connection: Xlib reads
// the close request into its queue on the way and leaves JUCE's connection with nothing to read.
// Returns how many events Xlib then holds.
int sendCloseAndReadItIntoTheQueue (::Window window)
{
    auto* sender = XOpenDisplay (nullptr);

    if (sender == nullptr)
        return -1;

    XEvent close {};
    close.xclient.type = ClientMessage;
    close.xclient.window = window;
    close.xclient.message_type = XInternAtom (sender, "WM_PROTOCOLS", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = static_cast<long> (XInternAtom (sender, "WM_DELETE_WINDOW", False));
    close.xclient.data.l[1] = CurrentTime;
    XSendEvent (sender, window, False, NoEventMask, &close);
    XSync (sender, False);
    XCloseDisplay (sender);

    auto* display = jucesDisplay();
    XSync (display, False);
    return XEventsQueued (display, QueuedAlready);
}

// Runs the message loop until the window has asked to close, for at most a second.
bool closeArrivesWithinASecond (ClosableWindow& window)
{
    const auto end = juce::Time::getMillisecondCounter() + 1000;

    while (! window.closeRequested && juce::Time::getMillisecondCounter() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

    return window.closeRequested;
}
} // namespace

TEST (MessageLoopWakeupTest, AnEventAlreadyReadByARoundTripIsDispatchedBeforeTheLoopWaits)
{
    MessageLoopWakeup wakeup;
    ClosableWindow window;
    ASSERT_TRUE (WindowSync::waitUntilSettled (window));

    // Whatever the window manager still had to say has been handled.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
    ASSERT_FALSE (window.closeRequested);

    const auto handle = static_cast<::Window> (reinterpret_cast<juce::pointer_sized_uint> (window.getPeer()->getNativeHandle()));
    int queued = -1;
    juce::MessageManager::callAsync ([&]
                                     { queued = sendCloseAndReadItIntoTheQueue (handle); });

    EXPECT_TRUE (closeArrivesWithinASecond (window));
    EXPECT_GE (queued, 1) << "the close request never waited in Xlib's queue";
}
