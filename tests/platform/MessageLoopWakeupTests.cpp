// JUCE's X window system class is declared only with the X headers.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include <gtest/gtest.h>

#include "platform/MessageLoopWakeup.h"
#include "tests/support/WindowSync.h"

#include <thread>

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

    void closeButtonPressed() override { ++closeRequests; }

    ::Window getHandle() const
    {
        return static_cast<::Window> (reinterpret_cast<juce::pointer_sized_uint> (getPeer()->getNativeHandle()));
    }

    int closeRequests = 0;
};

Display* jucesDisplay()
{
    return juce::XWindowSystem::getInstance()->getDisplay();
}

// Sends the window a close request from a connection of its own, as a window manager does.
void sendClose (Display* sender, ::Window window)
{
    XEvent close {};
    close.xclient.type = ClientMessage;
    close.xclient.window = window;
    close.xclient.message_type = XInternAtom (sender, "WM_PROTOCOLS", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = static_cast<long> (XInternAtom (sender, "WM_DELETE_WINDOW", False));
    close.xclient.data.l[1] = CurrentTime;
    XSendEvent (sender, window, False, NoEventMask, &close);
    XSync (sender, False);
}

// Sends a close request and then makes a round trip on JUCE's connection: Xlib reads the close
// request into its queue on the way and leaves JUCE's connection with nothing to read. Returns
// how many events Xlib then holds.
int sendCloseAndReadItIntoTheQueue (::Window window)
{
    auto* sender = XOpenDisplay (nullptr);

    if (sender == nullptr)
        return -1;

    sendClose (sender, window);
    XCloseDisplay (sender);

    auto* display = jucesDisplay();
    XSync (display, False);
    return XEventsQueued (display, QueuedAlready);
}

// Runs the message loop until the window has had this many close requests, for at most the
// time given.
bool closesArrive (ClosableWindow& window, int count, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMs);

    while (window.closeRequests < count && juce::Time::getMillisecondCounter() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

    return window.closeRequests >= count;
}

// Shows a window and, from inside a message callback, has a close request read into Xlib's
// queue; it must then be dispatched without any further X event.
testing::AssertionResult aHeldCloseIsDispatched()
{
    ClosableWindow window;

    if (! WindowSync::waitUntilSettled (window))
        return testing::AssertionFailure() << "the window did not settle";

    // Whatever the window manager still had to say has been handled.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);

    if (window.closeRequests != 0)
        return testing::AssertionFailure() << "a close request came from elsewhere";

    const auto handle = window.getHandle();
    int queued = -1;
    juce::MessageManager::callAsync ([&]
                                     { queued = sendCloseAndReadItIntoTheQueue (handle); });

    if (! closesArrive (window, 1, 1000))
        return testing::AssertionFailure() << "the held close request was not dispatched";

    if (queued < 1)
        return testing::AssertionFailure() << "the close request never waited in Xlib's queue";

    // One more read into the queue with no loop to handle it: a wake-up left pending.
    sendCloseAndReadItIntoTheQueue (handle);
    return testing::AssertionSuccess();
}
} // namespace

TEST (MessageLoopWakeupTest, AnEventAlreadyReadByARoundTripIsDispatchedBeforeTheLoopWaits)
{
    MessageLoopWakeup wakeup;
    EXPECT_TRUE (aHeldCloseIsDispatched());
}

TEST (MessageLoopWakeupTest, InstancesOneAfterAnotherEachWake)
{
    for (int round = 1; round <= 2; ++round)
    {
        SCOPED_TRACE (round);
        MessageLoopWakeup wakeup;
        EXPECT_TRUE (aHeldCloseIsDispatched());
    }
}

TEST (MessageLoopWakeupTest, ASecondInstanceAtTheSameTimeDoesNothing)
{
    MessageLoopWakeup wakeup;

    {
        // Asserts in a debug build.
        MessageLoopWakeup second;
        EXPECT_TRUE (aHeldCloseIsDispatched());
    }

    EXPECT_TRUE (aHeldCloseIsDispatched());
}

// Another thread's round trips on JUCE's connection read the close requests into Xlib's queue
// while the message thread handles the wake-ups of the ones before.
TEST (MessageLoopWakeupTest, HeldEventsAreDispatchedWhileAnotherThreadUsesTheDisplay)
{
    MessageLoopWakeup wakeup;
    ClosableWindow window;
    ASSERT_TRUE (WindowSync::waitUntilSettled (window));
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
    ASSERT_EQ (window.closeRequests, 0);

    constexpr int count = 2000;
    auto* sender = XOpenDisplay (nullptr);
    ASSERT_NE (sender, nullptr);

    std::thread other ([sender, handle = window.getHandle()]
                       {
                           for (int i = 0; i < count; ++i)
                           {
                               sendClose (sender, handle);
                               XSync (jucesDisplay(), False);
                           } });

    const auto arrived = closesArrive (window, count, 60000);
    other.join();
    XCloseDisplay (sender);
    EXPECT_TRUE (arrived) << window.closeRequests << " of " << count << " close requests dispatched";
}
