/*
 * Free bytes for an unprivileged user come from statvfs as f_bavail blocks times the fragment size
 * (f_bsize when that is 0), capped at the int64 maximum; with 4096-byte blocks the cap applies
 * above 2^51 - 1 free blocks.
 */
#include "platform/DiskSpace.h"

#include <limits>
#include <sys/statvfs.h>

juce::int64 DiskSpace::getBytesAvailable (const juce::File& folder)
{
    struct statvfs info;

    if (::statvfs (folder.getFullPathName().toRawUTF8(), &info) != 0)
        return -1;

    const auto blockSize = (juce::uint64) (info.f_frsize != 0 ? info.f_frsize : info.f_bsize);
    const auto limit = (juce::uint64) std::numeric_limits<juce::int64>::max();

    if (blockSize != 0 && (juce::uint64) info.f_bavail > limit / blockSize)
        return std::numeric_limits<juce::int64>::max();

    return (juce::int64) ((juce::uint64) info.f_bavail * blockSize);
}
