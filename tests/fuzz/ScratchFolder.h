#pragma once

#include <juce_core/juce_core.h>

// A fresh folder in the temporary folder for one fuzzer process, removed with everything in it
// when the process ends normally.
class ScratchFolder
{
public:
    explicit ScratchFolder (const juce::String& name)
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile (name, {}, false))
    {
        if (! folder.createDirectory())
            fail ("cannot make the scratch folder " + folder.getFullPathName());
    }

    ~ScratchFolder() { folder.deleteRecursively(); }

    const juce::File& get() const noexcept { return folder; }

    // Ends the run the way a sanitizer report does, so that libFuzzer keeps the input.
    [[noreturn]] static void fail (const juce::String& what)
    {
        std::fprintf (stderr, "FUZZ CHECK FAILED: %s\n", what.toRawUTF8());
        std::abort();
    }

private:
    juce::File folder;

    JUCE_DECLARE_NON_COPYABLE (ScratchFolder)
};
