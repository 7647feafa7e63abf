/*
 * Drives the slider-drawing methods of the shared look-and-feel straight into a recording Canvas
 * and checks what was recorded: track geometry and colour, round thumbs against cornered pointers
 * for each linear style, bar fills, disabled colours, and the text box made for a slider. Each
 * table-driven case builds a fresh slider so the drawing method can read its style, size, colours
 * and enabled state. The rectangle handed to the drawing call is separate from the slider's own
 * size. The last tests feed hand-built wheel events to show that the styled text box keeps them
 * from its parent.
 */
#include "tests/style/StyleTestSupport.h"

using styletest::Canvas;
using styletest::StyleTest;

namespace
{
// The fill colour every thumb, pointer and bar below is expected to use when nothing overrides it.
const juce::Colour accent (0xff0d6efd);

// The expected bounds of one thumb or pointer: a 9.8-pixel square with its top-left corner at x,
// y.
juce::Rectangle<float> square (float x, float y)
{
    return { x, y, 9.8f, 9.8f };
}

// Each edge is compared within 0.01, because path bounds come out of float arithmetic and seldom
// match exactly.
void expectNear (juce::Rectangle<float> expected, juce::Rectangle<float> actual)
{
    EXPECT_NEAR (expected.getX(), actual.getX(), 0.01f);
    EXPECT_NEAR (expected.getY(), actual.getY(), 0.01f);
    EXPECT_NEAR (expected.getWidth(), actual.getWidth(), 0.01f);
    EXPECT_NEAR (expected.getHeight(), actual.getHeight(), 0.01f);
}

// The direction a pointer's tip faces, read from which corners of its square are cut off.
int tipDirection (const juce::Path& pointer)
{
    // Each corner is probed 0.4 inside the bounds, so a cut corner reads as outside the path and a
    // kept corner as inside.
    const auto b = pointer.getBounds();
    const auto in = 0.4f;
    const bool topLeft = pointer.contains (b.getX() + in, b.getY() + in);
    const bool topRight = pointer.contains (b.getRight() - in, b.getY() + in);
    const bool bottomLeft = pointer.contains (b.getX() + in, b.getBottom() - in);
    const bool bottomRight = pointer.contains (b.getRight() - in, b.getBottom() - in);

    // Each code names the side whose two corners survive: 0 for the bottom pair, 1 for the left, 2
    // for the top, 3 for the right.
    if (! topLeft && ! topRight && bottomLeft && bottomRight)
        return 0;
    if (topLeft && ! topRight && bottomLeft && ! bottomRight)
        return 1;
    if (topLeft && topRight && ! bottomLeft && ! bottomRight)
        return 2;
    if (! topLeft && topRight && ! bottomLeft && bottomRight)
        return 3;
    // Any other mix gives -1. That includes a round thumb, whose four probe points all fall
    // outside the circle, and a square with no corner cut.
    return -1;
}
} // namespace

TEST_F (StyleTest, SliderTrackIsOneFlatRoundedPiece)
{
    struct Case
    {
        const char* name;
        juce::Slider::SliderStyle style;
        int width, height;
        juce::Rectangle<float> track; // for x 10, y 5, width 180, height 30 handed to the drawing
    };

    // A slider of at least 14 x 14 has a thumb radius of 9 from the base class, so the track is 7 thick.
    const Case cases[] = {
        { "horizontal", juce::Slider::LinearHorizontal, 200, 40, { 6.5f, 16.5f, 187.0f, 7.0f } },
        { "vertical", juce::Slider::LinearVertical, 200, 40, { 96.5f, 1.5f, 7.0f, 37.0f } },
        { "two-value horizontal", juce::Slider::TwoValueHorizontal, 200, 40, { 6.5f, 16.5f, 187.0f, 7.0f } },
        { "small, radius 6", juce::Slider::LinearHorizontal, 200, 8, { 8.0f, 18.0f, 184.0f, 4.0f } },
    };

    // Every case draws with the same area, position 50, minimum 20 and maximum 150, so only the
    // style and the slider's size change the result.
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::Slider slider (c.style, juce::Slider::NoTextBox);
        // In the 8-pixel-high case the track is expected to be only 4 thick and to reach 2 past
        // each end: x 10 - 2 = 8, width 180 + 4 = 184, top 5 + 15 - 2 = 18.
        slider.setSize (c.width, c.height);
        slider.setColour (juce::Slider::trackColourId, juce::Colours::orange);

        Canvas canvas (220, 60);
        // The area is x 10, y 5, 180 by 30. Horizontally, the 7-thick track is centred on y 20, so
        // its top is 16.5, and it runs 3.5 past each end: x 6.5, width 187. Vertically the same
        // rule gives x 10 + 90 - 3.5 = 96.5, y 1.5 and height 37.
        lf->drawLinearSliderBackground (canvas.graphics(), 10, 5, 180, 30, 50.0f, 20.0f, 150.0f, c.style, slider);

        const auto paths = canvas.paths();
        // Exactly one path is expected, so the track is a single fill and is not split at the
        // position into a filled and an unfilled part.
        ASSERT_EQ (1u, paths.size());
        EXPECT_EQ (juce::Colours::orange, paths[0].colour);
        expectNear (c.track, paths[0].area);
    }
}

