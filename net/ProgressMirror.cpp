/*
 * Copies the atomic progress value into the plain double that a juce::ProgressBar watches. It
 * copies at construction, at start and stop, and on each 30 ms tick between them.
 */
#include "net/ProgressMirror.h"

namespace
{
constexpr int copyIntervalMs = 30;
}

ProgressMirror::ProgressMirror (const std::atomic<double>& sourceToRead)
    : source (sourceToRead),
      value (sourceToRead.load (std::memory_order_relaxed))
{
}

ProgressMirror::~ProgressMirror()
{
    stopTimer();
}

void ProgressMirror::update()
{
    value = source.load (std::memory_order_relaxed);
}

void ProgressMirror::start()
{
    JUCE_ASSERT_MESSAGE_THREAD
    update();
    startTimer (copyIntervalMs);
}

void ProgressMirror::stop()
{
    JUCE_ASSERT_MESSAGE_THREAD
    stopTimer();
    update();
}

void ProgressMirror::timerCallback()
{
    update();
}
