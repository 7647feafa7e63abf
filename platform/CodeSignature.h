#pragma once

#include <juce_core/juce_core.h>

// The maker's release signature (Ed25519 against the public keys compiled into the program) and
// the SHA-256 digests of the files a signed release lists.
class CodeSignature
{
public:
    static constexpr size_t signatureBytes = 64;

    // True when the 64-byte signature of the message verifies against one of the maker's keys.
    static bool isSignedByMaker (const juce::MemoryBlock& message, const juce::MemoryBlock& signature);

    // The file's SHA-256 as 64 lower-case hex digits; "" when it is not a regular file (links
    // included) or cannot be read to its end.
    static juce::String sha256Of (const juce::File& file);

private:
    CodeSignature() = delete;
};
