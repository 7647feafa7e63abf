#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

// The test thread is the message thread, so tests may run the message loop
// (juce::MessageManager::runDispatchLoopUntil) and show windows.
int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
