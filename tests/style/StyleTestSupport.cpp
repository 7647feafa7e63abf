/*
 * Records drawing by subclassing the JUCE software renderer: each rect, path, glyph and image draw
 * is logged as a DrawOp in image coordinates and then passed to the base class, so the image still
 * gets the real pixels. Canvas owns the image, the recorder and a Graphics that draws through the
 * recorder, and offers filtered views of the log and summaries of glyph positions. The free
 * helpers resolve fonts and compare colours for assertions. StyleTest installs the shared
 * look-and-feel as the default before each test.
 */
#include "tests/style/StyleTestSupport.h"

#include <cmath>
#include <set>

namespace styletest
{
class Canvas::Recorder : public juce::LowLevelGraphicsSoftwareRenderer
{
public:
    explicit Recorder (const juce::Image& image) : juce::LowLevelGraphicsSoftwareRenderer (image) {}

    void fillRect (const juce::Rectangle<int>& r, bool replace) override
    {
        addRect (r.toFloat());
        LowLevelGraphicsSoftwareRenderer::fillRect (r, replace);
    }

    void fillRect (const juce::Rectangle<float>& r) override
    {
        addRect (r);
        LowLevelGraphicsSoftwareRenderer::fillRect (r);
    }

    // Both rect overloads and rect lists go through addRect, so a list of n rectangles logs n rect
    // ops.
    void fillRectList (const juce::RectangleList<float>& list) override
    {
        for (auto& r : list)
            addRect (r);

        LowLevelGraphicsSoftwareRenderer::fillRectList (list);
    }

    void fillPath (const juce::Path& path, const juce::AffineTransform& t) override
    {
        // Only the logged copy is transformed; the base class still receives the original path
        // together with its transform.
        auto p = path;
        p.applyTransform (toImage (t));
        ops.push_back ({ DrawOp::Kind::path, currentColour(), p.getBounds(), p, {} });
        LowLevelGraphicsSoftwareRenderer::fillPath (path, t);
    }

    void drawGlyph (int glyphNumber, const juce::AffineTransform& t) override
    {
        // A glyph is logged as the point its transform sends the origin to, with zero size,
        // together with the current font.
        const auto origin = juce::Point<float>().transformedBy (toImage (t));
        ops.push_back ({ DrawOp::Kind::glyph, currentColour(), { origin.x, origin.y, 0.0f, 0.0f }, {}, getFont() });
        LowLevelGraphicsSoftwareRenderer::drawGlyph (glyphNumber, t);
    }

    void drawImage (const juce::Image& image, const juce::AffineTransform& t) override
    {
        // The image's own bounds are mapped through the full transform, so a scaled draw logs the
        // scaled area.
        const auto area = image.getBounds().toFloat().transformedBy (toImage (t));
        ops.push_back ({ DrawOp::Kind::image, currentColour(), area, {}, {} });
        LowLevelGraphicsSoftwareRenderer::drawImage (image, t);
    }

    // Grows in drawing order; tests compare indices in it to check what was drawn after what.
    std::vector<DrawOp> ops;

private:
    // Joins the current saved state's transform with the one passed in, mapping the caller's
    // coordinates to image pixels.
    juce::AffineTransform toImage (const juce::AffineTransform& t) const
    {
        return stack->transform.getTransformWith (t);
    }

    juce::Colour currentColour() const
    {
        // Reads the colour of the current fill type, which every logged op records.
        return stack->fillType.colour;
    }

