#pragma once

#include <juce_events/juce_events.h>

#include <atomic>

// Shows a progress value that a transfer thread publishes atomically in a juce::ProgressBar,
// which watches a plain double: on the message thread, while a transfer runs, a timer copies the
// atomic value into getValue() every 30 ms, and the bar's own timer reads it from there. Nothing
// ticks while no transfer runs. Build, use and delete it on the message thread, beside the
// atomic value it reads and before the bar that watches it:
//
//     std::atomic<double> progress { 0.0 };
//     ProgressMirror shownProgress { progress };
//     ...
//     alert->addProgressBarComponent (shownProgress.getValue());
//     shownProgress.start();   // the transfer starts
//     ...
//     shownProgress.stop();    // the transfer has ended
//
// A NaN or negative value (nothing to show yet) draws an empty bar without text.
class ProgressMirror : private juce::Timer
{
public:
    explicit ProgressMirror (const std::atomic<double>& source);
    ~ProgressMirror() override;

    double& getValue() noexcept { return value; }

    // A transfer starts: copies the value now and then every 30 ms.
    void start();

    // The transfer has ended: no more copies after this last one, which holds its final value.
    void stop();

    bool isRunning() const noexcept { return isTimerRunning(); }

private:
    void update();
    void timerCallback() override;

    const std::atomic<double>& source;
    double value;

    JUCE_DECLARE_NON_COPYABLE (ProgressMirror)
};
