/*
 * Checks the look-and-feel class itself rather than its drawing. It covers the shared instance and
 * how deletion clears it, the colour scheme it installs, and which colours it leaves to the base
 * style. It also covers how a component's own colour overrides it, how it resolves fonts to the
 * embedded faces, and its saturation rule for hovered and pressed colours. StyleTest tests use the
 * fixture's lf, while LookAndFeelClass tests build their own instances or use the singleton. Two
 * tests replace the default look-and-feel and restore it, clearing the typeface cache, so later
 * tests see the same setup.
 */
#include "tests/style/StyleTestSupport.h"

using styletest::StyleTest;

namespace
{
// One row of the expected scheme: colour id, exact ARGB value, and a name for failure traces.
struct ColourEntry
{
    int id;
    juce::uint32 argb;
    const char* name;
};

// Every colour the look-and-feel must specify, with its exact value. A fully transparent value
// still counts as specified and is checked like any other.
const ColourEntry colourScheme[] = {
    { juce::PopupMenu::textColourId, 0xff000000, "PopupMenu text" },
    { juce::PopupMenu::backgroundColourId, 0xffffffff, "PopupMenu background" },
    { juce::PopupMenu::highlightedTextColourId, 0xffffffff, "PopupMenu highlighted text" },
    { juce::PopupMenu::highlightedBackgroundColourId, 0xff0d6efd, "PopupMenu highlighted background" },
    { juce::TextButton::textColourOnId, 0xfff2f0ee, "TextButton text on" },
    { juce::TextButton::textColourOffId, 0xfff2f0ee, "TextButton text off" },
    { juce::TextButton::buttonColourId, 0xff0d6efd, "TextButton button" },
    { juce::TextButton::buttonOnColourId, 0xffe03931, "TextButton button on" },
    { juce::TextEditor::textColourId, 0xff545454, "TextEditor text" },
    { juce::TextEditor::outlineColourId, 0x00000000, "TextEditor outline" },
    { juce::TextEditor::shadowColourId, 0x00000000, "TextEditor shadow" },
    { juce::TextEditor::backgroundColourId, 0xffffffff, "TextEditor background" },
    { juce::TextEditor::focusedOutlineColourId, 0x00000000, "TextEditor focused outline" },
    { juce::TextEditor::highlightedTextColourId, 0xffffffff, "TextEditor highlighted text" },
    { juce::TextEditor::highlightColourId, 0xff0d6efd, "TextEditor highlight" },
    { juce::AlertWindow::backgroundColourId, 0xfff8f9fa, "AlertWindow background" },
    { juce::AlertWindow::textColourId, 0xff000000, "AlertWindow text" },
    { juce::AlertWindow::outlineColourId, 0xff666666, "AlertWindow outline" },
    { juce::Slider::thumbColourId, 0xff0d6efd, "Slider thumb" },
    { juce::Slider::trackColourId, 0xffffffff, "Slider track" },
    { juce::Slider::textBoxTextColourId, 0xff545454, "Slider text box text" },
    { juce::Slider::textBoxOutlineColourId, 0x00000000, "Slider text box outline" },
    { juce::Slider::textBoxBackgroundColourId, 0xffffffff, "Slider text box background" },
    { juce::Slider::textBoxHighlightColourId, 0xff0d6efd, "Slider text box highlight" },
    { juce::Slider::rotarySliderFillColourId, 0xffffffff, "Slider rotary fill" },
    { juce::ProgressBar::backgroundColourId, 0xffd0d0d0, "ProgressBar background" },
    { juce::ProgressBar::foregroundColourId, 0xff0d6efd, "ProgressBar foreground" },
    { juce::ComboBox::backgroundColourId, 0xffffffff, "ComboBox background" },
    { juce::ComboBox::buttonColourId, 0xff0d6efd, "ComboBox button" },
    { juce::ComboBox::outlineColourId, 0x00000000, "ComboBox outline" },
    { juce::ComboBox::arrowColourId, 0xffffffff, "ComboBox arrow" },
    { juce::Label::textColourId, 0xff545454, "Label text" },
    { juce::Label::backgroundColourId, 0x00000000, "Label background" },
    { juce::ListBox::backgroundColourId, 0x00ffffff, "ListBox background" },
    { juce::ListBox::outlineColourId, 0xb2808080, "ListBox outline" },
    { juce::ListBox::textColourId, 0xff000000, "ListBox text" },
    { juce::ScrollBar::backgroundColourId, 0x00000000, "ScrollBar background" },
    { juce::ScrollBar::thumbColourId, 0xffe9ebee, "ScrollBar thumb" },
    { juce::ScrollBar::trackColourId, 0xffffffff, "ScrollBar track" },
    { juce::ToggleButton::textColourId, 0xff545454, "ToggleButton text" },
};
} // namespace

