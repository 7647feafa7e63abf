/*
 * An unbuffered, append-only OutputStream on a descriptor of its own. Its position starts at the
 * file's size and grows with each write, since O_APPEND places every write at the end of the file.
 */
#include "platform/FileAppendStream.h"

#include <fcntl.h>
#include <sys/stat.h>

FileAppendStream::FileAppendStream (const juce::File& file)
    : descriptor (::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600)),
      opened (descriptor.isOpen())
{
    struct stat info;

    if (descriptor.isOpen() && ::fstat (descriptor.get(), &info) == 0)
        position = (juce::int64) info.st_size;
}

FileAppendStream::~FileAppendStream()
{
    close();
}

bool FileAppendStream::write (const void* data, size_t numBytes)
{
    if (failed || ! descriptor.isOpen())
        return false;

    if (! descriptor.writeAll (data, numBytes))
    {
        // A failure is sticky: later writes are refused and close() reports false.
        failed = true;
        return false;
    }

    position += (juce::int64) numBytes;
    return true;
}

bool FileAppendStream::close()
{
    // A second close only repeats the first result.
    if (closed)
        return ! failed;

    closed = true;
    failed = ! descriptor.isOpen() || ! descriptor.close() || failed;
    return ! failed;
}
