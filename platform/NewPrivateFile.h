#pragma once

#include "platform/FileDescriptor.h"

#include <juce_core/juce_core.h>

// A regular file made new for this user alone (0600), never through a link and never over
// anything that already has its name. Every write and the close are checked, so that a full disk
// or a size limit is seen instead of leaving a short file behind.
class NewPrivateFile
{
public:
    explicit NewPrivateFile (const juce::File& file);

    // The file is closed when the object goes if close() was not called; errors are lost then.
    bool isOpen() const noexcept { return descriptor.isOpen(); }

    // Writes all the bytes or fails.
    bool write (const void* data, size_t numBytes);

    // True when everything written so far reached the file system.
    bool close();

private:
    FileDescriptor descriptor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NewPrivateFile)
};
