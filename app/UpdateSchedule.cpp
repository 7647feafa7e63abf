#include "app/UpdateSchedule.h"

#include <limits>

UpdateSchedule::Decision UpdateSchedule::decide (const juce::String& checkUpdates, const juce::String& lastChecked, juce::int64 now)
{
    if (checkUpdates != "1")
        return Decision::switchedOff;

    return isDue (now, lastChecked.getLargeIntValue()) ? Decision::check : Decision::wait;
}

bool UpdateSchedule::isDue (juce::int64 now, juce::int64 last)
{
    // When last + checkInterval would overflow it is beyond any now, so the check is not due.
    if (last > std::numeric_limits<juce::int64>::max() - checkInterval)
        return false;

    return now > last + checkInterval;
}
