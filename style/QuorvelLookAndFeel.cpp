#include "style/QuorvelLookAndFeel.h"

JUCE_IMPLEMENT_SINGLETON (QuorvelLookAndFeel)

QuorvelLookAndFeel::QuorvelLookAndFeel() = default;

QuorvelLookAndFeel::~QuorvelLookAndFeel()
{
    clearSingletonInstance();
}
