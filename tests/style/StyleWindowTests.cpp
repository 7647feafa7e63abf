// Drawing that needs real windows: alert boxes laid out by the framework, keyboard focus and
// the mouse. Runs on a private X server.
#include "tests/style/StyleTestSupport.h"

#include "FerrowinBinaryData.h"

using styletest::Canvas;
using styletest::DrawOp;
using styletest::StyleTest;

namespace
{
// The fill colour expected on buttons and slider thumbs.
const juce::Colour accent (0xff0d6efd);

// Runs the message loop in 20 ms slices until done returns true, and returns false once the
// deadline has passed. done is checked before each slice, so a condition that is already true
// returns at once without running the loop.
template <typename Predicate>
bool waitFor (Predicate&& done, int milliseconds = 3000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;

    while (! done())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;

        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }

    return true;
}

// Gives queued messages, layout and window events 100 ms to be handled before the test inspects
// anything.
void settle()
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
}

// A plain top-level window for widgets that need focus or the mouse.
struct TestWindow : public juce::Component
{
    // A 400 by 300 window at 100, 100 with a title bar, shown and brought to the front with focus
    // so that child widgets can take keyboard focus and see the pointer.
    TestWindow()
    {
        setOpaque (true);
        setBounds (100, 100, 400, 300);
        addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        setVisible (true);
        toFront (true);
    }

    ~TestWindow() override { removeFromDesktop(); }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::white); }
};

// Waits up to 5 seconds for xdotool. Returns -1 when the process cannot be started, and its exit
// code otherwise.
int runXdotool (const juce::StringArray& args)
{
    juce::ChildProcess process;
    juce::StringArray command ("xdotool");
    command.addArray (args);

    if (! process.start (command))
        return -1;

    process.waitForProcessToFinish (5000);
    return (int) process.getExitCode();
}

void moveMouseTo (juce::Component& c, juce::Point<int> local)
{
    // xdotool works in screen coordinates, so the point is converted from the component's own
    // first.
    const auto p = c.localPointToGlobal (local);
    runXdotool ({ "mousemove", juce::String (p.x), juce::String (p.y) });
}

// The pointers point into the canvas's own log, so they stay valid only while the canvas exists
// and draws nothing more.
std::vector<const DrawOp*> framesOf (const Canvas& canvas, juce::Colour colour)
{
    std::vector<const DrawOp*> result;

    for (auto& op : canvas.ops())
        if (op.kind == DrawOp::Kind::rect && op.colour == colour)
            result.push_back (&op);

    return result;
}

juce::Image iconFor (juce::MessageBoxIconType type)
{
    // Unknown icon types fall through to the warning picture; NoIcon gives an invalid image, so no
    // icon is expected for it.
    switch (type)
    {
        case juce::MessageBoxIconType::QuestionIcon:
            return juce::ImageCache::getFromMemory (FerrowinBinaryData::alert_question_png, FerrowinBinaryData::alert_question_pngSize);
        case juce::MessageBoxIconType::InfoIcon:
            return juce::ImageCache::getFromMemory (FerrowinBinaryData::alert_info_png, FerrowinBinaryData::alert_info_pngSize);
        case juce::MessageBoxIconType::NoIcon:
            return {};
        case juce::MessageBoxIconType::WarningIcon:
        default:
            return juce::ImageCache::getFromMemory (FerrowinBinaryData::alert_warning_png, FerrowinBinaryData::alert_warning_pngSize);
    }
}
} // namespace

//==============================================================================
// Alert windows

TEST_F (StyleTest, AlertIconsAreSeventyPixelRgbaPictures)
{
    for (auto type : { juce::MessageBoxIconType::QuestionIcon, juce::MessageBoxIconType::InfoIcon, juce::MessageBoxIconType::WarningIcon })
    {
        const auto icon = iconFor (type);
        ASSERT_TRUE (icon.isValid());
        EXPECT_EQ (70, icon.getWidth());
        EXPECT_EQ (70, icon.getHeight());
        EXPECT_TRUE (icon.hasAlphaChannel());
        // The corner pixel must be fully transparent and (35, 55) fully opaque.
        EXPECT_EQ (0, icon.getPixelAt (0, 0).getAlpha());
        EXPECT_EQ (0xff, icon.getPixelAt (35, 55).getAlpha());
    }

    // The badges: green, light blue; the triangle: amber.
    const auto question = iconFor (juce::MessageBoxIconType::QuestionIcon).getPixelAt (12, 35);
    EXPECT_GT (question.getGreen(), question.getRed() + 40);
    const auto info = iconFor (juce::MessageBoxIconType::InfoIcon).getPixelAt (12, 35);
    EXPECT_GT (info.getBlue(), info.getRed() + 60);
    const auto warning = iconFor (juce::MessageBoxIconType::WarningIcon).getPixelAt (20, 55);
    EXPECT_GT (warning.getRed(), 200);
    EXPECT_GT (warning.getGreen(), 120);
    EXPECT_LT (warning.getBlue(), 80);
}

