// A downloaded release archive, unpacked as the installer does it. The archive lies beside a
// "jail" folder that holds the folder it is unpacked into, so that an entry that escapes by one
// or two levels is seen. Whatever the outcome: nothing is made outside the target folder, no link
// is made, no more bytes are written than the entries declare, and the list of what was made
// names only things inside the target folder.
#include "update/UpdateArchive.h"

#include "ScratchFolder.h"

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

void checkOnly (const juce::File& folder, const juce::StringArray& expected)
{
    for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*", juce::File::FollowSymlinks::no))
        if (! expected.contains (f.getFileName()))
            ScratchFolder::fail ("made outside the target folder: " + f.getFullPathName());
}

juce::int64 checkTree (const juce::File& folder)
{
    juce::int64 written = 0;

    for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, true, "*", juce::File::FollowSymlinks::no))
    {
        if (f.isSymbolicLink())
            ScratchFolder::fail ("made a link: " + f.getFullPathName());

        if (f.existsAsFile())
            written += f.getSize();
    }

    return written;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const juce::uint8* data, size_t size)
{
    static const ScratchFolder scratch ("ferrowin-fuzz-archive");
    const auto archive = scratch.get().getChildFile ("Ferrowin_setup.zip");
    const auto jail = scratch.get().getChildFile ("jail");
    const auto target = jail.getChildFile ("unpacked");

    if (! archive.replaceWithData (data, size) || ! target.createDirectory())
        ScratchFolder::fail ("cannot prepare the scratch folder");

    juce::Array<juce::File> made;
    UpdateArchive::extract (archive, target, made);

    for (const auto& f : made)
        if (! f.isAChildOf (target))
            ScratchFolder::fail ("listed as made outside the target folder: " + f.getFullPathName());

    checkOnly (scratch.get(), { archive.getFileName(), jail.getFileName() });
    checkOnly (jail, { target.getFileName() });

    if (checkTree (target) > declaredSize (archive))
        ScratchFolder::fail ("wrote more than the entries declare");

    UpdateArchive::remove (made);
    jail.deleteRecursively();
    archive.deleteFile();
    return 0;
}