TEST_F (StyleTest, SliderTrackFollowsTheSlidersOwnStyle)
{
    juce::Slider slider (juce::Slider::LinearVertical, juce::Slider::NoTextBox);
    slider.setSize (200, 40);

    Canvas canvas (220, 60);
    // The style argument says horizontal while the slider is vertical. The expected width of 7,
    // the track's thickness, shows that the slider's own style decides the track's direction.
    lf->drawLinearSliderBackground (canvas.graphics(), 10, 5, 180, 30, 50.0f, 20.0f, 150.0f, juce::Slider::LinearHorizontal, slider);
    ASSERT_EQ (1u, canvas.paths().size());
    EXPECT_NEAR (7.0f, canvas.paths()[0].area.getWidth(), 0.01f);
}

TEST_F (StyleTest, SliderThumbsAndPointersByStyle)
{
    struct Shape
    {
        juce::Rectangle<float> bounds;
        // -1 marks a round thumb.
        int direction; // -1: a round thumb
    };

    struct Case
    {
        const char* name;
        juce::Slider::SliderStyle style;
        int x, y, width, height;
        // Listed in drawing order; empty for styles that draw nothing through this method.
        std::vector<Shape> shapes;
    };

    // Slider position 50, minimum 20, maximum 150.
    const Case cases[] = {
        { "horizontal", juce::Slider::LinearHorizontal, 10, 0, 180, 30, { { square (45.1f, 10.1f), -1 } } },
        { "vertical", juce::Slider::LinearVertical, 0, 10, 30, 180, { { square (10.1f, 45.1f), -1 } } },
        { "two-value horizontal", juce::Slider::TwoValueHorizontal, 10, 0, 180, 30, { { square (15.1f, 5.2f), 2 }, { square (145.1f, 15.0f), 0 } } },
        { "two-value horizontal, 10 high", juce::Slider::TwoValueHorizontal, 10, 0, 180, 10, { { square (16.0f, 0.0f), 2 }, { square (145.1f, 0.2f), 0 } } },
        { "two-value vertical", juce::Slider::TwoValueVertical, 0, 10, 30, 180, { { square (5.2f, 15.1f), 1 }, { square (15.0f, 145.1f), 3 } } },
        { "two-value vertical, 10 wide", juce::Slider::TwoValueVertical, 0, 10, 10, 180, { { square (0.0f, 15.1f), 1 }, { square (0.2f, 146.0f), 3 } } },
        { "three-value horizontal", juce::Slider::ThreeValueHorizontal, 10, 0, 180, 30, { { square (45.1f, 10.1f), -1 }, { square (15.1f, 5.2f), 2 }, { square (145.1f, 15.0f), 0 } } },
        { "three-value vertical", juce::Slider::ThreeValueVertical, 0, 10, 30, 180, { { square (10.1f, 45.1f), -1 }, { square (5.2f, 15.1f), 1 }, { square (15.0f, 145.1f), 3 } } },
        { "horizontal pointers near the top", juce::Slider::TwoValueHorizontal, 10, 20, 180, 30, { { square (15.1f, 25.2f), 2 }, { square (145.1f, 35.0f), 0 } } },
        { "rotary", juce::Slider::Rotary, 0, 0, 100, 100, {} },
        { "rotary drag", juce::Slider::RotaryHorizontalVerticalDrag, 0, 0, 100, 100, {} },
        { "buttons", juce::Slider::IncDecButtons, 0, 0, 100, 30, {} },
        { "bar", juce::Slider::LinearBar, 0, 0, 100, 30, {} },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::Slider slider (c.style, juce::Slider::NoTextBox);
        // Every slider is 200 by 200; only the rectangle passed to drawLinearSliderThumb changes
        // from case to case.
        slider.setSize (200, 200);

        Canvas canvas (200, 200);
        // Horizontally, the round thumb is centred on x 50, the position, and y 15, the middle of
        // the 30-high area, which gives the square at 45.1, 10.1. Two-value pointers sit at the
        // minimum 20 and the maximum 150 instead. The first is centred 4.9 above the middle (top
        // 5.2) and keeps its top corners; the second is centred 4.9 below it (top 15.0) and keeps
        // its bottom corners.
        lf->drawLinearSliderThumb (canvas.graphics(), c.x, c.y, c.width, c.height, 50.0f, 20.0f, 150.0f, c.style, slider);

        const auto paths = canvas.paths();
        // The path count must match the table. Rotary, button and bar styles draw nothing here,
        // and three-value styles draw three shapes: the round thumb first, then the two pointers.
        ASSERT_EQ (c.shapes.size(), paths.size());

        for (size_t i = 0; i < paths.size(); ++i)
        {
            SCOPED_TRACE (i);
            EXPECT_EQ (accent, paths[i].colour);
            expectNear (c.shapes[i].bounds, paths[i].area);

            // Pointers are told apart by which corners are cut. A round thumb is only checked to
            // cover the centre of its bounds.
            if (c.shapes[i].direction >= 0)
                EXPECT_EQ (c.shapes[i].direction, tipDirection (paths[i].path));
            else
                EXPECT_TRUE (paths[i].path.contains (paths[i].area.getCentre()));
        }
    }
}

