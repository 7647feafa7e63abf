/*
 * Sets up the shared look-and-feel. The constructor fills the colour table and loads four embedded
 * Source Sans Pro faces. getTypefaceForFont maps fonts named faceName onto those faces, and
 * makeFont builds such fonts for the drawing methods in the other source files.
 * stateAdjustedColour is the common hover and press tint. The single instance comes from the
 * singleton macros and clears itself from them when deleted.
 */
#include "style/QuorvelLookAndFeel.h"

#include "FerrowinBinaryData.h"

// Defines getInstance and the instance pointer that the destructor clears.
JUCE_IMPLEMENT_SINGLETON (QuorvelLookAndFeel)

const char* const QuorvelLookAndFeel::faceName = "Source Sans Pro";

namespace
{
// The accent blue; buttons, text highlights, slider thumbs, the progress fill and combo-box
// buttons read it back through the popup-menu highlight entry.
const juce::uint32 accentColour = 0xff0d6efd;
}

QuorvelLookAndFeel::QuorvelLookAndFeel()
{
    using juce::Colour;

    // The order matters: entries copied from an earlier one read it back from the table.
    setColour (juce::PopupMenu::textColourId, Colour (0xff000000));
    setColour (juce::PopupMenu::backgroundColourId, Colour (0xffffffff));
    setColour (juce::PopupMenu::highlightedTextColourId, Colour (0xffffffff));
    setColour (juce::PopupMenu::highlightedBackgroundColourId, Colour (accentColour));
    setColour (juce::TextButton::textColourOnId, Colour (0xfff2f0ee));
    setColour (juce::TextButton::textColourOffId, Colour (0xfff2f0ee));
    // Reads the accent from the entry set just above; placed before that line it would read
    // whatever the table held then.
    setColour (juce::TextButton::buttonColourId, findColour (juce::PopupMenu::highlightedBackgroundColourId));
    setColour (juce::TextButton::buttonOnColourId, Colour (0xffe03931));
    setColour (juce::TextEditor::textColourId, Colour (0xff545454));
    setColour (juce::TextEditor::outlineColourId, Colour (0x00000000));
    setColour (juce::TextEditor::shadowColourId, Colour (0x00000000));
    setColour (juce::TextEditor::backgroundColourId, Colour (0xffffffff));
    setColour (juce::TextEditor::focusedOutlineColourId, Colour (0x00000000));
    setColour (juce::TextEditor::highlightedTextColourId, Colour (0xffffffff));
    setColour (juce::TextEditor::highlightColourId, findColour (juce::PopupMenu::highlightedBackgroundColourId));
    setColour (juce::AlertWindow::backgroundColourId, Colour (0xfff8f9fa));
    setColour (juce::AlertWindow::textColourId, Colour (0xff000000));
    setColour (juce::AlertWindow::outlineColourId, Colour (0xff666666));
    setColour (juce::Slider::thumbColourId, findColour (juce::PopupMenu::highlightedBackgroundColourId));
    setColour (juce::Slider::trackColourId, Colour (0xffffffff));
    // The slider text-box entries copy the text-editor ones set earlier, so the two kinds of field
    // look alike.
    setColour (juce::Slider::textBoxTextColourId, findColour (juce::TextEditor::textColourId));
    setColour (juce::Slider::textBoxOutlineColourId, findColour (juce::TextEditor::outlineColourId));
    setColour (juce::Slider::textBoxBackgroundColourId, Colour (0xffffffff));
    setColour (juce::Slider::textBoxHighlightColourId, findColour (juce::TextEditor::highlightColourId));
    setColour (juce::Slider::rotarySliderFillColourId, Colour (0xffffffff));
    setColour (juce::ProgressBar::backgroundColourId, Colour (0xffd0d0d0));
    setColour (juce::ProgressBar::foregroundColourId, findColour (juce::PopupMenu::highlightedBackgroundColourId));
    setColour (juce::ComboBox::backgroundColourId, Colour (0xffffffff));
    setColour (juce::ComboBox::buttonColourId, findColour (juce::PopupMenu::highlightedBackgroundColourId));
    setColour (juce::ComboBox::outlineColourId, Colour (0x00000000));
    setColour (juce::ComboBox::arrowColourId, Colour (0xffffffff));
    setColour (juce::Label::textColourId, Colour (0xff545454));
    setColour (juce::Label::backgroundColourId, Colour (0x00000000));
    setColour (juce::ListBox::backgroundColourId, Colour (0x00ffffff));
    setColour (juce::ListBox::outlineColourId, Colour (0xb2808080));
    setColour (juce::ListBox::textColourId, Colour (0xff000000));
    setColour (juce::ScrollBar::backgroundColourId, Colour (0x00000000));
    setColour (juce::ScrollBar::thumbColourId, Colour (0xffe9ebee));
    setColour (juce::ScrollBar::trackColourId, Colour (0xffffffff));
    // Toggle-button text takes the label text colour set above.
    setColour (juce::ToggleButton::textColourId, findColour (juce::Label::textColourId));

    // Each face is built from font data embedded in the binary; getTypefaceForFont uses them only
    // if all four were created.
    regularTypeface = juce::Typeface::createSystemTypefaceFor (FerrowinBinaryData::SourceSansProRegular_ttf,
                                                               (size_t) FerrowinBinaryData::SourceSansProRegular_ttfSize);
    italicTypeface = juce::Typeface::createSystemTypefaceFor (FerrowinBinaryData::SourceSansProIt_ttf,
                                                              (size_t) FerrowinBinaryData::SourceSansProIt_ttfSize);
    boldTypeface = juce::Typeface::createSystemTypefaceFor (FerrowinBinaryData::SourceSansProBold_ttf,
                                                            (size_t) FerrowinBinaryData::SourceSansProBold_ttfSize);
    boldItalicTypeface = juce::Typeface::createSystemTypefaceFor (FerrowinBinaryData::SourceSansProBoldIt_ttf,
                                                                  (size_t) FerrowinBinaryData::SourceSansProBoldIt_ttfSize);
}

