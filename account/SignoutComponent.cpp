/*
 * Builds the sign-out panel and signs out while it is being made. The constructor calls signOut,
 * whose progress alert runs its modal loop inside the constructor, before the size is set and the
 * owner is added as a listener. signOut sends the session's cookies from the cookie file and
 * deletes that file afterwards.
 */
#include "account/SignoutComponent.h"

#include "account/AccountForm.h"
#include "account/AccountPanelParts.h"
#include "app/AboutDialogWindow.h"

SignoutComponent::SignoutComponent (juce::ActionListener* owner, int timeLimit)
    : timeLimitMs (timeLimit)
{
    aboutButton = AccountPanelParts::makeAboutButton (*this);
    addAndMakeVisible (*aboutButton);

    titleLabel = AccountPanelParts::makeLabel (juce::translate ("Signin out, please wait..."), 29.5f, juce::Justification::topLeft);
    addAndMakeVisible (*titleLabel);
    titleLabel->setBounds (24, 100, 448, 32);

    scriptsBaseUrl = makeScriptsBaseUrl();

    signOut();

    setSize (500, 300);

    if (owner != nullptr)
        addActionListener (owner);
}

SignoutComponent::~SignoutComponent()
{
    aboutButton.reset();
    titleLabel.reset();
    progressWindow.reset();
}

void SignoutComponent::paint (juce::Graphics& g)
{
    AccountPanelParts::paintBackground (g, getWidth(), getHeight());
}

void SignoutComponent::resized()
{
}

void SignoutComponent::buttonClicked (juce::Button* button)
{
    // The account panels open the application shell's About window (app/'s shared library).
    if (button == aboutButton.get())
        AboutDialogWindow::show();
}

bool SignoutComponent::signOut()
{
    auto wrapper = createWrapper();

    if (wrapper == nullptr)
        return false;

    if (! useCookieFile (*wrapper))
        return false;

    // A limit of 0 or less leaves libcurl's own timeout in place. A positive one is in
    // milliseconds, and libcurl must accept it.
    if (timeLimitMs > 0 && ! required (*wrapper, wrapper->setOpt (CURLOPT_TIMEOUT_MS, timeLimitMs)))
        return false;

    wrapper->setOpt (CURLOPT_URL, AccountForm::scriptAddress (scriptsBaseUrl, "quorvel_logout.php"));
    wrapper->setOpt (CURLOPT_HTTPGET, 1);

    juce::MemoryOutputStream answer (256);
    const auto outcome = runTransfer (*wrapper, "Signing out", answer);

    // Deleted whatever the outcome, so the session's cookies do not outlast the sign-out. An empty
    // path means there was no file.
    if (cookieFilePath.isNotEmpty())
        juce::File (cookieFilePath).deleteFile();

    // True only for a completed transfer whose answer holds the logged-off sentence, in any case.
    return outcome == TransferOutcome::completed && AccountForm::containsMarker (AccountForm::decodeAnswer (answer.getData(), answer.getDataSize()), "You have been logged off your account.");
}
