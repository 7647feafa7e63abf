/*
 * Checks how the look-and-feel under test draws text buttons, toggle buttons and tick boxes. Some
 * tests paint a real component into a Canvas, others call a drawing method on lf directly. The
 * test then reads back what the Canvas reports: filled paths with colour and area, glyphs with
 * font, colour and position, and single pixels. It compares these with expected numbers. Most
 * tests loop over a table of cases, and SCOPED_TRACE names the failing row. Expected colours are
 * built from the constants below, so a change to the scheme's colours must be mirrored here.
 */
#include "tests/style/StyleTestSupport.h"

using styletest::Canvas;
using styletest::StyleTest;

namespace
{
// Expected colours, matching the scheme the look-and-feel installs: accent is the default button
// and tick-box fill, buttonOn the toggled-on button fill, and buttonText the button label colour.
const juce::Colour accent (0xff0d6efd);
const juce::Colour buttonOn (0xffe03931);
const juce::Colour buttonText (0xfff2f0ee);

// Formats a size as, for example, "100 x 24" for failure traces.
juce::String describe (int w, int h)
{
    return juce::String (w) + " x " + juce::String (h);
}
} // namespace

//==============================================================================
// Text buttons

TEST_F (StyleTest, TextButtonFontHeightFollowsTheButtonHeight)
{
    // Pairs of button height and expected font height, picked on each side of the steps. Below 18
    // the font is 11, from 18 to 23 it is 15, and from 24 up it stays 18, so 10 and 60 check the
    // two open ends.
    const std::pair<int, float> cases[] = { { 10, 11.0f }, { 17, 11.0f }, { 18, 15.0f }, { 23, 15.0f }, { 24, 18.0f }, { 60, 18.0f } };
    juce::TextButton button ("b");

    for (auto [height, fontHeight] : cases)
    {
        SCOPED_TRACE (height);
        // Only the height passed in matters, so one button serves every row.
        const auto font = lf->getTextButtonFont (button, height);
        EXPECT_EQ (fontHeight, font.getHeight());
        EXPECT_EQ (juce::String ("Regular"), styletest::embeddedFaceOf (font));
    }
}

TEST_F (StyleTest, TextButtonBackgroundFollowsTheStateRule)
{
    // One row per state: the toggle state, the button's own and its parent's enablement, the
    // forced mouse state, and the background colour that must result.
    struct Case
    {
        const char* name;
        bool toggled, enabled, parentEnabled;
        juce::Button::ButtonState state;
        juce::Colour expected;
    };

    // Hovering multiplies saturation by 1.3 and pressing by 0.9. The toggled-on colour takes the
    // same press factor. Disabling either the button or its parent sets alpha to 0x80 and leaves
    // the hue alone.
    const Case cases[] = {
        { "idle", false, true, true, juce::Button::buttonNormal, accent },
        { "hovered", false, true, true, juce::Button::buttonOver, accent.withMultipliedSaturation (1.3f) },
        { "pressed", false, true, true, juce::Button::buttonDown, accent.withMultipliedSaturation (0.9f) },
        { "toggled on", true, true, true, juce::Button::buttonNormal, buttonOn },
        { "toggled on, pressed", true, true, true, juce::Button::buttonDown, buttonOn.withMultipliedSaturation (0.9f) },
        { "disabled", false, false, true, juce::Button::buttonNormal, accent.withAlpha ((juce::uint8) 0x80) },
        { "in a disabled panel", false, true, false, juce::Button::buttonNormal, accent.withAlpha ((juce::uint8) 0x80) },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The panel is the button's parent, so disabling it in the last row disables the button
        // through its ancestry while the button's own flag stays true.
        juce::Component panel;
        juce::TextButton button ("Start");
        panel.addAndMakeVisible (button);
        button.setBounds (0, 0, 100, 24);
        button.setToggleState (c.toggled, juce::dontSendNotification);
        button.setEnabled (c.enabled);
        panel.setEnabled (c.parentEnabled);
        // Forcing the mouse state here means no real mouse events are needed.
        button.setState (c.state);

        Canvas canvas (100, 24);
        styletest::paintInto (canvas, button);

        // The first path is the background: the whole button, corners rounded.
        ASSERT_FALSE (canvas.paths().empty());
        EXPECT_EQ (c.expected, canvas.paths().front().colour);
        EXPECT_EQ (juce::Rectangle<float> (0, 0, 100, 24), canvas.paths().front().area);
        // Two pixels well inside the button must show the fill to within 3 per channel: one near
        // the left edge at mid-height, one near the top at mid-width.
        EXPECT_TRUE (styletest::closeTo (c.expected, canvas.pixel (3, 12), 3)) << canvas.pixel (3, 12).toDisplayString (true);
        EXPECT_TRUE (styletest::closeTo (c.expected, canvas.pixel (50, 1), 3)) << canvas.pixel (50, 1).toDisplayString (true);
        // The extreme corner pixels must stay mostly transparent, which is what shows the corners
        // are rounded rather than square.
        EXPECT_LT (canvas.pixel (0, 0).getAlpha(), 0x40);
        EXPECT_LT (canvas.pixel (99, 23).getAlpha(), 0x40);
    }
}

