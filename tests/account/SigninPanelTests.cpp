#include <gtest/gtest.h>

#include "account/SigninComponent.h"
#include "app/AboutDialogWindow.h"
#include "app/SettingsStore.h"
#include "tests/account/AccountTestSupport.h"
#include "tests/support/WindowGrab.h"
#include "tests/support/WindowSync.h"

#include <cmath>

namespace
{
namespace ts = AccountTestSupport;

const juce::Colour red (0xffff0000);

template <typename Type>
juce::Array<Type*> childrenOfType (juce::Component& parent)
{
    juce::Array<Type*> found;

    for (auto* child : parent.getChildren())
        if (auto* typed = dynamic_cast<Type*> (child))
            found.add (typed);

    return found;
}

// Counts pure red pixels in a frame of 3 pixels around the component, drawn as the window shows it.
int redPixelsAround (juce::Component& panel, juce::Component& child)
{
    const auto area = child.getBounds().expanded (3);
    const auto image = panel.createComponentSnapshot (area);
    int count = 0;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y) == red)
                ++count;

    return count;
}

bool isReddish (juce::uint32 rgb)
{
    return ((rgb >> 16) & 0xff) >= 0x80 && ((rgb >> 8) & 0xff) < 0x50 && (rgb & 0xff) < 0x50;
}

// The field's 2-pixel frame and a margin of 3 pixels around it, as the X server shows them.
struct FrameOnScreen
{
    explicit FrameOnScreen (juce::TextEditor& field)
        : grab (*field.getParentComponent(), field.getBounds().expanded (margin)),
          width (field.getWidth()),
          height (field.getHeight())
    {
        if (! grab.isValid())
            return;

        for (int y = 0; y < grab.getHeight(); ++y)
        {
            for (int x = 0; x < grab.getWidth(); ++x)
            {
                const auto rgb = grab.rgbAt (x, y);
                anyRed += isReddish (rgb) ? 1 : 0;

                // Within the field: which sides of its frame is this pixel on?
                const auto fx = x - margin, fy = y - margin;

                if (fx < 0 || fy < 0 || fx >= width || fy >= height)
                    continue;

                const auto red = rgb == 0xff0000 ? 1 : 0;
                top += fy < 2 ? red : 0;
                bottom += fy >= height - 2 ? red : 0;
                left += fx < 2 ? red : 0;
                right += fx >= width - 2 ? red : 0;
            }
        }
    }

    bool isWhole() const { return top == 2 * width && bottom == 2 * width && left == 2 * height && right == 2 * height; }
    bool isGone() const { return grab.isValid() && anyRed == 0; }

    juce::String describe() const
    {
        return "red pixels of the frame: top " + juce::String (top) + ", bottom " + juce::String (bottom) + " of " + juce::String (2 * width)
               + "; left " + juce::String (left) + ", right " + juce::String (right) + " of " + juce::String (2 * height)
               + "; reddish pixels in all " + juce::String (anyRed) + (grab.isValid() ? "" : " (no grab)");
    }

    static constexpr int margin = 3;
    WindowGrab grab;
    int width, height;
    int top = 0, bottom = 0, left = 0, right = 0, anyRed = 0;
};

// Runs a command and waits for it (xdotool).
void run (const juce::StringArray& command)
{
    juce::ChildProcess process;
    ASSERT_TRUE (process.start (command)) << command.joinIntoString (" ");
    process.waitForProcessToFinish (20000);
    EXPECT_EQ (process.getExitCode(), 0u) << command.joinIntoString (" ");
}

juce::String windowIdOf (juce::Component& component)
{
    return juce::String (static_cast<juce::uint64> (reinterpret_cast<juce::pointer_sized_uint> (component.getPeer()->getNativeHandle())));
}

// A panel that notes whether its progress mirror ticks while its transfer runs.
class WatchedPanel : public SigninComponent
{
public:
    using SigninComponent::SigninComponent;

    void transferStarting() override
    {
        SigninComponent::transferStarting();

        // Asked on the message thread, which runs the progress alert's modal loop meanwhile.
        auto noted = std::make_shared<juce::WaitableEvent>();
        juce::MessageManager::callAsync ([this, noted]
                                         {
                                             mirrorRanDuringTransfer = shownProgress.isRunning();
                                             noted->signal(); });
        noted->wait (20000);
    }

