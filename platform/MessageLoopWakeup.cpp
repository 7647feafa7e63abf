#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "platform/MessageLoopWakeup.h"

#include <juce_events/native/juce_linux_EventLoopInternal.h>
#include <juce_gui_basics/juce_gui_basics.h>

// For XESetWireToEvent and the wire form of an event.
#include <X11/Xlibint.h>

#include <array>
#include <atomic>
#include <fcntl.h>
#include <unistd.h>

namespace
{
using WireToEvent = Bool (*) (Display*, XEvent*, xEvent*);

// Codes 0 and 1 are errors and replies; Xlib keeps a converter for each event type from 2 to 127.
constexpr int firstEventType = 2;
constexpr int eventTypeCount = 128;

std::array<WireToEvent, eventTypeCount> converters {};
std::atomic<int> wakeFd { -1 };
std::atomic<bool> wakePending { false };
std::atomic<bool> instanceExists { false };

// Runs inside Xlib, with the display locked, for every event it reads: no Xlib call here.
Bool convertAndWake (Display* display, XEvent* event, xEvent* wire)
{
    const auto type = reinterpret_cast<const unsigned char*> (wire)[0] & 0x7f;
    const auto converter = converters[static_cast<size_t> (type)];
    const auto queued = converter != nullptr ? converter (display, event, wire) : False;

    if (queued && ! wakePending.exchange (true))
    {
        const auto fd = wakeFd.load();

        if (fd >= 0)
        {
            const char byte = 1;
            [[maybe_unused]] auto written = ::write (fd, &byte, 1);
        }
    }

    return queued;
}

Display* jucesDisplay()
{
    if (auto* windowSystem = juce::XWindowSystem::getInstance())
        return windowSystem->getDisplay();

    return nullptr;
}
} // namespace

MessageLoopWakeup::MessageLoopWakeup()
{
    // A second instance would take its own converter for Xlib's and call itself without end.
    if (instanceExists.exchange (true))
    {
        jassertfalse;
        return;
    }

    isTheInstance = true;

    if (::pipe2 (fds, O_CLOEXEC | O_NONBLOCK) != 0)
    {
        fds[0] = fds[1] = -1;
        return;
    }

    juce::LinuxEventLoop::registerFdCallback (fds[0], [this] (int)
                                              { woken(); });

    auto* x = jucesDisplay();

    if (x == nullptr)
        return;

    display = x;
    wakeFd = fds[1];

    XLockDisplay (x);

    for (int type = firstEventType; type < eventTypeCount; ++type)
        converters[static_cast<size_t> (type)] = XESetWireToEvent (x, type, convertAndWake);

    XUnlockDisplay (x);
}

MessageLoopWakeup::~MessageLoopWakeup()
{
    if (! isTheInstance)
        return;

    if (fds[0] >= 0)
        release();

    // No converter of ours runs any more: the next instance starts with nothing pending.
    wakePending = false;
    instanceExists = false;
}

void MessageLoopWakeup::release()
{
    if (auto* x = static_cast<Display*> (display))
    {
        XLockDisplay (x);

        // An extension set up since keeps its own converter.
        for (int type = firstEventType; type < eventTypeCount; ++type)
        {
            const auto current = XESetWireToEvent (x, type, converters[static_cast<size_t> (type)]);

            if (current != convertAndWake)
                XESetWireToEvent (x, type, current);
        }

        XUnlockDisplay (x);
        wakeFd = -1;
    }

    juce::LinuxEventLoop::unregisterFdCallback (fds[0]);
    ::close (fds[0]);
    ::close (fds[1]);
}

void MessageLoopWakeup::woken()
{
    char buffer[16];

    while (::read (fds[0], buffer, sizeof (buffer)) > 0)
    {
    }

    // Cleared only now that the pipe is empty: a converter that runs from here on writes again,
    // and whatever one queued before is found below.
    wakePending = false;

    auto* x = static_cast<Display*> (display);

    if (x != nullptr && XEventsQueued (x, QueuedAlready) > 0)
        juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (ConnectionNumber (x));
}
