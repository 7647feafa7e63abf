#include "platform/NewPrivateFile.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

NewPrivateFile::NewPrivateFile (const juce::File& file)
{
    do
        fd = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    while (fd < 0 && errno == EINTR);
}

NewPrivateFile::~NewPrivateFile()
{
    if (fd >= 0)
        ::close (fd);
}

bool NewPrivateFile::write (const void* data, size_t numBytes)
{
    if (fd < 0)
        return false;

    auto* bytes = static_cast<const char*> (data);

    while (numBytes > 0)
    {
        const auto done = ::write (fd, bytes, numBytes);

        if (done < 0 && errno == EINTR)
            continue;

        if (done <= 0)
            return false;

        bytes += done;
        numBytes -= (size_t) done;
    }

    return true;
}

bool NewPrivateFile::close()
{
    if (fd < 0)
        return false;

    // The descriptor is gone after close() even when it fails, so it is never retried.
    const auto ok = ::close (fd) == 0;
    fd = -1;
    return ok;
}
