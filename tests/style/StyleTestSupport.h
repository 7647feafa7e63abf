#pragma once

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "style/QuorvelLookAndFeel.h"

#include <vector>

namespace styletest
{
// One fill that reached the renderer, in image coordinates.
struct DrawOp
{
    enum class Kind
    {
        rect,
        path,
        glyph,
        image
    };

    Kind kind;
    juce::Colour colour; // the fill colour, opacity applied
    juce::Rectangle<float> area; // a rect's area, a path's bounds, an image's area; a glyph's origin
    juce::Path path; // for paths
    juce::Font font; // for glyphs
};

// Renders into an ARGB image and records every fill, glyph and image on the way, so that tests can
// check colours, geometry and fonts without comparing whole pictures.
class Canvas
{
public:
    Canvas (int width, int height, juce::Colour background = juce::Colours::transparentBlack);
    ~Canvas();

    juce::Graphics& graphics();
    const juce::Image& image() const { return picture; }
    juce::Colour pixel (int x, int y) const;

    const std::vector<DrawOp>& ops() const;
    std::vector<DrawOp> ops (DrawOp::Kind kind) const;
    std::vector<DrawOp> glyphs() const { return ops (DrawOp::Kind::glyph); }
    std::vector<DrawOp> paths() const { return ops (DrawOp::Kind::path); }
    std::vector<DrawOp> rects() const { return ops (DrawOp::Kind::rect); }

    // The bounds of every glyph origin drawn (x of the first and last glyph, y of the lines).
    juce::Rectangle<float> glyphOrigins() const;
    int numberOfTextLines() const;

private:
    class Recorder;

    juce::Image picture;
    std::unique_ptr<Recorder> recorder;
    std::unique_ptr<juce::Graphics> g;
};

// Paints a whole component (with its children) into a canvas of its size.
void paintInto (Canvas&, juce::Component&);

// The style of the embedded face that draws the font ("Regular", "Italic", "Bold", "Bold Italic"),
// or an empty string when the font is drawn with another typeface.
juce::String embeddedFaceOf (const juce::Font&);

bool closeTo (juce::Colour a, juce::Colour b, int tolerance = 1);

// The shared look-and-feel instance, made the default so that fonts resolve through it.
class StyleTest : public ::testing::Test
{
protected:
    void SetUp() override;

    QuorvelLookAndFeel* lf = nullptr;
};

} // namespace styletest

// Prints colours readably in failures.
namespace juce
{
inline void PrintTo (const Colour& c, std::ostream* os)
{
    *os << "0x" << c.toDisplayString (true).toStdString();
}

inline void PrintTo (const Rectangle<float>& r, std::ostream* os)
{
    *os << "(" << r.getX() << ", " << r.getY() << ", " << r.getWidth() << " x " << r.getHeight() << ")";
}
} // namespace juce
