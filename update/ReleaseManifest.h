#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

// The signed list of a release's files, "<installer>.sig" in the release archive. UTF-8 text,
// lines ended by a line feed alone:
//
//     version 2.3.0.0
//     <SHA-256 of the file, 64 lower-case hex digits><two spaces><file name>
//     ...one such line per other entry of the archive, in any order (sha256sum's own output)
//     <Ed25519 signature of every byte before this line, 88 characters of standard Base64>
//
// The last line may end with a line feed or not. The version has 1 to 8 dot-separated parts of
// 1 to 9 digits each. A file name is a relative path with "/" between its parts; no part is
// empty, "." or "..", and no name holds a backslash or a control character or appears twice.
// Every line is at most maxLineBytes long (without its line feed), and at most maxFiles files
// are listed.
class ReleaseManifest
{
public:
    struct Entry
    {
        juce::String name;
        juce::String sha256; // lower-case hex
    };

    static constexpr size_t maxLineBytes = 1024;
    static constexpr size_t maxFiles = 1000;
    static constexpr size_t maxBytes = (maxFiles + 2) * (maxLineBytes + 1);

    // The manifest in these bytes, or nothing when they are not one.
    static std::optional<ReleaseManifest> parse (const void* data, size_t size);

    const juce::String& getVersion() const noexcept { return version; }
    const std::vector<Entry>& getEntries() const noexcept { return entries; }
    const Entry* findEntry (const juce::String& name) const;

    // The bytes the signature covers, and the signature itself (64 bytes).
    const juce::MemoryBlock& getSignedPart() const noexcept { return signedPart; }
    const juce::MemoryBlock& getSignature() const noexcept { return signature; }

private:
    ReleaseManifest() = default;

    juce::String version;
    std::vector<Entry> entries;
    juce::MemoryBlock signedPart;
    juce::MemoryBlock signature;
};