TEST (LookAndFeelClass, SingletonIsSharedAndClearedWhenDeleted)
{
    auto* first = QuorvelLookAndFeel::getInstance();
    EXPECT_EQ (first, QuorvelLookAndFeel::getInstance());
    EXPECT_EQ (first, QuorvelLookAndFeel::getInstanceWithoutCreating());

    // Recorded before deletion, because afterwards the pointer refers to a destroyed object.
    const auto wasDefault = &juce::LookAndFeel::getDefaultLookAndFeel() == first;
    // Deleting the singleton directly must reset the stored instance to null.
    delete first;
    EXPECT_EQ (nullptr, QuorvelLookAndFeel::getInstanceWithoutCreating());

    // A new one may be made after deletion.
    auto* second = QuorvelLookAndFeel::getInstance();
    ASSERT_NE (nullptr, second);
    EXPECT_EQ (second, QuorvelLookAndFeel::getInstanceWithoutCreating());

    // If the deleted instance was the default look-and-feel, the new one takes its place. Cached
    // typefaces, which may have come from the deleted one, are dropped so later tests draw through
    // a live object.
    if (wasDefault)
    {
        juce::LookAndFeel::setDefaultLookAndFeel (second);
        juce::Typeface::clearTypefaceCache();
    }
}

TEST (LookAndFeelClass, DeletingAnotherInstanceLeavesTheSingletonAlone)
{
    auto* shared = QuorvelLookAndFeel::getInstance();
    {
        // A separately constructed instance is destroyed at the end of this block, and its
        // destructor must not clear the shared instance.
        QuorvelLookAndFeel other;
    }
    EXPECT_EQ (shared, QuorvelLookAndFeel::getInstanceWithoutCreating());
}

TEST (LookAndFeelClass, ColourSchemeHasAllFortyEntries)
{
    QuorvelLookAndFeel lf;
    // Pins the table at 40 rows, so a row dropped from it fails here instead of going unchecked.
    ASSERT_EQ (40u, std::size (colourScheme));

    for (auto& entry : colourScheme)
    {
        SCOPED_TRACE (entry.name);
        // isColourSpecified shows the value is set on this look-and-feel, not merely inherited
        // with the same value.
        EXPECT_TRUE (lf.isColourSpecified (entry.id));
        EXPECT_EQ (juce::Colour (entry.argb), lf.findColour (entry.id));
    }
}

TEST (LookAndFeelClass, OtherColoursKeepTheBaseValues)
{
    QuorvelLookAndFeel lf;
    juce::LookAndFeel_V2 base;

    // Colours outside the scheme must read the same as on a plain LookAndFeel_V2.
    for (auto id : { (int) juce::TooltipWindow::backgroundColourId, (int) juce::TooltipWindow::textColourId, (int) juce::TooltipWindow::outlineColourId, (int) juce::Label::outlineColourId, (int) juce::Slider::backgroundColourId, (int) juce::ResizableWindow::backgroundColourId })
    {
        SCOPED_TRACE (id);
        EXPECT_EQ (base.findColour (id), lf.findColour (id));
    }

    // An id that nobody sets reads black.
    EXPECT_EQ (juce::Colours::black, lf.findColour (0x7ff0001));
}

