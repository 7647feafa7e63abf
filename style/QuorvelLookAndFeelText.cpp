/*
 * Draws labels, text editors, tooltips and alert boxes, and supplies their fonts. getLabelFont
 * sets the typeface to faceName and fits the height between a floor of 18 and the label's inner
 * height; drawLabel builds on that font. A label being edited draws only its outline, leaving the
 * text to the editor. drawAlertBox picks an embedded image by alert type and moves the message
 * right by the image's width.
 */
#include "style/QuorvelLookAndFeel.h"

#include "FerrowinBinaryData.h"

//==============================================================================
// Labels: text in the embedded faces, at least 18 high where the label is tall enough; editable
// labels look like input fields.

juce::Font QuorvelLookAndFeel::getLabelFont (juce::Label& label)
{
    auto font = label.getFont();
    font.setTypefaceName (faceName);
    // The floor is applied first and the inner-height cap second, so in a short label the cap
    // wins. A 12-high font in a 16-pixel label with 2-pixel top and bottom borders ends at 12, not
    // 18.
    font.setHeight (juce::jmax (font.getHeight(), 18.0f));

    const auto border = getLabelBorderSize (label);
    const auto innerHeight = (float) (label.getHeight() - border.getTop() - border.getBottom());
    font.setHeight (juce::jmin (font.getHeight(), innerHeight));

    return font;
}

void QuorvelLookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    const auto width = label.getWidth();
    const auto height = label.getHeight();

    if (label.isBeingEdited())
    {
        // While editing, a disabled label draws nothing at all.
        if (label.isEnabled())
        {
            g.setColour (label.findColour (juce::Label::outlineColourId));
            g.drawRect (0, 0, width, height, 1);
        }

        return;
    }

    const auto alpha = label.isEnabled() ? 1.0f : 0.5f;

    auto font = getLabelFont (label);

    // A label named "small" draws at 80% of the fitted height; the fit is not applied again, so
    // this can only shrink the text.
    if (label.getName() == "small")
        font.setHeight (font.getHeight() * 0.8f);

    g.setFont (font);

    // An editable label takes the text editor's background colour in a rounded shape, so it looks
    // like the editor that replaces it during editing.
    if (label.isEditable())
    {
        g.setColour (label.findColour (juce::TextEditor::backgroundColourId));
        g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, 4.0f);
    }
    else
    {
        g.fillAll (label.findColour (juce::Label::backgroundColourId));
    }

    g.setColour (label.findColour (juce::Label::textColourId).withMultipliedAlpha (alpha));

    const auto border = label.getBorderSize();
    const juce::Rectangle<int> textArea (border.getLeft(), border.getTop(), width - border.getLeftAndRight(), height - border.getTopAndBottom());
    // As many lines as whole font heights fit, but at least one: a 40-pixel text area with an
    // 18-pixel font allows 2 lines.
    const auto maxLines = juce::jmax (1, (int) ((float) textArea.getHeight() / font.getHeight()));

    g.drawFittedText (label.getText(), textArea, label.getJustificationType(), maxLines, label.getMinimumHorizontalScale());

    // The outline is drawn last, over the background and text, and fades with the text when the
    // label is disabled.
    g.setColour (label.findColour (juce::Label::outlineColourId).withMultipliedAlpha (alpha));
    g.drawRect (0, 0, width, height, 1);
}

//==============================================================================
// Text editors: a white rounded field; a focused, editable editor gets a 2-pixel frame in its
// focus colour, which the panels use to mark a field that fails its check.

void QuorvelLookAndFeel::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    g.setColour (editor.findColour (juce::TextEditor::backgroundColourId));
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, 4.0f);
}

