#pragma once

#include <juce_core/juce_core.h>

// Unpacks a release archive, refusing anything that is not a plain file or folder inside the
// target folder.
class UpdateArchive
{
public:
    // Extracts every entry in index order into the folder, replacing files of the same name.
    // The first entry that fails ends it: an entry that is a link, has an absolute name or a ".."
    // part, would pass through a link or would replace the archive itself fails without being
    // written. Every file and folder made is added to `made`, in the order it was made.
    static bool extract (const juce::File& archive, const juce::File& folder, juce::Array<juce::File>& made);

    // Removes what extract made: files, then the folders it made once they are empty.
    static void remove (const juce::Array<juce::File>& made);

private:
    UpdateArchive() = delete;
};
