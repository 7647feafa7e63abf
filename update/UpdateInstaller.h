#pragma once

#include <juce_core/juce_core.h>

// Unpacks a downloaded release archive beside itself and starts the installer it holds when the
// release is signed by the maker (see ReleaseTrust).
class UpdateInstaller
{
public:
    enum class Outcome
    {
        started,
        extractionFailed, // the archive and what was extracted before the failure stay
        notValidlySigned, // not a trusted release: the unpacked files are removed
        startFailed
    };

    // The installer is the file named `fileName` in the archive's folder. When the release's
    // manifest names the offered version, newer than the running one, and vouches for every
    // unpacked file, the installer is made executable and started with no arguments; its folder
    // is then kept at shut-down.
    static Outcome install (const juce::File& archive,
                            const juce::String& fileName,
                            const juce::String& offeredVersion,
                            const juce::String& runningVersion);

private:
    UpdateInstaller() = delete;
};
