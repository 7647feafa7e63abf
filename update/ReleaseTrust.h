#pragma once

#include <juce_core/juce_core.h>

// Decides whether an unpacked release may be started. Its manifest "<installer>.sig" (see
// ReleaseManifest) must be one of the unpacked files, be signed by the maker, name the version
// that the feed offered, newer than the running program, and list every other unpacked file,
// the installer among them, with its SHA-256, and nothing that was not unpacked.
class ReleaseTrust
{
public:
    enum class Verdict
    {
        trusted,
        noManifest,
        malformedManifest,
        badSignature, // also a signature by a key the program does not trust
        otherVersion, // not the version the feed offered
        notNewer,
        installerNotListed,
        unlistedFile,
        missingFile,
        hashMismatch
    };

    // `made` is what unpacking the archive into the folder made (folders are not listed).
    static Verdict check (const juce::File& folder,
                          const juce::Array<juce::File>& made,
                          const juce::String& installerName,
                          const juce::String& offeredVersion,
                          const juce::String& runningVersion);

    // Newer than the running version, compared part by part as numbers; a beta is older than
    // the release of its own number.
    static bool isNewerThanRunning (const juce::String& version, const juce::String& runningVersion);

private:
    ReleaseTrust() = delete;
};
