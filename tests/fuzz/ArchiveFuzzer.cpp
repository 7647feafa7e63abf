// A downloaded release archive, unpacked as the installer does it. The archive lies beside a
// "jail" folder that holds the folder it is unpacked into, so that an entry that escapes by one
// or two levels is seen. Whatever the outcome: nothing is made outside the target folder, no link
// is made, every name made is UTF-8, no more bytes are written than the entries declare, and the
// list of what was made names only things inside the target folder. HOME points at a folder of
// the scratch folder that must stay empty, since juce::File reads a leading "~" as the home folder. What was made is looked at
// with std::filesystem, as raw bytes: a juce::String made from a name that is not UTF-8 reads
// past its end.
#include "update/UpdateArchive.h"

#include "ScratchFolder.h"

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace
{
juce::int64 declaredSize (const juce::File& archive)
{
    juce::ZipFile zip (archive);
    juce::int64 total = 0;

    for (int i = 0; i < zip.getNumEntries(); ++i)
        total += zip.getEntry (i)->uncompressedSize;

    return total;
}

fs::path pathOf (const juce::File& f)
{
    return fs::path (f.getFullPathName().toRawUTF8()).lexically_normal();
}

bool isInside (const fs::path& p, const fs::path& folder)
{
    const auto relative = p.lexically_relative (folder);
    return ! relative.empty() && *relative.begin() != ".." && *relative.begin() != ".";
}

void checkOnly (const fs::path& folder, std::initializer_list<fs::path> expected)
{
    for (const auto& entry : fs::directory_iterator (folder))
        if (std::find (expected.begin(), expected.end(), entry.path().filename()) == expected.end())
            ScratchFolder::fail ("made outside the target folder: " + juce::String (entry.path().filename().c_str()));
}

juce::int64 checkTree (const fs::path& folder)
{
    juce::int64 written = 0;

    for (const auto& entry : fs::recursive_directory_iterator (folder))
    {
        const auto name = entry.path().filename().string();

        if (! juce::CharPointer_UTF8::isValidString (name.c_str(), (int) name.size()))
            ScratchFolder::fail ("made a name that is not UTF-8");

        if (entry.is_symlink())
            ScratchFolder::fail ("made a link: " + juce::String::fromUTF8 (name.c_str()));

        if (entry.is_regular_file())
            written += (juce::int64) entry.file_size();
    }

    return written;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const juce::uint8* data, size_t size)
{
    static const ScratchFolder scratch ("ferrowin-fuzz-archive");
    static const auto home = [&]
    {
        const auto folder = scratch.get().getChildFile ("home");

        if (! folder.createDirectory() || ::setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1) != 0)
            ScratchFolder::fail ("cannot make the home folder");

        return folder;
    }();
    const auto archive = scratch.get().getChildFile ("Ferrowin_setup.zip");
    const auto jail = scratch.get().getChildFile ("jail");
    const auto target = jail.getChildFile ("unpacked");

    if (! archive.replaceWithData (data, size) || ! target.createDirectory())
        ScratchFolder::fail ("cannot prepare the scratch folder");

    juce::Array<juce::File> made;
    UpdateArchive::extract (archive, target, made);

    for (const auto& f : made)
        if (! isInside (pathOf (f), pathOf (target)))
            ScratchFolder::fail ("listed as made outside the target folder");

    checkOnly (pathOf (scratch.get()), { pathOf (archive).filename(), pathOf (jail).filename(), pathOf (home).filename() });
    checkOnly (pathOf (home), {});
    checkOnly (pathOf (jail), { pathOf (target).filename() });

    if (checkTree (pathOf (target)) > declaredSize (archive))
        ScratchFolder::fail ("wrote more than the entries declare");

    std::error_code ignored;
    fs::remove_all (pathOf (jail), ignored);
    fs::remove (pathOf (archive), ignored);
    return 0;
}
