#pragma once

#include <juce_core/juce_core.h>

// JUCE cannot run without an X display: it would crash while the first window is built. The
// program asks before it starts JUCE, so that it reads and writes nothing when there is none.
class DisplayCheck
{
public:
    // Empty when the display named by $DISPLAY can be opened; otherwise one line that says why
    // not: no DISPLAY at all (unset or empty), or the display that cannot be opened, by its name.
    static juce::String findProblem();
};
