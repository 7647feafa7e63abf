#include "tests/update/TestArchive.h"

#include "tests/update/TestSigner.h"

#include <zlib.h>

namespace
{
void write16 (juce::MemoryOutputStream& out, juce::uint32 value)
{
    out.writeShort ((short) (value & 0xffff));
}

void write32 (juce::MemoryOutputStream& out, juce::uint32 value)
{
    out.writeInt ((int) value);
}

std::string deflated (const std::string& data)
{
    juce::MemoryOutputStream packed;

    {
        juce::GZIPCompressorOutputStream z (packed, 9, juce::GZIPCompressorOutputStream::windowBitsRaw);
        z.write (data.data(), data.size());
    }

    return { static_cast<const char*> (packed.getData()), packed.getDataSize() };
}
} // namespace

bool TestArchive::make (const juce::File& archive, const std::vector<Entry>& entries)
{
    juce::TemporaryFile staging;
    const auto stagingFolder = staging.getFile();

    if (! stagingFolder.createDirectory())
        return false;

    juce::ZipFile::Builder builder;
    int n = 0;

    for (const auto& e : entries)
    {
        auto source = stagingFolder.getChildFile (juce::String (n++));

        if (e.kind == Entry::link && ! juce::File (e.content).createSymbolicLink (source, true))
            return false;

        if (e.kind == Entry::file && ! source.replaceWithText (e.content, false, false, nullptr))
            return false;

        if (e.kind == Entry::folder)
            builder.addEntry (new juce::MemoryInputStream (nullptr, 0, false), 0, e.name, juce::Time::getCurrentTime());
        else
            builder.addFile (source, 6, e.name);
    }

    archive.deleteFile();
    auto ok = false;

    {
        juce::FileOutputStream out (archive);
        ok = out.openedOk() && builder.writeToStream (out, nullptr);
    }

    stagingFolder.deleteRecursively();
    return ok;
}

bool TestArchive::makeRelease (const juce::File& archive,
                               const juce::String& installerName,
                               const juce::String& script,
                               const juce::String& version,
                               bool trustedKey)
{
    const TestSigner::Files files { { installerName, script }, { "docs/readme.txt", "Thank you for updating.\n" } };
    const auto manifest = TestSigner::signManifest (TestSigner::manifestBody (version, files), trustedKey);
    return make (archive, { { installerName, script }, { "docs/", {}, Entry::folder }, { "docs/readme.txt", files[1].second }, { installerName + ".sig", manifest } });
}

juce::MemoryBlock TestArchive::makeRaw (const std::vector<RawEntry>& entries)
{
    juce::MemoryOutputStream out, directory;

    for (const auto& e : entries)
    {
        const auto stored = e.deflate ? deflated (e.data) : e.data;
        const auto crc = e.declaredCrc.value_or ((juce::uint32)::crc32 (0, reinterpret_cast<const Bytef*> (e.data.data()), (uInt) e.data.size()));
        const auto size = e.declaredSize.value_or ((juce::uint32) e.data.size());
        const auto method = e.deflate ? 8u : 0u;
        const auto offset = (juce::uint32) out.getPosition();

        write32 (out, 0x04034b50);
        write16 (out, 20);
        write16 (out, 0);
        write16 (out, method);
        write32 (out, 0); // time and date
        write32 (out, crc);
        write32 (out, (juce::uint32) stored.size());
        write32 (out, size);
        write16 (out, (juce::uint32) e.name.size());
        write16 (out, 0);
        out.write (e.name.data(), e.name.size());
        out.write (stored.data(), stored.size());

        write32 (directory, 0x02014b50);
        write16 (directory, 0x031e); // made on Unix
        write16 (directory, 20);
        write16 (directory, 0);
        write16 (directory, method);
        write32 (directory, 0);
        write32 (directory, crc);
        write32 (directory, (juce::uint32) stored.size());
        write32 (directory, size);
        write16 (directory, (juce::uint32) e.name.size());
        write32 (directory, 0); // extra field and comment lengths
        write32 (directory, 0); // disk, internal attributes
        write32 (directory, e.externalAttributes);
        write32 (directory, offset);
        directory.write (e.name.data(), e.name.size());
    }

    const auto directoryOffset = (juce::uint32) out.getPosition();
    out << directory.getMemoryBlock();
    write32 (out, 0x06054b50);
    write32 (out, 0); // disks
    write16 (out, (juce::uint32) entries.size());
    write16 (out, (juce::uint32) entries.size());
    write32 (out, (juce::uint32) directory.getDataSize());
    write32 (out, directoryOffset);
    write16 (out, 0);
    return out.getMemoryBlock();
}

bool TestArchive::makeRaw (const juce::File& archive, const std::vector<RawEntry>& entries)
{
    const auto bytes = makeRaw (entries);
    return archive.replaceWithData (bytes.getData(), bytes.getSize());
}
