/*
 * Sends a click only to ProcessLauncher::openInBrowser, and only for a well-formed address; a
 * malformed one does nothing.
 */
#include "app/BrowserLinkButton.h"

#include "platform/ProcessLauncher.h"

BrowserLinkButton::BrowserLinkButton (const juce::String& linkText, const juce::URL& linkUrl)
    : juce::HyperlinkButton (linkText, linkUrl)
{
}

void BrowserLinkButton::clicked()
{
    const auto url = getURL();

    if (url.isWellFormed())
        ProcessLauncher::openInBrowser (url);
}