    bool isMirrorRunning() const { return shownProgress.isRunning(); }
    bool showsPublishedValue()
    {
        const auto shown = shownProgress.getValue(), published = progress.load();
        return shown == published || (std::isnan (shown) && std::isnan (published));
    }

    std::atomic<bool> mirrorRanDuringTransfer { false };
};

class ClickRecorder : public juce::Button::Listener
{
public:
    void buttonClicked (juce::Button*) override { ++clicks; }
    int clicks = 0;
};

class SigninPanelTest : public ts::DisplayTest
{
protected:
    void SetUp() override
    {
        ts::installStandInBrowser();
        SettingsStore::getInstance()->getSettingsFile().clear();
        // Never the real site: a port where nobody listens.
        settings().setValue ("siteroot", "https://localhost:1");
    }

    void TearDown() override
    {
        window.reset();
        ts::DisplayTest::TearDown();
    }

    static SettingsFile& settings() { return SettingsStore::getInstance()->getSettingsFile(); }

    // Builds the panel in a window like the main window and runs the message loop until the
    // remembered texts have been checked.
    void openWith (const juce::String& rememberedEmail, const juce::String& rememberedPassword)
    {
        settings().setValue ("username", rememberedEmail);
        SettingsStore::getInstance()->setProtectedValue ("password", rememberedPassword);
        ASSERT_NO_FATAL_FAILURE (open());
    }

    template <typename Panel = SigninComponent>
    void open()
    {
        window = std::make_unique<juce::DocumentWindow> ("Quorvel Ferrowin", juce::Colours::white, 0, false);
        window->setUsingNativeTitleBar (true);
        panel = new Panel (nullptr);
        window->setContentOwned (panel, true);
        window->centreWithSize (500, 300);
        window->addToDesktop();
        window->setVisible (true);
        window->toFront (true);
        ASSERT_TRUE (ts::waitUntil ([this]
                                    { return window->getPeer() != nullptr && window->getPeer()->isFocused() && panel->getWidth() == 500; },
                                    20000));

        auto editors = childrenOfType<juce::TextEditor> (*panel);
        ASSERT_EQ (editors.size(), 2);
        email = editors[0];
        password = editors[1];

        for (auto* button : childrenOfType<juce::TextButton> (*panel))
            if (button->getName() == "new button")
                start = button;
            else
                about = button;

        ASSERT_NE (start, nullptr);
        ASSERT_NE (about, nullptr);
        settle();
    }

    // Lets what the last step posted run: a while of the message loop, then until a message
    // posted now has come through (the queue is handled in order, however slow the machine).
    static void settle()
    {
        ts::waitUntil ([]
                       { return false; },
                       60);
        ASSERT_TRUE (ts::drainMessages());
    }

    void type (juce::TextEditor& editor, const juce::String& text)
    {
        editor.setText (text, true);
        settle();
    }

    // Opens another window of the program and waits until it has the input focus.
    static std::unique_ptr<juce::DocumentWindow> focusAnotherWindow()
    {
        auto other = std::make_unique<juce::DocumentWindow> ("other", juce::Colours::grey, 0);
        other->setUsingNativeTitleBar (true);
        other->setBounds (10, 10, 200, 100);
        other->setWantsKeyboardFocus (true);
        other->setVisible (true);
        other->toFront (true);
        EXPECT_TRUE (ts::waitUntil ([&]
                                    { return other->getPeer() != nullptr && other->getPeer()->isFocused(); }));
        return other;
    }

    // Gives the window the input focus through the window manager, as a click on it would.
    void activateWindow()
    {
        run ({ "xdotool", "windowactivate", "--sync", windowIdOf (*window) });
        ASSERT_TRUE (WindowSync::waitUntil ([this]
                                            { return window->getPeer()->isFocused(); }));
    }

    // Real key presses through the X server (XTest) into the focused window; then waits until the
    // field shows the text.
    void typeReally (juce::TextEditor& field, const juce::StringArray& xdotoolArguments, const juce::String& expectedText)
    {
        juce::StringArray command { "xdotool" };
        command.addArray (xdotoolArguments);
        run (command);
        ASSERT_TRUE (WindowSync::waitUntil ([&]
                                            { return field.getText() == expectedText; }))
            << field.getText();
        settle();
    }

    std::unique_ptr<juce::DocumentWindow> window;
    SigninComponent* panel = nullptr;
    juce::TextEditor* email = nullptr;
    juce::TextEditor* password = nullptr;
    juce::TextButton* start = nullptr;
    juce::TextButton* about = nullptr;
};
} // namespace

