/*
 * Owns one POSIX descriptor, -1 meaning none: moves hand it over and leave the source at -1, and
 * close() empties it, so the destructor closes each descriptor at most once. Reads and writes loop
 * over partial transfers and retry on EINTR, and the folder check works through its own descriptor
 * so that the path is looked up only once.
 */
#include "platform/FileDescriptor.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

FileDescriptor::FileDescriptor (int descriptor) noexcept
    : fd (descriptor)
{
}

FileDescriptor::~FileDescriptor()
{
    close();
}

FileDescriptor::FileDescriptor (FileDescriptor&& other) noexcept
    : fd (std::exchange (other.fd, -1))
{
}

FileDescriptor& FileDescriptor::operator= (FileDescriptor&& other) noexcept
{
    if (this != &other)
    {
        // Closed first so the old descriptor is not leaked; the self-check above keeps a self-move
        // from closing the descriptor it keeps.
        close();
        fd = std::exchange (other.fd, -1);
    }

    return *this;
}

juce::int64 FileDescriptor::readUpTo (void* buffer, size_t size)
{
    auto* bytes = static_cast<char*> (buffer);
    size_t done = 0;

    while (done < size)
    {
        const auto n = ::read (fd, bytes + done, size - done);

        if (n < 0 && errno == EINTR)
            continue;

        if (n < 0)
            return -1;

        // End of file: 10 bytes asked for in a 16-byte buffer returns 10 once a read gives 0.
        if (n == 0)
            break;

        done += (size_t) n;
    }

    return (juce::int64) done;
}

bool FileDescriptor::close()
{
    if (fd < 0)
        return true;

    return ::close (std::exchange (fd, -1)) == 0;
}

bool FileDescriptor::writeAll (const void* data, size_t numBytes)
{
    if (fd < 0)
        return false;

    auto* bytes = static_cast<const char*> (data);

    while (numBytes > 0)
    {
        const auto done = ::write (fd, bytes, numBytes);

        if (done < 0 && errno == EINTR)
            continue;

        // A write of zero bytes also fails, so the loop cannot spin.
        if (done <= 0)
            return false;

        bytes += done;
        numBytes -= (size_t) done;
    }

    return true;
}

FileDescriptor FileDescriptor::openOwnPrivateFolder (const juce::File& folder)
{
    FileDescriptor opened (::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));

    if (! opened.isOpen())
        return {};

    struct stat info;

    if (::fstat (opened.get(), &info) != 0 || ! S_ISDIR (info.st_mode) || info.st_uid != ::geteuid())
        return {};

    if ((info.st_mode & 07777) != 0700 && ::fchmod (opened.get(), 0700) != 0)
        return {};

    return opened;
}
