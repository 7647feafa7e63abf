#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A hyperlink button that opens its address with the launcher (xdg-open with the address as its
// one argument) instead of the framework's shell command.
class BrowserLinkButton : public juce::HyperlinkButton
{
public:
    BrowserLinkButton (const juce::String& linkText, const juce::URL& linkUrl);

protected:
    void clicked() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrowserLinkButton)
};
