/*
 * Draws text buttons and toggle buttons. Text buttons get a rounded fill tinted by
 * stateAdjustedColour, with centred text whose font and indents come from the button's height and
 * connected edges. Toggle buttons draw their tick box through drawTickBox. That draws a circle
 * with drawFlatSphere and, when ticked, a two-stroke tick, or draws a red lamp for a component
 * named "new toggle button".
 */
#include "style/QuorvelLookAndFeel.h"

//==============================================================================
// Text buttons: flat, filled and rounded, light text in the regular face.

void QuorvelLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    auto colour = stateAdjustedColour (backgroundColour, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);

    // The disabled fade is applied after the hover or press tint, so it halves whatever alpha that
    // leaves.
    if (! button.isEnabled())
        colour = colour.withMultipliedAlpha (0.5f);

    g.setColour (colour);
    g.fillRoundedRectangle (0.0f, 0.0f, (float) button.getWidth(), (float) button.getHeight(), 4.0f);
}

juce::Font QuorvelLookAndFeel::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    // Heights below 18 take an 11-point font, 18 to 23 take 15, and 24 or more take 18.
    if (buttonHeight < 18)
        return makeFont (11.0f);

    if (buttonHeight < 24)
        return makeFont (15.0f);

    return makeFont (18.0f);
}

void QuorvelLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const auto font = getTextButtonFont (button, button.getHeight());
    g.setFont (font);

    auto colour = button.findColour (button.getToggleState() ? juce::TextButton::textColourOnId
                                                             : juce::TextButton::textColourOffId);

    if (! button.isEnabled())
        colour = colour.withMultipliedAlpha (0.5f);

    g.setColour (colour);

    const auto width = button.getWidth();
    const auto height = button.getHeight();
    // Worked for a 100 by 24 button: cornerSize is 12, indentCap is round(18 * 0.6) = 11, each
    // indent is min(11, 2 + 12 / 2) = 8, and textWidth is 84. An edge connected to a neighbour
    // takes 2 + 12 / 4 = 5 instead.
    const auto cornerSize = juce::jmin (width, height) / 2;
    const auto indentCap = juce::roundToInt (font.getHeight() * 0.6f);
    const auto leftIndent = juce::jmin (indentCap, 2 + cornerSize / (button.isConnectedOnLeft() ? 4 : 2));
    const auto rightIndent = juce::jmin (indentCap, 2 + cornerSize / (button.isConnectedOnRight() ? 4 : 2));
    // Zero for heights of 5 and more; shorter buttons get a negative top, e.g. -1 for height 3,
    // and the text area grows by the same amount.
    const auto top = juce::jmin (2, juce::roundToInt ((float) height * 0.3f)) - 2;
    const auto textWidth = width - leftIndent - rightIndent;

    // Nothing is drawn when the indents leave no room.
    if (textWidth > 0)
        g.drawFittedText (button.getButtonText(), leftIndent, top, textWidth, height - top, juce::Justification::centred, 2);
}

//==============================================================================
// Toggle buttons: a flat circle with a two-tone tick, or a lamp for the "new toggle button".

void QuorvelLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto width = button.getWidth();
    const auto height = button.getHeight();

    if (button.hasKeyboardFocus (true))
    {
        g.setColour (button.findColour (juce::TextEditor::focusedOutlineColourId));
        g.drawRect (0, 0, width, height, 1);
    }

    // fontSize caps the tick box at 15 * 1.1 = 16.5; at height 16 the box is 12 * 1.1 = 13.2,
    // placed 1.4 down.
    const auto fontSize = juce::jmin ((float) height * 0.75f, 15.0f);
    const auto tickWidth = fontSize * 1.1f;

    drawTickBox (g, button, 4.0f, ((float) height - tickWidth) * 0.5f, tickWidth, tickWidth, button.getToggleState(), button.isEnabled(), shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);

    g.setColour (button.findColour (juce::ToggleButton::textColourId));

    // The label font stays at 18 whatever the button height; fontSize only sizes the tick box.
    juce::Font font (18.0f, juce::Font::plain);
    font.setTypefaceName (faceName);
    g.setFont (font);

    if (! button.isEnabled())
        g.setOpacity (0.5f);

    const auto textX = juce::roundToInt (tickWidth) + 5;
    // Text starts five pixels past the tick box and keeps two pixels clear of the right edge; at
    // height 16 it starts at 13 + 5 = 18.
    const auto textWidth = juce::jmax (0, juce::jmax (0, width - textX) - 2);

    g.drawFittedText (button.getButtonText(), textX, 0, textWidth, height, juce::Justification::centredLeft, 10, 0.0f);
}

void QuorvelLookAndFeel::drawTickBox (juce::Graphics& g, juce::Component& component, float x, float y, float w, float h, bool ticked, bool isEnabled, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    // The circle is 0.7 of the box width, centred vertically in the box but starting at its left
    // edge.
    const auto boxSize = w * 0.7f;
    const auto circleY = y + (h - boxSize) * 0.5f;
    // The outline is thinnest when disabled and thickest while hovered or pressed.
    const auto outlineThickness = ! isEnabled                                                 ? 0.3f
                                  : (shouldDrawButtonAsHighlighted || shouldDrawButtonAsDown) ? 1.1f
                                                                                              : 0.5f;
    const auto enabledAlpha = isEnabled ? 1.0f : 0.5f;

    // The lamp style is chosen by the component's name alone.
    if (component.getName() == "new toggle button")
    {
        // A lamp: red while ticked. It is the more saturated one while pressed.
        const auto base = ticked ? juce::Colour (0xffff0000)
                                 : component.findColour (juce::TextButton::buttonColourId).withMultipliedAlpha (enabledAlpha);

        drawFlatSphere (g, x, circleY, boxSize, stateAdjustedColour (base, shouldDrawButtonAsHighlighted, ! shouldDrawButtonAsDown), outlineThickness);
        return;
    }

    const auto base = component.findColour (juce::TextButton::buttonColourId).withMultipliedAlpha (enabledAlpha);
    drawFlatSphere (g, x, circleY, boxSize, stateAdjustedColour (base, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown), outlineThickness);

    if (ticked)
    {
        // The tick spans the whole tick box, not only the circle.
        juce::Path tick;
        tick.startNewSubPath (1.5f, 3.0f);
        tick.lineTo (3.0f, 6.0f);
        tick.lineTo (6.0f, 0.0f);
        // The tick is drawn on a 9 by 9 grid and scaled to the box, so at w = h = 18 the point (6,
        // 0) lands at (x + 12, y).
        tick.applyTransform (juce::AffineTransform::scale (w / 9.0f, h / 9.0f).translated (x, y));

        // The wide grey stroke goes first, so the narrow light stroke on top of it stays visible
        // as the tick's centre.
        g.setColour (juce::Colour (0xffd0d0d0));
        g.strokePath (tick, juce::PathStrokeType (3.0f));
        g.setColour (isEnabled ? juce::Colour (0xffffffff) : juce::Colour (0xffd3d3d3));
        g.strokePath (tick, juce::PathStrokeType (1.0f));
    }
}
