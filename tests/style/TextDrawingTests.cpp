/*
 * Tests how label, text editor and tooltip drawing paint by rendering into a recording Canvas,
 * then checking the recorded rectangles, paths and glyphs and a few sampled pixels. Each test
 * builds fresh components, sets bounds and colours, paints either through paintInto or by calling
 * a drawing method directly, and compares the result with expected values. hasRect and hasFrame
 * search the recorded rectangle fills, so a frame counts only if its four edges were filled
 * exactly. Table-driven tests wrap each row in SCOPED_TRACE with the row's name, so a failure
 * reports the row it came from.
 */
#include "tests/style/StyleTestSupport.h"

using styletest::Canvas;
using styletest::DrawOp;
using styletest::StyleTest;

namespace
{
// Long enough to wrap in a 200-pixel-wide label: the cases below expect two lines at 40 pixels
// high and three at 60.
const juce::String longText = "Your Quorvel account gives you the downloads, the licences and the news of every "
                              "product you own, and it keeps the settings of the programs you use.";

// Matches on exact float equality of both area and colour, so an edge drawn half a pixel off, or
// in a slightly different colour, does not count.
bool hasRect (const Canvas& canvas, juce::Rectangle<float> area, juce::Colour colour)
{
    for (auto& op : canvas.rects())
        if (op.area == area && op.colour == colour)
            return true;

    return false;
}

// The four edges that Graphics::drawRect fills for a frame of the given thickness.
bool hasFrame (const Canvas& canvas, int w, int h, float thickness, juce::Colour colour)
{
    const auto fw = (float) w;
    const auto fh = (float) h;
    // For w = 120, h = 30 and thickness 1, the edges are top {0, 0, 120, 1}, bottom {0, 29, 120,
    // 1}, left {0, 1, 1, 28} and right {119, 1, 1, 28}. The side edges run between the top and
    // bottom edges, so no pixel is filled twice.
    return hasRect (canvas, { 0.0f, 0.0f, fw, thickness }, colour)
           && hasRect (canvas, { 0.0f, fh - thickness, fw, thickness }, colour)
           && hasRect (canvas, { 0.0f, thickness, thickness, fh - 2.0f * thickness }, colour)
           && hasRect (canvas, { fw - thickness, thickness, thickness, fh - 2.0f * thickness }, colour);
}
} // namespace

//==============================================================================
// Labels

