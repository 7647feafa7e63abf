/*
 * Builds the sign-in panel and drives it. The constructor lays out fixed bounds and loads the
 * remembered e-mail and password. Each change to either editor reruns both checks, marks the
 * changed field red and sets whether "Start" is enabled, and "Start" posts the form through the
 * shared request code. The red mark lives only in the editor's focused-outline colour, which
 * isMarked compares with the default look-and-feel's colour. The destructor writes both fields
 * back to the settings.
 */
#include "account/SigninComponent.h"

#include "account/AccountForm.h"
#include "account/AccountPanelParts.h"
#include "account/FormChecks.h"
#include "app/AboutDialogWindow.h"
#include "app/BrowserLinkButton.h"
#include "app/SettingsStore.h"

namespace
{
juce::Colour unmarkedOutline()
{
    // The reference colour for an unmarked editor; any other outline colour counts as the red
    // mark.
    return juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::TextEditor::focusedOutlineColourId);
}

std::unique_ptr<juce::TextEditor> makeEditor (juce::Rectangle<int> bounds)
{
    auto editor = std::make_unique<juce::TextEditor> ("new text editor");
    editor->setMultiLine (false);
    editor->setReturnKeyStartsNewLine (false);
    editor->setReadOnly (false);
    editor->setScrollbarsShown (true);
    editor->setCaretVisible (true);
    editor->setPopupMenuEnabled (true);
    editor->setText (juce::String());
    editor->setBounds (bounds);
    return editor;
}

std::unique_ptr<juce::HyperlinkButton> makeLink (const juce::String& text, const juce::String& address, juce::Rectangle<int> bounds)
{
    auto link = std::make_unique<BrowserLinkButton> (juce::translate (text), juce::URL (address));
    link->setTooltip (juce::translate (address));
    link->setButtonText (juce::translate (text));
    link->setBounds (bounds);
    return link;
}
} // namespace

SigninComponent::SigninComponent (juce::ActionListener* owner)
{
    // The fields sit side by side at x 24 and 256, each 218 wide, with their labels 24 pixels
    // above.
    emailEditor = makeEditor ({ 24, 128, 218, 24 });
    addAndMakeVisible (*emailEditor);
    passwordEditor = makeEditor ({ 256, 128, 218, 24 });
    addAndMakeVisible (*passwordEditor);

    emailLabel = AccountPanelParts::makeLabel (juce::translate ("Email address"), 15.0f, juce::Justification::centredLeft);
    addAndMakeVisible (*emailLabel);
    emailLabel->setBounds (24, 104, 109, 24);
    passwordLabel = AccountPanelParts::makeLabel (juce::translate ("Password"), 15.0f, juce::Justification::centredLeft);
    addAndMakeVisible (*passwordLabel);
    passwordLabel->setBounds (256, 104, 218, 24);

    aboutButton = AccountPanelParts::makeAboutButton (*this);
    addAndMakeVisible (*aboutButton);

    startButton = std::make_unique<juce::TextButton> ("new button");
    addAndMakeVisible (*startButton);
    startButton->setButtonText (juce::translate ("Start"));
    startButton->addListener (this);
    startButton->setBounds (386, 244, 90, 32);

    titleLabel = AccountPanelParts::makeLabel (juce::translate ("Login to your Quorvel account"), 29.5f, juce::Justification::topLeft);
    addAndMakeVisible (*titleLabel);
    titleLabel->setBounds (24, 58, 448, 32);

    const auto siteRoot = SettingsStore::getInstance()->getSiteRoot();
    newCustomerLink = makeLink ("New customer?", siteRoot + "/my-account/", { 24, 107, 218, 18 });
    addAndMakeVisible (*newCustomerLink);
    passwordForgottenLink = makeLink ("Password forgotten?", siteRoot + "/my-account/lost-password/", { 256, 107, 218, 18 });
    addAndMakeVisible (*passwordForgottenLink);

    scriptsBaseUrl = makeScriptsBaseUrl();

    // The remembered texts: each one that is not empty sets off one run of the checks once
    // the message loop runs.
    emailEditor->addListener (this);
    // The listener is added before setText, so the change message sent with the text reaches the
    // checks.
    emailEditor->setText (SettingsStore::getInstance()->getSettingsFile().getValue ("username", {}), true);
    passwordEditor->setPasswordCharacter ('*');
    passwordEditor->addListener (this);
    passwordEditor->setText (SettingsStore::getInstance()->getProtectedValue ("password"), true);

    setWantsKeyboardFocus (true);

    for (auto* link : { newCustomerLink.get(), passwordForgottenLink.get() })
        link->setFont (juce::Font (15.0f, juce::Font::plain), false, juce::Justification::centredRight);

    startButton->addShortcut (juce::KeyPress (juce::KeyPress::returnKey));

    setSize (500, 300);

    if (owner != nullptr)
        addActionListener (owner);
}

SigninComponent::~SigninComponent()
{
    // The texts are saved before the editors are reset, because they are read from them. The
    // password goes through the protected store.
    SettingsStore::getInstance()->getSettingsFile().setValue ("username", emailEditor->getText());
    SettingsStore::getInstance()->setProtectedValue ("password", passwordEditor->getText());

    emailEditor.reset();
    passwordEditor.reset();
    emailLabel.reset();
    passwordLabel.reset();
    aboutButton.reset();
    startButton.reset();
    titleLabel.reset();
    newCustomerLink.reset();
    passwordForgottenLink.reset();
    progressWindow.reset();
}

