/*
 * Reads a file by checking its type before opening it and again through the opened descriptor, so
 * that only a regular file is ever read, and turns each failure into missing or unreadable with
 * the system's error text. A file that is not there is told apart from one that exists but fails.
 * moveToPrivateName renames the file and then tightens the mode of whatever landed under the new
 * name.
 */
#include "platform/PlainFile.h"

#include "platform/FileDescriptor.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
juce::String describeError (int error)
{
    return juce::String (std::strerror (error));
}

juce::String describeType (mode_t mode)
{
    if (S_ISDIR (mode))
        return "it is a folder";

    if (S_ISFIFO (mode))
        return "it is a FIFO";

    if (S_ISCHR (mode) || S_ISBLK (mode))
        return "it is a device";

    if (S_ISSOCK (mode))
        return "it is a socket";

    return "it is not a regular file";
}

PlainFile::Contents unreadable (const juce::String& problem)
{
    PlainFile::Contents contents;
    contents.outcome = PlainFile::Outcome::unreadable;
    contents.problem = problem;
    return contents;
}
} // namespace

PlainFile::Contents PlainFile::read (const juce::File& file, size_t maxBytes)
{
    const auto* path = file.getFullPathName().toRawUTF8();
    struct stat info;

    // Only these two errors mean nothing is there; any other, such as EACCES, is reported as
    // unreadable.
    if (::stat (path, &info) != 0)
        return errno == ENOENT || errno == ENOTDIR ? Contents() : unreadable (describeError (errno));

    // Nothing but a regular file is opened: opening a device may do something of its own.
    if (! S_ISREG (info.st_mode))
        return unreadable (describeType (info.st_mode));

    int opened;

    do
        opened = ::open (path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    while (opened < 0 && errno == EINTR);

    FileDescriptor descriptor (opened);

    if (! descriptor.isOpen())
        return errno == ENOENT ? Contents() : unreadable (describeError (errno));

    // The path may have been given to something else since it was looked at.
    if (::fstat (descriptor.get(), &info) != 0)
        return unreadable (describeError (errno));

    if (! S_ISREG (info.st_mode))
        return unreadable (describeType (info.st_mode));

    Contents contents;
    // The block is sized to the limit first and shrunk to what was read: with maxBytes 4096 and a
    // file of 100 bytes, data ends at 100 bytes.
    contents.data.setSize (maxBytes);
    const auto numRead = descriptor.readUpTo (contents.data.getData(), maxBytes);

    if (numRead < 0)
        return unreadable (describeError (errno));

    contents.data.setSize ((size_t) numRead);
    contents.outcome = Outcome::read;
    return contents;
}

bool PlainFile::moveToPrivateName (const juce::File& file, const juce::File& newName, juce::String& problem)
{
    const auto* target = newName.getFullPathName().toRawUTF8();

    if (::rename (file.getFullPathName().toRawUTF8(), target) != 0)
    {
        problem = describeError (errno);
        return false;
    }

    FileDescriptor moved (::open (target, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
    struct stat info;

    // O_NOFOLLOW keeps the mode change off a link's target; the rename alone decides the result.
    if (moved.isOpen() && ::fstat (moved.get(), &info) == 0 && S_ISREG (info.st_mode))
        ::fchmod (moved.get(), 0600);

    return true;
}
