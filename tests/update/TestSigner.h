#pragma once

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

// Signs test releases the way the maker signs releases (see ReleaseManifest): a manifest with
// the version and the SHA-256 of every file, signed with Ed25519. The trusted key is
// tests/update/test-signing-key.pem, which test builds trust; the untrusted one is made afresh
// for each run.
class TestSigner
{
public:
    using Files = std::vector<std::pair<juce::String, juce::String>>; // name, content

    static juce::MemoryBlock signatureOf (const juce::MemoryBlock& message, bool trustedKey = true);
    static juce::String sha256Of (const juce::String& content);

    // "version <version>\n", then "<sha256>  <name>\n" for each file.
    static juce::String manifestBody (const juce::String& version, const Files& files);

    // The body followed by its signature in Base64 and a line feed.
    static juce::String signManifest (const juce::String& body, bool trustedKey = true);

    // A shell script that appends one line, its argument count, to `record` when it runs.
    static juce::String installerScript (const juce::File& record);

private:
    TestSigner() = delete;
};