TEST_F (StyleTest, TextButtonBackgroundIgnoresConnectedEdges)
{
    juce::TextButton button ("Start");
    button.setBounds (0, 0, 100, 24);
    // Both side edges are marked connected, yet the corners at (0, 0) and (99, 0) must still come
    // out mostly transparent.
    button.setConnectedEdges (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight);

    Canvas canvas (100, 24);
    styletest::paintInto (canvas, button);
    EXPECT_LT (canvas.pixel (0, 0).getAlpha(), 0x40);
    EXPECT_LT (canvas.pixel (99, 0).getAlpha(), 0x40);
}

TEST_F (StyleTest, TextButtonGreyStaysGreyWhenPressedOrHovered)
{
    // Both colours have zero saturation, so scaling saturation for hover or press must leave them
    // unchanged. Each of the three over/down mixes is tried with each colour.
    for (auto grey : { juce::Colour (0xff808080), juce::Colour (0xff000000) })
        for (auto [over, down] : { std::pair { true, false }, std::pair { false, true }, std::pair { true, true } })
        {
            juce::TextButton button;
            button.setBounds (0, 0, 40, 24);
            Canvas canvas (40, 24);
            // The colour goes straight into the drawing method, bypassing the button's own colour
            // and state.
            lf->drawButtonBackground (canvas.graphics(), button, grey, over, down);
            EXPECT_EQ (grey, canvas.pixel (20, 12));
        }
}

TEST_F (StyleTest, TextButtonTextIsCentredBetweenItsIndents)
{
    struct Case
    {
        // edges holds Button::ConnectedOn flags; leftIndent and rightIndent are the text margins
        // expected on each side.
        int width, height, edges;
        float fontHeight;
        int leftIndent, rightIndent;
    };

    // Any connected side gets a margin of 5. An unconnected side grows with the height: 24 gives
    // 8, 20 gives 7, 16 gives 6.
    const Case cases[] = {
        { 100, 24, 0, 18.0f, 8, 8 },
        { 80, 20, 0, 15.0f, 7, 7 },
        { 60, 16, 0, 11.0f, 6, 6 },
        { 100, 24, juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight, 18.0f, 5, 5 },
        { 100, 24, juce::Button::ConnectedOnLeft, 18.0f, 5, 8 },
        { 100, 24, juce::Button::ConnectedOnRight, 18.0f, 8, 5 },
        { 200, 60, 0, 18.0f, 11, 11 }, // capped at 0.6 of the font height
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (describe (c.width, c.height) + " edges " + juce::String (c.edges));
        juce::TextButton button ("OK");
        button.setBounds (0, 0, c.width, c.height);
        button.setConnectedEdges (c.edges);

        Canvas canvas (c.width, c.height);
        styletest::paintInto (canvas, button);

        const auto glyphs = canvas.glyphs();
        // "OK" yields exactly two glyphs, so any other count means the text was wrapped, cut short
        // or drawn twice.
        ASSERT_EQ (2u, glyphs.size());
        EXPECT_EQ (c.fontHeight, glyphs[0].font.getHeight());
        EXPECT_EQ (juce::String ("Regular"), styletest::embeddedFaceOf (glyphs[0].font));
        EXPECT_EQ (buttonText, glyphs[0].colour);

        // Centred horizontally in (leftIndent, width - rightIndent), vertically in the whole height.
        const auto font = glyphs[0].font;
        const auto textWidth = font.getStringWidthFloat ("OK");
        const auto areaWidth = (float) (c.width - c.leftIndent - c.rightIndent);
        // Worked example for 100 x 24: the text area is 100 - 8 - 8 = 84 wide, so the first glyph
        // must start at 8 + (84 - textWidth) / 2, within 0.3 pixels.
        EXPECT_NEAR ((float) c.leftIndent + (areaWidth - textWidth) / 2.0f, glyphs[0].area.getX(), 0.3f);
        // A glyph's position is its baseline, so the vertical check adds the ascent to the top of
        // a font-high box centred in the button's height.
        EXPECT_NEAR (((float) c.height - font.getHeight()) / 2.0f + font.getAscent(), glyphs[0].area.getY(), 0.6f);
    }
}

