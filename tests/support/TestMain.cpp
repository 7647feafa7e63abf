#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

// The test thread is the message thread, so tests may run the message loop
// (juce::MessageManager::runDispatchLoopUntil) and show windows.
int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);

    // Run as the program does: only a standalone app gets JUCE's X error handlers and a
    // thread-safe Xlib; without them a late error about a window already gone ends the tests.
    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase*
    { return nullptr; };

    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