TEST_F (SigninPanelTest, ChildrenTextsAndPlaces)
{
    ASSERT_NO_FATAL_FAILURE (open());
    EXPECT_EQ (panel->getBounds(), juce::Rectangle<int> (0, 0, 500, 300));
    EXPECT_TRUE (panel->getWantsKeyboardFocus());

    struct Expected
    {
        juce::String name, text;
        juce::Rectangle<int> bounds;
    };

    const Expected children[] = {
        { "new text editor", "", { 24, 128, 218, 24 } },
        { "new text editor", "", { 256, 128, 218, 24 } },
        { "new label", "Email address", { 24, 104, 109, 24 } },
        { "new label", "Password", { 256, 104, 218, 24 } },
        { "", "About", { 408, 12, 48, 16 } },
        { "new button", "Start", { 386, 244, 90, 32 } },
        { "new label", "Login to your Quorvel account", { 24, 58, 448, 32 } },
        { "New customer?", "New customer?", { 24, 107, 218, 18 } },
        { "Password forgotten?", "Password forgotten?", { 256, 107, 218, 18 } },
    };

    ASSERT_EQ (panel->getNumChildComponents(), static_cast<int> (std::size (children)));

    for (int i = 0; i < panel->getNumChildComponents(); ++i)
    {
        auto* child = panel->getChildComponent (i);
        const auto& expected = children[i];
        EXPECT_EQ (child->getName(), expected.name) << i;
        EXPECT_EQ (child->getBounds(), expected.bounds) << i;
        EXPECT_TRUE (child->isVisible()) << i;

        if (auto* label = dynamic_cast<juce::Label*> (child))
        {
            EXPECT_EQ (label->getText(), expected.text);
            EXPECT_FLOAT_EQ (label->getFont().getHeight(), expected.bounds.getHeight() == 32 ? 29.5f : 15.0f);
            EXPECT_EQ (label->getFont().getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
            EXPECT_EQ (label->getJustificationType(), expected.bounds.getHeight() == 32 ? juce::Justification::topLeft : juce::Justification::centredLeft);
            EXPECT_FALSE (label->isEditable());
            EXPECT_EQ (label->findColour (juce::TextEditor::textColourId), juce::Colour (0xff000000));
            EXPECT_EQ (label->findColour (juce::TextEditor::backgroundColourId), juce::Colour (0x00000000));
        }
        else if (auto* button = dynamic_cast<juce::Button*> (child))
            EXPECT_EQ (button->getButtonText(), expected.text);
        else
            EXPECT_EQ (dynamic_cast<juce::TextEditor*> (child)->getText(), expected.text);
    }

    EXPECT_EQ (password->getPasswordCharacter(), (juce::juce_wchar) '*');
    EXPECT_EQ (email->getPasswordCharacter(), (juce::juce_wchar) 0);
    EXPECT_FALSE (email->isMultiLine());
    EXPECT_TRUE (start->isRegisteredForShortcut (juce::KeyPress (juce::KeyPress::returnKey)));

    auto links = childrenOfType<juce::HyperlinkButton> (*panel);
    ASSERT_EQ (links.size(), 2);
    EXPECT_EQ (links[0]->getURL().toString (false), "https://localhost:1/my-account/");
    EXPECT_EQ (links[0]->getTooltip(), "https://localhost:1/my-account/");
    EXPECT_EQ (links[1]->getURL().toString (false), "https://localhost:1/my-account/lost-password/");
    EXPECT_EQ (links[1]->getTooltip(), "https://localhost:1/my-account/lost-password/");

    // A click opens the page with xdg-open, the address its one argument.
    ts::click (*links[1], links[1]->getLocalBounds().getCentre().withX (200));
    EXPECT_TRUE (ts::waitUntil ([]
                                { return ts::browserRecord().size() == 1; }));
    EXPECT_EQ (ts::browserRecord(), juce::StringArray ({ "1|https://localhost:1/my-account/lost-password/" }));

    // The panel's background: the gradient from top to bottom.
    const auto image = panel->createComponentSnapshot ({ 0, 0, 500, 300 });
    EXPECT_EQ (image.getPixelAt (2, 0), juce::Colour (0xfff6f3f2));
    EXPECT_EQ (image.getPixelAt (2, 299).getGreen(), 0xf0);
}

TEST_F (SigninPanelTest, RememberedTextsAndThePrefillRule)
{
    struct Case
    {
        juce::String email, password;
        bool startEnabled, emailMarked, passwordMarked;
    };

    const Case cases[] = {
        { "", "", true, false, false }, // no check runs: "Start" stays enabled
        { "joe@example.com", "secret", true, false, false },
        { "joe@example", "secret", false, true, false },
        { "joe@example.com", "abc", false, false, true },
        { "", "secret", false, false, false }, // only the password is checked, the empty e-mail fails
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.email + " / " + c.password);
        ASSERT_NO_FATAL_FAILURE (openWith (c.email, c.password));
        EXPECT_EQ (email->getText(), c.email);
        EXPECT_EQ (password->getText(), c.password);
        EXPECT_EQ (start->isEnabled(), c.startEnabled);
        EXPECT_EQ (SigninComponent::isMarked (*email), c.emailMarked);
        EXPECT_EQ (SigninComponent::isMarked (*password), c.passwordMarked);
        window.reset();
    }
}

