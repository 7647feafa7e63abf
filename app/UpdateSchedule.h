#pragma once

#include <juce_core/juce_core.h>

// Whether the update check is due at start-up, from the "checkupdates" and "lastchecked" values.
class UpdateSchedule
{
public:
    static constexpr juce::int64 checkInterval = 86400000; // 24 hours in milliseconds

    enum class Decision
    {
        check, // checks are on and more than the interval has passed
        wait, // checks are on but the last one is recent (or in the future)
        switchedOff // "checkupdates" is not exactly "1": "lastchecked" goes back to "0"
    };

    static Decision decide (const juce::String& checkUpdates, const juce::String& lastChecked, juce::int64 now);

    // now > last + checkInterval, without overflowing for a huge last.
    static bool isDue (juce::int64 now, juce::int64 last);
};
