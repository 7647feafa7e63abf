/*
 * Draws popup menus, the menu bar and combo boxes. Each override paints one part using colours
 * looked up on the component or on the look-and-feel, and every font getter goes through makeFont.
 * The bar background and a hovered or open bar item share one fixed grey, so a highlighted item
 * blends into the bar rather than standing out. A combo box is painted as a rounded field, then a
 * square outline, then a rounded button, and finally two arrow triangles.
 */
#include "style/QuorvelLookAndFeel.h"

namespace
{
// Shared by drawMenuBarBackground and drawMenuBarItem, so changing it changes both the bar and its
// highlighted items.
const juce::Colour menuBarColour (0xff5d5d5d);
}

//==============================================================================
// Popup menus and menu bars

void QuorvelLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.fillAll (findColour (juce::PopupMenu::backgroundColourId));

    // The frame is the text colour at alpha 0x99 (153 of 255), so it follows any change to the
    // text colour without needing its own colour id.
    g.setColour (findColour (juce::PopupMenu::textColourId).withAlpha ((juce::uint8) 0x99));
    g.drawRect (juce::Rectangle<float> (0.0f, 0.0f, (float) width, (float) height), 1.0f);
}

juce::Font QuorvelLookAndFeel::getPopupMenuFont()
{
    return makeFont (18.0f);
}

void QuorvelLookAndFeel::drawMenuBarBackground (juce::Graphics& g, int, int, bool, juce::MenuBarComponent&)
{
    g.setColour (menuBarColour);
    g.fillAll();
}

juce::Font QuorvelLookAndFeel::getMenuBarFont (juce::MenuBarComponent&, int, const juce::String&)
{
    return makeFont (18.0f);
}

void QuorvelLookAndFeel::drawMenuBarItem (juce::Graphics& g, int width, int height, int itemIndex, const juce::String& itemText, bool isMouseOverItem, bool isMenuOpen, bool, juce::MenuBarComponent& menuBar)
{
    // Only an enabled bar highlights; on a disabled bar, hovering or opening a menu draws the text
    // alone.
    if (menuBar.isEnabled() && (isMenuOpen || isMouseOverItem))
    {
        g.setColour (menuBarColour);
        g.fillAll();
    }

    g.setColour (juce::Colours::white);
    g.setFont (getMenuBarFont (menuBar, itemIndex, itemText));
    // At most one line, centred in the item, so a long name never wraps.
    g.drawFittedText (itemText, 0, 0, width, height, juce::Justification::centred, 1, 0.0f);
}

//==============================================================================
// Combo boxes: a white rounded field and a rounded accent button with two white arrows.

void QuorvelLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown, int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox& box)
{
    g.setColour (box.findColour (juce::ComboBox::backgroundColourId));
    // The field starts 2 pixels in and stops at the button's left edge: with width 100 and buttonW
    // 20 it spans x 2 to 80.
    g.fillRoundedRectangle (2.0f, 0.0f, (float) (width - buttonW - 2), (float) height, 4.0f);

    g.setColour (box.findColour (juce::ComboBox::outlineColourId));
    g.drawRect (juce::Rectangle<float> (0.0f, 0.0f, (float) width, (float) height), 1.0f);

    const auto enabled = box.isEnabled();
    // Only the press state reaches stateAdjustedColour, since hover is always passed as false; a
    // disabled box then halves the alpha.
    g.setColour (stateAdjustedColour (box.findColour (juce::ComboBox::buttonColourId), false, isButtonDown)
                     .withMultipliedAlpha (enabled ? 1.0f : 0.5f));
    g.fillRoundedRectangle ((float) buttonX, (float) buttonY, (float) buttonW, (float) buttonH, 4.0f);

    const auto bx = (float) buttonX;
    const auto by = (float) buttonY;
    const auto bw = (float) buttonW;
    const auto bh = (float) buttonH;

    juce::Path arrows;
    // The upper triangle points up, with its apex at 25% of the button height and its base at 45%.
    // The lower one mirrors it, with its base at 55% and its apex at 75%, leaving a 10% gap.
    arrows.addTriangle (bx + bw * 0.5f, by + bh * (0.45f - 0.2f), bx + bw * 0.7f, by + bh * 0.45f, bx + bw * 0.3f, by + bh * 0.45f);
    arrows.addTriangle (bx + bw * 0.5f, by + bh * 0.75f, bx + bw * 0.7f, by + bh * 0.55f, bx + bw * 0.3f, by + bh * 0.55f);

    g.setColour (box.findColour (juce::ComboBox::arrowColourId).withMultipliedAlpha (enabled ? 1.0f : 0.3f));
    g.fillPath (arrows);
}

juce::Font QuorvelLookAndFeel::getComboBoxFont (juce::ComboBox& box)
{
    // The height is 85% of the box height, capped at 14: a 12-pixel box gets 10.2 and a 20-pixel
    // box gets 14.
    return makeFont (juce::jmin ((float) box.getHeight() * 0.85f, 14.0f));
}
