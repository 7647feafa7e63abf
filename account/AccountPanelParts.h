#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The parts the sign-in and sign-out panels build alike.
namespace AccountPanelParts
{
// A label named "new label" with the panels' font (the height given, plain, "Regular"),
// justification, not editable, and the editor colours black text on transparent.
std::unique_ptr<juce::Label> makeLabel (const juce::String& text, float fontHeight, juce::Justification justification);

// The "About" button at its place in the top right corner.
std::unique_ptr<juce::TextButton> makeAboutButton (juce::Button::Listener& listener);

// The panels' background: a light vertical gradient over the whole panel.
void paintBackground (juce::Graphics& g, int width, int height);
} // namespace AccountPanelParts
