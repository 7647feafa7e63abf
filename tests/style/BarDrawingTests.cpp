/*
 * Tests how the look-and-feel draws progress bars, table headers and scroll bars, using the
 * StyleTest fixture, whose lf is the look-and-feel under test. Each case draws onto a styletest
 * Canvas, which records the rectangles, paths and glyphs drawn, with their colours and areas, and
 * can be read pixel by pixel. The tests compare those records with exact geometry and colours.
 * Sizes, thicknesses and minimum thumb lengths are fixed as numbers. Out-of-range input such as
 * NaN progress, empty thumbs and unknown arrow directions must draw nothing or only the
 * background.
 */
#include "tests/style/StyleTestSupport.h"

#include <limits>

using styletest::Canvas;
using styletest::StyleTest;

namespace
{
// The colours the default scheme is expected to use: accent for the filled part of a bar,
// barBackground for its track.
const juce::Colour accent (0xff0d6efd);
const juce::Colour barBackground (0xffd0d0d0);

// The text the framework's progress bar shows for a value.
juce::String percentageText (double progress)
{
    // A value from 0 to 1 gives its percentage rounded, e.g. 0.999 gives 99.9 and so 100%;
    // anything else, including NaN, which fails both comparisons, gives no text.
    if (progress >= 0.0 && progress <= 1.0)
        return juce::String (juce::roundToInt (progress * 100.0)) + "%";

    return {};
}
} // namespace

//==============================================================================
// Progress bars

