#pragma once

#include <juce_core/juce_core.h>

// Free space of a file system, as an unprivileged user may use it.
class DiskSpace
{
public:
    // Bytes this user may still write on the file system that holds the folder; -1 when it
    // cannot be read.
    static juce::int64 getBytesAvailable (const juce::File& folder);

private:
    DiskSpace() = delete;
};