TEST_F (StyleTest, AlertBoxesByIconType)
{
    struct Case
    {
        const char* name;
        juce::MessageBoxIconType type;
        bool hasIcon;
    };

    // The value 7 names no icon type, yet an icon is expected; iconFor maps it to the warning
    // picture for the pixel checks.
    const Case cases[] = {
        { "no icon", juce::MessageBoxIconType::NoIcon, false },
        { "question", juce::MessageBoxIconType::QuestionIcon, true },
        { "information", juce::MessageBoxIconType::InfoIcon, true },
        { "warning", juce::MessageBoxIconType::WarningIcon, true },
        { "unknown type", static_cast<juce::MessageBoxIconType> (7), true },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::AlertWindow alert ("Error!", "The server did not answer.", c.type);
        alert.addButton ("OK", 1);
        // Showing the box and letting the loop run lets the framework lay it out, so its size is
        // final before the Canvas is sized to it.
        alert.setVisible (true);
        settle();

        const auto w = alert.getWidth();
        const auto h = alert.getHeight();
        Canvas canvas (w, h);
        styletest::paintInto (canvas, alert);

        // Flat background over the whole box.
        const auto& first = canvas.ops().front();
        EXPECT_EQ (DrawOp::Kind::rect, first.kind);
        EXPECT_EQ (juce::Colour (0xfff8f9fa), first.colour);
        EXPECT_EQ (juce::Rectangle<float> (0, 0, (float) w, (float) h), first.area);

        // The icon at (5, 5), unscaled and in its own colours.
        const auto images = canvas.ops (DrawOp::Kind::image);
        ASSERT_EQ (c.hasIcon ? 1u : 0u, images.size());

        if (c.hasIcon)
        {
            EXPECT_EQ (juce::Rectangle<float> (5, 5, 70, 70), images[0].area);
            const auto icon = iconFor (c.type);
            // Each sampled pixel must match the icon pixel laid over the box background within 2
            // per channel, which shows the icon is drawn at its own size and in its own colours.
            for (auto [x, y] : { std::pair { 35, 35 }, std::pair { 20, 55 }, std::pair { 50, 20 } })
                EXPECT_TRUE (styletest::closeTo (juce::Colour (0xfff8f9fa).overlaidWith (icon.getPixelAt (x, y)),
                                                 canvas.pixel (5 + x, 5 + y),
                                                 2))
                    << x << ", " << y;
        }

        // The title: left of the text area shifted by the icon's width, or centred without an icon.
        const auto glyphs = canvas.glyphs();
        ASSERT_FALSE (glyphs.empty());
        EXPECT_EQ (juce::Colours::black, glyphs[0].colour);
        EXPECT_NEAR (19.8f, glyphs[0].font.getHeight(), 0.01f);
        EXPECT_EQ (juce::String ("Bold"), styletest::embeddedFaceOf (glyphs[0].font));

        // The title's rendered width in its own font, used to find its midpoint.
        const auto title = glyphs[0].font.getStringWidthFloat ("Error!");

        // With an icon the title starts at 80, the icon's 70 plus 10. Without one, the title's
        // midpoint must lie within 1.5 of the box's midpoint.
        if (c.hasIcon)
            EXPECT_NEAR (10.0f + 70.0f, glyphs[0].area.getX(), 0.5f);
        else
            EXPECT_NEAR ((float) w / 2.0f, glyphs[0].area.getX() + title / 2.0f, 1.5f);

        // The message in the regular face at 18.
        auto message = std::find_if (glyphs.begin(), glyphs.end(), [] (const DrawOp& g)
                                     { return g.font.getHeight() == 18.0f; });
        // find_if returns end when no glyph has a height of exactly 18.
        ASSERT_NE (glyphs.end(), message);
        EXPECT_EQ (juce::String ("Regular"), styletest::embeddedFaceOf (message->font));

        // The outline after the text, over the edges of the box.
        const auto frame = framesOf (canvas, juce::Colour (0xff666666));
        // Four rects make up the outline, one for each edge.
        ASSERT_EQ (4u, frame.size());
        // The first outline rect's index in the log must be higher than the first glyph's index,
        // so the outline is drawn after the text.
        EXPECT_GT (frame.front() - canvas.ops().data(), std::find_if (canvas.ops().begin(), canvas.ops().end(), [] (const DrawOp& op)
                                                                      { return op.kind == DrawOp::Kind::glyph; })
                                                            - canvas.ops().begin());
        EXPECT_EQ (juce::Colour (0xff666666), canvas.pixel (0, h / 2));
        EXPECT_EQ (juce::Colour (0xff666666), canvas.pixel (w - 1, h / 2));
        EXPECT_EQ (juce::Colour (0xff666666), canvas.pixel (w / 2, 0));
        EXPECT_EQ (juce::Colour (0xff666666), canvas.pixel (w / 2, h - 1));

        // Square corners, no gradient.
        EXPECT_EQ (juce::Colour (0xff666666), canvas.pixel (0, 0));
        // Three pixels in from the bottom-right corner is already background colour.
        EXPECT_EQ (juce::Colour (0xfff8f9fa), canvas.pixel (w - 3, h - 3));
    }
}

