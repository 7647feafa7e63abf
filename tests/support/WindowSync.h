#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Under load the window manager may frame, place and focus a window long after it was shown, and
// JUCE learns of it only when the window manager's events have been handled. Tests wait for
// that, with a generous deadline, instead of waiting a fixed time.
namespace WindowSync
{
// JUCE reads X events when its connection has something to read. A round trip of its own (it
// makes one when it brings a window to the front, for one) can leave events already read and
// waiting in its queue, handled only when the next event arrives: on a desktop the next mouse
// move, on a test's X server perhaps never. A property change of no meaning to the window brings
// that next event. nudgeAll does so for every window on the desktop.
void nudge (juce::Component& window);
void nudgeAll();

// Runs the message loop, nudging the windows now and then, until the condition holds or the
// time is up; the condition's last value.
bool waitUntil (const std::function<bool()>& condition, int timeoutMs = 20000);

// True when the window is mapped, the window manager has told it its frame, and where JUCE
// places the window is where the X server has it.
bool isSettled (juce::Component& window);

// Runs the message loop until the window has been settled for a short while.
bool waitUntilSettled (juce::Component& window, int timeoutMs = 20000);
} // namespace WindowSync
