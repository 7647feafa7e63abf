#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class QuorvelLookAndFeel : public juce::LookAndFeel_V2,
                           public juce::DeletedAtShutdown
{
public:
    QuorvelLookAndFeel();
    ~QuorvelLookAndFeel() override;

    JUCE_DECLARE_SINGLETON (QuorvelLookAndFeel, false)
};
