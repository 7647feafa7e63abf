/*
 * Hosts an AboutDialog as content it does not own and listens to it. A change message from the
 * panel hides the window. show builds the window on the heap and enters the modal state with
 * deleteWhenDismissed set, so the modal manager disposes of it.
 */
#include "app/AboutDialogWindow.h"

#include "app/JucesApplication.h"

AboutDialogWindow::AboutDialogWindow (juce::String title)
    : juce::ResizableWindow (title, juce::Colour (0xffffffff), true)
{
    // All details are empty, so the panel uses the layout without detail rows.
    createDialog (title, {}, {}, {}, {});
}

AboutDialogWindow::~AboutDialogWindow()
{
    // The window holds the panel as its content without owning it; this deletes it once.
    clearContentComponent();

    if (aboutDialog != nullptr)
        aboutDialog->removeChangeListener (this);

    aboutDialog.reset();
}

void AboutDialogWindow::createDialog (const juce::String& title, const juce::String& detail1, const juce::String& detail2, const juce::String& detail3, const juce::String& detail4)
{
    // The old content is detached before aboutDialog is replaced, so the window never points at a
    // deleted panel.
    clearContentComponent();
    aboutDialog = std::make_unique<AboutDialog> (title, detail1, detail2, detail3, detail4);
    aboutDialog->addChangeListener (this);

    // The panel's fixed size is read first, and the window is then centred at that size.
    const int width = aboutDialog->getWidth();
    const int height = aboutDialog->getHeight();
    setContentNonOwned (aboutDialog.get(), true);
    centreWithSize (width, height);
}

void AboutDialogWindow::changeListenerCallback (juce::ChangeBroadcaster*)
{
    setVisible (false);
}

juce::String AboutDialogWindow::makeTitle()
{
    // These values are used only when no application instance exists.
    juce::String name (JucesApplication::applicationName), version ("2.2.2.2");

    if (auto* app = juce::JUCEApplicationBase::getInstance())
    {
        name = app->getApplicationName();
        version = app->getApplicationVersion();
    }

    return name + " Version " + version + " Intel" + " 64bit";
}

void AboutDialogWindow::show()
{
    auto* window = new AboutDialogWindow (makeTitle());
    // With deleteWhenDismissed true, the object created by new is deleted by the modal manager,
    // and no callback is needed.
    window->enterModalState (true, nullptr, true);
}
