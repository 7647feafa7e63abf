#pragma once

#include <juce_events/juce_events.h>

#include <atomic>

// Shows a progress value that a transfer thread publishes atomically in a juce::ProgressBar,
// which watches a plain double: on the message thread, a timer copies the atomic value into
// getValue() every 30 ms, and the bar's own timer reads it from there. Build, use and delete it
// on the message thread, beside the atomic value it reads and before the bar that watches it:
//
//     std::atomic<double> progress { 0.0 };
//     ProgressMirror shownProgress { progress };
//     ...
//     alert->addProgressBarComponent (shownProgress.getValue());
//
// A NaN or negative value (nothing to show yet) draws an empty bar without text.
class ProgressMirror : private juce::Timer
{
public:
    explicit ProgressMirror (const std::atomic<double>& source);
    ~ProgressMirror() override;

    double& getValue() noexcept { return value; }

    // Copies the current value at once (the timer does it otherwise).
    void update();

private:
    void timerCallback() override;

    const std::atomic<double>& source;
    double value;

    JUCE_DECLARE_NON_COPYABLE (ProgressMirror)
};