TEST_F (StyleTest, FlatPointerDirections)
{
    // Direction 4 lies past the four named codes and is expected to draw the same shape as 0.
    for (auto [direction, tip] : { std::pair { 0, 0 }, std::pair { 1, 1 }, std::pair { 2, 2 }, std::pair { 3, 3 }, std::pair { 4, 0 } })
    {
        SCOPED_TRACE (direction);
        Canvas canvas (40, 40);
        lf->drawFlatPointer (canvas.graphics(), 10.0f, 10.0f, 20.0f, accent, 0.8f, direction);
        ASSERT_EQ (1u, canvas.paths().size());
        // Every direction fills the whole 20 by 20 square given by x 10, y 10 and diameter 20.
        expectNear ({ 10.0f, 10.0f, 20.0f, 20.0f }, canvas.paths()[0].area);
        EXPECT_EQ (tip, tipDirection (canvas.paths()[0].path));
    }
}

TEST_F (StyleTest, FlatShapesNoLargerThanTheirOutlineAreNotDrawn)
{
    struct Case
    {
        float diameter, thickness;
        bool drawn;
    };

    // The table puts the cut-off at a diameter strictly greater than the thickness. 0.8 against
    // 0.8 and 0.3 against 0.8 draw nothing; 0.9 against 0.8 and 0.31 against 0.3 draw. Spheres and
    // pointers share this rule.
    for (auto c : { Case { 0.8f, 0.8f, false }, Case { 0.3f, 0.8f, false }, Case { 0.9f, 0.8f, true }, Case { 0.31f, 0.3f, true } })
    {
        SCOPED_TRACE (juce::String (c.diameter) + " / " + juce::String (c.thickness));
        Canvas sphere (10, 10);
        lf->drawFlatSphere (sphere.graphics(), 1.0f, 1.0f, c.diameter, accent, c.thickness);
        EXPECT_EQ (c.drawn, ! sphere.paths().empty());

        Canvas pointer (10, 10);
        lf->drawFlatPointer (pointer.graphics(), 1.0f, 1.0f, c.diameter, accent, c.thickness, 0);
        EXPECT_EQ (c.drawn, ! pointer.paths().empty());
    }
}