TEST (LookAndFeelClass, CopiedAccentColoursAreMadeOnceAtConstruction)
{
    // After these two colours change, the six accent ids and the Slider text box text below must
    // keep their original values, so they do not follow later edits.
    QuorvelLookAndFeel lf;
    lf.setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colours::green);
    lf.setColour (juce::TextEditor::textColourId, juce::Colours::green);

    for (auto id : { (int) juce::TextButton::buttonColourId, (int) juce::TextEditor::highlightColourId, (int) juce::Slider::thumbColourId, (int) juce::ProgressBar::foregroundColourId, (int) juce::ComboBox::buttonColourId, (int) juce::Slider::textBoxHighlightColourId })
        EXPECT_EQ (juce::Colour (0xff0d6efd), lf.findColour (id));

    EXPECT_EQ (juce::Colour (0xff545454), lf.findColour (juce::Slider::textBoxTextColourId));
}

TEST (LookAndFeelClass, AComponentsOwnColourWins)
{
    QuorvelLookAndFeel lf;
    juce::TextButton button;
    // A colour set on the component is found before the look-and-feel's, so orange replaces the
    // scheme value.
    button.setLookAndFeel (&lf);
    EXPECT_EQ (juce::Colour (0xff0d6efd), button.findColour (juce::TextButton::buttonColourId));
    button.setColour (juce::TextButton::buttonColourId, juce::Colours::orange);
    EXPECT_EQ (juce::Colours::orange, button.findColour (juce::TextButton::buttonColourId));
    // Detaches so the button no longer refers to lf.
    button.setLookAndFeel (nullptr);
}

TEST_F (StyleTest, EmbeddedFacesAreLoadedWithTheirFamilyName)
{
    struct Case
    {
        int style;
        const char* styleName;
    };

    for (auto c : { Case { juce::Font::plain, "Regular" },
                    Case { juce::Font::italic, "Italic" },
                    Case { juce::Font::bold, "Bold" },
                    Case { juce::Font::bold | juce::Font::italic, "Bold Italic" } })
    {
        SCOPED_TRACE (c.styleName);
        // A request by family name and style must return the matching embedded face, which still
        // reports the family name along with the style's face name.
        auto face = lf->getTypefaceForFont (juce::Font ("Source Sans Pro", 12.0f, c.style));
        ASSERT_NE (nullptr, face);
        EXPECT_EQ (juce::String ("Source Sans Pro"), face->getName());
        EXPECT_EQ (juce::String (c.styleName), face->getStyle());
    }
}

TEST_F (StyleTest, TypefaceLookupByNameAndStyle)
{
    struct Case
    {
        juce::String name;
        int style;
        const char* expectedFace; // empty: the inherited lookup
    };

    // Only the exact family name, with its letter case and spacing, selects an embedded face.
    // Underlined has no face of its own and maps to Regular. Any other name, the empty name and
    // the default sans-serif name go to the inherited lookup.
    const Case cases[] = {
        { "Source Sans Pro", juce::Font::plain, "Regular" },
        { "Source Sans Pro", juce::Font::italic, "Italic" },
        { "Source Sans Pro", juce::Font::bold, "Bold" },
        { "Source Sans Pro", juce::Font::bold | juce::Font::italic, "Bold Italic" },
        { "Source Sans Pro", juce::Font::underlined, "Regular" },
        { "source sans pro", juce::Font::plain, "" },
        { "Source Sans Pro ", juce::Font::plain, "" },
        { "", juce::Font::plain, "" },
        { juce::Font::getDefaultSansSerifFontName(), juce::Font::plain, "" },
        { juce::Font::getDefaultSansSerifFontName(), juce::Font::bold, "" },
        { "DejaVu Sans", juce::Font::plain, "" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name + " / " + juce::String (c.style));
        juce::Font font (15.0f, c.style);
        font.setTypefaceName (c.name);
        EXPECT_EQ (juce::String (c.expectedFace), styletest::embeddedFaceOf (font));
    }
}

