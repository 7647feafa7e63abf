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
        juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
        bar.createComponentSnapshot (bar.getLocalBounds());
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