TEST_F (StyleTest, ProgressBarFillAndText)
{
    struct Case
    {
        const char* name;
        int width, height;
        double progress;
        int filledWidth; // -1: nothing filled
        const char* text;
    };

    // The fill is drawn 99 wide for 0.999 of 100 pixels, so it drops the fraction while the text
    // rounds up to 100%. Negative and NaN values fill nothing, and values above 1, infinity
    // included, fill the whole bar.
    const Case cases[] = {
        { "empty", 200, 20, 0.0, 0, "0%" },
        { "half", 200, 20, 0.5, 100, "50%" },
        { "almost done", 100, 20, 0.999, 99, "100%" },
        { "done", 100, 20, 1.0, 100, "100%" },
        { "beyond the end", 100, 20, 1.5, 100, "" },
        { "huge", 100, 20, 1.0e300, 100, "" },
        { "infinite", 100, 20, std::numeric_limits<double>::infinity(), 100, "" },
        { "negative", 100, 20, -1.0, -1, "" },
        { "not a number", 100, 20, std::numeric_limits<double>::quiet_NaN(), -1, "" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        double value = c.progress;
        // The bar keeps a reference to value, so value must outlive it; drawProgressBar takes the
        // progress as a separate argument.
        juce::ProgressBar bar (value);
        bar.setSize (c.width, c.height);
        const auto text = percentageText (c.progress);
        EXPECT_EQ (juce::String (c.text), text);

        Canvas canvas (c.width, c.height);
        lf->drawProgressBar (canvas.graphics(), bar, c.width, c.height, c.progress, text);

        const auto rects = canvas.rects();
        // The first rectangle is the full track in the background colour in every case.
        ASSERT_GE (rects.size(), 1u);
        EXPECT_EQ (barBackground, rects[0].colour);

        if (c.filledWidth >= 0)
        {
            ASSERT_GE (rects.size(), 2u);
            EXPECT_EQ (accent, rects[1].colour);
            // The fill is clipped to the bar before comparison, so any part drawn outside the bar
            // is ignored.
            EXPECT_EQ (juce::Rectangle<float> (0.0f, 0.0f, (float) c.filledWidth, (float) c.height),
                       rects[1].area.getIntersection ({ 0.0f, 0.0f, (float) c.width, (float) c.height }));
        }
        else
        {
            EXPECT_EQ (1u, rects.size());
        }

        // Sharp corners, no inset.
        EXPECT_EQ (c.filledWidth > 0 ? accent : barBackground, canvas.pixel (0, 0));
        EXPECT_EQ (c.filledWidth > 0 ? accent : barBackground, canvas.pixel (0, c.height - 1));

        // Glyphs are drawn exactly when there is text.
        EXPECT_EQ (text.isEmpty(), canvas.glyphs().empty());
    }
}

TEST_F (StyleTest, ProgressBarTextIsWhiteAndSizedFromTheBar)
{
    for (auto height : { 20, 24, 40 })
    {
        SCOPED_TRACE (height);
        double value = 0.5;
        juce::ProgressBar bar (value);

        Canvas canvas (200, height);
        lf->drawProgressBar (canvas.graphics(), bar, 200, height, 0.5, "50%");

        const auto glyphs = canvas.glyphs();
        ASSERT_EQ (3u, glyphs.size());
        // The font height is 0.6 of the bar's height, e.g. 12 for a 20-pixel bar, and
        // embeddedFaceOf gives an empty name for it.
        EXPECT_NEAR ((float) height * 0.6f, glyphs[0].font.getHeight(), 0.001f);
        EXPECT_EQ (juce::String(), styletest::embeddedFaceOf (glyphs[0].font));
        EXPECT_EQ (juce::Colours::white, glyphs[0].colour);

        const auto width = glyphs[0].font.getStringWidthFloat ("50%");
        // The text is centred across the bar: on a 200-wide bar the first glyph starts at (200 -
        // text width) / 2, within one pixel.
        EXPECT_NEAR ((200.0f - width) / 2.0f, glyphs[0].area.getX(), 1.0f);
    }
}

TEST_F (StyleTest, ProgressBarColoursSetOnTheBarWin)
{
    double value = 0.5;
    juce::ProgressBar bar (value);
    bar.setColour (juce::ProgressBar::backgroundColourId, juce::Colours::black);
    bar.setColour (juce::ProgressBar::foregroundColourId, juce::Colours::green);
    // With colours set on the bar, the bar is reported opaque and those colours take the place of
    // the scheme's.
    EXPECT_TRUE (lf->isProgressBarOpaque (bar));

    Canvas canvas (100, 20);
    lf->drawProgressBar (canvas.graphics(), bar, 100, 20, 0.25, {});
    // At 0.25 of 100 pixels the fill ends at x 25, so x 10 shows the foreground and x 30 the
    // background.
    EXPECT_EQ (juce::Colours::green, canvas.pixel (10, 10));
    EXPECT_EQ (juce::Colours::black, canvas.pixel (30, 10));
}

//==============================================================================
// Table headers

TEST_F (StyleTest, TableHeaderIsWhiteWithALineAlongTheBottom)
{
    juce::TableHeaderComponent header;
    header.setSize (300, 28);

    Canvas canvas (300, 28);
    lf->drawTableHeaderBackground (canvas.graphics(), header);

    const juce::Colour line (0xffeff1f3);
    // Rows 0 to 25 are white and the last two rows of the 28-high header are the line colour, so
    // the line is two pixels thick along the bottom.
    for (auto x : { 0, 150, 299 })
    {
        SCOPED_TRACE (x);
        EXPECT_EQ (juce::Colours::white, canvas.pixel (x, 0));
        EXPECT_EQ (juce::Colours::white, canvas.pixel (x, 25));
        EXPECT_EQ (line, canvas.pixel (x, 26));
        EXPECT_EQ (line, canvas.pixel (x, 27));
    }
}

//==============================================================================
// Scroll bars

TEST_F (StyleTest, ScrollBarMetrics)
{
    EXPECT_FALSE (lf->areScrollbarButtonsVisible());
    EXPECT_EQ (nullptr, lf->getScrollbarEffect());
    // Buttons are hidden, no effect is used, and the default width is 12.
    EXPECT_EQ (12, lf->getDefaultScrollbarWidth());

    juce::ScrollBar vertical (true);
    vertical.setSize (12, 200);
    // The minimum thumb is twice the bar's thickness: 24 for a 12-wide vertical bar and 20 for a
    // 10-high horizontal one. The button size is the thickness plus 2, giving 14 and 12.
    EXPECT_EQ (24, lf->getMinimumScrollbarThumbSize (vertical));
    EXPECT_EQ (14, lf->getScrollbarButtonSize (vertical));

    juce::ScrollBar horizontal (false);
    horizontal.setSize (300, 10);
    EXPECT_EQ (20, lf->getMinimumScrollbarThumbSize (horizontal));
    EXPECT_EQ (12, lf->getScrollbarButtonSize (horizontal));
}

TEST_F (StyleTest, ScrollBarThumbIsAPill)
{
    struct Case
    {
        const char* name;
        int x, y, width, height;
        bool vertical;
        int thumbStart, thumbSize;
        juce::Rectangle<float> thumb;
    };

    // The thumb is inset on all sides by 2 up to a thickness of 15 and by 3 from 16. For example,
    // a 12-wide bar with a thumb at 50, 60 long, gives x 2, y 52, 8 by 56. The short 16-wide case
    // keeps an inset of 2, so a thumb shorter than the bar is thick also keeps the smaller inset;
    // offsets add to the position.
    const Case cases[] = {
        { "vertical, default width", 0, 0, 12, 200, true, 50, 60, { 2, 52, 8, 56 } },
        { "vertical, 15 wide", 0, 0, 15, 200, true, 50, 60, { 2, 52, 11, 56 } },
        { "vertical, 16 wide", 0, 0, 16, 200, true, 50, 60, { 3, 53, 10, 54 } },
        { "vertical, 16 wide but short", 0, 0, 16, 15, true, 0, 15, { 2, 2, 12, 11 } },
        { "vertical, offset", 4, 0, 12, 200, true, 10, 30, { 6, 12, 8, 26 } },
        { "horizontal", 0, 0, 200, 12, false, 30, 40, { 32, 2, 36, 8 } },
        { "horizontal, 20 high, offset", 0, 3, 200, 20, false, 30, 40, { 33, 6, 34, 14 } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::ScrollBar bar (c.vertical);
        // A yellow background lets the single background rectangle be told apart from the thumb.
        bar.setColour (juce::ScrollBar::backgroundColourId, juce::Colours::yellow);

        // Hover and press must not change the thumb's colour or shape.
        for (auto [over, down] : { std::pair { false, false }, std::pair { true, false }, std::pair { true, true } })
        {
            Canvas canvas (220, 220);
            lf->drawScrollbar (canvas.graphics(), bar, c.x, c.y, c.width, c.height, c.vertical, c.thumbStart, c.thumbSize, over, down);

            ASSERT_EQ (1u, canvas.rects().size());
            EXPECT_EQ (juce::Colours::yellow, canvas.rects()[0].colour);

            const auto paths = canvas.paths();
            ASSERT_EQ (1u, paths.size());
            EXPECT_EQ (juce::Colour (0xffe9ebee), paths[0].colour);
            EXPECT_EQ (c.thumb, paths[0].area);

            // Fully round ends: the corner radius is half the thickness.
            const auto& t = c.thumb;
            const auto radius = juce::jmin (t.getWidth(), t.getHeight()) / 2.0f;
            // A point 0.3 inside the corner falls outside a rounded end. The middle of the end
            // edge, one radius along, is inside; together these hold only when the radius is half
            // the thickness.
            EXPECT_FALSE (paths[0].path.contains (t.getX() + 0.3f, t.getY() + 0.3f));
            EXPECT_TRUE (paths[0].path.contains (t.getX() + radius, t.getY() + 0.3f) || ! c.vertical);
            EXPECT_TRUE (paths[0].path.contains (t.getX() + 0.3f, t.getY() + radius) || c.vertical);
            EXPECT_TRUE (paths[0].path.contains (t.getCentreX(), t.getCentreY()));
        }
    }
}

TEST_F (StyleTest, ScrollBarWithoutThumbDrawsItsBackgroundOnly)
{
    juce::ScrollBar bar (true);
    bar.setColour (juce::ScrollBar::backgroundColourId, juce::Colours::yellow);

    for (auto size : { 0, -5 })
    {
        Canvas canvas (12, 200);
        // A thumb size of 0 or less draws no thumb, just the background rectangle as one
        // operation.
        lf->drawScrollbar (canvas.graphics(), bar, 0, 0, 12, 200, true, 20, size, false, false);
        EXPECT_EQ (1u, canvas.ops().size());
    }

    // With the scheme's transparent background nothing at all is painted.
    juce::ScrollBar plain (true);
    Canvas canvas (12, 200);
    lf->drawScrollbar (canvas.graphics(), plain, 0, 0, 12, 200, true, 20, 0, false, false);
    EXPECT_TRUE (canvas.ops().empty());
}

TEST_F (StyleTest, ScrollBarButtonArrows)
{
    struct Case
    {
        int direction;
        juce::Rectangle<float> bounds; // in a 20 x 10 button
        juce::Point<float> tip;
    };

    // Judging by the tips in a 20 by 10 button, direction 0 points up, 1 right, 2 down and 3 left.
    // Up and down triangles are 16 by 5 with a margin of 2, and left and right ones are 10 by 8.
    const Case cases[] = {
        { 0, { 2, 2, 16, 5 }, { 10, 2 } },
        { 1, { 6, 1, 10, 8 }, { 16, 5 } },
        { 2, { 2, 3, 16, 5 }, { 10, 8 } },
        { 3, { 4, 1, 10, 8 }, { 4, 5 } },
    };

    const juce::Colour thumb (0xffe9ebee);

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.direction);

        for (auto down : { false, true })
        {
            juce::ScrollBar bar (true);
            Canvas canvas (20, 10);
            lf->drawScrollbarButton (canvas.graphics(), bar, 20, 10, c.direction, true, true, down);

            const auto paths = canvas.paths();
            ASSERT_EQ (1u, paths.size());
            // Pressing changes only the colour, to a contrasting shade of the thumb colour;
            // released, the arrow uses the thumb colour itself.
            EXPECT_EQ (down ? thumb.contrasting (0.2f) : thumb, paths[0].colour);

            const auto& b = paths[0].area;
            EXPECT_NEAR (c.bounds.getX(), b.getX(), 0.01f);
            EXPECT_NEAR (c.bounds.getY(), b.getY(), 0.01f);
            EXPECT_NEAR (c.bounds.getWidth(), b.getWidth(), 0.01f);
            EXPECT_NEAR (c.bounds.getHeight(), b.getHeight(), 0.01f);

            // The tip is a corner of the triangle: a point just inside it, towards the middle.
            const auto inwards = c.tip + (b.getCentre() - c.tip) * 0.1f;
            EXPECT_TRUE (paths[0].path.contains (inwards));
        }
    }

    // Directions outside 0 to 3 draw nothing at all.
    for (auto direction : { -1, 4, 7 })
    {
        juce::ScrollBar bar (true);
        Canvas canvas (20, 10);
        lf->drawScrollbarButton (canvas.graphics(), bar, 20, 10, direction, true, false, false);
        EXPECT_TRUE (canvas.ops().empty()) << direction;
    }
}