TEST_F (StyleTest, AFontNamedAfterTheFaceDrawsWithTheEmbeddedFace)
{
    // makeFont gives a font with the family name and the requested height, which resolves to the
    // embedded Regular face while lf is the default.
    auto font = QuorvelLookAndFeel::makeFont (20.0f);
    EXPECT_EQ (juce::String ("Source Sans Pro"), font.getTypefaceName());
    EXPECT_EQ (20.0f, font.getHeight());
    EXPECT_EQ (juce::String ("Regular"), styletest::embeddedFaceOf (font));

    // Without the look-and-feel as the default, the same name falls back to a system face.
    juce::LookAndFeel_V2 other;
    juce::LookAndFeel::setDefaultLookAndFeel (&other);
    // Clearing the cache makes the next lookup go through the newly set default instead of
    // returning a face cached from lf.
    juce::Typeface::clearTypefaceCache();
    const auto fallback = juce::Font ("Source Sans Pro", 20.0f, juce::Font::plain).getTypefacePtr();
    // Restores lf as the default and clears the cache again so later tests resolve fonts through
    // lf.
    juce::LookAndFeel::setDefaultLookAndFeel (lf);
    juce::Typeface::clearTypefaceCache();

    EXPECT_NE (fallback, lf->getTypefaceForFont (font));
}

TEST (LookAndFeelClass, StateRuleForPressedAndHoveredColours)
{
    struct Case
    {
        juce::uint32 colour;
        bool over, down;
        float saturationFactor;
    };

    // Rows cover each over/down mix, a half-transparent colour, a second hue, two zero-saturation
    // greys, and a fully saturated colour where 1.3 must clamp to 1.
    const Case cases[] = {
        { 0xff0d6efd, false, false, 1.0f },
        { 0xff0d6efd, false, true, 0.9f },
        { 0xff0d6efd, true, false, 1.3f },
        { 0xff0d6efd, true, true, 0.9f },
        { 0x800d6efd, true, false, 1.3f },
        { 0xffe03931, false, true, 0.9f },
        { 0xff808080, true, false, 1.0f },
        { 0xff808080, false, true, 1.0f },
        { 0xff000000, true, false, 1.0f },
        { 0xffff0000, true, false, 1.0f }, // already fully saturated
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String::toHexString ((int) c.colour) + (c.over ? " over" : "") + (c.down ? " down" : ""));
        const juce::Colour in (c.colour);
        const auto out = QuorvelLookAndFeel::stateAdjustedColour (in, c.over, c.down);

        // Only saturation may change: brightness and alpha are kept. Hue is kept too wherever it
        // is defined, that is, when saturation is above zero.
        EXPECT_NEAR (juce::jmin (1.0f, in.getSaturation() * c.saturationFactor), out.getSaturation(), 0.01f);
        EXPECT_NEAR (in.getBrightness(), out.getBrightness(), 0.01f);
        EXPECT_EQ (in.getAlpha(), out.getAlpha());

        if (in.getSaturation() > 0.0f)
            EXPECT_NEAR (in.getHue(), out.getHue(), 0.01f);

        // Pressed wins over hovered: down alone or with over gives 0.9, over alone gives 1.3,
        // neither gives 1.0. For example, 0x800d6efd when hovered keeps alpha 0x80 with its
        // saturation times 1.3.
        EXPECT_EQ (in.withMultipliedSaturation (c.down ? 0.9f : c.over ? 1.3f
                                                                       : 1.0f),
                   out);
    }
}