void SigninComponent::paint (juce::Graphics& g)
{
    AccountPanelParts::paintBackground (g, getWidth(), getHeight());
}

void SigninComponent::resized()
{
}

bool SigninComponent::isMarked (juce::TextEditor& editor)
{
    // Without a colour set on the editor itself, findColour gives the look-and-feel's colour,
    // which counts as unmarked.
    return editor.findColour (juce::TextEditor::focusedOutlineColourId) != unmarkedOutline();
}

void SigninComponent::textEditorTextChanged (juce::TextEditor& editor)
{
    const auto emailPasses = FormChecks::isPlausibleEmail (emailEditor->getText());
    const auto passwordPasses = FormChecks::isAcceptablePassword (passwordEditor->getText());

    if (&editor == emailEditor.get() || &editor == passwordEditor.get())
    {
        // Both checks run on each change, since "Start" needs both to pass, but only the changed
        // editor's mark is updated. An empty field is never marked, so "a@b" turns red (one part
        // after the "@") while a blank field does not.
        const auto passes = &editor == emailEditor.get() ? emailPasses : passwordPasses;
        const auto marked = editor.getText().isNotEmpty() && ! passes;

        // An editor does not repaint itself when a colour changes, and a text change repaints
        // only the text: the frame would be left half drawn, or half removed.
        if (marked != isMarked (editor))
        {
            editor.setColour (juce::TextEditor::focusedOutlineColourId, marked ? juce::Colour (0xffff0000) : unmarkedOutline());
            editor.repaint();
        }
    }

    startButton->setEnabled (emailPasses && passwordPasses);
}

void SigninComponent::textEditorReturnKeyPressed (juce::TextEditor&)
{
    // Moves the focus from the editor to the panel, which wants keyboard focus. For a marked
    // field, textEditorFocusLost then takes the focus straight back, since the panel is in the
    // same window.
    grabKeyboardFocus();
}

void SigninComponent::textEditorEscapeKeyPressed (juce::TextEditor&)
{
}

void SigninComponent::textEditorFocusLost (juce::TextEditor& editor)
{
    if (! isMarked (editor))
        return;

    // Only a move to another part of this window is undone: the focus leaving the window stays
    // with the other program, and a move into the other marked field is let be, so that two
    // marked fields never pass the focus back and forth.
    auto* focused = juce::Component::getCurrentlyFocusedComponent();

    if (focused == nullptr || focused == &editor || focused->getTopLevelComponent() != editor.getTopLevelComponent())
        return;

    for (auto* field : { emailEditor.get(), passwordEditor.get() })
        if (focused == field && isMarked (*field))
            return;

    editor.grabKeyboardFocus();
}

void SigninComponent::buttonClicked (juce::Button* button)
{
    // The account panels open the application shell's About window (app/'s shared library).
    if (button == aboutButton.get())
        AboutDialogWindow::show();
    else if (button == startButton.get())
        signIn (emailEditor->getText(), passwordEditor->getText());
}

bool SigninComponent::signIn (juce::String email, juce::String password)
{
    // libcurl reads the body from here until the wrapper is gone.
    const auto body = AccountForm::composeSigninBody (email, password).toStdString();

    auto wrapper = createWrapper();

    if (wrapper == nullptr)
        return false;

    // The body goes as the POST data with its size given. CURLOPT_COOKIESESSION makes libcurl
    // start a new cookie session, ignoring session cookies it would otherwise load.
    wrapper->setOpt (CURLOPT_POST, 1);
    wrapper->setOpt (CURLOPT_POSTFIELDSIZE, static_cast<long> (body.size()));
    wrapper->setOpt (CURLOPT_POSTFIELDS, static_cast<const void*> (body.c_str()));
    wrapper->setOpt (CURLOPT_COOKIESESSION, 1);

    // Without the jar the session could not be ended at quit: no request then.
    if (! prepareCookieJar (*wrapper))
        return false;

    // Redirects are followed, and createWrapper has kept them to https.
    wrapper->setOpt (CURLOPT_FOLLOWLOCATION, 1);
    wrapper->setOpt (CURLOPT_URL, AccountForm::scriptAddress (scriptsBaseUrl, "quorvel_login.php"));

    juce::MemoryOutputStream answer (256);

    const auto outcome = runTransfer (*wrapper, "Signing in", answer);

    // runTransfer shows nothing for this outcome, so the panel shows the size text. For the other
    // failures runTransfer has already shown its own box.
    if (outcome == TransferOutcome::tooLarge)
        showWarning ("Error!", answerTooLargeText);

    if (outcome != TransferOutcome::completed)
        return false;

    const auto text = AccountForm::decodeAnswer (answer.getData(), answer.getDataSize());

    // Matched in any case. Any other answer is shown whole, entities decoded, as the error text.
    if (AccountForm::containsMarker (text, "Login_ok"))
        return true;

    showWarning ("Error!", text);
    return false;
}
