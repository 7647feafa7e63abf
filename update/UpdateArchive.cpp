#include "update/UpdateArchive.h"

#include "platform/DiskSpace.h"
#include "platform/NewPrivateFile.h"
#include "platform/PrivateTempFolder.h"
#include "update/ZipDirectory.h"
#include "update/ZipEntryName.h"

#include <zlib.h>

namespace
{
juce::File childOf (const juce::File& folder, const std::string& relativePath)
{
    return folder.getChildFile (juce::String::fromUTF8 (relativePath.data(), (int) relativePath.size()));
}

std::string joinParts (const std::vector<std::string>& parts, size_t count)
{
    std::string path;

    for (size_t i = 0; i < count; ++i)
        path.append (i > 0 ? "/" : "").append (parts[i]);

    return path;
}

// Makes the first `count` folders of the path that are not there yet, outermost first. The
// folder is fresh and nothing but this unpacking writes into it, so a folder found there was made
// by an earlier entry, a name taken by anything else means an entry made a file there, and no
// link can be in the way.
bool makeFolders (const juce::File& folder, const std::vector<std::string>& parts, size_t count, juce::Array<juce::File>& made, int& foldersLeft)
{
    if (count == 0 || childOf (folder, joinParts (parts, count)).isDirectory())
        return true;

    auto missing = false;

    for (size_t i = 1; i <= count; ++i)
    {
        const auto f = childOf (folder, joinParts (parts, i));

        if (! missing && f.isDirectory())
            continue;

        missing = true;

        if (--foldersLeft < 0 || ! PrivateTempFolder::createPrivateFolder (f))
            return false;

        made.add (f);
    }

    return true;
}

// Copies the entry's data into a new file: at most its declared size, CRC-32 checked, every
// write and the close checked.
bool copyEntry (juce::ZipFile& zip, int index, const ZipDirectory::Entry& entry, const juce::File& target, juce::Array<juce::File>& made)
{
    std::unique_ptr<juce::InputStream> in (zip.createStreamForEntry (index));

    if (in == nullptr)
        return false;

    NewPrivateFile out (target);

    if (! out.isOpen())
        return false;

    made.add (target);

    constexpr int bufferSize = 1 << 16;
    juce::HeapBlock<char> buffer (bufferSize);
    juce::int64 written = 0;
    auto crc = ::crc32 (0, nullptr, 0);

    for (;;)
    {
        const auto got = in->read (buffer, bufferSize);

        if (got <= 0)
            break;

        if (got > entry.uncompressedSize - written)
            return false;

        crc = ::crc32 (crc, reinterpret_cast<const Bytef*> (buffer.get()), (uInt) got);

        if (! out.write (buffer, (size_t) got))
            return false;

        written += got;
    }

    return written == entry.uncompressedSize && crc == entry.crc && out.close();
}
} // namespace

bool UpdateArchive::extract (const juce::File& archive, const juce::File& folder, juce::Array<juce::File>& made, juce::int64 maxTotalBytes)
{
    ZipDirectory directory;

    {
        juce::FileInputStream in (archive);

        if (! in.openedOk() || ! directory.read (in))
            return false;
    }

    ZipEntryName name;
    juce::int64 total = 0;

    for (const auto& entry : directory.entries)
    {
        if (! name.parse (entry.name.data(), entry.name.size()) || entry.isSymbolicLink()
            || (name.isFolder && entry.uncompressedSize != 0))
            return false;

        total += entry.uncompressedSize;
    }

    if (total > maxTotalBytes || total > DiskSpace::getBytesAvailable (folder))
        return false;

    // Only now, with the directory known to be small and sound, may juce::ZipFile read it.
    juce::ZipFile zip (archive);

    if (! directory.matches (zip))
        return false;

    auto foldersLeft = maxFolders;

    for (size_t i = 0; i < directory.entries.size(); ++i)
    {
        const auto& entry = directory.entries[i];
        name.parse (entry.name.data(), entry.name.size());
        const auto numFolders = name.isFolder ? name.parts.size() : name.parts.size() - 1;

        if (! makeFolders (folder, name.parts, numFolders, made, foldersLeft))
            return false;

        // A new file is never made over anything, so a second entry for a name fails here.
        if (! name.isFolder && ! copyEntry (zip, (int) i, entry, childOf (folder, joinParts (name.parts, name.parts.size())), made))
            return false;
    }

    return true;
}
