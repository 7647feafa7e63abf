#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

// The central directory of a zip archive, read from the same records and in the same order as
// juce::ZipFile reads them, but with the raw name bytes and the CRC-32 that juce::ZipFile does not
// give. Archives are hostile input: every offset and length is checked, and anything juce::ZipFile
// would read differently, or that we cannot unpack, is refused.
class ZipDirectory
{
public:
    struct Entry
    {
        std::string name; // raw bytes, as stored
        juce::uint32 crc = 0;
        juce::int64 compressedSize = 0;
        juce::int64 uncompressedSize = 0;
        juce::uint32 externalAttributes = 0;

        bool isSymbolicLink() const noexcept { return ((externalAttributes >> 28) & 0xf) == 0xa; }
    };

    // Reads the directory of the archive in the stream. False when there is none, when it is
    // empty, larger than maxDirectoryBytes, damaged, spans disks, is zip64, or holds an entry
    // that is encrypted, compressed other than by deflate, or whose data lies outside the archive.
    bool read (juce::InputStream& archive);

    // True when juce::ZipFile found exactly these entries, in this order.
    bool matches (const juce::ZipFile& zip) const;

    std::vector<Entry> entries;

    // The directory and whatever follows it up to the end of the archive, which juce::ZipFile
    // reads into memory whole.
    static constexpr juce::int64 maxDirectoryBytes = 32 * 1024 * 1024;
};
