/*
 * Reads a zip archive's central directory by hand. read loads the archive's last stretch, finds
 * the end record by the same search as juce::ZipFile and checks its counts and offset. It then
 * walks each central header into entries, refusing any record whose lengths or offsets do not fit.
 * read clears entries first; on failure they may hold the headers read so far. matches then
 * compares these entries with what a juce::ZipFile opened on the same archive reports.
 */
#include "update/ZipDirectory.h"

namespace
{
constexpr juce::uint32 endSignature = 0x06054b50;
constexpr juce::uint32 centralSignature = 0x02014b50;
// Fixed parts of the records, not counting the name, extra field and comment that follow them.
constexpr int endRecordSize = 22;
constexpr int centralHeaderSize = 46;
constexpr int localHeaderSize = 30;

// How far back from the end juce::ZipFile looks for the end record.
constexpr juce::int64 endSearchBytes = 1048576;

// Zip fields are little-endian.
juce::uint32 le16 (const juce::uint8* p)
{
    return (juce::uint32) p[0] | ((juce::uint32) p[1] << 8);
}

juce::uint32 le32 (const juce::uint8* p)
{
    return le16 (p) | (le16 (p + 2) << 16);
}

bool readAt (juce::InputStream& in, juce::int64 position, juce::MemoryBlock& block, size_t numBytes)
{
    block.setSize (numBytes);
    return in.setPosition (position) && in.read (block.getData(), (int) numBytes) == (int) numBytes;
}

// The end record juce::ZipFile picks: it steps back from the end in 22-byte windows, each
// followed by the first 4 bytes of the window after it, and takes the first signature it meets.
bool findEndRecord (const juce::uint8* tail, juce::int64 tailStart, juce::int64 length, juce::int64& recordPosition)
{
    const auto lowest = juce::jmax ((juce::int64) 0, length - endSearchBytes);
    juce::uint8 window[endRecordSize + 4] = {};

    for (auto pos = length; pos > lowest;)
    {
        pos = juce::jmax ((juce::int64) 0, pos - endRecordSize);
        // The previous window's first 4 bytes move behind the new window, so a signature
        // straddling two windows is still found. Example: with length 100, the second pass reads
        // bytes 56 to 77 and can match at 76 to 79.
        memcpy (window + endRecordSize, window, 4);

        if (length - pos < endRecordSize)
            return false;

        memcpy (window, tail + (pos - tailStart), endRecordSize);

        for (int i = 0; i < endRecordSize; ++i)
        {
            if (le32 (window + i) == endSignature)
            {
                // Within a window the lowest offset wins, windows being taken from the end
                // backwards.
                recordPosition = pos + i;
                return true;
            }
        }
    }

    return false;
}

bool hasCentralSignatureAt (juce::InputStream& in, juce::int64 position, juce::int64 length)
{
    juce::MemoryBlock block;
    return position >= 0 && position + 4 <= length && readAt (in, position, block, 4)
           && le32 (static_cast<const juce::uint8*> (block.getData())) == centralSignature;
}
} // namespace

bool ZipDirectory::read (juce::InputStream& in)
{
    entries.clear();
    const auto length = in.getTotalLength();

    if (length < endRecordSize)
        return false;

    // The extra 22 bytes let the lowest window, which can start up to 21 bytes before length -
    // endSearchBytes, still lie inside tail.
    const auto tailStart = juce::jmax ((juce::int64) 0, length - endSearchBytes - endRecordSize);
    juce::MemoryBlock tail;
    juce::int64 endPosition = 0;

    if (! readAt (in, tailStart, tail, (size_t) (length - tailStart))
        || ! findEndRecord (static_cast<const juce::uint8*> (tail.getData()), tailStart, length, endPosition)
        || endPosition + endRecordSize > length)
        return false;

    const auto* end = static_cast<const juce::uint8*> (tail.getData()) + (endPosition - tailStart);
    // Offset 8 is the entry count on this disk and offset 10 the total; 16 is the directory's
    // start.
    const auto numEntries = le16 (end + 10);
    juce::int64 directoryPosition = le32 (end + 16);

    // One disk only, no zip64, at least one entry.
    if (le16 (end + 4) != 0 || le16 (end + 6) != 0 || le16 (end + 8) != numEntries
        || numEntries == 0 || numEntries == 0xffff || directoryPosition == 0xffffffff)
        return false;

    // juce::ZipFile also takes a directory that starts 4 bytes before the offset given.
    if (directoryPosition >= 4 && ! hasCentralSignatureAt (in, directoryPosition, length)
        && hasCentralSignatureAt (in, directoryPosition - 4, length))
        directoryPosition -= 4;

    // length - directoryPosition bounds what juce::ZipFile would read into memory.
    if (directoryPosition >= endPosition || length - directoryPosition > maxDirectoryBytes)
        return false;

    juce::MemoryBlock block;

    // The block ends at the end record, so every header must lie between the directory's start and
    // the end record.
    if (! readAt (in, directoryPosition, block, (size_t) (endPosition - directoryPosition)))
        return false;

    const auto* data = static_cast<const juce::uint8*> (block.getData());
    const auto size = block.getSize();
    size_t pos = 0;

    for (juce::uint32 i = 0; i < numEntries; ++i)
    {
        // pos never exceeds size, so size - pos cannot wrap.
        if (size - pos < (size_t) centralHeaderSize)
            return false;

        const auto* header = data + pos;
        const auto nameLength = (size_t) le16 (header + 28);
        // The lengths of name, extra field and comment sit at offsets 28, 30 and 32.
        const auto recordLength = (size_t) centralHeaderSize + nameLength + le16 (header + 30) + le16 (header + 32);

        if (le32 (header) != centralSignature || size - pos < recordLength)
            return false;

        const auto flags = le16 (header + 8);
        const auto method = le16 (header + 10);

        Entry entry;
        entry.crc = le32 (header + 16);
        entry.compressedSize = le32 (header + 20);
        entry.uncompressedSize = le32 (header + 24);
        entry.externalAttributes = le32 (header + 38);
        entry.name.assign (reinterpret_cast<const char*> (header + centralHeaderSize), nameLength);
        const juce::int64 localPosition = le32 (header + 42);

        // Flag bit 0 marks encryption, method 0 is stored and 8 deflate, and 0xffffffff sizes mean
        // zip64. The local header plus data must end by the directory: a local header at 0 with
        // 100 compressed bytes needs the directory at 130 or later.
        if ((flags & 1) != 0 || (method != 0 && method != 8)
            || entry.compressedSize == 0xffffffff || entry.uncompressedSize == 0xffffffff
            || localPosition + localHeaderSize + entry.compressedSize > directoryPosition)
            return false;

        entries.push_back (std::move (entry));
        pos += recordLength;
    }

    return true;
}

bool ZipDirectory::matches (const juce::ZipFile& zip) const
{
    // Equal counts keep every getEntry index in range.
    if ((size_t) zip.getNumEntries() != entries.size())
        return false;

    for (size_t i = 0; i < entries.size(); ++i)
    {
        const auto* theirs = zip.getEntry ((int) i);
        const auto& ours = entries[i];

        // Our raw name bytes are decoded as UTF-8 before being compared with juce's filename.
        if (theirs == nullptr
            || theirs->filename != juce::String::fromUTF8 (ours.name.data(), (int) ours.name.size())
            || theirs->uncompressedSize != ours.uncompressedSize
            || theirs->externalFileAttributes != ours.externalAttributes)
            return false;
    }

    return true;
}
