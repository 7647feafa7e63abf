#pragma once

#include <juce_core/juce_core.h>

// A file that may be missing, unreadable or something other than a regular file (a FIFO, a
// device, a folder), read without ever blocking on it: the path is looked at before it is opened,
// and opened without waiting for a writer, so that a FIFO or a device never holds the caller.
// A link to a regular file is read as that file.
class PlainFile
{
public:
    enum class Outcome
    {
        missing, // no such file, or a plain file where a folder of its path should be
        read,
        unreadable // exists, but cannot be read, or is not a regular file
    };

    struct Contents
    {
        Outcome outcome = Outcome::missing;
        juce::MemoryBlock data; // read: at most maxBytes of the file
        juce::String problem; // unreadable: why, as a user reads it
    };

    static Contents read (const juce::File& file, size_t maxBytes);

    // Moves the file to the other name, in place of whatever regular file has that name, and
    // makes it readable by this user alone (0600). A link is moved as it is, its target left
    // alone. False, with the reason in problem, when it could not be moved.
    static bool moveToPrivateName (const juce::File& file, const juce::File& newName, juce::String& problem);
};