TEST_F (SigninPanelTest, ChecksMarksAndStart)
{
    ASSERT_NO_FATAL_FAILURE (open());

    struct Step
    {
        const char* field; // "e" or "p"
        juce::String text;
        bool emailMarked, passwordMarked, startEnabled;
    };

    const Step steps[] = {
        { "e", "joe", true, false, false },
        { "e", "joe@example.com", false, false, false },
        { "p", "abcd", false, true, false },
        { "p", "abcde", false, false, true },
        { "p", juce::String::repeatedString ("x", 100), false, false, true },
        { "p", juce::String::repeatedString ("x", 101), false, true, false },
        { "p", "", false, false, false }, // emptying removes the mark, "Start" stays off
        { "p", "     ", false, false, true }, // blanks are not empty
        { "e", "a b@c d.e", false, false, true },
        { "e", "joe@@example.com", true, false, false },
        { "p", "other", true, false, false }, // the e-mail's mark stays as it was
        { "e", "", false, false, false },
        { "e", juce::String::repeatedString ("a.", 10000) + "@x", true, false, false }, // long texts
        { "e", "x@y.z", false, false, true },
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (juce::String (step.field) + ": " + step.text.substring (0, 40));
        type (juce::String (step.field) == "e" ? *email : *password, step.text);
        EXPECT_EQ (SigninComponent::isMarked (*email), step.emailMarked);
        EXPECT_EQ (SigninComponent::isMarked (*password), step.passwordMarked);
        EXPECT_EQ (email->findColour (juce::TextEditor::focusedOutlineColourId), step.emailMarked ? red : juce::Colour (0x00000000));
        EXPECT_EQ (start->isEnabled(), step.startEnabled);
    }
}

TEST_F (SigninPanelTest, TypedKeysRunTheChecks)
{
    ASSERT_NO_FATAL_FAILURE (open());
    email->grabKeyboardFocus();
    ts::typeText (*panel, "joe@example");
    settle();
    EXPECT_EQ (email->getText(), "joe@example");
    EXPECT_TRUE (SigninComponent::isMarked (*email));
    ts::typeText (*panel, ".com");
    settle();
    EXPECT_FALSE (SigninComponent::isMarked (*email));
    EXPECT_FALSE (start->isEnabled());
}

TEST_F (SigninPanelTest, RedMarkShowsOnlyWhileTheMarkedFieldHasTheFocus)
{
    ASSERT_NO_FATAL_FAILURE (open());
    email->grabKeyboardFocus();
    type (*email, "not an address");
    ASSERT_TRUE (email->hasKeyboardFocus (false));
    EXPECT_GT (redPixelsAround (*panel, *email), 100);

    // A valid field with the focus shows no red.
    type (*email, "joe@example.com");
    EXPECT_EQ (redPixelsAround (*panel, *email), 0);

    // Two marked fields: only the one with the focus is red.
    type (*email, "bad");
    type (*password, "abc");
    password->grabKeyboardFocus();
    settle();
    ASSERT_TRUE (password->hasKeyboardFocus (false));
    EXPECT_TRUE (SigninComponent::isMarked (*email));
    EXPECT_EQ (redPixelsAround (*panel, *email), 0);
    EXPECT_GT (redPixelsAround (*panel, *password), 100);

    // The window loses the focus to another window: the mark goes away with the focus.
    const auto other = focusAnotherWindow();
    EXPECT_TRUE (ts::waitUntil ([this]
                                { return ! password->hasKeyboardFocus (false); }));
    EXPECT_EQ (redPixelsAround (*panel, *password), 0);
}

