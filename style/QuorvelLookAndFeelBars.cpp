#include "style/QuorvelLookAndFeel.h"

//==============================================================================
// Scroll bars: no arrow buttons, a pill-shaped thumb on a plain background.

bool QuorvelLookAndFeel::areScrollbarButtonsVisible()
{
    return false;
}

void QuorvelLookAndFeel::drawScrollbarButton (juce::Graphics& g, juce::ScrollBar& scrollbar, int width, int height, int buttonDirection, bool, bool, bool shouldDrawButtonAsDown)
{
    const auto w = (float) width;
    const auto h = (float) height;

    // The arrow's three corners, as fractions of the button's width and height, for the
    // directions up, right, down and left.
    static const float corners[4][6] = { { 0.5f, 0.2f, 0.1f, 0.7f, 0.9f, 0.7f },
                                         { 0.8f, 0.5f, 0.3f, 0.1f, 0.3f, 0.9f },
                                         { 0.5f, 0.8f, 0.1f, 0.3f, 0.9f, 0.3f },
                                         { 0.2f, 0.5f, 0.7f, 0.1f, 0.7f, 0.9f } };

    juce::Path arrow;

    if (buttonDirection >= 0 && buttonDirection < 4)
    {
        const auto* c = corners[buttonDirection];
        arrow.startNewSubPath (c[0] * w, c[1] * h);
        arrow.lineTo (c[2] * w, c[3] * h);
        arrow.lineTo (c[4] * w, c[5] * h);
        arrow.closeSubPath();
    }

    auto colour = scrollbar.findColour (juce::ScrollBar::thumbColourId);

    if (shouldDrawButtonAsDown)
        colour = colour.contrasting (0.2f);

    g.setColour (colour);
    g.fillPath (arrow);
}

void QuorvelLookAndFeel::drawScrollbar (juce::Graphics& g, juce::ScrollBar& scrollbar, int x, int y, int width, int height, bool isScrollbarVertical, int thumbStartPosition, int thumbSize, bool, bool)
{
    g.fillAll (scrollbar.findColour (juce::ScrollBar::backgroundColourId));

    const auto inset = 2.0f + (juce::jmin (width, height) > 15 ? 1.0f : 0.0f);

    if (thumbSize <= 0)
        return;

    juce::Path thumb;

    if (isScrollbarVertical)
    {
        const auto thickness = (float) width - 2.0f * inset;
        thumb.addRoundedRectangle ((float) x + inset, (float) thumbStartPosition + inset, thickness, (float) thumbSize - 2.0f * inset, thickness / 2.0f);
    }
    else
    {
        const auto thickness = (float) height - 2.0f * inset;
        thumb.addRoundedRectangle ((float) thumbStartPosition + inset, (float) y + inset, (float) thumbSize - 2.0f * inset, thickness, thickness / 2.0f);
    }

    g.setColour (scrollbar.findColour (juce::ScrollBar::thumbColourId));
    g.fillPath (thumb);
}

juce::ImageEffectFilter* QuorvelLookAndFeel::getScrollbarEffect()
{
    return nullptr;
}

int QuorvelLookAndFeel::getMinimumScrollbarThumbSize (juce::ScrollBar& scrollbar)
{
    return 2 * juce::jmin (scrollbar.getWidth(), scrollbar.getHeight());
}

int QuorvelLookAndFeel::getDefaultScrollbarWidth()
{
    return 12;
}

int QuorvelLookAndFeel::getScrollbarButtonSize (juce::ScrollBar& scrollbar)
{
    return scrollbar.isVertical() ? scrollbar.getWidth() + 2 : scrollbar.getHeight() + 2;
}

//==============================================================================
// Progress bars: flat, with the percentage in white.

void QuorvelLookAndFeel::drawProgressBar (juce::Graphics& g, juce::ProgressBar& bar, int width, int height, double progress, const juce::String& textToShow)
{
    const auto background = bar.findColour (juce::ProgressBar::backgroundColourId);
    const auto foreground = bar.findColour (juce::ProgressBar::foregroundColourId);

    g.fillAll (background);

    // Also false for a value that is not a number. Beyond the bar's width the fill would be cut
    // off anyway; the limit keeps a huge value from overflowing the conversion.
    if (progress >= 0.0)
    {
        g.setColour (foreground);
        g.fillRect (0, 0, (int) juce::jmin ((double) width, width * progress), height);
    }

    if (textToShow.isNotEmpty())
    {
        g.setColour (juce::Colours::white);
        g.setFont ((float) height * 0.6f);
        g.drawText (textToShow, 0, 0, width, height, juce::Justification::centred, false);
    }
}

//==============================================================================
// Table headers: white with a light two-pixel line along the bottom.

void QuorvelLookAndFeel::drawTableHeaderBackground (juce::Graphics& g, juce::TableHeaderComponent& header)
{
    g.fillAll (juce::Colours::white);

    g.setColour (juce::Colour (0xffeff1f3));
    g.drawRect (juce::Rectangle<float> (0.0f, (float) (header.getHeight() - 2), (float) header.getWidth(), 2.0f),
                1.0f);
}
