#include "app/AboutDialog.h"

#include "FerrowinBinaryData.h"
#include "app/BrowserLinkButton.h"
#include "app/JucesApplication.h"
#include "app/SettingsStore.h"
#include "platform/MachineSettings.h"
#include "platform/ProcessLauncher.h"

namespace
{
constexpr auto pageName = "Acknowledgements.html";

// Falls back to the compiled-in name when no application object exists, so the machine setting
// lookup still gets a name.
juce::String getApplicationName()
{
    if (auto* app = juce::JUCEApplicationBase::getInstance())
        return app->getApplicationName();

    return JucesApplication::applicationName;
}

// Every label is display-only: editing is off for single clicks, double clicks and focus loss
// alike.
void setUpLabel (juce::Label& label, const juce::Font& font)
{
    label.setFont (font);
    label.setJustificationType (juce::Justification::centred);
    label.setEditable (false, false, false);
}
} // namespace

AboutDialog::AboutDialog (juce::String title, juce::String detail1, juce::String detail2, juce::String detail3, juce::String detail4)
{
    createComponents (title, { detail1, detail2, detail3, detail4 });
}

AboutDialog::~AboutDialog()
{
    titleLabel.reset();
    copyrightLabel.reset();
    siteLink.reset();

    for (auto& label : detailLabels)
        label.reset();

    acknowledgementsButton.reset();
}

juce::File AboutDialog::findAcknowledgementsPage()
{
    // First choice: the page in the folder that holds the running program's file.
    const auto besideProgram = juce::File::getSpecialLocation (juce::File::currentApplicationFile).getParentDirectory().getChildFile (pageName);

    if (besideProgram.exists())
        return besideProgram;

    // Second choice: the folder of the file named by Help_file, used only when that value is an
    // absolute path to a file that exists. The page itself is not checked here, so the caller
    // tests whether it exists.
    const auto helpFile = MachineSettings::getValue ("Quorvel", "Quorvel " + getApplicationName() + " 64bit", "Help_file");

    if (juce::File::isAbsolutePath (helpFile) && juce::File (helpFile).exists())
        return juce::File (helpFile).getParentDirectory().getChildFile (pageName);

    // When neither place has the page, this returns the path beside the program, which does not
    // exist, so the button stays hidden.
    return besideProgram;
}

void AboutDialog::createComponents (const juce::String& title, const juce::StringArray& details)
{
    setAlwaysOnTop (true);

    titleLabel = std::make_unique<juce::Label> (juce::String(), title);
    addAndMakeVisible (*titleLabel);
    setUpLabel (*titleLabel, juce::Font (15.0f, juce::Font::plain));

    // The year comes from the clock when the panel is built.
    copyrightLabel = std::make_unique<juce::Label> (juce::String(), "Copyright (c) " + juce::String (juce::Time::getCurrentTime().getYear()) + " Quorvel");
    addAndMakeVisible (*copyrightLabel);
    setUpLabel (*copyrightLabel, juce::Font (15.0f, juce::Font::plain));

    const auto siteRoot = SettingsStore::getInstance()->getSiteRoot();
    siteLink = std::make_unique<BrowserLinkButton> (juce::URL (siteRoot).getDomain(), juce::URL (siteRoot));
    addAndMakeVisible (*siteLink);
    siteLink->setFont (juce::Font (15.0f, juce::Font::plain), false, juce::Justification::centred);

    // hasDetails becomes true if any of the four strings is non-empty. All four rows are then
    // shown or hidden together, so an empty string among non-empty ones leaves a blank row.
    for (const auto& detail : details)
        hasDetails = hasDetails || detail.isNotEmpty();

    // The array always holds four labels. StringArray's operator[] gives an empty string for an
    // index past the end.
    for (size_t i = 0; i < detailLabels.size(); ++i)
    {
        detailLabels[i] = std::make_unique<juce::Label> (juce::String(), details[static_cast<int> (i)]);
        addChildComponent (*detailLabels[i]);
        detailLabels[i]->setVisible (hasDetails);
        setUpLabel (*detailLabels[i], juce::Font (15.0f, juce::Font::bold));
    }

    acknowledgementsButton = std::make_unique<juce::TextButton>();
    addChildComponent (*acknowledgementsButton);
    acknowledgementsButton->setButtonText ("Acknowledgements");
    acknowledgementsButton->setTooltip ("Show acknowledgements");
    acknowledgementsButton->addListener (this);

    acknowledgementsPath = findAcknowledgementsPage().getFullPathName();
    // The button is added hidden and stays hidden unless the page file exists now.
    acknowledgementsButton->setVisible (juce::File (acknowledgementsPath).exists());

    logo = juce::ImageCache::getFromMemory (FerrowinBinaryData::logo_png, FerrowinBinaryData::logo_pngSize);

    setSize (640, 282);
}

void AboutDialog::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xffffffff));
    // The logo is drawn at x 24 and centred vertically.
    g.drawImageAt (logo, 24, (getHeight() - logo.getHeight()) / 2);
}

void AboutDialog::resized()
{
    // The right half holds the text: it starts 12 past the middle and keeps a 12 margin at the
    // right edge. For the width of 640 that gives x 332 and width 296.
    const int w2 = getWidth() / 2;
    const int x = w2 + 12;
    const int width = w2 - 24;

    // With details, the rows sit at 24, 56 and 88, and the details at 136, 168, 200 and 232.
    // Without details, the three rows move down 64, to 88, 120 and 152.
    titleLabel->setBounds (x, hasDetails ? 24 : 88, width, 24);
    copyrightLabel->setBounds (x, hasDetails ? 56 : 120, width, 24);
    siteLink->setBounds (x, hasDetails ? 88 : 152, width, 24);

    for (size_t i = 0; i < detailLabels.size(); ++i)
        detailLabels[i]->setBounds (x, 136 + 32 * static_cast<int> (i), width, 24);

    acknowledgementsButton->setBounds (logo.getWidth() / 2 - 51, 232, 150, 24);
}

void AboutDialog::mouseDown (const juce::MouseEvent&)
{
    // The window listens for this message and hides itself when it arrives.
    sendChangeMessage();
}

void AboutDialog::buttonClicked (juce::Button* button)
{
    if (button != acknowledgementsButton.get())
        return;

    const juce::File page (acknowledgementsPath);

    // The check is repeated because the file may have gone since the panel was built. The page is
    // opened as a file URL.
    if (page.exists())
        ProcessLauncher::openInBrowser (juce::URL (page));
}