TEST_F (SigninPanelTest, RedMarkAsTheXServerShowsItAfterRealTyping)
{
    struct Case
    {
        const char* field; // "e" or "p"
        juce::String bad, completion;
        int backspaces; // back from the completed text to the bad one
    };

    const Case cases[] = {
        { "e", "kim@example", ".com", 4 },
        { "p", "abc", "de", 2 },
    };

    const auto waitForFrame = [] (juce::TextEditor& field, bool whole)
    {
        WindowSync::waitUntil ([&]
                               {
                                   const FrameOnScreen frame (field);
                                   return whole ? frame.isWhole() : frame.isGone(); });
        const FrameOnScreen frame (field);
        EXPECT_TRUE (whole ? frame.isWhole() : frame.isGone()) << frame.describe();
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.field + (": " + c.bad));
        ASSERT_NO_FATAL_FAILURE (open());
        auto& field = juce::String (c.field) == "e" ? *email : *password;
        ASSERT_NO_FATAL_FAILURE (activateWindow());
        field.grabKeyboardFocus();
        ASSERT_TRUE (field.hasKeyboardFocus (false));

        // Not acceptable, with the focus: the whole frame.
        ASSERT_NO_FATAL_FAILURE (typeReally (field, { "type", "--delay", "20", "--", c.bad }, c.bad));
        ASSERT_TRUE (SigninComponent::isMarked (field));
        waitForFrame (field, true);

        // Acceptable: nothing of it is left.
        ASSERT_NO_FATAL_FAILURE (typeReally (field, { "type", "--delay", "20", "--", c.completion }, c.bad + c.completion));
        ASSERT_FALSE (SigninComponent::isMarked (field));
        waitForFrame (field, false);

        // Not acceptable again: the whole frame again.
        juce::StringArray keys { "key", "--delay", "20" };

        for (int i = 0; i < c.backspaces; ++i)
            keys.add ("BackSpace");

        ASSERT_NO_FATAL_FAILURE (typeReally (field, keys, c.bad));
        waitForFrame (field, true);

        // The focus goes to another window: nothing is left. Back in the field: all of it again.
        const auto other = focusAnotherWindow();
        ASSERT_TRUE (WindowSync::waitUntil ([&]
                                            { return ! field.hasKeyboardFocus (false); }));
        waitForFrame (field, false);

        ASSERT_NO_FATAL_FAILURE (activateWindow());
        field.grabKeyboardFocus();
        ASSERT_TRUE (field.hasKeyboardFocus (false));
        waitForFrame (field, true);
        window.reset();
    }
}

TEST_F (SigninPanelTest, ProgressMirrorTicksOnlyWhileASignInRuns)
{
    ASSERT_NO_FATAL_FAILURE (open<WatchedPanel>());
    auto& watched = dynamic_cast<WatchedPanel&> (*panel);
    EXPECT_FALSE (watched.isMirrorRunning());

    // Nobody listens at the site's port: the request fails, after its transfer has run.
    EXPECT_FALSE (watched.signIn ("joe@example.com", "secret"));
    EXPECT_TRUE (watched.mirrorRanDuringTransfer);
    EXPECT_FALSE (watched.isMirrorRunning());
    EXPECT_TRUE (watched.showsPublishedValue());

    // The hidden alert keeps no bar that ticks on its own.
    auto* alert = watched.getProgressWindow();
    ASSERT_NE (alert, nullptr);
    EXPECT_FALSE (alert->isVisible());

    for (auto* child : alert->getChildren())
        if (dynamic_cast<juce::ProgressBar*> (child) != nullptr)
            EXPECT_FALSE (child->isVisible());
}

