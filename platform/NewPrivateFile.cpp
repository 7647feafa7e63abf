#include "platform/NewPrivateFile.h"

#include <cerrno>
#include <fcntl.h>

NewPrivateFile::NewPrivateFile (const juce::File& file)
{
    int opened;

    do
        opened = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    while (opened < 0 && errno == EINTR);

    descriptor = FileDescriptor (opened);
}

bool NewPrivateFile::write (const void* data, size_t numBytes)
{
    return descriptor.writeAll (data, numBytes);
}

bool NewPrivateFile::close()
{
    // The descriptor is gone after close() even when it fails, so it is never retried.
    return descriptor.isOpen() && descriptor.close();
}
