#pragma once

#include <juce_events/juce_events.h>

#include <functional>

// Turns SIGTERM, SIGHUP and SIGINT into a call on the message thread. The signal handler only
// writes a byte into a pipe; a thread of its own reads the pipe and posts the call. Only one
// instance may exist at a time; its destructor restores the previous handlers.
class TerminationSignals : private juce::Thread
{
public:
    explicit TerminationSignals (std::function<void()> onTerminationRequested);
    ~TerminationSignals() override;

    // True once one of the signals has arrived, from any thread: work that blocks the message
    // thread (the start-up feed read) gives up early rather than hold the quit back.
    static bool wasReceived() noexcept;

private:
    void run() override;

    std::function<void()> callback;
    bool active = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TerminationSignals)
};
