#include "update/UpdateDialogWindow.h"

#include "update/UpdateDialog.h"

UpdateDialogWindow::UpdateDialogWindow()
    : juce::DialogWindow ("Check Update", juce::Colour (0xfff0f0f0), true, true, 1.0f)
{
    setTitleBarButtonsRequired (juce::DocumentWindow::closeButton, false);
    setUsingNativeTitleBar (true);
    setSize (430, 440);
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
