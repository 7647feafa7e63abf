#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

// What the X server shows of an area of a component's window, grabbed with XGetImage on the
// real window (nothing is drawn for the test): each pixel as 0xRRGGBB, the area's top left at
// (0, 0). Empty when the window is not on the screen.
class WindowGrab
{
public:
    WindowGrab (juce::Component& component, juce::Rectangle<int> areaInComponent);

    bool isValid() const noexcept { return ! pixels.empty(); }
    int getWidth() const noexcept { return area.getWidth(); }
    int getHeight() const noexcept { return area.getHeight(); }
    juce::uint32 rgbAt (int x, int y) const { return pixels[(size_t) (y * area.getWidth() + x)]; }

private:
    juce::Rectangle<int> area;
    std::vector<juce::uint32> pixels;
};
