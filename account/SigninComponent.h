#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The sign-in panel: for now only the 500 x 300 panel and its paint.
class SigninComponent : public juce::Component,
                        public juce::ActionBroadcaster
{
public:
    explicit SigninComponent (juce::ActionListener* listener);
    ~SigninComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SigninComponent)
};
