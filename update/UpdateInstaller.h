#pragma once

#include "update/UpdateArchive.h"

#include <juce_core/juce_core.h>

// Unpacks a downloaded release archive into a fresh folder of its own and starts the installer
// it holds when the release is signed by the maker (see ReleaseTrust).
class UpdateInstaller
{
public:
    enum class Outcome
    {
        started,
        extractionFailed, // nothing unpacked is left; the archive stays
        notValidlySigned, // not a trusted release: nothing unpacked is left
        startFailed,
        quitRequested // the program is to end: nothing unpacked is left and nothing was started
    };

    // Unpacks into a new private folder made beside the archive, never into the archive's own
    // folder. The installer is the file named `fileName` at the top of what was unpacked. When
    // the release's manifest names the offered version, newer than the running one, and vouches
    // for every unpacked file, the installer is made executable and started with no arguments;
    // its folder is then kept at shut-down. On every other outcome the unpacked folder is removed.
    // `quitRequested`, when given, is asked last before the start: true means the program is
    // ending, and nothing is started.
    static Outcome install (const juce::File& archive,
                            const juce::String& fileName,
                            const juce::String& offeredVersion,
                            const juce::String& runningVersion,
                            juce::int64 maxUnpackedBytes = UpdateArchive::maxUnpackedBytes,
                            const std::function<bool()>& quitRequested = {});

    // What the user is told when the outcome is not a start; empty for a start and for a quit.
    static juce::String describeFailure (Outcome outcome);

private:
    UpdateInstaller() = delete;
};
