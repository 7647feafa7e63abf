#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <string>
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

    // An entry written byte by byte, so that it can lie: any name bytes, and a declared size,
    // CRC-32 or file type other than its data's.
    struct RawEntry
    {
        std::string name;
        std::string data;
        bool deflate = false;
        std::optional<juce::uint32> declaredSize; // default: the data's size
        std::optional<juce::uint32> declaredCrc; // default: the data's CRC-32
        juce::uint32 externalAttributes = 0100644u << 16;
    };

    static juce::MemoryBlock makeRaw (const std::vector<RawEntry>& entries);
    static bool makeRaw (const juce::File& archive, const std::vector<RawEntry>& entries);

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
