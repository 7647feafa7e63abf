#pragma once

#include <juce_core/juce_core.h>

// Starts other programs directly, never through a shell.
class ProcessLauncher
{
public:
    // Starts the program (searched on PATH when it has no slash) with exactly these arguments,
    // in a session of its own and without our open files beyond stdin, stdout and stderr. The
    // child is reaped when it ends, so no zombie remains. True when the start succeeded.
    static bool startDetached (const juce::String& program, const juce::StringArray& arguments);

    // Opens the address in the user's browser: xdg-open with the address as its one argument.
    static bool openInBrowser (const juce::URL& url);

private:
    ProcessLauncher() = delete;
};
