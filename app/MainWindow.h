#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The one 500 x 300 window, titled "Quorvel Ferrowin", at the position it was left.
class MainWindow : public juce::DocumentWindow
{
public:
    MainWindow();
    ~MainWindow() override;

    void closeButtonPressed() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainWindow)
};
