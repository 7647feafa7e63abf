/*
 * Lets tests wait on the X server and the window manager through a second display connection, so
 * that JUCE's event queue is not read here. nudge sets a property of no meaning on a window to
 * cause an X event. waitUntil and waitUntilSettled run the message loop in 5 ms slices and nudge
 * every 50 ms. isSettled compares where JUCE thinks a window is with where the server has it.
 */
#include "tests/support/WindowSync.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace
{
// A connection of our own, so that JUCE's connection and its event queue are left alone.
Display* display()
{
    static Display* connection = XOpenDisplay (nullptr);
    return connection;
}

::Window handleOf (juce::ComponentPeer& peer)
{
    return static_cast<::Window> (reinterpret_cast<juce::pointer_sized_uint> (peer.getNativeHandle()));
}

} // namespace

void WindowSync::nudge (juce::Component& window)
{
    auto* peer = window.getPeer();
    auto* connection = display();

    if (peer == nullptr || connection == nullptr)
        return;

    const auto atom = XInternAtom (connection, "_FERROWIN_TEST_NUDGE", False);
    const unsigned char value = 1;
    // PropModeReplace keeps the property at one byte however often the window is nudged. XFlush
    // sends the request at once instead of leaving it in Xlib's output buffer.
    XChangeProperty (connection, handleOf (*peer), atom, XA_CARDINAL, 8, PropModeReplace, &value, 1);
    XFlush (connection);
}

void WindowSync::nudgeAll()
{
    auto& desktop = juce::Desktop::getInstance();

    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = desktop.getComponent (i))
            nudge (*window);
}

bool WindowSync::waitUntil (const std::function<bool()>& condition, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMs);

    juce::uint32 nudged = 0;

    while (! condition())
    {
        const auto now = juce::Time::getMillisecondCounter();

        // Past the deadline the condition is asked one last time, so a change made during the
        // final dispatch still counts.
        if (now > end)
            return condition();

        // nudged starts at 0, so the first pass through the loop nudges at once.
        if (now - nudged >= 50)
        {
            nudgeAll();
            nudged = now;
        }

        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }

    return true;
}

bool WindowSync::isSettled (juce::Component& window)
{
    auto* peer = window.getPeer();
    auto* connection = display();

    if (peer == nullptr || connection == nullptr || ! window.isOnDesktop())
        return false;

    const auto frame = peer->getFrameSizeIfPresent();
    const bool framed = (peer->getStyleFlags() & juce::ComponentPeer::windowHasTitleBar) != 0;

    // No frame means the window manager has not reported one yet. A window with a title bar and an
    // all-zero frame has not been decorated yet.
    if (! frame || (framed && frame->getTopAndBottom() + frame->getLeftAndRight() == 0))
        return false;

    const auto handle = handleOf (*peer);
    XWindowAttributes attributes {};

    if (XGetWindowAttributes (connection, handle, &attributes) == 0 || attributes.map_state != IsViewable)
        return false;

    int x = 0, y = 0;
    ::Window child = 0;

    // This gives the client area's origin in root coordinates. Together with the server's width
    // and height, it is scaled to logical pixels and compared with JUCE's bounds.
    if (! XTranslateCoordinates (connection, handle, attributes.root, 0, 0, &x, &y, &child))
        return false;

    const auto onServer = juce::Desktop::getInstance().getDisplays().physicalToLogical (juce::Rectangle<int> (x, y, attributes.width, attributes.height));
    return peer->getBounds() == onServer;
}

bool WindowSync::waitUntilSettled (juce::Component& window, int timeoutMs)
{
    // A window manager may still move a window just after mapping it: the state must hold a while.
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMs);
    juce::uint32 settledSince = 0, nudged = 0;

    for (;;)
    {
        const auto now = juce::Time::getMillisecondCounter();

        if (now - nudged >= 50)
        {
            nudge (window);
            nudged = now;
        }

        if (isSettled (window))
        {
            // A settledSince of 0 means not settled, and any failed check resets it, so the state
            // must hold for 150 ms without a break. For example, checks at 1000, 1005 … 1150 ms
            // return true at 1150.
            if (settledSince == 0)
                settledSince = now;
            else if (now - settledSince >= 150)
                return true;
        }
        else
        {
            settledSince = 0;
        }

        if (now > end)
            return false;

        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }
}
