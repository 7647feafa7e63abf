#pragma once

#include "app/AboutDialog.h"

// The borderless About window, filled by its panel; it hides itself when the panel is pressed,
// which ends its modal state, and the framework then deletes it.
class AboutDialogWindow : public juce::ResizableWindow,
                          public juce::ChangeListener
{
public:
    explicit AboutDialogWindow (juce::String title);
    ~AboutDialogWindow() override;

    void createDialog (const juce::String& title, const juce::String& detail1, const juce::String& detail2, const juce::String& detail3, const juce::String& detail4);

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    // The About title of the running application: "<name> Version <version> Intel 64bit".
    static juce::String makeTitle();

    // Opens a new About window modally; it takes the keyboard focus and deletes itself when dismissed.
    static void show();

private:
    std::unique_ptr<AboutDialog> aboutDialog;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutDialogWindow)
};