TEST_F (StyleTest, DisabledSliderThumbIsHalfTransparent)
{
    juce::Component panel;
    juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    panel.addAndMakeVisible (slider);
    slider.setSize (200, 30);
    // Only the parent panel is disabled. juce::Component::isEnabled also checks parents, so the
    // slider counts as disabled and its thumb is expected at alpha 0x80.
    panel.setEnabled (false);

    Canvas canvas (200, 30);
    lf->drawLinearSliderThumb (canvas.graphics(), 0, 0, 200, 30, 50.0f, 0.0f, 200.0f, juce::Slider::LinearHorizontal, slider);
    ASSERT_EQ (1u, canvas.paths().size());
    EXPECT_EQ (accent.withAlpha ((juce::uint8) 0x80), canvas.paths()[0].colour);
}

TEST_F (StyleTest, LinearSliderDrawsBackgroundTrackAndThumb)
{
    juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    slider.setColour (juce::Slider::backgroundColourId, juce::Colours::yellow);
    slider.setSize (200, 30);

    Canvas canvas (200, 30);
    lf->drawLinearSlider (canvas.graphics(), 0, 0, 200, 30, 50.0f, 0.0f, 200.0f, juce::Slider::LinearHorizontal, slider);

    // One rect is expected in the slider's background colour, followed by two paths: first a white
    // one, then the thumb in the accent colour.
    ASSERT_EQ (1u, canvas.rects().size());
    EXPECT_EQ (juce::Colours::yellow, canvas.rects()[0].colour);
    ASSERT_EQ (2u, canvas.paths().size());
    EXPECT_EQ (juce::Colours::white, canvas.paths()[0].colour);
    EXPECT_EQ (accent, canvas.paths()[1].colour);
}

TEST_F (StyleTest, BarSliders)
{
    struct Case
    {
        const char* name;
        juce::Slider::SliderStyle style;
        bool enabled;
        int x, y, width, height;
        float position;
        juce::Rectangle<float> bar;
        juce::Colour colour;
    };

    const Case cases[] = {
        { "bar", juce::Slider::LinearBar, true, 10, 5, 180, 20, 80.0f, { 10, 5, 70, 20 }, accent },
        { "bar at its start", juce::Slider::LinearBar, true, 10, 5, 180, 20, 10.0f, { 10, 5, 0, 20 }, accent },
        { "vertical bar", juce::Slider::LinearBarVertical, true, 0, 0, 30, 100, 40.0f, { 0, 40, 30, 60 }, accent },
        { "vertical bar, y not 0", juce::Slider::LinearBarVertical, true, 0, 10, 30, 100, 40.0f, { 0, 40, 30, 60 }, accent },
        { "disabled bar", juce::Slider::LinearBar, false, 0, 0, 100, 20, 50.0f, { 0, 0, 50, 20 }, accent.withMultipliedSaturation (0.5f) },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::Slider slider (c.style, juce::Slider::NoTextBox);
        slider.setSize (200, 200);
        slider.setEnabled (c.enabled);

        Canvas canvas (200, 200);
        // Minimum and maximum are both 0, so the position alone sets the bar. A horizontal bar
        // runs from x to the position: 10 to 80 gives width 70, and position 10 gives width 0. A
        // vertical bar runs from the position down to the height: 40 to 100 gives 60. With y 10
        // the expected rectangle is still the one ending at 100.
        lf->drawLinearSlider (canvas.graphics(), c.x, c.y, c.width, c.height, c.position, 0.0f, 0.0f, c.style, slider);

        const auto paths = canvas.paths();
        ASSERT_EQ (1u, paths.size());
        EXPECT_EQ (c.colour, paths[0].colour);
        // A disabled bar changes saturation only; its alpha stays fully opaque.
        EXPECT_EQ (c.colour.getAlpha(), 0xff);
        EXPECT_EQ (c.bar, paths[0].area);
        // No value text is drawn on a bar.
        EXPECT_TRUE (canvas.glyphs().empty());
    }
}