TEST_F (StyleTest, TextButtonTextColourFollowsToggleAndEnablement)
{
    struct Case
    {
        const char* name;
        bool toggled, enabled;
        juce::Colour expected;
    };

    // Text colours set on the button itself are used: the off colour when untoggled, the on colour
    // when toggled, each with alpha 0x80 when disabled.
    const Case cases[] = {
        { "off", false, true, juce::Colours::yellow },
        { "on", true, true, juce::Colours::cyan },
        { "off, disabled", false, false, juce::Colours::yellow.withAlpha ((juce::uint8) 0x80) },
        { "on, disabled", true, false, juce::Colours::cyan.withAlpha ((juce::uint8) 0x80) },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::TextButton button ("OK");
        button.setBounds (0, 0, 100, 24);
        button.setColour (juce::TextButton::textColourOffId, juce::Colours::yellow);
        button.setColour (juce::TextButton::textColourOnId, juce::Colours::cyan);
        button.setToggleState (c.toggled, juce::dontSendNotification);
        button.setEnabled (c.enabled);

        Canvas canvas (100, 24);
        styletest::paintInto (canvas, button);
        ASSERT_FALSE (canvas.glyphs().empty());
        EXPECT_EQ (c.expected, canvas.glyphs()[0].colour);
    }
}

TEST_F (StyleTest, TextButtonTooNarrowForItsIndentsShowsNoText)
{
    juce::TextButton button ("OK");
    // At 8 pixels wide, the default margins of 8 on each side leave no room, so no glyphs appear.
    // The background at the centre is still the plain accent.
    button.setBounds (0, 0, 8, 24);

    Canvas canvas (8, 24);
    styletest::paintInto (canvas, button);
    EXPECT_TRUE (canvas.glyphs().empty());
    EXPECT_EQ (accent, canvas.pixel (4, 12));
}

TEST_F (StyleTest, TextButtonLongTextWrapsOnTwoLines)
{
    juce::TextButton button ("Download and Install the new release now");
    // This text cannot fit on one line at this size and must split into exactly two.
    button.setBounds (0, 0, 150, 48);

    Canvas canvas (150, 48);
    styletest::paintInto (canvas, button);
    EXPECT_EQ (2, canvas.numberOfTextLines());

    const auto origins = canvas.glyphOrigins();
    // Every glyph origin must lie at least 11 pixels in from each side, the margin the centring
    // test shows for a tall button.
    EXPECT_GE (origins.getX(), 11.0f);
    EXPECT_LE (origins.getRight(), 150.0f - 11.0f);
}

TEST_F (StyleTest, AlertButtonsAreSizedFromTheButtonFont)
{
    juce::TextButton button ("Cancel");
    // The fitted width is the text's width in the button font plus the height passed in. For
    // example, a string 40 wide at height 24 gives 64.
    const auto expected = lf->getTextButtonFont (button, 24).getStringWidth ("Cancel") + 24;
    EXPECT_EQ (expected, lf->getTextButtonWidthToFitText (button, 24));
}

//==============================================================================
// Toggle buttons and tick boxes

namespace
{
// Colour of toggle-button labels, matching ToggleButton::textColourId in the scheme.
const juce::Colour toggleText (0xff545454);

// The circle is the first filled path of a toggle button without focus.
juce::Rectangle<float> circleOf (const Canvas& canvas)
{
    // Returning an empty rectangle when nothing was drawn lets callers fail on their checks
    // instead of reading the front of an empty list.
    return canvas.paths().empty() ? juce::Rectangle<float>() : canvas.paths().front().area;
}
} // namespace

