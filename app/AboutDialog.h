#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The About panel: the logo, the About title, the copyright line, a link to the maker's site and,
// when the acknowledgements page is installed, a button that opens it. A press on the panel
// itself (not on one of its children) sends a change message, which closes the window.
class AboutDialog : public juce::Component,
                    public juce::ChangeBroadcaster,
                    public juce::Button::Listener
{
public:
    AboutDialog (juce::String title, juce::String detail1, juce::String detail2, juce::String detail3, juce::String detail4);
    ~AboutDialog() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& event) override;
    void buttonClicked (juce::Button* button) override;

    // Where the acknowledgements page is looked for: next to the program, else next to the
    // installation's file named by the machine-wide value "Help_file".
    static juce::File findAcknowledgementsPage();

private:
    void createComponents (const juce::String& title, const juce::StringArray& details);

    std::unique_ptr<juce::Label> titleLabel;
    std::unique_ptr<juce::Label> copyrightLabel;
    std::unique_ptr<juce::HyperlinkButton> siteLink;
    std::array<std::unique_ptr<juce::Label>, 4> detailLabels;
    std::unique_ptr<juce::TextButton> acknowledgementsButton;
    juce::String acknowledgementsPath;
    juce::Image logo;
    bool hasDetails = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutDialog)
};