TEST_F (StyleTest, AlertButtonsAreTwentyFourHighAndStyled)
{
    // The progress bar reads progress through a reference, so it must outlive the alert.
    double progress = 0.4;
    juce::AlertWindow alert ("Please wait", "Signing in", juce::MessageBoxIconType::NoIcon);
    alert.addProgressBarComponent (progress);
    alert.addButton ("Cancel", 0);
    alert.setVisible (true);
    settle();

    juce::TextButton* cancel = nullptr;
    juce::ProgressBar* bar = nullptr;

    // The last TextButton and the last ProgressBar among the children are kept.
    for (auto* child : alert.getChildren())
    {
        if (auto* b = dynamic_cast<juce::TextButton*> (child))
            cancel = b;
        if (auto* p = dynamic_cast<juce::ProgressBar*> (child))
            bar = p;
    }

    ASSERT_NE (nullptr, cancel);
    ASSERT_NE (nullptr, bar);
    EXPECT_EQ (24, cancel->getHeight());
    // The button's width must be exactly what the look-and-feel asks for at height 24.
    EXPECT_EQ (lf->getTextButtonWidthToFitText (*cancel, 24), cancel->getWidth());

    Canvas canvas (alert.getWidth(), alert.getHeight());
    styletest::paintInto (canvas, alert);

    EXPECT_TRUE (canvas.ops (DrawOp::Kind::image).empty());
    const auto buttonCentre = cancel->getBounds().getCentre();
    // Three pixels in from the button's left edge, on its middle row, must be the accent colour.
    // Two pixels in from the bar's right end, with progress at 0.4, must be 0xffd0d0d0.
    EXPECT_EQ (accent, canvas.pixel (cancel->getX() + 3, buttonCentre.y));
    EXPECT_EQ (juce::Colour (0xffd0d0d0), canvas.pixel (bar->getRight() - 2, bar->getBounds().getCentreY()));
}

TEST_F (StyleTest, MessageBoxShownTheWayThePanelsShowIt)
{
    // The async box returns at once; the wait then finds it as the current modal component, for up
    // to 3 seconds.
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Canceled!", "User abort.", "OK");
    juce::AlertWindow* alert = nullptr;
    ASSERT_TRUE (waitFor ([&]
                          { return (alert = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent())) != nullptr; }));
    settle();

    Canvas canvas (alert->getWidth(), alert->getHeight());
    styletest::paintInto (canvas, *alert);
    ASSERT_EQ (1u, canvas.ops (DrawOp::Kind::image).size());
    EXPECT_EQ (juce::Rectangle<float> (5, 5, 70, 70), canvas.ops (DrawOp::Kind::image)[0].area);

    // Closing it with result 1 must leave no modal component once the loop has run.
    alert->exitModalState (1);
    EXPECT_TRUE (waitFor ([]
                          { return juce::Component::getCurrentlyModalComponent() == nullptr; }));
}

