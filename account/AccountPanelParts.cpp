/*
 * Builds the pieces both account panels share, each from fixed values: a label with the panels'
 * font and colours, the About button wired to the given listener, and the background painter. The
 * makers hand back ownership, so each panel keeps its part and adds it as a child itself.
 */
#include "account/AccountPanelParts.h"

std::unique_ptr<juce::Label> AccountPanelParts::makeLabel (const juce::String& text, float fontHeight, juce::Justification justification)
{
    auto label = std::make_unique<juce::Label> ("new label", text);
    label->setFont (juce::Font (fontHeight, juce::Font::plain).withTypefaceStyle ("Regular"));
    label->setJustificationType (justification);
    label->setEditable (false, false, false);
    label->setColour (juce::TextEditor::textColourId, juce::Colour (0xff000000));
    label->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
    return label;
}

std::unique_ptr<juce::TextButton> AccountPanelParts::makeAboutButton (juce::Button::Listener& listener)
{
    auto button = std::make_unique<juce::TextButton> (juce::String());
    button->setButtonText (juce::translate ("About"));
    button->addListener (&listener);
    // In the 500-pixel-wide panels this leaves 44 pixels to the right edge (408 + 48 = 456).
    button->setBounds (408, 12, 48, 16);
    return button;
}

void AccountPanelParts::paintBackground (juce::Graphics& g, int width, int height)
{
    g.fillAll (juce::Colour (0xffc1d0ff));
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xfff6f3f2), 0.0f, 0.0f, juce::Colour (0xfff1f0f2), 0.0f, static_cast<float> (height), false));
    g.fillRect (0, 0, width, height);
}
