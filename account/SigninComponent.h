#pragma once

#include "account/AccountRequest.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The panel of the main window: e-mail and password with live checks, "Start" to sign in, links
// to the account pages of the maker's site, and the About button. The fields are remembered in
// the settings, the password only in protected form.
class SigninComponent : public juce::Component,
                        public juce::TextEditor::Listener,
                        public AccountRequest,
                        public juce::ActionBroadcaster,
                        public juce::Button::Listener
{
public:
    explicit SigninComponent (juce::ActionListener* owner);
    ~SigninComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    void textEditorTextChanged (juce::TextEditor& editor) override;
    void textEditorReturnKeyPressed (juce::TextEditor& editor) override;
    void textEditorEscapeKeyPressed (juce::TextEditor& editor) override;
    void textEditorFocusLost (juce::TextEditor& editor) override;

    void buttonClicked (juce::Button* button) override;

    // Posts the form to the login script behind a modal progress alert and reports failures
    // itself; true when the answer holds "Login_ok" (in any case).
    bool signIn (juce::String email, juce::String password);

    // True when the editor carries the red mark of a failed check.
    static bool isMarked (juce::TextEditor& editor);

private:
    juce::TooltipWindow tooltipWindow;

    std::unique_ptr<juce::TextEditor> emailEditor;
    std::unique_ptr<juce::TextEditor> passwordEditor;
    std::unique_ptr<juce::Label> emailLabel;
    std::unique_ptr<juce::Label> passwordLabel;
    std::unique_ptr<juce::TextButton> aboutButton;
    std::unique_ptr<juce::TextButton> startButton;
    std::unique_ptr<juce::Label> titleLabel;
    std::unique_ptr<juce::HyperlinkButton> newCustomerLink;
    std::unique_ptr<juce::HyperlinkButton> passwordForgottenLink;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SigninComponent)
};