TEST_F (StyleTest, SliderTextBoxIsACentredLabelWithTheSlidersColours)
{
    juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::TextBoxRight);
    slider.setColour (juce::Label::textColourId, juce::Colours::red);
    slider.setColour (juce::Slider::textBoxTextColourId, juce::Colours::green);
    slider.setColour (juce::Slider::textBoxBackgroundColourId, juce::Colours::blue);
    slider.setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::yellow);
    slider.setColour (juce::Slider::textBoxHighlightColourId, juce::Colours::pink);

    // createSliderTextBox returns a new label that the caller owns, so it is held in a unique_ptr.
    std::unique_ptr<juce::Label> label (lf->createSliderTextBox (slider));
    // The label must be the look-and-feel's own label class, not a plain juce::Label.
    ASSERT_NE (nullptr, dynamic_cast<QuorvelLookAndFeel::SliderLabelComp*> (label.get()));
    EXPECT_TRUE (label->getName().isEmpty());
    EXPECT_TRUE (label->getText().isEmpty());
    EXPECT_EQ (juce::Justification (juce::Justification::centred), label->getJustificationType());
    EXPECT_FALSE (label->isOpaque());

    struct Case
    {
        int id;
        juce::Colour expected;
        const char* name;
    };

    const Case cases[] = {
        { juce::Label::textColourId, juce::Colours::red, "label text: set on the slider" },
        { juce::Label::backgroundColourId, juce::Colour (0x00000000), "label background: the scheme's" },
        { juce::Label::outlineColourId, lf->findColour (juce::Label::outlineColourId), "label outline: the base's" },
        { juce::TextEditor::textColourId, juce::Colours::green, "editor text" },
        { juce::TextEditor::backgroundColourId, juce::Colours::blue, "editor background" },
        { juce::TextEditor::outlineColourId, juce::Colours::yellow, "editor outline" },
        { juce::TextEditor::highlightColourId, juce::Colours::pink, "editor highlight" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each colour must be set on the label itself, not merely found through the look-and-feel,
        // so isColourSpecified is checked before the value.
        EXPECT_TRUE (label->isColourSpecified (c.id));
        EXPECT_EQ (c.expected, label->findColour (c.id));
    }

    // The editor it opens takes decimal input.
    label->setEditable (true);
    // The editor exists only while it is shown, and only on an editable label.
    label->showEditor();
    ASSERT_NE (nullptr, label->getCurrentTextEditor());
    EXPECT_EQ (juce::TextInputTarget::decimalKeyboard, label->getCurrentTextEditor()->getKeyboardType());
    // Closes the editor and discards what it held.
    label->hideEditor (true);
}

TEST_F (StyleTest, SliderUsesTheStyledTextBox)
{
    juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::TextBoxRight);
    slider.setBounds (0, 0, 300, 30);

    auto found = false;
    // found stays true once any child is the styled label class.
    for (auto* child : slider.getChildren())
        found = found || dynamic_cast<QuorvelLookAndFeel::SliderLabelComp*> (child) != nullptr;

    EXPECT_TRUE (found);
}

namespace
{
// Counts every wheel event that reaches it and stands in for the slider parent.
struct WheelCatcher : public juce::Component
{
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override { ++turns; }
    int turns = 0;
};

// Builds a wheel event at the target's origin, with the target as both the event and the
// originating component, and calls mouseWheelMove on it directly, so no window or real pointer is
// involved.
void turnWheelOver (juce::Component& target)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const juce::MouseEvent event (source, {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &target, &target, juce::Time::getCurrentTime(), {}, juce::Time::getCurrentTime(), 0, false);
    // A vertical half step that is neither reversed, smooth nor inertial.
    juce::MouseWheelDetails wheel { 0.0f, 0.5f, false, false, false };
    target.mouseWheelMove (event, wheel);
}
} // namespace

TEST_F (StyleTest, SliderTextBoxKeepsWheelTurnsToItself)
{
    // Both an enabled and a disabled parent are tried; the styled box must keep the turn from its
    // parent in either case.
    for (auto sliderEnabled : { true, false })
    {
        SCOPED_TRACE (sliderEnabled ? "enabled slider" : "disabled slider");
        WheelCatcher slider;
        slider.setEnabled (sliderEnabled);

        QuorvelLookAndFeel::SliderLabelComp box;
        slider.addAndMakeVisible (box);
        turnWheelOver (box);
        EXPECT_EQ (0, slider.turns);

        // A plain label hands the turn on to an enabled parent.
        juce::Label plain;
        slider.addAndMakeVisible (plain);
        turnWheelOver (plain);
        // The count carries over from the box, so 1 here also confirms that the box passed nothing
        // on. A disabled parent receives nothing even from the plain label.
        EXPECT_EQ (sliderEnabled ? 1 : 0, slider.turns);
    }
}
