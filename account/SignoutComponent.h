#pragma once

#include "account/AccountRequest.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The panel shown while the program quits. Its constructor signs out (behind a modal progress
// alert, over the still visible sign-in panel) and deletes the cookie file, whatever the outcome.
class SignoutComponent : public juce::Component,
                         public AccountRequest,
                         public juce::ActionBroadcaster,
                         public juce::Button::Listener
{
public:
    // With a time limit above 0 the sign-out gives up after that many milliseconds.
    explicit SignoutComponent (juce::ActionListener* owner, int timeLimitMs = 0);
    ~SignoutComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;

    // Asks the logout script to end the session of the cookie file; true when the answer holds
    // "You have been logged off your account." (in any case). Shows only failures of the transfer;
    // an answer over the size limit fails it without a box.
    bool signOut();

private:
    int timeLimitMs = 0;
    std::unique_ptr<juce::TextButton> aboutButton;
    std::unique_ptr<juce::Label> titleLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SignoutComponent)
};
