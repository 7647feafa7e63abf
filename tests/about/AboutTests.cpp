/*
 * Tests the about dialog: its title, size and centring, the layout of its children with and
 * without detail lines, which presses close it, and where the acknowledgements page is looked for.
 * Every test runs under a scratch home with browser launches recorded and a site root setting, so
 * link and button presses can be checked from the record. open() shows the dialog and finds the
 * window as the top modal component. TearDown deletes any window still open and removes the
 * settings instance and page files, so cases do not leak into each other.
 */
#include <gtest/gtest.h>

#include "app/AboutDialogWindow.h"
#include "app/SettingsStore.h"
#include "tests/account/AccountTestSupport.h"

namespace
{
namespace ts = AccountTestSupport;

// Searches direct children only, checking each one first as a label by its text and then as a
// button by its button text; returns the first match, or nullptr.
juce::Component* childWithText (juce::Component& parent, const juce::String& text)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* label = dynamic_cast<juce::Label*> (child); label != nullptr && label->getText() == text)
            return label;

        if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getButtonText() == text)
            return button;
    }

    return nullptr;
}

// The acknowledgements page in the folder of the running test program, the first place the dialog
// looks.
juce::File pageBesideProgram()
{
    return juce::File::getSpecialLocation (juce::File::currentApplicationFile).getParentDirectory().getChildFile ("Acknowledgements.html");
}

// The machine settings file under the scratch home; its Help_file value makes the dialog also look
// beside the help file.
juce::File machineSettingsFile()
{
    return ts::useScratchHome().getChildFile ("xdg").getChildFile ("Quorvel").getChildFile ("Quorvel Ferrowin 64bit.conf");
}

class AboutTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ts::useScratchHome();
        ts::installStandInBrowser();
        // The link's shown host and the address it opens are both expected to come from this
        // value.
        SettingsStore::getInstance()->getSettingsFile().setValue ("siteroot", "https://shop.example.test:8443");
        // Removed so that a page left by an earlier test cannot make the acknowledgements button
        // appear.
        pageBesideProgram().deleteFile();
        machineSettingsFile().deleteFile();
    }

    void TearDown() override
    {
        // window is a SafePointer, so it is null once the dialog has closed itself, and only a
        // window still open is deleted here.
        if (window != nullptr)
            delete window.getComponent();

        pageBesideProgram().deleteFile();
        machineSettingsFile().deleteFile();
        SettingsStore::deleteInstance();
    }

    void open()
    {
        AboutDialogWindow::show();
        // show() does not return the window, so it is found as the top modal component.
        window = dynamic_cast<AboutDialogWindow*> (ts::topModal());
        ASSERT_NE (window, nullptr);
        ASSERT_TRUE (ts::waitUntil ([this]
                                    { return window->isShowing(); }));
        panel = dynamic_cast<AboutDialog*> (window->getContentComponent());
        ASSERT_NE (panel, nullptr);
    }

    // A SafePointer lets the tests see the framework delete the window after a press closes it.
    juce::Component::SafePointer<AboutDialogWindow> window;
    AboutDialog* panel = nullptr;
};
} // namespace

