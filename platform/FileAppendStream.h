#pragma once

#include "platform/FileDescriptor.h"

#include <juce_core/juce_core.h>

// Appends to a file through a descriptor of its own, without a buffer: every write reaches the
// file or fails, a short write (a full disk) included, and a failed write makes close() false.
class FileAppendStream : public juce::OutputStream
{
public:
    // Opens the file for appending, created (0600) when missing; a link is not followed.
    explicit FileAppendStream (const juce::File& file);
    ~FileAppendStream() override;

    bool openedOk() const noexcept { return opened; }

    // True when every write went through and the file was closed without an error; the stream
    // takes no more bytes afterwards.
    bool close();

    void flush() override {}
    bool setPosition (juce::int64) override { return false; }
    juce::int64 getPosition() override { return position; }
    bool write (const void* data, size_t numBytes) override;

private:
    FileDescriptor descriptor;
    const bool opened;
    juce::int64 position = 0;
    bool failed = false;
    bool closed = false;

    JUCE_DECLARE_NON_COPYABLE (FileAppendStream)
};