//==============================================================================
// Keyboard focus

TEST_F (StyleTest, FocusedEditorFrame)
{
    struct Case
    {
        const char* name;
        juce::String componentName;
        bool readOnly;
        float thickness;
        juce::Colour colour;
    };

    const Case cases[] = {
        { "editable", "email", false, 2.0f, juce::Colours::red },
        { "tableeditor", "tableeditor", false, 1.0f, juce::Colours::blue },
        { "read-only", "notes", true, 1.0f, juce::Colours::blue },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TestWindow window;
        juce::TextEditor editor (c.componentName);
        window.addAndMakeVisible (editor);
        editor.setBounds (10, 10, 200, 24);
        editor.setReadOnly (c.readOnly);
        editor.setColour (juce::TextEditor::outlineColourId, juce::Colours::blue);
        editor.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::red);

        // Focus is requested again on every poll, because the window may not have focus yet when
        // the first request arrives.
        ASSERT_TRUE (waitFor ([&]
                              { editor.grabKeyboardFocus(); return editor.hasKeyboardFocus (true); }));

        Canvas canvas (200, 24);
        // Only the outline is drawn. An editable editor is expected to get a 2-thick frame in the
        // focused colour. An editor named tableeditor, or a read-only one, gets a 1-thick frame in
        // the plain outline colour.
        lf->drawTextEditorOutline (canvas.graphics(), 200, 24, editor);
        const auto frame = framesOf (canvas, c.colour);
        ASSERT_EQ (4u, frame.size());
        EXPECT_EQ (juce::Rectangle<float> (0, 0, 200, c.thickness), frame[0]->area);
        // The four edge rects must be the only ops drawn.
        EXPECT_EQ (4u, canvas.ops().size());
    }
}

TEST_F (StyleTest, LabelNamedTableeditorOpensAnEditorWithoutTheFocusFrame)
{
    TestWindow window;
    juce::Label label ("tableeditor", "42");
    window.addAndMakeVisible (label);
    label.setBounds (10, 10, 100, 24);
    label.setEditable (true);
    label.showEditor();

    // The label's editor is expected to carry the label's name, and that name is what puts it in
    // the tableeditor case.
    auto* editor = label.getCurrentTextEditor();
    ASSERT_NE (nullptr, editor);
    EXPECT_EQ (juce::String ("tableeditor"), editor->getName());
    editor->setColour (juce::TextEditor::outlineColourId, juce::Colours::blue);
    editor->setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::red);
    ASSERT_TRUE (waitFor ([&]
                          { editor->grabKeyboardFocus(); return editor->hasKeyboardFocus (true); }));

    Canvas canvas (100, 24);
    lf->drawTextEditorOutline (canvas.graphics(), 100, 24, *editor);
    EXPECT_EQ (4u, framesOf (canvas, juce::Colours::blue).size());
    EXPECT_TRUE (framesOf (canvas, juce::Colours::red).empty());
    // Closes the editor and discards its text.
    label.hideEditor (true);
}

TEST_F (StyleTest, FocusedToggleButtonFrame)
{
    TestWindow window;
    juce::ToggleButton button ("Remember me");
    juce::TextEditor other;
    window.addAndMakeVisible (button);
    window.addAndMakeVisible (other);
    button.setBounds (10, 10, 200, 24);
    other.setBounds (10, 50, 200, 24);
    button.setWantsKeyboardFocus (true);

    // Without focus: no frame.
    ASSERT_TRUE (waitFor ([&]
                          { other.grabKeyboardFocus(); return other.hasKeyboardFocus (true); }));
    {
        // The red is set before the unfocused paint, so an empty result means no frame was drawn,
        // not merely that no colour was set.
        button.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::red);
        Canvas canvas (200, 24);
        styletest::paintInto (canvas, button);
        EXPECT_TRUE (framesOf (canvas, juce::Colours::red).empty());
    }

    ASSERT_TRUE (waitFor ([&]
                          { button.grabKeyboardFocus(); return button.hasKeyboardFocus (true); }));

    // The scheme's focus colour is transparent: nothing shows.
    {
        // With the button's own colour removed the look-and-feel's value applies, and the white
        // top row must stay untouched.
        button.removeColour (juce::TextEditor::focusedOutlineColourId);
        Canvas canvas (200, 24, juce::Colours::white);
        styletest::paintInto (canvas, button);
        EXPECT_EQ (juce::Colours::white, canvas.pixel (100, 0));
    }

    // A colour of the button's own: a one-pixel frame round the whole button.
    button.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::red);
    Canvas canvas (200, 24);
    styletest::paintInto (canvas, button);
    const auto frame = framesOf (canvas, juce::Colours::red);
    ASSERT_EQ (4u, frame.size());
    // The first edge is the top row: the full 200 width, 1 pixel high.
    EXPECT_EQ (juce::Rectangle<float> (0, 0, 200, 1), frame[0]->area);
}

