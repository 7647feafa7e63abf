/*
 * Draws linear sliders and their thumbs and pointers, and builds the slider's value text box.
 * drawLinearSlider paints the two bar styles itself and hands every other style to
 * drawLinearSliderBackground and then drawLinearSliderThumb. Those use drawFlatSphere for the
 * round thumb and drawFlatPointer for the arrow-shaped min and max markers. Thumb colour follows
 * the enabled, hover and press state through saturation and alpha. The thickness argument passed
 * to both helpers only decides whether a shape is drawn at all.
 */
#include "style/QuorvelLookAndFeel.h"

namespace
{
// thumbRadius is half of thumbDiameter; shapes are offset by the radius so they centre on the
// given position.
const float thumbRadius = 4.9f;
const float thumbDiameter = 9.8f;
} // namespace

//==============================================================================
// Sliders: a flat rounded track, a flat round thumb, flat pointers and a flat bar.

QuorvelLookAndFeel::SliderLabelComp::SliderLabelComp() : juce::Label ({}, {}) {}

// An empty handler, so a wheel event over the value box stops here instead of being passed on to
// the parent as Component's default would.
void QuorvelLookAndFeel::SliderLabelComp::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&)
{
}

void QuorvelLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float minSliderPos, float maxSliderPos, const juce::Slider::SliderStyle style, juce::Slider& slider)
{
    g.fillAll (slider.findColour (juce::Slider::backgroundColourId));

    // Only LinearBar and LinearBarVertical are filled below; every other style draws a track and a
    // thumb and returns.
    if (style != juce::Slider::LinearBar && style != juce::Slider::LinearBarVertical)
    {
        drawLinearSliderBackground (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
        drawLinearSliderThumb (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
        return;
    }

    const auto enabled = slider.isEnabled();
    // A disabled bar is shown at half saturation rather than half alpha.
    auto colour = slider.findColour (juce::Slider::thumbColourId).withMultipliedSaturation (enabled ? 1.0f : 0.5f);

    // Hovering a bar looks like pressing it.
    if ((slider.isMouseOverOrDragging() && enabled) || slider.isMouseButtonDown())
        colour = colour.withMultipliedSaturation (0.9f);

    juce::Path bar;

    // A vertical bar fills from sliderPos down to height (height 100, sliderPos 30: 70 pixels); a
    // horizontal bar fills from x to sliderPos.
    if (style == juce::Slider::LinearBarVertical)
        bar.addRectangle ((float) x, sliderPos, (float) width, (float) height - sliderPos);
    else
        bar.addRectangle ((float) x, (float) y, sliderPos - (float) x, (float) height);

    g.setColour (colour);
    g.fillPath (bar);
}

void QuorvelLookAndFeel::drawLinearSliderBackground (juce::Graphics& g, int x, int y, int width, int height, float, float, float, const juce::Slider::SliderStyle, juce::Slider& slider)
{
    // The track is the thumb radius less 2 thick and runs r/2 past each end. If
    // getSliderThumbRadius gives 7, r is 5, and a 200-wide slider gets a 205-long track.
    const auto r = (float) (getSliderThumbRadius (slider) - 2);
    const auto cx = (float) x + (float) width * 0.5f;
    const auto cy = (float) y + (float) height * 0.5f;

    g.setColour (slider.findColour (juce::Slider::trackColourId));

    if (slider.isHorizontal())
        g.fillRoundedRectangle ((float) x - r / 2.0f, cy - r / 2.0f, (float) width + r, r, 2.5f);
    else
        g.fillRoundedRectangle (cx - r / 2.0f, (float) y - r / 2.0f, r, (float) height + r, 2.5f);
}

void QuorvelLookAndFeel::drawLinearSliderThumb (juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float minSliderPos, float maxSliderPos, const juce::Slider::SliderStyle style, juce::Slider& slider)
{
    const auto enabled = slider.isEnabled();
    auto colour = slider.findColour (juce::Slider::thumbColourId);

    // Press takes priority over hover: a pressed thumb is less saturated (0.9) and a hovered one
    // more (1.3). A disabled thumb gets neither and is drawn at half alpha.
    if (slider.isMouseButtonDown() && enabled)
        colour = colour.withMultipliedSaturation (0.9f);
    else if (slider.isMouseOverOrDragging() && enabled)
        colour = colour.withMultipliedSaturation (1.3f);

    colour = colour.withMultipliedAlpha (enabled ? 1.0f : 0.5f);

    // t only feeds the helpers' size check, which a 9.8 diameter passes in both states.
    const auto t = enabled ? 0.8f : 0.3f;
    const auto cx = (float) x + (float) width * 0.5f;
    const auto cy = (float) y + (float) height * 0.5f;

    const auto horizontalPointers = [&]
    {
        // The min pointer ends at the centre line with its top clamped at 0, and points down
        // (direction 2) onto the track. Its x is shifted back by the smaller of 40% of the height
        // and the radius.
        drawFlatPointer (g, minSliderPos - juce::jmin ((float) height * 0.4f, thumbRadius), juce::jmax (cy - thumbDiameter, 0.0f), thumbDiameter, colour, t, 2);
        // The max pointer starts at the centre line, or higher if it would pass the bottom edge,
        // and points up, because direction 4 is a full turn.
        drawFlatPointer (g, maxSliderPos - thumbRadius, juce::jmin (cy, (float) (y + height) - thumbDiameter), thumbDiameter, colour, t, 4);
    };

    const auto verticalPointers = [&]
    {
        // The same scheme turned on its side: the min pointer sits left of the centre line and
        // points right, and the max pointer sits right of it and points left.
        drawFlatPointer (g, juce::jmax (cx - thumbDiameter, 0.0f), minSliderPos - thumbRadius, thumbDiameter, colour, t, 1);
        drawFlatPointer (g, juce::jmin (cx, (float) (x + width) - thumbDiameter), maxSliderPos - juce::jmin ((float) width * 0.4f, thumbRadius), thumbDiameter, colour, t, 3);
    };

    switch (style)
    {
        case juce::Slider::LinearHorizontal:
            drawFlatSphere (g, sliderPos - thumbRadius, cy - thumbRadius, thumbDiameter, colour, t);
            break;
        case juce::Slider::LinearVertical:
            drawFlatSphere (g, cx - thumbRadius, sliderPos - thumbRadius, thumbDiameter, colour, t);
            break;
        case juce::Slider::TwoValueHorizontal:
            horizontalPointers();
            break;
        case juce::Slider::TwoValueVertical:
            verticalPointers();
            break;
        case juce::Slider::ThreeValueHorizontal:
            drawFlatSphere (g, sliderPos - thumbRadius, cy - thumbRadius, thumbDiameter, colour, t);
            horizontalPointers();
            break;
        case juce::Slider::ThreeValueVertical:
            drawFlatSphere (g, cx - thumbRadius, sliderPos - thumbRadius, thumbDiameter, colour, t);
            verticalPointers();
            break;
        // Bar styles, rotary styles and IncDecButtons draw no thumb here.
        case juce::Slider::LinearBar:
        case juce::Slider::LinearBarVertical:
        case juce::Slider::Rotary:
        case juce::Slider::RotaryHorizontalDrag:
        case juce::Slider::RotaryVerticalDrag:
        case juce::Slider::RotaryHorizontalVerticalDrag:
        case juce::Slider::IncDecButtons:
        default:
            break;
    }
}

juce::Label* QuorvelLookAndFeel::createSliderTextBox (juce::Slider& slider)
{
    // Returned as a raw pointer; the slider that asked for it takes ownership.
    auto* label = new SliderLabelComp();

    label->setJustificationType (juce::Justification::centred);
    label->setKeyboardType (juce::TextInputTarget::decimalKeyboard);

    // The label's own colours come from the slider's Label ids, while the editor shown during
    // editing takes the slider's text-box ids, so the two states can look different.
    label->setColour (juce::Label::textColourId, slider.findColour (juce::Label::textColourId));
    label->setColour (juce::Label::backgroundColourId, slider.findColour (juce::Label::backgroundColourId));
    label->setColour (juce::Label::outlineColourId, slider.findColour (juce::Label::outlineColourId));
    label->setColour (juce::TextEditor::textColourId, slider.findColour (juce::Slider::textBoxTextColourId));
    label->setColour (juce::TextEditor::backgroundColourId, slider.findColour (juce::Slider::textBoxBackgroundColourId));
    label->setColour (juce::TextEditor::outlineColourId, slider.findColour (juce::Slider::textBoxOutlineColourId));
    label->setColour (juce::TextEditor::highlightColourId, slider.findColour (juce::Slider::textBoxHighlightColourId));

    // Not opaque, so the slider's background shows around the text.
    label->setOpaque (false);
    return label;
}

juce::Font QuorvelLookAndFeel::getSliderPopupFont (juce::Slider&)
{
    return makeFont (18.0f);
}

void QuorvelLookAndFeel::drawFlatSphere (juce::Graphics& g, float x, float y, float diameter, juce::Colour colour, float outlineThickness)
{
    // Written as a negated greater-than so that a NaN diameter also draws nothing.
    if (! (diameter > outlineThickness))
        return;

    juce::Path circle;
    circle.addEllipse (x, y, diameter, diameter);

    g.setColour (colour);
    g.fillPath (circle);
}

void QuorvelLookAndFeel::drawFlatPointer (juce::Graphics& g, float x, float y, float diameter, juce::Colour colour, float outlineThickness, int direction)
{
    if (! (diameter > outlineThickness))
        return;

    juce::Path pointer;
    // The outline is a house shape pointing up: an apex at top centre, then straight sides from
    // 60% of the diameter down to a flat base.
    pointer.startNewSubPath (x + diameter * 0.5f, y);
    pointer.lineTo (x + diameter, y + diameter * 0.6f);
    pointer.lineTo (x + diameter, y + diameter);
    pointer.lineTo (x, y + diameter);
    pointer.lineTo (x, y + diameter * 0.6f);
    pointer.closeSubPath();

    // Rotated about the square's centre by one quarter turn per direction step, clockwise on
    // screen: 1 points right, 2 down, 3 left and 4 back up.
    pointer.applyTransform (juce::AffineTransform::rotation ((float) direction * 1.5707964f, x + diameter * 0.5f, y + diameter * 0.5f));

    g.setColour (colour);
    g.fillPath (pointer);
}
