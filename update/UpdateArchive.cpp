#include "update/UpdateArchive.h"

namespace
{
bool isSafeEntryName (const juce::String& name)
{
    if (name.isEmpty() || name.startsWithChar ('/'))
        return false;

    for (const auto& part : juce::StringArray::fromTokens (name, "/", {}))
        if (part == "..")
            return false;

    return true;
}

bool passesThroughLink (const juce::File& target, const juce::File& folder)
{
    for (auto f = target; f != folder && f.isAChildOf (folder); f = f.getParentDirectory())
        if (f.isSymbolicLink())
            return true;

    return false;
}

// The folders that extracting to the target will make, outermost first.
juce::Array<juce::File> missingFolders (const juce::File& target, const juce::File& folder)
{
    juce::Array<juce::File> missing;

    for (auto f = target.getParentDirectory(); f != folder && ! f.exists(); f = f.getParentDirectory())
        missing.insert (0, f);

    return missing;
}
} // namespace

bool UpdateArchive::extract (const juce::File& archive, const juce::File& folder, juce::Array<juce::File>& made)
{
    juce::ZipFile zip (archive);

    // Not an archive, or an empty one.
    if (zip.getNumEntries() == 0)
        return false;

    for (int i = 0; i < zip.getNumEntries(); ++i)
    {
        const auto* entry = zip.getEntry (i);
        const auto name = entry->filename.replaceCharacter ('\\', '/');

        if (entry->isSymbolicLink || ! isSafeEntryName (name))
            return false;

        const auto target = folder.getChildFile (name);
        const auto isFolder = name.endsWithChar ('/');

        if (! target.isAChildOf (folder) || target == archive || passesThroughLink (target, folder))
            return false;

        const auto existed = target.exists();
        made.addArray (missingFolders (target, folder));

        if (zip.uncompressEntry (i, folder, juce::ZipFile::OverwriteFiles::yes, juce::ZipFile::FollowSymlinks::no).failed())
            return false;

        if (! (isFolder && existed))
            made.add (target);
    }

    return true;
}

void UpdateArchive::remove (const juce::Array<juce::File>& made)
{
    for (const auto& f : made)
        if (! f.isDirectory())
            f.deleteFile();

    // Innermost first; deleting a folder that still holds something else fails and leaves it.
    for (int i = made.size(); --i >= 0;)
        if (made[i].isDirectory())
            made[i].deleteFile();
}