//==============================================================================
// The mouse over and on a slider

TEST_F (StyleTest, SliderThumbAndBarFollowTheMouse)
{
    TestWindow window;
    juce::Slider linear (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    juce::Slider bar (juce::Slider::LinearBar, juce::Slider::NoTextBox);
    juce::Slider disabled (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    for (auto* s : { &linear, &bar, &disabled })
        window.addAndMakeVisible (s);

    linear.setBounds (10, 10, 300, 30);
    bar.setBounds (10, 60, 300, 30);
    disabled.setBounds (10, 110, 300, 30);
    disabled.setEnabled (false);
    // Lets the window lay out the three sliders before the pointer is moved.
    settle();

    // Draws the thumb at position 100 of 0 to 300 and returns the first path's colour, or a
    // default Colour when nothing is drawn.
    const auto thumbColour = [&] (juce::Slider& s)
    {
        Canvas canvas (s.getWidth(), s.getHeight());
        lf->drawLinearSliderThumb (canvas.graphics(), 0, 0, s.getWidth(), s.getHeight(), 100.0f, 0.0f, 300.0f, s.getSliderStyle(), s);
        return canvas.paths().empty() ? juce::Colour() : canvas.paths()[0].colour;
    };

    // The same for the whole slider, where a bar style's first path is the bar.
    const auto barColour = [&] (juce::Slider& s)
    {
        Canvas canvas (s.getWidth(), s.getHeight());
        lf->drawLinearSlider (canvas.graphics(), 0, 0, s.getWidth(), s.getHeight(), 100.0f, 0.0f, 300.0f, s.getSliderStyle(), s);
        return canvas.paths().empty() ? juce::Colour() : canvas.paths()[0].colour;
    };

    EXPECT_EQ (accent, thumbColour (linear));
    EXPECT_EQ (accent, barColour (bar));

    // Hovered: the thumb more saturated, the bar as if pressed.
    moveMouseTo (linear, { 150, 15 });
    ASSERT_TRUE (waitFor ([&]
                          { return linear.isMouseOver(); }));
    // Hover raises the thumb's saturation by 1.3.
    EXPECT_EQ (accent.withMultipliedSaturation (1.3f), thumbColour (linear));

    moveMouseTo (bar, { 150, 15 });
    ASSERT_TRUE (waitFor ([&]
                          { return bar.isMouseOver(); }));
    // A hovered bar takes the 0.9 saturation that the pressed thumb uses.
    EXPECT_EQ (accent.withMultipliedSaturation (0.9f), barColour (bar));

    // A disabled slider shows no hover.
    moveMouseTo (disabled, { 150, 15 });
    settle();
    // No wait is possible here, so a fixed pause stands in. The thumb must then still show the
    // disabled half alpha.
    EXPECT_EQ (accent.withAlpha ((juce::uint8) 0x80), thumbColour (disabled));

    // Over and pressed at once: the pressed look only.
    moveMouseTo (linear, { 150, 15 });
    ASSERT_TRUE (waitFor ([&]
                          { return linear.isMouseOver(); }));
    runXdotool ({ "mousedown", "1" });
    const auto pressed = waitFor ([&]
                                  { return linear.isMouseButtonDown(); });
    // The colour is captured while the button is still held down.
    const auto pressedColour = thumbColour (linear);
    runXdotool ({ "mouseup", "1" });
    settle();
    // This check comes after mouseup, so the button is always released, even when the press was
    // never seen.
    ASSERT_TRUE (pressed);
    // With the pointer over the slider and the button held, only the pressed 0.9 saturation shows,
    // not the hover's 1.3.
    EXPECT_EQ (accent.withMultipliedSaturation (0.9f), pressedColour);
}
