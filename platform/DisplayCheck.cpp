#include "platform/DisplayCheck.h"

#include <X11/Xlib.h>
#include <cstdlib>

juce::String DisplayCheck::findProblem()
{
    const char* name = std::getenv ("DISPLAY");

    // JUCE would fall back to ":0.0"; a session without DISPLAY has no display of its own.
    if (name == nullptr || *name == 0)
        return "no X display: DISPLAY is not set";

    auto* display = XOpenDisplay (name);

    if (display == nullptr)
        return "cannot open X display \"" + juce::String::fromUTF8 (name) + "\"";

    XCloseDisplay (display);
    return {};
}