QuorvelLookAndFeel::~QuorvelLookAndFeel()
{
    // Clears the singleton pointer first, so getInstance no longer hands out this object while it
    // is being destroyed.
    clearSingletonInstance();

    // Drops the references to the faces in reverse order of creation.
    boldItalicTypeface = nullptr;
    boldTypeface = nullptr;
    italicTypeface = nullptr;
    regularTypeface = nullptr;
}

juce::Typeface::Ptr QuorvelLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    // If any face failed to load, every font goes to the base class.
    if (regularTypeface != nullptr && italicTypeface != nullptr && boldTypeface != nullptr
        && boldItalicTypeface != nullptr)
    {
        const auto& name = font.getTypefaceName();

        // A font asks for the embedded faces by carrying the regular face's own name, which
        // makeFont sets through faceName; an empty name never matches.
        if (name.isNotEmpty() && name == regularTypeface->getName())
        {
            // Bold and italic together is tested first, since either test alone would also catch
            // it.
            if (font.isBold() && font.isItalic())
                return boldItalicTypeface;

            if (font.isBold())
                return boldTypeface;

            if (font.isItalic())
                return italicTypeface;

            return regularTypeface;
        }
    }

    return juce::LookAndFeel::getTypefaceForFont (font);
}

juce::Colour QuorvelLookAndFeel::stateAdjustedColour (juce::Colour colour, bool isMouseOver, bool isPressed)
{
    // Pressing wins over hovering. For a saturation of 0.5, pressed gives 0.45 and hovered 0.65.
    if (isPressed)
        return colour.withMultipliedSaturation (0.9f);

    if (isMouseOver)
        return colour.withMultipliedSaturation (1.3f);

    return colour;
}

juce::Font QuorvelLookAndFeel::makeFont (float height)
{
    // Only the height and typeface name are set, so the style stays plain and getTypefaceForFont
    // picks the regular embedded face.
    juce::Font font (height);
    font.setTypefaceName (faceName);
    return font;
}