TEST_F (SigninPanelTest, MarkedFieldKeepsTheFocusWithinTheWindowOnly)
{
    ASSERT_NO_FATAL_FAILURE (open());
    email->grabKeyboardFocus();
    type (*email, "bad");

    // A press on the panel's background, or on the About button, is undone.
    ts::click (*panel, { 300, 30 });
    settle();
    EXPECT_TRUE (email->hasKeyboardFocus (false));

    // Return in the marked field: the panel takes the focus, the field takes it back.
    ts::pressKey (*panel, juce::KeyPress (juce::KeyPress::returnKey));
    settle();
    EXPECT_TRUE (email->hasKeyboardFocus (false));

    // Into the other marked field: let be (no ping-pong between two marked fields).
    type (*password, "abc");
    ts::click (*password, { 10, 10 });
    settle();
    EXPECT_TRUE (password->hasKeyboardFocus (false));
    settle();
    EXPECT_TRUE (password->hasKeyboardFocus (false));

    // Another window takes the focus: nothing is taken back from it.
    const auto other = focusAnotherWindow();
    EXPECT_TRUE (ts::waitUntil ([this]
                                { return ! password->hasKeyboardFocus (false); }));
    ts::waitUntil ([]
                   { return false; },
                   300);
    EXPECT_TRUE (other->getPeer()->isFocused());
    EXPECT_FALSE (password->hasKeyboardFocus (false));
}

TEST_F (SigninPanelTest, ReturnAndEscapeKeys)
{
    ASSERT_NO_FATAL_FAILURE (openWith ("joe@example.com", "secret"));
    ClickRecorder recorder;
    start->addListener (&recorder);

    // Escape in a field changes nothing.
    email->grabKeyboardFocus();
    ts::pressKey (*panel, juce::KeyPress (juce::KeyPress::escapeKey));
    settle();
    EXPECT_TRUE (email->hasKeyboardFocus (false));
    EXPECT_EQ (email->getText(), "joe@example.com");

    // Return in an unmarked field sends the focus to the panel...
    ts::pressRealKey (*panel, "Return");
    EXPECT_TRUE (ts::waitUntil ([this]
                                { return panel->hasKeyboardFocus (false); }));
    EXPECT_EQ (recorder.clicks, 0);

    // ...and a second Return presses "Start" (the sign-in then fails: nobody listens there).
    ts::pressRealKey (*panel, "Return");
    EXPECT_TRUE (ts::waitUntil ([&]
                                { return recorder.clicks == 1 && ts::findAlert ("Error!") != nullptr; },
                                10000));
    ts::dismissAllAlerts();

    // With "Start" disabled, Return on the panel does nothing.
    type (*password, "abc");
    panel->grabKeyboardFocus();
    ts::pressRealKey (*panel, "Return");
    settle();
    EXPECT_EQ (recorder.clicks, 1);
    EXPECT_TRUE (ts::visibleAlerts().isEmpty());
    start->removeListener (&recorder);
}

TEST_F (SigninPanelTest, FieldsAreStoredOnDestructionPasswordOnlyProtected)
{
    struct Case
    {
        juce::String email, password;
    };

    const Case cases[] = {
        { "joe@example.com", "s3cret pass" },
        { "not valid", "abc" },
        { "", "" },
    };

    for (const auto& c : cases)
    {
        ASSERT_NO_FATAL_FAILURE (open());
        type (*email, c.email);
        type (*password, c.password);
        window.reset();

        EXPECT_EQ (settings().getValue ("username"), c.email);
        EXPECT_EQ (SettingsStore::getInstance()->getProtectedValue ("password"), c.password);
        ASSERT_TRUE (settings().saveIfNeeded());
        const auto onDisk = SettingsStore::getSettingsFileLocation().loadFileAsString();

        if (c.password.isNotEmpty())
        {
            EXPECT_FALSE (onDisk.contains (c.password));
            EXPECT_NE (settings().getValue ("password"), c.password);
        }

        // The next start shows them again.
        SettingsStore::deleteInstance();
        ASSERT_NO_FATAL_FAILURE (open());
        EXPECT_EQ (email->getText(), c.email);
        EXPECT_EQ (password->getText(), c.password);
        window.reset();
    }
}

TEST_F (SigninPanelTest, AboutButtonOpensTheAboutWindowWithoutWaiting)
{
    ASSERT_NO_FATAL_FAILURE (open());
    ts::click (*about, { 24, 8 });
    auto* aboutWindow = dynamic_cast<AboutDialogWindow*> (ts::topModal());
    ASSERT_NE (aboutWindow, nullptr);
    EXPECT_EQ (aboutWindow->getName(), AboutDialogWindow::makeTitle());
    juce::Component::SafePointer<juce::Component> watch (aboutWindow);
    ts::click (*aboutWindow->getContentComponent(), { 5, 5 });
    EXPECT_TRUE (ts::waitUntil ([&]
                                { return watch == nullptr; }));
}
