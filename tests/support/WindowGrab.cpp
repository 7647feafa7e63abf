/*
 * Copies an area of a component's window, as the X server shows it, into a row-major array of
 * 0xRRGGBB values. It reads through a display connection that is opened once and kept for the
 * process. The constructor moves the area into the coordinates of the peer's top-level component,
 * reads it with XGetImage and repacks each pixel one channel at a time. If the peer, the
 * connection or the image is missing, the array stays empty.
 */
#include "tests/support/WindowGrab.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace
{
// A connection of its own, so that JUCE's is left alone.
Display* display()
{
    static Display* connection = XOpenDisplay (nullptr);
    return connection;
}

// One colour channel of a pixel, scaled to 8 bits.
juce::uint32 channel (unsigned long pixel, unsigned long mask)
{
    if (mask == 0)
        return 0;

    int shift = 0;

    // This finds the lowest set bit of the mask, and it always ends because a zero mask has
    // already returned. For a red mask 0xF800 the shift is 11 and bits is 5, so a full 31 becomes
    // 31 << 3 = 248. A mask of 0xFF0000 passes its value through unchanged.
    while (((mask >> shift) & 1) == 0)
        ++shift;

    const auto bits = juce::countNumberOfBits ((juce::uint32) (mask >> shift));
    const auto value = (juce::uint32) ((pixel & mask) >> shift);
    return bits >= 8 ? value >> (bits - 8) : value << (8 - bits);
}
} // namespace

WindowGrab::WindowGrab (juce::Component& component, juce::Rectangle<int> areaInComponent)
{
    auto* peer = component.getPeer();
    auto* connection = display();

    if (peer == nullptr || connection == nullptr)
        return;

    // XGetImage reads the native window, whose origin is that of the peer's component and not that
    // of the component asked for.
    area = peer->getComponent().getLocalArea (&component, areaInComponent);
    const auto window = static_cast<::Window> (reinterpret_cast<juce::pointer_sized_uint> (peer->getNativeHandle()));
    auto* image = XGetImage (connection, window, area.getX(), area.getY(), (unsigned int) area.getWidth(), (unsigned int) area.getHeight(), AllPlanes, ZPixmap);

    if (image == nullptr)
        return;

    pixels.resize ((size_t) (area.getWidth() * area.getHeight()));

    for (int y = 0; y < area.getHeight(); ++y)
        for (int x = 0; x < area.getWidth(); ++x)
        {
            const auto pixel = XGetPixel (image, x, y);
            pixels[(size_t) (y * area.getWidth() + x)] = (channel (pixel, image->red_mask) << 16)
                                                         | (channel (pixel, image->green_mask) << 8)
                                                         | channel (pixel, image->blue_mask);
        }

    XDestroyImage (image);
}
