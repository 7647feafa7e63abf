#pragma once

#include <juce_core/juce_core.h>

// Unpacks a release archive, which is hostile input until its signature has been checked:
// only plain files and folders with checked names, each written by our own loop with its size and
// CRC-32 checked, into a folder that must be new and private to this instance.
class UpdateArchive
{
public:
    // The most that an archive may unpack to, in all.
    static constexpr juce::int64 maxUnpackedBytes = (juce::int64) 4 * 1024 * 1024 * 1024;

    // The most folders it may make.
    static constexpr int maxFolders = 65535;

    // Extracts every entry in index order into the folder. Refused before anything is written: an
    // archive whose directory is damaged or cannot be matched with juce::ZipFile's reading of it,
    // a link, a name that is not a safe relative path, a folder entry with contents, or declared
    // sizes that add up to more than maxTotalBytes or than the free space in the folder. Then the
    // first entry that fails ends it: data longer or shorter than declared, a wrong CRC-32, a
    // write that fails, a name already taken by an earlier entry, or one folder too many. Every
    // file and folder made is added to `made`, in the order it was made; on failure the caller
    // removes the folder.
    static bool extract (const juce::File& archive, const juce::File& folder, juce::Array<juce::File>& made, juce::int64 maxTotalBytes = maxUnpackedBytes);

private:
    UpdateArchive() = delete;
};
