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
} // namespace

TEST (ProgressMirror, FeedsAProgressBarFromTheAtomicValue)
{
    std::atomic<double> progress { 0.0 };
    ProgressMirror mirror (progress);
    NotingLookAndFeel lookAndFeel;
    juce::ProgressBar bar (mirror.getValue());
    bar.setLookAndFeel (&lookAndFeel);
    bar.setSize (200, 20);
    bar.setVisible (true);

    const auto drawAfter = [&] (double value)
    {
        // Written from another thread, as the transfer does.
        std::thread writer ([&]
                            { progress.store (value, std::memory_order_relaxed); });
        writer.join();

        // The mirror and the bar take it up on their timers, which come late on a busy machine:
        // draw until the bar has drawn the value (or give up after 20 s and let the checks tell).
        const auto drawn = [&]
        {
            const auto mirrored = mirror.getValue();
            const auto mirrorHasIt = std::isnan (value) ? std::isnan (mirrored) : mirrored == value;
            const auto barHasIt = std::isnan (value) ? ! (lookAndFeel.drawnValue >= 0.0) : lookAndFeel.drawnValue == value;
            return mirrorHasIt && barHasIt;
        };

        const auto end = juce::Time::getMillisecondCounter() + 20000;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
        bar.createComponentSnapshot (bar.getLocalBounds());

        while (! drawn() && juce::Time::getMillisecondCounter() < end)
        {
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
            bar.createComponentSnapshot (bar.getLocalBounds());
        }
    };

    drawAfter (0.25);
    EXPECT_DOUBLE_EQ (mirror.getValue(), 0.25);
    EXPECT_EQ (lookAndFeel.drawnText, "25%");

    drawAfter (1.0);
    EXPECT_EQ (lookAndFeel.drawnText, "100%");

    // Nothing announced yet: an empty bar without text.
    drawAfter (std::numeric_limits<double>::quiet_NaN());
    EXPECT_TRUE (std::isnan (mirror.getValue()));
    EXPECT_FALSE (lookAndFeel.drawnValue >= 0.0);
    EXPECT_EQ (lookAndFeel.drawnText, "");

    bar.setLookAndFeel (nullptr);
}