TEST_F (StyleTest, ToggleButtonGeometryFollowsItsHeight)
{
    struct Case
    {
        int height;
        float tickWidth;
        float textX;
    };

    // Each row gives the height, the tick width expected at that height, and where the text
    // starts. Heights of 20 and 40 share 16.5; 16 scales it to 13.2 and 12 to 9.9.
    const Case cases[] = { { 20, 16.5f, 21.0f }, { 40, 16.5f, 21.0f }, { 16, 13.2f, 18.0f }, { 12, 9.9f, 15.0f } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.height);
        juce::ToggleButton button ("Remember me");
        button.setBounds (0, 0, 200, c.height);

        Canvas canvas (200, c.height);
        styletest::paintInto (canvas, button);

        // The circle is 0.7 of the tick width, centred in a tick-width square that is itself
        // centred vertically. For height 20: circle 11.55 wide, square top (20 - 16.5) / 2 = 1.75,
        // circle top 1.75 + (16.5 - 11.55) / 2 = 4.225.
        const auto boxSize = c.tickWidth * 0.7f;
        const auto boxTop = ((float) c.height - c.tickWidth) * 0.5f;
        const auto circle = circleOf (canvas);
        // The circle starts 4 pixels from the left at every height tested.
        EXPECT_NEAR (4.0f, circle.getX(), 0.01f);
        EXPECT_NEAR (boxTop + (c.tickWidth - boxSize) * 0.5f, circle.getY(), 0.01f);
        EXPECT_NEAR (boxSize, circle.getWidth(), 0.01f);
        EXPECT_NEAR (boxSize, circle.getHeight(), 0.01f);
        EXPECT_EQ (accent, canvas.paths().front().colour);

        const auto glyphs = canvas.glyphs();
        ASSERT_FALSE (glyphs.empty());
        // The label starts at 21 beside the full-size tick and nearer for smaller ones, in an
        // 18-high font whatever the height.
        EXPECT_NEAR (c.textX, glyphs[0].area.getX(), 0.01f);
        EXPECT_EQ (18.0f, glyphs[0].font.getHeight());
        EXPECT_EQ (juce::String ("Regular"), styletest::embeddedFaceOf (glyphs[0].font));
        EXPECT_EQ (toggleText, glyphs[0].colour);
    }
}

TEST_F (StyleTest, ToggleButtonTooNarrowForTextStillShowsItsBox)
{
    // 23 pixels is one too few for any text and 24 is enough; the circle must be drawn in both.
    for (auto [width, hasText] : { std::pair { 23, false }, std::pair { 24, true } })
    {
        SCOPED_TRACE (width);
        juce::ToggleButton button ("Remember me");
        button.setBounds (0, 0, width, 20);

        Canvas canvas (width, 20);
        styletest::paintInto (canvas, button);
        EXPECT_EQ (hasText, ! canvas.glyphs().empty());
        EXPECT_FALSE (circleOf (canvas).isEmpty());
    }
}

TEST_F (StyleTest, TickBoxStatesInThePlainStyle)
{
    struct Case
    {
        const char* name;
        // over and down are passed straight to drawTickBox as its hover and press flags.
        bool ticked, enabled, over, down;
        juce::Colour circle;
        float outline; // decides only whether a tiny circle is drawn
        juce::Colour thinStroke;
    };

    const auto white = juce::Colour (0xffffffff);
    const auto lightGrey = juce::Colour (0xffd3d3d3);
    // Ticked, enabled boxes follow the same saturation rule as buttons. Disabled ones get alpha
    // 0x80 after any hover factor, and their thin tick stroke is light grey instead of white.
    const Case cases[] = {
        { "idle", true, true, false, false, accent, 0.5f, white },
        { "hovered", true, true, true, false, accent.withMultipliedSaturation (1.3f), 1.1f, white },
        { "pressed", true, true, false, true, accent.withMultipliedSaturation (0.9f), 1.1f, white },
        { "pressed and hovered", true, true, true, true, accent.withMultipliedSaturation (0.9f), 1.1f, white },
        { "disabled", true, false, false, false, accent.withAlpha ((juce::uint8) 0x80), 0.3f, lightGrey },
        { "disabled, hovered", true, false, true, false, accent.withMultipliedSaturation (1.3f).withAlpha ((juce::uint8) 0x80), 0.3f, lightGrey },
        { "unticked", false, true, false, false, accent, 0.5f, white },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::ToggleButton button;

        Canvas canvas (100, 100);
        // The box is 90 square at (10, 10), so the circle is 0.7 * 90 = 63 wide, starts at x 10,
        // and is centred vertically at 10 + (90 - 63) / 2 = 23.5.
        lf->drawTickBox (canvas.graphics(), button, 10.0f, 10.0f, 90.0f, 90.0f, c.ticked, c.enabled, c.over, c.down);

        const auto paths = canvas.paths();
        // A ticked box draws three paths: the circle, a thick tick, and a thin tick over it. An
        // unticked box draws only the circle.
        ASSERT_EQ (c.ticked ? 3u : 1u, paths.size());
        EXPECT_EQ (c.circle, paths[0].colour);
        EXPECT_NEAR (10.0f, paths[0].area.getX(), 0.01f);
        EXPECT_NEAR (10.0f + 13.5f, paths[0].area.getY(), 0.01f);
        EXPECT_NEAR (63.0f, paths[0].area.getWidth(), 0.01f);

        if (c.ticked)
        {
            // The tick spans the whole box: from (1.5, 0) to (6, 6) in ninths of it.
            EXPECT_EQ (juce::Colour (0xffd0d0d0), paths[1].colour);
            EXPECT_EQ (c.thinStroke, paths[2].colour);
            const auto thin = paths[2].area;
            // In ninths of 90, the tick runs from x 15 to 60 and from y 0 to 60, each shifted by
            // the box origin of 10.
            EXPECT_NEAR (10.0f + 15.0f, thin.getX(), 1.0f);
            EXPECT_NEAR (10.0f + 60.0f, thin.getRight(), 1.0f);
            EXPECT_NEAR (10.0f, thin.getY(), 1.0f);
            EXPECT_NEAR (10.0f + 60.0f, thin.getBottom(), 1.5f); // the mitred corner reaches a little below
            EXPECT_NEAR (paths[1].area.getWidth(), thin.getWidth() + 2.0f, 1.0f); // 3 wide against 1 wide
        }

        // A circle no wider than its outline is not drawn; the tick still is.
        Canvas tiny (20, 20);
        // A width of outline / 0.7 makes the circle exactly as wide as the outline, so it is
        // skipped and only the two tick paths remain when ticked. For example, 0.5 / 0.7 is about
        // 0.714, giving a 0.5-wide circle.
        lf->drawTickBox (tiny.graphics(), button, 1.0f, 1.0f, c.outline / 0.7f, 9.0f, c.ticked, c.enabled, c.over, c.down);
        EXPECT_EQ (c.ticked ? 2u : 0u, tiny.paths().size());
    }
}