TEST_F (AboutTest, LayoutWithoutDetails)
{
    open();
    const auto title = AboutDialogWindow::makeTitle();
    EXPECT_EQ (title, "Ferrowin Version 2.2.2.2 Intel 64bit");
    EXPECT_EQ (window->getName(), title);

    EXPECT_EQ (window->getBounds().getWidth(), 640);
    EXPECT_EQ (window->getBounds().getHeight(), 282);
    EXPECT_EQ (window->getBounds().getCentre(), juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea.getCentre());
    // The panel fills the window inside a 1-pixel border on each side.
    EXPECT_EQ (panel->getBounds(), juce::Rectangle<int> (1, 1, 638, 280));
    EXPECT_TRUE (ts::waitUntil ([this]
                                { return window->hasKeyboardFocus (true); }));

    auto* titleLabel = childWithText (*panel, title);
    auto* copyright = childWithText (*panel, "Copyright (c) " + juce::String (juce::Time::getCurrentTime().getYear()) + " Quorvel");
    auto* link = dynamic_cast<juce::HyperlinkButton*> (childWithText (*panel, "shop.example.test"));
    ASSERT_NE (titleLabel, nullptr);
    ASSERT_NE (copyright, nullptr);
    ASSERT_NE (link, nullptr);

    EXPECT_EQ (titleLabel->getBounds(), juce::Rectangle<int> (331, 88, 295, 24));
    EXPECT_EQ (copyright->getBounds(), juce::Rectangle<int> (331, 120, 295, 24));
    EXPECT_EQ (link->getBounds(), juce::Rectangle<int> (331, 152, 295, 24));
    EXPECT_EQ (link->getURL().toString (false), "https://shop.example.test:8443");

    // Without details, every other child is hidden, including the acknowledgements button when no
    // page exists.
    for (auto* child : panel->getChildren())
        if (child != titleLabel && child != copyright && child != link)
            EXPECT_FALSE (child->isVisible()) << child->getName();

    // The logo is 300 x 200, centred vertically at x 24.
    const auto image = panel->createComponentSnapshot (panel->getLocalBounds());
    EXPECT_EQ (image.getPixelAt (5, 5), juce::Colours::white);
    EXPECT_NE (image.getPixelAt (174, 67), juce::Colours::white); // the mark
}

TEST_F (AboutTest, LayoutWithDetails)
{
    AboutDialog dialog ("T", "one", "", "three", "");
    dialog.setSize (638, 280);

    EXPECT_EQ (childWithText (dialog, "T")->getBounds(), juce::Rectangle<int> (331, 24, 295, 24));
    EXPECT_EQ (childWithText (dialog, "shop.example.test")->getBounds(), juce::Rectangle<int> (331, 88, 295, 24));
    EXPECT_EQ (childWithText (dialog, "one")->getBounds(), juce::Rectangle<int> (331, 136, 295, 24));
    EXPECT_EQ (childWithText (dialog, "three")->getBounds(), juce::Rectangle<int> (331, 200, 295, 24));
    EXPECT_TRUE (childWithText (dialog, "one")->isVisible());
    EXPECT_EQ (childWithText (dialog, "Copyright (c) " + juce::String (juce::Time::getCurrentTime().getYear()) + " Quorvel")->getY(), 56);
}

TEST_F (AboutTest, PressOnBackgroundOrLogoClosesPressOnChildDoesNot)
{
    struct Case
    {
        const char* what;
        juce::Point<int> where;
        bool closes;
    };

    // Points are in panel coordinates. The first three hit the middle of each text row at x 478
    // (331 plus half of 295); the last two hit empty background and the logo.
    const Case cases[] = {
        { "title", { 478, 100 }, false },
        { "copyright", { 478, 132 }, false },
        { "link", { 478, 164 }, false },
        { "background", { 600, 20 }, true },
        { "logo", { 174, 140 }, true },
    };

    for (const auto& c : cases)
    {
        open();
        ts::click (*panel, c.where);
        // A case expected to close gets up to 5 seconds; one that should stay open is watched for
        // only 300 ms, and the check comes from the EXPECT after.
        ts::waitUntil ([this]
                       { return window == nullptr; },
                       c.closes ? 5000 : 300);
        EXPECT_EQ (window == nullptr, c.closes) << c.what;

        if (window != nullptr)
        {
            // A press on the panel closes it, and the framework deletes the window.
            ts::click (*panel, { 5, 5 });
            EXPECT_TRUE (ts::waitUntil ([this]
                                        { return window == nullptr; }))
                << c.what;
        }
    }

    // The link opened the site in the browser, through xdg-open with one argument.
    EXPECT_EQ (ts::browserRecord(), juce::StringArray ({ "1|https://shop.example.test:8443" }));
}

