#pragma once

#include <juce_events/juce_events.h>

// Wakes the message loop from its wait. After a quit asked for from inside a callback that ran
// modal loops of its own, JUCE's Linux loop can go back to waiting without looking at the quit
// until some other event arrives; a byte written here is such an event.
class MessageLoopWakeup
{
public:
    MessageLoopWakeup();
    ~MessageLoopWakeup();

    void wake();

private:
    int fds[2] = { -1, -1 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MessageLoopWakeup)
};
