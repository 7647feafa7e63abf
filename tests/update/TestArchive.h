#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// Builds zip archives for the update tests, hostile ones included.
class TestArchive
{
public:
    struct Entry
    {
        enum Kind
        {
            file,
            folder,
            link
        };

        juce::String name; // stored as given: "../x" and "/abs" stay what they are
        juce::String content; // a file's bytes, or a link's target
        Kind kind = file;
    };

    static bool make (const juce::File& archive, const std::vector<Entry>& entries);

    // The usual release: the installer script, a read-me in a folder, and the manifest
    // "<installer>.sig" listing both for this version, signed by the trusted test key (or by an
    // untrusted one).
    static bool makeRelease (const juce::File& archive,
                             const juce::String& installerName,
                             const juce::String& script,
                             const juce::String& version,
                             bool trustedKey = true);

private:
    TestArchive() = delete;
};
