#include "net/ProgressMirror.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <limits>
#include <thread>

namespace
{
// Notes what the progress bar hands to its drawing.
class NotingLookAndFeel : public juce::LookAndFeel_V4
{
public:
    void drawProgressBar (juce::Graphics&, juce::ProgressBar&, int, int, double value, const juce::String& text) override
    {
        drawnValue = value;
        drawnText = text;
    }

    double drawnValue = -2.0;
    juce::String drawnText = "not drawn";
};

bool sameValue (double a, double b)
{
    return std::isnan (a) ? std::isnan (b) : a == b;
}

// A mirror and the bar that watches it, as the panels have them.
class ProgressMirrorTest : public testing::Test
{
protected:
    ProgressMirrorTest()
    {
        bar.setLookAndFeel (&lookAndFeel);
        bar.setSize (200, 20);
        bar.setVisible (true);
    }

    ~ProgressMirrorTest() override { bar.setLookAndFeel (nullptr); }

    // Written from another thread, as the transfer does.
    void publish (double value)
    {
        std::thread writer ([this, value]
                            { progress.store (value, std::memory_order_relaxed); });
        writer.join();
    }

    // Runs the message loop, drawing the bar now and then, until the condition holds; timers come
    // late on a busy machine, so the limit is generous.
    void runUntil (const std::function<bool()>& condition, int timeoutMs = 20000)
    {
        const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMs);

        do
        {
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
            bar.createComponentSnapshot (bar.getLocalBounds());
        } while (! condition() && juce::Time::getMillisecondCounter() < end);
    }

    bool barHasDrawn (double value) const
    {
        return std::isnan (value) ? ! (lookAndFeel.drawnValue >= 0.0) : lookAndFeel.drawnValue == value;
    }

    std::atomic<double> progress { 0.0 };
    ProgressMirror mirror { progress };
    NotingLookAndFeel lookAndFeel;
    juce::ProgressBar bar { mirror.getValue() };
};
} // namespace

TEST_F (ProgressMirrorTest, FeedsTheBarWhileATransferRuns)
{
    mirror.start();

    struct Case
    {
        double value;
        const char* text;
    };

    const Case cases[] = {
        { 0.25, "25%" },
        { 1.0, "100%" },
        { std::numeric_limits<double>::quiet_NaN(), "" }, // nothing announced yet: an empty bar
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        publish (c.value);
        runUntil ([&]
                  { return sameValue (mirror.getValue(), c.value) && barHasDrawn (c.value); });
        EXPECT_TRUE (sameValue (mirror.getValue(), c.value));
        EXPECT_TRUE (barHasDrawn (c.value));
        EXPECT_EQ (lookAndFeel.drawnText, c.text);
    }

    mirror.stop();
}

TEST_F (ProgressMirrorTest, TicksOnlyWhileATransferRunsAndKeepsTheFinalValue)
{
    // Before any transfer: the value it was built with, and no timer.
    publish (0.125);
    EXPECT_FALSE (mirror.isRunning());
    EXPECT_EQ (mirror.getValue(), 0.0);

    // Twice, as a download's second attempt or a second sign-in runs the same mirror again.
    for (const auto last : { 0.75, 1.0 })
    {
        SCOPED_TRACE (last);
        publish (0.0);
        mirror.start();
        EXPECT_TRUE (mirror.isRunning());
        EXPECT_EQ (mirror.getValue(), 0.0);

        publish (0.5);
        runUntil ([this]
                  { return mirror.getValue() == 0.5; });
        EXPECT_EQ (mirror.getValue(), 0.5);
        EXPECT_TRUE (mirror.isRunning());

        // The last value arrives just before the end, with no tick in between.
        publish (last);
        mirror.stop();
        EXPECT_FALSE (mirror.isRunning());
        EXPECT_EQ (mirror.getValue(), last);
        runUntil ([&]
                  { return barHasDrawn (last); });
        EXPECT_TRUE (barHasDrawn (last));

        // Nothing is copied once the transfer is over.
        publish (0.25);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
        EXPECT_EQ (mirror.getValue(), last);
    }
}
