/*
 * Runs UpdateSchedule::decide over a table of settings at a fixed current time, and isDue at the
 * ends of the 64-bit range. The table shows that only a setting of exactly "1" turns checking on;
 * "true", "01", an empty value and values with spaces all give switchedOff. A check is due only
 * when the last one lies more than 24 hours back, so a time in the future, or one too large to
 * read, makes it wait.
 */
#include <gtest/gtest.h>

#include "app/UpdateSchedule.h"

#include <limits>

namespace
{
using Decision = UpdateSchedule::Decision;

constexpr juce::int64 now = 1765000000000; // a time in 2025
// One day in milliseconds: 24 × 60 × 60 × 1000.
constexpr juce::int64 day = 86400000;
// The two extremes push the elapsed-time arithmetic to where a plain subtraction or addition would
// overflow.
constexpr juce::int64 maxTime = std::numeric_limits<juce::int64>::max();
constexpr juce::int64 minTime = std::numeric_limits<juce::int64>::min();

struct Case
{
    const char* checkUpdates;
    juce::String lastChecked;
    Decision expected;
};
} // namespace

TEST (UpdateSchedule, DecisionTable)
{
    // Each row is a setting, a stored last-check time and the expected decision, all judged at
    // now.
    const Case cases[] = {
        { "1", "0", Decision::check }, // first start: the default
        { "1", juce::String (now - day), Decision::wait }, // exactly 24 hours ago
        { "1", juce::String (now - day - 1), Decision::check }, // one millisecond more
        { "1", juce::String (now - day + 1), Decision::wait },
        { "1", juce::String (now), Decision::wait },
        { "1", juce::String (now + 5 * day), Decision::wait }, // clock set back
        { "1", "not a number", Decision::check }, // reads as 0
        { "1", "", Decision::check },
        { "1", juce::String (maxTime), Decision::wait }, // would overflow last + 24 h
        { "1", juce::String (maxTime - day + 1), Decision::wait }, // still would
        { "1", "99999999999999999999999", Decision::wait }, // wraps when read; never due early
        { "1", juce::String (minTime + 1), Decision::check },
        { "0", juce::String (now - 60000), Decision::switchedOff },
        { "0", "0", Decision::switchedOff },
        { "true", "0", Decision::switchedOff },
        { " 1", "0", Decision::switchedOff },
        { "1 ", "0", Decision::switchedOff },
        { "", "0", Decision::switchedOff },
        { "01", "0", Decision::switchedOff },
    };

    // The streamed text names the setting and time of any row that fails.
    for (auto& c : cases)
        EXPECT_EQ (UpdateSchedule::decide (c.checkUpdates, c.lastChecked, now), c.expected)
            << "checkupdates \"" << c.checkUpdates << "\", lastchecked \"" << c.lastChecked << "\"";
}

TEST (UpdateSchedule, ComparisonCannotOverflow)
{
    // isDue takes the current time first and the last check second; it is due only when more than
    // one day has passed.
    EXPECT_FALSE (UpdateSchedule::isDue (maxTime, maxTime));
    EXPECT_FALSE (UpdateSchedule::isDue (maxTime, maxTime - day));
    EXPECT_TRUE (UpdateSchedule::isDue (maxTime, maxTime - day - 1));
    EXPECT_FALSE (UpdateSchedule::isDue (minTime, minTime));
    // 0 − minTime is larger than the largest int64, yet the answer must still be "due".
    EXPECT_TRUE (UpdateSchedule::isDue (0, minTime));
    // Here the gap is day + 1, so a check is due; the next line's gap of exactly one day is not.
    EXPECT_TRUE (UpdateSchedule::isDue (minTime + day + 1, minTime));
    EXPECT_FALSE (UpdateSchedule::isDue (minTime + day, minTime));
}
