#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The modal window of the update dialog. Its close button and the escape key hide it only while
// no download runs; hiding it ends its modal loop.
class UpdateDialogWindow : public juce::DialogWindow
{
public:
    UpdateDialogWindow();

    void closeButtonPressed() override;

protected:
    bool escapeKeyPressed() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UpdateDialogWindow)
};
