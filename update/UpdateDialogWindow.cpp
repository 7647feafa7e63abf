#include "update/UpdateDialogWindow.h"

#include "update/UpdateDialog.h"

UpdateDialogWindow::UpdateDialogWindow()
    : juce::DialogWindow ("Check Update", juce::Colour (0xfff0f0f0), true, false, 1.0f)
{
    // On X11, changing the title bar of a window already on the desktop maps it at once, at
    // whatever size it has: the window goes on the desktop only once its title bar and size are set.
    setTitleBarButtonsRequired (juce::DocumentWindow::closeButton, false);
    setUsingNativeTitleBar (true);
    setSize (430, 440);
    addToDesktop();
}

void UpdateDialogWindow::closeButtonPressed()
{
    auto* dialog = dynamic_cast<UpdateDialog*> (getContentComponent());

    if (dialog == nullptr || dialog->isIdle())
        setVisible (false);
}

bool UpdateDialogWindow::escapeKeyPressed()
{
    closeButtonPressed();
    return true;
}