TEST_F (StyleTest, TickBoxLampStyleForTheSpecialName)
{
    struct Case
    {
        const char* name;
        juce::String componentName;
        bool ticked, enabled, over, down;
        juce::Colour circle;
        size_t paths;
    };

    // Only a component named exactly "new toggle button" gets the lamp style: one circle and no
    // tick. A different letter case or a trailing blank falls back to the three-path tick box.
    const juce::Colour red (0xffff0000);
    // The lamp reverses the saturation rule: 0.9 when idle or only hovered, 1.3 when hovered and
    // pressed, unchanged when only pressed. A lit lamp stays red even when disabled; only an unlit
    // disabled lamp loses alpha.
    const Case cases[] = {
        { "lamp on, idle", "new toggle button", true, true, false, false, red.withMultipliedSaturation (0.9f), 1 },
        { "lamp on, hovered", "new toggle button", true, true, true, false, red.withMultipliedSaturation (0.9f), 1 },
        { "lamp on, pressed", "new toggle button", true, true, true, true, red.withMultipliedSaturation (1.3f), 1 },
        { "lamp on, down only", "new toggle button", true, true, false, true, red, 1 },
        { "lamp on, disabled", "new toggle button", true, false, false, false, red.withMultipliedSaturation (0.9f), 1 },
        { "lamp off", "new toggle button", false, true, false, false, accent.withMultipliedSaturation (0.9f), 1 },
        { "lamp off, disabled", "new toggle button", false, false, false, false, accent.withMultipliedSaturation (0.9f).withAlpha ((juce::uint8) 0x80), 1 },
        { "other case", "New toggle button", true, true, false, false, accent, 3 },
        { "trailing blank", "new toggle button ", true, true, false, false, accent, 3 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::ToggleButton button;
        button.setName (c.componentName);

        Canvas canvas (40, 40);
        lf->drawTickBox (canvas.graphics(), button, 2.0f, 2.0f, 20.0f, 20.0f, c.ticked, c.enabled, c.over, c.down);

        ASSERT_EQ (c.paths, canvas.paths().size());
        EXPECT_EQ (c.circle, canvas.paths()[0].colour);
    }
}

TEST_F (StyleTest, DisabledToggleButtonDrawsItsTextAtHalfOpacity)
{
    // Disabling the parent panel disables the ticked button without touching the button's own
    // flag.
    juce::Component panel;
    juce::ToggleButton button ("Remember me");
    panel.addAndMakeVisible (button);
    button.setBounds (0, 0, 200, 20);
    button.setToggleState (true, juce::dontSendNotification);
    panel.setEnabled (false);

    Canvas canvas (200, 20);
    styletest::paintInto (canvas, button);

    ASSERT_FALSE (canvas.glyphs().empty());
    // The text is drawn at half opacity, the circle at alpha 0x80, and the third path, the thin
    // tick stroke, in the disabled light grey.
    EXPECT_EQ (toggleText.withAlpha (0.5f), canvas.glyphs()[0].colour);
    EXPECT_EQ (accent.withAlpha ((juce::uint8) 0x80), canvas.paths()[0].colour);
    EXPECT_EQ (juce::Colour (0xffd3d3d3), canvas.paths()[2].colour);
}
