#pragma once

#include <juce_core/juce_core.h>

// One open POSIX file descriptor, closed when the object goes.
class FileDescriptor
{
public:
    FileDescriptor() = default;
    explicit FileDescriptor (int descriptor) noexcept;
    ~FileDescriptor();

    FileDescriptor (FileDescriptor&& other) noexcept;
    FileDescriptor& operator= (FileDescriptor&& other) noexcept;

    // The folder opened without following a link, when it is a real folder that belongs to this
    // user; made 0700 through the descriptor when it was not. Not open otherwise.
    static FileDescriptor openOwnPrivateFolder (const juce::File& folder);

    int get() const noexcept { return fd; }
    bool isOpen() const noexcept { return fd >= 0; }

    // Reads until the buffer is full or the file ends; the number of bytes read, or -1 on an error.
    juce::int64 readUpTo (void* buffer, size_t size);

    // Writes all the bytes or fails.
    bool writeAll (const void* data, size_t numBytes);

    // False when closing reported an error (for a file just written: it may not be whole).
    bool close();

private:
    int fd = -1;

    JUCE_DECLARE_NON_COPYABLE (FileDescriptor)
};
