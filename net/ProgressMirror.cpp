#include "net/ProgressMirror.h"

ProgressMirror::ProgressMirror (const std::atomic<double>& sourceToRead)
    : source (sourceToRead),
      value (sourceToRead.load (std::memory_order_relaxed))
{
    startTimer (30);
}

ProgressMirror::~ProgressMirror()
{
    stopTimer();
}

void ProgressMirror::update()
{
    value = source.load (std::memory_order_relaxed);
}

void ProgressMirror::timerCallback()
{
    update();
}
