/*
 * Checks the content component: the panel it starts with, that starting with update checks
 * switched off clears the stored check time, and that setPanel deletes the old panel before it
 * adds and sizes the new one. Each test runs in the fixture's scratch home, whose settings record
 * a recent check.
 */
#include <gtest/gtest.h>

#include "app/ContentComp.h"
#include "tests/app/SettingsFixture.h"

namespace
{
using ContentCompTest = RecentCheckFixture;

// Records, when it is deleted, whether the panel that replaces it is already a child.
struct ProbePanel : public juce::Component
{
    ProbePanel (juce::Component& parentToWatch, bool& newPanelWasChild, bool& deleted)
        : parent (parentToWatch), wasChild (newPanelWasChild), wasDeleted (deleted)
    {
    }

    ~ProbePanel() override
    {
        wasDeleted = true;
        // More than one child here means the replacement was added while this panel was still
        // attached.
        wasChild = parent.getNumChildComponents() > 1;
    }

    juce::Component& parent;
    bool& wasChild;
    bool& wasDeleted;
};
} // namespace

TEST_F (ContentCompTest, StartsWithTheSigninPanelCoveringItsArea)
{
    ContentComp content;
    content.setSize (500, 300);

    EXPECT_EQ (content.currentPanel, 4097);
    ASSERT_EQ (content.getNumChildComponents(), 1);
    auto* panel = content.getChildComponent (0);
    EXPECT_TRUE (panel->isVisible());
    EXPECT_EQ (panel->getBounds(), juce::Rectangle<int> (0, 0, 500, 300));

    // A message the component does not act on leaves the same panel object and panel number in
    // place.
    content.actionListenerCallback ("anything");
    EXPECT_EQ (content.getChildComponent (0), panel);
    EXPECT_EQ (content.currentPanel, 4097);
}

TEST_F (ContentCompTest, SwitchedOffChecksResetLastChecked)
{
    // Written before the component exists, so its constructor reads these values from the file.
    SettingsFiles::write (SettingsStore::getSettingsFileLocation(), { { "checkupdates", "0" }, { "lastchecked", "1765000000000" } });

    {
        ContentComp content;
    }
    EXPECT_EQ (settings().getValue ("lastchecked"), "0");

    // Switched on again, the stored time is left alone for the update check to write.
    settings().setValue ("checkupdates", "1");
    settings().setValue ("lastchecked", juce::String (juce::Time::currentTimeMillis()));
    auto recent = settings().getValue ("lastchecked");
    {
        ContentComp content;
    }
    EXPECT_EQ (settings().getValue ("lastchecked"), recent);
    EXPECT_FALSE (settings().containsKey ("Lastchecked"));
}

TEST_F (ContentCompTest, ReplacingThePanelDeletesTheOldOneBeforeShowingTheNew)
{
    ContentComp content;
    content.setSize (500, 300);

    // The flag starts true, so only the probe's destructor can turn it false.
    bool newPanelWasChild = true, deleted = false;
    content.setPanel (new ProbePanel (content, newPanelWasChild, deleted));
    content.currentPanel = 4098;

    auto* replacement = new juce::Component();
    content.setPanel (replacement);

    // Shows that setPanel deleted the old panel itself, and did so before the replacement became a
    // child.
    EXPECT_TRUE (deleted);
    EXPECT_FALSE (newPanelWasChild);
    ASSERT_EQ (content.getNumChildComponents(), 1);
    EXPECT_EQ (content.getChildComponent (0), replacement);
    EXPECT_TRUE (replacement->isVisible());
    EXPECT_EQ (replacement->getBounds(), content.getLocalBounds());
}