    void addRect (juce::Rectangle<float> r)
    {
        // The rect calls carry no transform argument, so only the current state's transform is
        // applied.
        ops.push_back ({ DrawOp::Kind::rect, currentColour(), r.transformedBy (toImage ({})), {}, {} });
    }
};

Canvas::Canvas (int width, int height, juce::Colour background)
    : picture (juce::Image::ARGB, juce::jmax (1, width), juce::jmax (1, height), true)
{
    // The background is painted through a plain Graphics before the recorder exists, so it never
    // appears in the log.
    if (! background.isTransparent())
    {
        juce::Graphics plain (picture);
        plain.fillAll (background);
    }

    recorder = std::make_unique<Recorder> (picture);
    g = std::make_unique<juce::Graphics> (*recorder);
}

// Defined here, where Recorder is a complete type. The Graphics is released before the renderer it
// draws through.
Canvas::~Canvas()
{
    g.reset();
    recorder.reset();
}

juce::Graphics& Canvas::graphics()
{
    return *g;
}

juce::Colour Canvas::pixel (int x, int y) const
{
    return picture.getPixelAt (x, y);
}

const std::vector<DrawOp>& Canvas::ops() const
{
    return recorder->ops;
}

// Returns copies, in drawing order.
std::vector<DrawOp> Canvas::ops (DrawOp::Kind kind) const
{
    std::vector<DrawOp> result;

    for (auto& op : recorder->ops)
        if (op.kind == kind)
            result.push_back (op);

    return result;
}

// Returns an empty rectangle when no glyph was drawn. Otherwise it spans the extreme origins:
// origins (5, 20) and (60, 40) give left 5, top 20, right 60 and bottom 40.
juce::Rectangle<float> Canvas::glyphOrigins() const
{
    const auto all = glyphs();

    if (all.empty())
        return {};

    auto left = all.front().area.getX();
    auto right = left;
    auto top = all.front().area.getY();
    auto bottom = top;

    for (auto& op : all)
    {
        left = juce::jmin (left, op.area.getX());
        right = juce::jmax (right, op.area.getX());
        top = juce::jmin (top, op.area.getY());
        bottom = juce::jmax (bottom, op.area.getY());
    }

    return juce::Rectangle<float>::leftTopRightBottom (left, top, right, bottom);
}

// Counts distinct baselines after rounding, so origins at y 12.4 and 12.6 count as two lines,
// while 12.4 and 12.2 count as one.
int Canvas::numberOfTextLines() const
{
    std::set<int> lines;

    for (auto& op : glyphs())
        lines.insert (juce::roundToInt (op.area.getY()));

    return (int) lines.size();
}

void paintInto (Canvas& canvas, juce::Component& component)
{
    // false keeps the component's own alpha level in effect while painting.
    component.paintEntireComponent (canvas.graphics(), false);
}

juce::String embeddedFaceOf (const juce::Font& font)
{
    auto* lf = QuorvelLookAndFeel::getInstance();
    const auto used = font.getTypefacePtr();

    // Tries the four styles in turn and returns the first whose face, as the look-and-feel
    // resolves faceName, is the very typeface object the font holds. It matches by pointer, not by
    // name.
    for (int style : { (int) juce::Font::plain, (int) juce::Font::italic, (int) juce::Font::bold, juce::Font::bold | juce::Font::italic })
    {
        juce::Font probe (QuorvelLookAndFeel::faceName, 10.0f, style);

        if (used == lf->getTypefaceForFont (probe))
            return style == juce::Font::plain    ? "Regular"
                   : style == juce::Font::italic ? "Italic"
                   : style == juce::Font::bold   ? "Bold"
                                                 : "Bold Italic";
    }

    return {};
}

bool closeTo (juce::Colour a, juce::Colour b, int tolerance)
{
    // Inclusive on every channel: with tolerance 1, alpha 0x80 against 0x81 passes, but 0x80
    // against 0x82 fails.
    return std::abs ((int) a.getAlpha() - (int) b.getAlpha()) <= tolerance
           && std::abs ((int) a.getRed() - (int) b.getRed()) <= tolerance
           && std::abs ((int) a.getGreen() - (int) b.getGreen()) <= tolerance
           && std::abs ((int) a.getBlue() - (int) b.getBlue()) <= tolerance;
}

void StyleTest::SetUp()
{
    lf = QuorvelLookAndFeel::getInstance();

    // The default is changed, and the typeface cache cleared, only when it is not already this
    // instance, so later tests skip the reset.
    if (&juce::LookAndFeel::getDefaultLookAndFeel() != lf)
    {
        juce::LookAndFeel::setDefaultLookAndFeel (lf);
        // A look-and-feel made earlier may have filled the cache with faces of its own.
        juce::Typeface::clearTypefaceCache();
    }
}

} // namespace styletest
