#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// The transfer tests need only the message manager, so the sanitizer builds leave out the GUI.
int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
