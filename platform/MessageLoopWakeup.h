#pragma once

#include <juce_events/juce_events.h>

// Wakes the message loop from its wait when Xlib holds X events that nobody will read.
//
// JUCE reads X events only when its connection has something to read. A round trip made
// outside its X callback (a message callback that asks the X server something) can read events
// into Xlib's queue while the connection is left empty: the loop would then wait with them
// still queued until the next X event. Xlib's hook that turns each event read into its queued
// form writes a byte into a pipe of ours, and the wakeup then runs JUCE's X callback, so
// whatever Xlib has read is dispatched before the loop waits again.
//
// Only one instance may exist at a time (a second one asserts and does nothing); it must go
// before JUCE closes its X display. Instances may follow one another.
class MessageLoopWakeup
{
public:
    MessageLoopWakeup();
    ~MessageLoopWakeup();

private:
    void woken();
    // Gives Xlib its converters back and closes the pipe.
    void release();

    int fds[2] = { -1, -1 };
    void* display = nullptr;
    bool isTheInstance = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MessageLoopWakeup)
};