TEST_F (StyleTest, LabelFontHeightAndLineCount)
{
    struct Case
    {
        const char* name;
        int height;
        float ownFontHeight; // 0: the label's default font
        juce::String componentName;
        float expectedHeight;
        int expectedLines;
    };

    // The default font is 18 high, but 14 in a 16-pixel label. An own font of 24 is kept, while an
    // own 12 still gives 18 with three lines. The name "small" gives 14.4 = 18 × 0.8; "Small" with
    // a capital letter is not matched and keeps 18.
    const Case cases[] = {
        { "24 high, default font", 24, 0.0f, "", 18.0f, 1 },
        { "16 high, default font", 16, 0.0f, "", 14.0f, 1 },
        { "40 high, 24 font", 40, 24.0f, "", 24.0f, 1 },
        { "40 high, default font", 40, 0.0f, "", 18.0f, 2 },
        { "60 high, 12 font", 60, 12.0f, "", 18.0f, 3 },
        { "small, 24 high", 24, 0.0f, "small", 14.4f, 1 },
        { "Small is not small", 24, 0.0f, "Small", 18.0f, 1 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The component name, not the text, is what selects the "small" reduction.
        juce::Label label (c.componentName, longText);
        label.setBounds (0, 0, 200, c.height);

        if (c.ownFontHeight > 0.0f)
            label.setFont (juce::Font (c.ownFontHeight));

        // getLabelFont is checked apart from painting; the painted glyphs below are checked
        // separately.
        const auto font = lf->getLabelFont (label);
        EXPECT_EQ (juce::String ("Source Sans Pro"), font.getTypefaceName());

        Canvas canvas (200, c.height);
        styletest::paintInto (canvas, label);

        const auto glyphs = canvas.glyphs();
        ASSERT_FALSE (glyphs.empty());
        // A tolerance is used because 14.4 is not exact in float.
        EXPECT_NEAR (c.expectedHeight, glyphs[0].font.getHeight(), 0.001f);
        EXPECT_EQ (juce::String ("Regular"), styletest::embeddedFaceOf (glyphs[0].font));
        EXPECT_EQ (c.expectedLines, canvas.numberOfTextLines());
        EXPECT_EQ (juce::Colour (0xff545454), glyphs[0].colour);
    }
}

TEST_F (StyleTest, LabelKeepsTheStyleOfItsOwnFont)
{
    // Each style flag set is paired with the embedded face name the painted glyphs must use.
    const std::pair<int, const char*> cases[] = { { juce::Font::bold, "Bold" },
                                                  { juce::Font::italic, "Italic" },
                                                  { juce::Font::bold | juce::Font::italic, "Bold Italic" } };

    for (auto [style, face] : cases)
    {
        SCOPED_TRACE (face);
        juce::Label label ({}, "Account");
        // The family asked for is not checked; only the style name of the face that is drawn must
        // follow the style flags.
        label.setFont (juce::Font ("DejaVu Serif", 15.0f, style));
        label.setBounds (0, 0, 200, 24);

        Canvas canvas (200, 24);
        styletest::paintInto (canvas, label);
        ASSERT_FALSE (canvas.glyphs().empty());
        EXPECT_EQ (juce::String (face), styletest::embeddedFaceOf (canvas.glyphs()[0].font));
    }
}

TEST_F (StyleTest, LabelWithoutInnerHeightDrawsNoText)
{
    juce::Label label ({}, "Account");
    label.setBounds (0, 0, 200, 2);
    // A 2-pixel label gets a font only 0.1 high, and the painted canvas must hold no glyphs at
    // all.
    EXPECT_NEAR (0.1f, lf->getLabelFont (label).getHeight(), 0.001f);

    Canvas canvas (200, 2);
    styletest::paintInto (canvas, label);
    EXPECT_TRUE (canvas.glyphs().empty());
}

TEST_F (StyleTest, LabelColoursForEnabledDisabledAndEditable)
{
    struct Case
    {
        const char* name;
        bool enabled, editable;
        juce::Colour background, text, outline;
    };

    // Each role gets its own distinct colour, so every drawn colour can be traced back to the
    // setting it came from.
    const auto ownBackground = juce::Colour (0xff336699);
    const auto ownText = juce::Colour (0xff102030);
    const auto ownOutline = juce::Colour (0xffcc0000);
    const auto field = juce::Colour (0xffeeeeee);

    // An editable label is drawn as a field in its editor background colour, not its own.
    const Case cases[] = {
        { "plain", true, false, ownBackground, ownText, ownOutline },
        { "disabled", false, false, ownBackground, ownText.withAlpha (0.5f), ownOutline.withAlpha (0.5f) },
        { "editable", true, true, field, ownText, ownOutline },
        { "editable, disabled", false, true, field, ownText.withAlpha (0.5f), ownOutline.withAlpha (0.5f) },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::Component panel;
        juce::Label label ({}, "Account");
        panel.addAndMakeVisible (label);
        label.setBounds (0, 0, 120, 30);
        label.setColour (juce::Label::backgroundColourId, ownBackground);
        label.setColour (juce::Label::textColourId, ownText);
        label.setColour (juce::Label::outlineColourId, ownOutline);
        label.setColour (juce::TextEditor::backgroundColourId, field);
        label.setEditable (c.editable);
        // Disabling the parent is enough, because a component counts as disabled while any parent
        // is disabled.
        panel.setEnabled (c.enabled);

        Canvas canvas (120, 30);
        styletest::paintInto (canvas, label);

        // Row 5 lies inside the 1-pixel frame, where only the background is expected.
        EXPECT_EQ (c.background, canvas.pixel (60, 5));
        ASSERT_FALSE (canvas.glyphs().empty());
        EXPECT_EQ (c.text, canvas.glyphs()[0].colour);
        // Disabled rows expect the outline at half alpha as well as the text, while the background
        // keeps full alpha.
        EXPECT_TRUE (hasFrame (canvas, 120, 30, 1.0f, c.outline));

        // An editable label is a field with rounded corners.
        if (c.editable)
        {
            ASSERT_FALSE (canvas.paths().empty());
            EXPECT_EQ (field, canvas.paths().front().colour);
            // A point this close to the corner lies outside the field only if the corner is
            // rounded.
            EXPECT_FALSE (canvas.paths().front().path.contains (0.3f, 0.3f));
            EXPECT_EQ (juce::Rectangle<float> (0, 0, 120, 30), canvas.paths().front().area);
        }
    }
}

TEST_F (StyleTest, LabelBeingEditedDrawsOnlyItsFrame)
{
    for (auto enabled : { true, false })
    {
        SCOPED_TRACE (enabled ? "enabled" : "disabled");
        // The name "small" is given so the test can show the editor ignores that reduction.
        juce::Label label ("small", "Account");
        label.setBounds (0, 0, 120, 24);
        label.setColour (juce::Label::outlineColourId, juce::Colours::red);
        label.setEditable (true);
        label.showEditor();
        ASSERT_TRUE (label.isBeingEdited());

        // The editor gets the label's font without the reduction of "small".
        auto* editor = label.getCurrentTextEditor();
        ASSERT_NE (nullptr, editor);
        // The editor gets 18, not the 14.4 the label itself would use.
        EXPECT_EQ (18.0f, editor->getFont().getHeight());
        EXPECT_EQ (juce::String ("Source Sans Pro"), editor->getFont().getTypefaceName());

        label.setEnabled (enabled);
        Canvas canvas (120, 24);
        // Called directly, so the canvas records only what drawLabel itself draws.
        lf->drawLabel (canvas.graphics(), label);

        EXPECT_TRUE (canvas.glyphs().empty());
        EXPECT_TRUE (canvas.paths().empty());
        // Four rectangles are the frame edges; a disabled label being edited draws nothing.
        EXPECT_EQ (enabled ? 4u : 0u, canvas.rects().size());

        if (enabled)
            EXPECT_TRUE (hasFrame (canvas, 120, 24, 1.0f, juce::Colours::red));

        // Closes the editor, discarding its text, before the next iteration.
        label.hideEditor (true);
    }
}

//==============================================================================
// Text editors (the frame of a focused editor is tested with a display)

TEST_F (StyleTest, TextEditorBackgroundIsARoundedField)
{
    for (auto enabled : { true, false })
    {
        SCOPED_TRACE (enabled ? "enabled" : "disabled");
        juce::TextEditor editor;
        editor.setBounds (0, 0, 200, 24);
        editor.setEnabled (enabled);

        Canvas canvas (200, 24);
        lf->fillTextEditorBackground (canvas.graphics(), 200, 24, editor);

        // Exactly one operation, the rounded path; no separate frame or fill rectangle.
        ASSERT_EQ (1u, canvas.ops().size());
        EXPECT_EQ (juce::Colour (0xffffffff), canvas.paths().front().colour);
        EXPECT_EQ (juce::Rectangle<float> (0, 0, 200, 24), canvas.paths().front().area);
        EXPECT_EQ (juce::Colour (0xffffffff), canvas.pixel (100, 0));
        // The corner pixel stays mostly transparent because the rounded path leaves it largely
        // uncovered, while the top middle pixel is fully covered.
        EXPECT_LT (canvas.pixel (0, 0).getAlpha(), 0x40);
    }
}

TEST_F (StyleTest, TextEditorOutlineWithoutFocus)
{
    struct Case
    {
        const char* name;
        juce::String componentName;
        bool enabled;
        bool framed;
    };

    // A component named "tableeditor" must get the same unfocused frame as a plain editor, and a
    // disabled editor gets none.
    const Case cases[] = {
        { "plain", "", true, true },
        { "tableeditor", "tableeditor", true, true },
        { "disabled", "", false, false },
        { "disabled tableeditor", "tableeditor", false, false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::TextEditor editor (c.componentName);
        editor.setBounds (0, 0, 200, 24);
        editor.setColour (juce::TextEditor::outlineColourId, juce::Colours::blue);
        // Red is set for the focused outline so that a frame drawn in the wrong colour fails the
        // blue match.
        editor.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::red);
        editor.setEnabled (c.enabled);

        Canvas canvas (200, 24);
        lf->drawTextEditorOutline (canvas.graphics(), 200, 24, editor);

        EXPECT_EQ (c.framed ? 4u : 0u, canvas.ops().size());

        if (c.framed)
            EXPECT_TRUE (hasFrame (canvas, 200, 24, 1.0f, juce::Colours::blue));
    }
}

TEST_F (StyleTest, TextEditorOutlineIsInvisibleByDefault)
{
    juce::TextEditor editor;
    editor.setBounds (0, 0, 200, 24);

    // The canvas starts white, so the default outline must leave the corner pixel white: either
    // nothing is drawn or it cannot be seen.
    Canvas canvas (200, 24, juce::Colours::white);
    lf->drawTextEditorOutline (canvas.graphics(), 200, 24, editor);
    EXPECT_EQ (juce::Colours::white, canvas.pixel (0, 0));
}

//==============================================================================
// Tooltips

TEST_F (StyleTest, TooltipTextIsLeftAlignedInTheBaseBounds)
{
    // One short text that fits on a single line and one doubled long text that must wrap.
    for (auto& text : { juce::String ("Opens the account page"), longText + " " + longText })
    {
        SCOPED_TRACE (text);

        // The window is sized by the base class for this layout: every line of it must show.
        juce::AttributedString laidOut;
        laidOut.append (text, juce::Font (13.0f, juce::Font::bold));
        juce::TextLayout layout;
        // The same bold 13 font and 400-pixel width are used, so layout.getNumLines() gives the
        // line count the drawn tooltip must match.
        layout.createLayoutWithBalancedLineLengths (laidOut, 400.0f);
        // An empty position inside a 2000 × 2000 area leaves the bounds to depend on the text
        // alone.
        const auto bounds = lf->getTooltipBounds (text, {}, { 0, 0, 2000, 2000 });

        Canvas canvas (bounds.getWidth(), bounds.getHeight());
        lf->drawTooltip (canvas.graphics(), text, bounds.getWidth(), bounds.getHeight());

        // Background, then the frame in the tooltip colours of the look-and-feel.
        const auto rects = canvas.rects();
        // At least five rectangles: the background first, then the four frame edges.
        ASSERT_GE (rects.size(), 5u);
        EXPECT_EQ (lf->findColour (juce::TooltipWindow::backgroundColourId), rects[0].colour);
        EXPECT_TRUE (hasFrame (canvas, bounds.getWidth(), bounds.getHeight(), 1.0f, lf->findColour (juce::TooltipWindow::outlineColourId)));

        const auto glyphs = canvas.glyphs();
        ASSERT_FALSE (glyphs.empty());
        EXPECT_EQ (13.0f, glyphs[0].font.getHeight());
        EXPECT_TRUE (glyphs[0].font.isBold());
        // An empty embedded face means the tooltip draws with a font that is not one of the
        // embedded faces the labels use.
        EXPECT_EQ (juce::String(), styletest::embeddedFaceOf (glyphs[0].font));
        EXPECT_EQ (lf->findColour (juce::TooltipWindow::textColourId), glyphs[0].colour);
        EXPECT_EQ (layout.getNumLines(), canvas.numberOfTextLines());

        // Every line starts 5 pixels from the left edge.
        for (auto& g : glyphs)
            EXPECT_GE (g.area.getX(), 5.0f);

        EXPECT_NEAR (5.0f, canvas.glyphOrigins().getX(), 0.01f);

        // The block sits in the middle: as much room above the first baseline's ascent as below
        // the last line's descent.
        const auto top = canvas.glyphOrigins().getY() - glyphs[0].font.getAscent();
        const auto bottom = canvas.glyphOrigins().getBottom() + glyphs[0].font.getDescent();
        // The one-pixel tolerance allows for the rounding of whole-pixel bounds.
        EXPECT_NEAR (top, (float) bounds.getHeight() - bottom, 1.0f);
    }
}

TEST_F (StyleTest, EmptyTooltipDrawsBackgroundAndFrameOnly)
{
    Canvas canvas (60, 20);
    lf->drawTooltip (canvas.graphics(), {}, 60, 20);
    EXPECT_TRUE (canvas.glyphs().empty());
    // Five rectangles are the background plus four frame edges, and no glyphs are drawn for empty
    // text.
    EXPECT_EQ (5u, canvas.rects().size());
}
