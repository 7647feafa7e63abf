#pragma once

#include <juce_core/juce_core.h>

// Unpacks a downloaded release archive beside itself and starts the installer it holds when the
// installer carries a valid signature.
class UpdateInstaller
{
public:
    enum class Outcome
    {
        started,
        extractionFailed, // the archive and what was extracted before the failure stay
        notValidlySigned, // the unpacked files are removed
        startFailed
    };

    // The installer is the file named `fileName` in the archive's folder. After a good
    // signature it is made executable and started with no arguments; its folder is then kept at
    // shut-down.
    static Outcome install (const juce::File& archive, const juce::String& fileName);

private:
    UpdateInstaller() = delete;
};