TEST_F (AboutTest, AcknowledgementsPageBesideProgramOrHelpFileOrNeither)
{
    // A scratch installation folder with a help file, whose folder is the second place the page is
    // looked for.
    const auto installation = ts::useScratchHome().getChildFile ("opt/Quorvel Ferrowin");
    const auto helpFile = installation.getChildFile ("Ferrowin manual.pdf");
    ASSERT_TRUE (installation.createDirectory());
    ASSERT_TRUE (helpFile.replaceWithText ("manual"));
    const auto pageBesideHelp = installation.getChildFile ("Acknowledgements.html");

    struct Case
    {
        const char* what;
        bool besideProgram, helpValue, besideHelp;
        juce::File expected; // nonexistent: no button
    };

    // Covers each place alone, both places at once (the program's folder wins), and a Help_file
    // value whose folder holds no page.
    const Case cases[] = {
        { "neither", false, false, false, {} },
        { "value but no page", false, true, false, {} },
        { "beside the help file", false, true, true, pageBesideHelp },
        { "beside the program wins", true, true, true, pageBesideProgram() },
        { "beside the program", true, false, false, pageBesideProgram() },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Set up again for each case, because each case expects exactly one entry in the record.
        ts::installStandInBrowser();

        if (c.besideProgram)
            ASSERT_TRUE (pageBesideProgram().replaceWithText ("<html/>"));
        else
            pageBesideProgram().deleteFile();

        if (c.besideHelp)
            ASSERT_TRUE (pageBesideHelp.replaceWithText ("<html/>"));
        else
            pageBesideHelp.deleteFile();

        // Removed so that a value written by an earlier case does not carry over.
        machineSettingsFile().deleteFile();

        if (c.helpValue)
        {
            ASSERT_TRUE (machineSettingsFile().create());
            ASSERT_TRUE (machineSettingsFile().replaceWithText ("Help_file=" + helpFile.getFullPathName() + "\n"));
        }

        open();
        auto* button = childWithText (*panel, "Acknowledgements");
        ASSERT_NE (button, nullptr);
        // The button is always created; only its visibility shows whether a page was found.
        EXPECT_EQ (button->isVisible(), c.expected != juce::File());

        if (button->isVisible())
        {
            EXPECT_EQ (button->getBounds(), juce::Rectangle<int> (99, 232, 150, 24));
            EXPECT_EQ (dynamic_cast<juce::Button*> (button)->getTooltip(), "Show acknowledgements");
            // The click count only feeds the failure message, to tell a missed click apart from a
            // browser launch that never happened.
            struct ClickCount : public juce::Button::Listener
            {
                void buttonClicked (juce::Button*) override { ++clicks; }
                int clicks = 0;
            } count;
            dynamic_cast<juce::Button*> (button)->addListener (&count);
            ts::click (*button, { 75, 12 });
            dynamic_cast<juce::Button*> (button)->removeListener (&count);
            EXPECT_TRUE (ts::waitUntil ([]
                                        { return ts::browserRecord().size() == 1; }))
                << "clicks the button saw: " << count.clicks << ", page there: " << c.expected.existsAsFile()
                << ", stand-in browser there: " << ts::useScratchHome().getChildFile ("bin/xdg-open").existsAsFile()
                << ", record there: " << ts::useScratchHome().getChildFile ("browser-record.txt").exists();
            // The page opens as a file URL, and the "1|" prefix records that one argument was
            // passed.
            EXPECT_EQ (ts::browserRecord(), juce::StringArray ({ "1|" + juce::URL (c.expected).toString (false) }));
            EXPECT_TRUE (ts::browserRecord()[0].startsWith ("1|file:///"));

            // The page removed while the window is open: the button does nothing.
            c.expected.deleteFile();
            ts::click (*button, { 75, 12 });
            // A fixed 200 ms pause, since there is no event to wait for when nothing is meant to
            // happen.
            ts::waitUntil ([]
                           { return false; },
                           200);
            EXPECT_EQ (ts::browserRecord().size(), 1);
            // The click on a missing page also leaves the window open.
            EXPECT_NE (window, nullptr);
        }

        // Deleted at the end of each case, so that open() in the next case finds a new window.
        delete window.getComponent();
    }
}
