#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The main window's content: owns and shows exactly one panel, and decides at construction
// whether the update check is due.
class ContentComp : public juce::Component,
                    public juce::ActionListener
{
public:
    enum PanelId
    {
        signinPanelId = 4097,
        signoutPanelId = 4098
    };

    ContentComp();
    ~ContentComp() override;

    // Shows newPanel, which this takes over; the previous panel is deleted first.
    void setPanel (juce::Component* newPanel);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void actionListenerCallback (const juce::String& message) override;

    void checkForUpdates();

    int currentPanel = 0;

private:
    std::unique_ptr<juce::Component> panel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ContentComp)
};