void QuorvelLookAndFeel::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    // A disabled editor gets no outline at all.
    if (! editor.isEnabled())
        return;

    // An editor named "tableeditor" never gets the thick frame, and a read-only or unfocused
    // editor falls through to the 1-pixel outline. Passing true to hasKeyboardFocus also counts
    // focus held by a child.
    if (editor.getName() != "tableeditor" && editor.hasKeyboardFocus (true) && ! editor.isReadOnly())
    {
        g.setColour (editor.findColour (juce::TextEditor::focusedOutlineColourId));
        g.drawRect (0, 0, width, height, 2);
        return;
    }

    g.setColour (editor.findColour (juce::TextEditor::outlineColourId));
    g.drawRect (0, 0, width, height, 1);
}

//==============================================================================
// Tooltips: left-aligned bold text in a framed box.

void QuorvelLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    g.fillAll (findColour (juce::TooltipWindow::backgroundColourId));

    g.setColour (findColour (juce::TooltipWindow::outlineColourId));
    g.drawRect (juce::Rectangle<float> (0.0f, 0.0f, (float) width, (float) height), 1.0f);

    juce::AttributedString attributed;
    attributed.setJustification (juce::Justification::centredLeft);
    // The tooltip uses a fixed bold font 13 high, not makeFont and its face.
    attributed.append (text, juce::Font (13.0f, juce::Font::bold), findColour (juce::TooltipWindow::textColourId));

    juce::TextLayout layout;
    // Lines are balanced within a 400-pixel width, whatever the window's width, and drawn inside a
    // 5-pixel margin.
    layout.createLayoutWithBalancedLineLengths (attributed, 400.0f);
    layout.draw (g, { 5.0f, 5.0f, (float) width - 10.0f, (float) height - 10.0f });
}

//==============================================================================
// Alert windows: a flat box with a picture icon at the top left and a one-pixel outline.

void QuorvelLookAndFeel::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>& textArea, juce::TextLayout& textLayout)
{
    g.fillAll (alert.findColour (juce::AlertWindow::backgroundColourId));

    juce::Image icon;

    switch (alert.getAlertType())
    {
        case juce::MessageBoxIconType::NoIcon:
            break;
        case juce::MessageBoxIconType::QuestionIcon:
            icon = juce::ImageCache::getFromMemory (FerrowinBinaryData::alert_question_png,
                                                    FerrowinBinaryData::alert_question_pngSize);
            break;
        case juce::MessageBoxIconType::InfoIcon:
            icon = juce::ImageCache::getFromMemory (FerrowinBinaryData::alert_info_png,
                                                    FerrowinBinaryData::alert_info_pngSize);
            break;
        // WarningIcon, and any type not listed, shows the warning image.
        case juce::MessageBoxIconType::WarningIcon:
        default:
            icon = juce::ImageCache::getFromMemory (FerrowinBinaryData::alert_warning_png,
                                                    FerrowinBinaryData::alert_warning_pngSize);
            break;
    }

    auto iconWidth = 0;

    // The image is drawn at its natural size at (5,5). With NoIcon, or an image that fails to
    // load, iconWidth stays 0 and the text is not moved.
    if (icon.isValid())
    {
        const auto w = icon.getWidth();
        const auto h = icon.getHeight();
        g.drawImage (icon, 5, 5, w, h, 0, 0, w, h);
        iconWidth = w;
    }

    g.setColour (alert.findColour (juce::AlertWindow::textColourId));
    // The text starts iconWidth further right and loses that much width, so its right edge stays
    // where it was.
    textLayout.draw (g, juce::Rectangle<int> (textArea.getX() + iconWidth, textArea.getY(), textArea.getWidth() - iconWidth, textArea.getHeight()).toFloat());

    g.setColour (alert.findColour (juce::AlertWindow::outlineColourId));
    g.drawRect (juce::Rectangle<float> (0.0f, 0.0f, (float) alert.getWidth(), (float) alert.getHeight()), 1.0f);
}

int QuorvelLookAndFeel::getAlertWindowButtonHeight()
{
    return 24;
}

juce::Font QuorvelLookAndFeel::getAlertWindowMessageFont()
{
    return makeFont (18.0f);
}

juce::Font QuorvelLookAndFeel::getAlertWindowFont()
{
    return makeFont (16.0f);
}
