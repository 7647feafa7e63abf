/*
 * Checks the menu-related drawing of the look-and-feel: the fonts it returns, popup menu
 * backgrounds and items, menu bar backgrounds and items, and combo boxes. Most tests call a
 * drawing method of lf directly into a Canvas with explicit sizes and flags. They then inspect the
 * recorded rectangles, paths, glyphs and pixels. The last test paints a real ComboBox, so the
 * component's own layout of field and button is covered as well.
 */
#include "tests/style/StyleTestSupport.h"

using styletest::Canvas;
using styletest::StyleTest;

namespace
{
// accent is the scheme's button colour; menuBarGrey fills the bar and its active items.
const juce::Colour accent (0xff0d6efd);
const juce::Colour menuBarGrey (0xff5d5d5d);
} // namespace

TEST_F (StyleTest, FontsOfTheStyle)
{
    juce::MenuBarComponent bar;
    juce::Slider slider;

    struct Case
    {
        const char* name;
        juce::Font font;
        float height;
        const char* face;
    };

    // Every menu, slider popup and alert font is 18 high in the Regular face, except the alert
    // captions at 16 and the alert title, which is 19.8 high in Bold.
    const Case cases[] = {
        { "popup menu", lf->getPopupMenuFont(), 18.0f, "Regular" },
        { "menu bar", lf->getMenuBarFont (bar, 0, "File"), 18.0f, "Regular" },
        { "slider popup", lf->getSliderPopupFont (slider), 18.0f, "Regular" },
        { "alert message", lf->getAlertWindowMessageFont(), 18.0f, "Regular" },
        { "alert captions", lf->getAlertWindowFont(), 16.0f, "Regular" },
        { "alert title", lf->getAlertWindowTitleFont(), 19.8f, "Bold" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_NEAR (c.height, c.font.getHeight(), 0.001f);
        EXPECT_EQ (juce::String (c.face), styletest::embeddedFaceOf (c.font));
    }
}

//==============================================================================
// Popup menus

TEST_F (StyleTest, PopupMenuBackgroundHasAFrameOnEveryEdge)
{
    // The options variant must draw exactly what the plain call draws.
    for (auto withOptions : { false, true })
    {
        SCOPED_TRACE (withOptions ? "through the options variant" : "direct");
        Canvas canvas (120, 80);

        if (withOptions)
            lf->drawPopupMenuBackgroundWithOptions (canvas.graphics(), 120, 80, juce::PopupMenu::Options());
        else
            lf->drawPopupMenuBackground (canvas.graphics(), 120, 80);

        const auto frame = juce::Colour (0xff000000).withAlpha ((juce::uint8) 0x99);
        const auto rects = canvas.rects();
        // One white fill, then one frame rectangle per edge, each in black at alpha 0x99.
        ASSERT_EQ (5u, rects.size());
        EXPECT_EQ (juce::Colours::white, rects[0].colour);

        for (size_t i = 1; i < rects.size(); ++i)
            EXPECT_EQ (frame, rects[i].colour);

        // Where a frame edge lies over the white fill, the pixel blends to white overlaid with the
        // frame colour. The midpoint of each edge is checked to within 2 per channel.
        const auto onWhite = juce::Colours::white.overlaidWith (frame);
        for (auto [x, y] : { std::pair { 60, 0 }, std::pair { 60, 79 }, std::pair { 0, 40 }, std::pair { 119, 40 } })
            EXPECT_TRUE (styletest::closeTo (onWhite, canvas.pixel (x, y), 2)) << x << ", " << y;

        // The centre and the pixel one step in from the corner stay pure white, so the frame is a
        // single pixel wide.
        EXPECT_EQ (juce::Colours::white, canvas.pixel (60, 40));
        EXPECT_EQ (juce::Colours::white, canvas.pixel (1, 1));
    }
}

TEST_F (StyleTest, PopupMenuItemsUseTheMenuFont)
{
    Canvas canvas (200, 30);
    // Arguments: the item area, not a separator, active, not highlighted, not ticked, no submenu,
    // text "Copy", no shortcut, no icon, and no text colour override.
    lf->drawPopupMenuItem (canvas.graphics(), { 0, 0, 200, 30 }, false, true, false, false, false, "Copy", "", nullptr, nullptr);

    ASSERT_FALSE (canvas.glyphs().empty());
    EXPECT_EQ (18.0f, canvas.glyphs()[0].font.getHeight());
    EXPECT_EQ (juce::String ("Regular"), styletest::embeddedFaceOf (canvas.glyphs()[0].font));
    // With no override and no highlight, the text takes the scheme's PopupMenu text colour.
    EXPECT_EQ (juce::Colours::black, canvas.glyphs()[0].colour);
}

//==============================================================================
// Menu bars

TEST_F (StyleTest, MenuBarBackgroundIsDarkGrey)
{
    juce::MenuBarComponent bar;
    Canvas canvas (300, 24);
    lf->drawMenuBarBackground (canvas.graphics(), 300, 24, true, bar);
    // Both opposite corners show the same grey, so the whole bar is one flat fill.
    EXPECT_EQ (menuBarGrey, canvas.pixel (0, 0));
    EXPECT_EQ (menuBarGrey, canvas.pixel (299, 23));
}

TEST_F (StyleTest, MenuBarItemStates)
{
    struct Case
    {
        const char* name;
        // enabled is applied to the bar's parent window; over and open are the hover and open
        // flags; filled says whether the grey item background must appear.
        bool enabled, over, open;
        bool filled;
    };

    // The grey fill appears only when the bar is enabled and the item is hovered or open.
    // Disabling the parent suppresses it in both cases.
    const Case cases[] = {
        { "idle", true, false, false, false },
        { "hovered", true, true, false, true },
        { "open", true, false, true, true },
        { "disabled, hovered", false, true, false, false },
        { "disabled, open", false, false, true, false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::Component window;
        juce::MenuBarComponent bar;
        window.addAndMakeVisible (bar);
        window.setEnabled (c.enabled);

        Canvas canvas (60, 24);
        // Item index 0 with the mouse over the bar, in a 60 x 24 item.
        lf->drawMenuBarItem (canvas.graphics(), 60, 24, 0, "File", c.over, c.open, true, bar);

        EXPECT_EQ (c.filled ? menuBarGrey : juce::Colours::transparentBlack, canvas.pixel (1, 1));

        const auto glyphs = canvas.glyphs();
        // "File" gives four glyphs, white in every state.
        ASSERT_EQ (4u, glyphs.size());
        EXPECT_EQ (juce::Colours::white, glyphs[0].colour);
        EXPECT_EQ (18.0f, glyphs[0].font.getHeight());
        EXPECT_EQ (juce::String ("Regular"), styletest::embeddedFaceOf (glyphs[0].font));

        const auto width = glyphs[0].font.getStringWidthFloat ("File");
        // Centred horizontally: the first glyph starts at (60 - width) / 2, within 0.6 pixels.
        EXPECT_NEAR ((60.0f - width) / 2.0f, glyphs[0].area.getX(), 0.6f);
    }
}

//==============================================================================
// Combo boxes

TEST_F (StyleTest, ComboBoxFontHeight)
{
    // The font is 0.85 of the box height, capped at 14. So 10 gives 8.5 and 16 gives 13.6, while
    // 17 would give 14.45 and is capped, as is 30.
    for (auto [height, fontHeight] : { std::pair { 10, 8.5f }, std::pair { 16, 13.6f }, std::pair { 17, 14.0f }, std::pair { 30, 14.0f } })
    {
        SCOPED_TRACE (height);
        juce::ComboBox box;
        box.setSize (100, height);
        const auto font = lf->getComboBoxFont (box);
        EXPECT_NEAR (fontHeight, font.getHeight(), 0.0001f);
        EXPECT_EQ (juce::String ("Regular"), styletest::embeddedFaceOf (font));
    }
}

TEST_F (StyleTest, ComboBoxFieldButtonAndArrows)
{
    struct Case
    {
        const char* name;
        bool enabled, down;
        juce::Colour buttonColour; // set on the box
        juce::Colour button, arrows;
    };

    const auto grey = juce::Colour (0xff808080);
    // Pressing scales the button's saturation by 0.9, which leaves the grey unchanged. Disabling
    // sets the button's alpha to 0x80 and draws the arrows white at 0.3 of their alpha.
    const Case cases[] = {
        { "idle", true, false, accent, accent, juce::Colours::white },
        { "pressed", true, true, accent, accent.withMultipliedSaturation (0.9f), juce::Colours::white },
        { "grey, pressed", true, true, grey, grey, juce::Colours::white },
        { "disabled", false, false, accent, accent.withAlpha ((juce::uint8) 0x80), juce::Colours::white.withMultipliedAlpha (0.3f) },
        { "disabled, pressed", false, true, accent, accent.withMultipliedSaturation (0.9f).withAlpha ((juce::uint8) 0x80), juce::Colours::white.withMultipliedAlpha (0.3f) },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::ComboBox box;
        box.setSize (96, 24);
        box.setColour (juce::ComboBox::buttonColourId, c.buttonColour);
        // A red outline colour makes the outline's four rectangles identifiable.
        box.setColour (juce::ComboBox::outlineColourId, juce::Colours::red);
        box.setEnabled (c.enabled);

        Canvas canvas (96, 24);
        // The button area is passed explicitly: x 76, y 0, 20 x 24, at the right edge of a 96-wide
        // box.
        lf->drawComboBox (canvas.graphics(), 96, 24, c.down, 76, 0, 20, 24, box);

        const auto paths = canvas.paths();
        ASSERT_EQ (3u, paths.size());

        // The field: from 2 pixels in to where the button starts.
        EXPECT_EQ (juce::Colours::white, paths[0].colour);
        EXPECT_EQ (juce::Rectangle<float> (2, 0, 74, 24), paths[0].area);

        // The outline of the whole box.
        EXPECT_EQ (4u, canvas.rects().size());
        for (auto& r : canvas.rects())
            EXPECT_EQ (juce::Colours::red, r.colour);

        EXPECT_EQ (c.button, paths[1].colour);
        EXPECT_EQ (juce::Rectangle<float> (76, 0, 20, 24), paths[1].area);

        // Two triangles: apex (86, 6) over a base at y 10.8 from x 82 to 90, and apex (86, 18)
        // under a base at y 13.2.
        EXPECT_EQ (c.arrows, paths[2].colour);
        const auto& arrows = paths[2].path;
        EXPECT_NEAR (82.0f, paths[2].area.getX(), 0.01f);
        // The arrows are 8 wide, centred on the button's middle at 76 + 20 / 2 = 86.
        EXPECT_NEAR (90.0f, paths[2].area.getRight(), 0.01f);
        EXPECT_NEAR (6.0f, paths[2].area.getY(), 0.01f);
        EXPECT_NEAR (18.0f, paths[2].area.getBottom(), 0.01f);
        // (86, 10) lies inside the upper triangle and (86, 12) in the gap between the two bases at
        // 10.8 and 13.2. (82.5, 7) and (82.5, 17) fall outside the slanted sides, and (86, 14)
        // lies inside the lower triangle.
        EXPECT_TRUE (arrows.contains (86.0f, 10.0f));
        EXPECT_FALSE (arrows.contains (86.0f, 12.0f));
        EXPECT_FALSE (arrows.contains (82.5f, 7.0f));
        EXPECT_TRUE (arrows.contains (86.0f, 14.0f));
        EXPECT_FALSE (arrows.contains (82.5f, 17.0f));
    }
}

TEST_F (StyleTest, ComboBoxPaintsItsFieldUpToTheButton)
{
    juce::ComboBox box;
    box.setBounds (0, 0, 150, 24);
    box.addItem ("One", 1);
    box.setSelectedId (1);

    Canvas canvas (150, 24);
    styletest::paintInto (canvas, box);

    ASSERT_GE (canvas.paths().size(), 3u);
    const auto field = canvas.paths()[0].area;
    const auto button = canvas.paths()[1].area;
    // When the component paints itself, the field still starts 2 pixels in and ends exactly where
    // the button begins, and the button runs to the right edge at 150.
    EXPECT_EQ (2.0f, field.getX());
    EXPECT_EQ (button.getX(), field.getRight());
    EXPECT_EQ (150.0f, button.getRight());

    // The text is a label, drawn in the embedded face.
    ASSERT_FALSE (canvas.glyphs().empty());
    EXPECT_EQ (juce::String ("Regular"), styletest::embeddedFaceOf (canvas.glyphs()[0].font));
}
