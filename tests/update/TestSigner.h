#pragma once

#include <juce_core/juce_core.h>

// Signs test installers the way the maker signs releases: the Ed25519 signature of the file's
// bytes, as Base64 in "<file>.sig" beside it. The trusted key is tests/update/test-signing-key.pem,
// which test builds trust; the untrusted one is made afresh for each run.
class TestSigner
{
public:
    static juce::String signatureOf (const juce::MemoryBlock& message, bool trustedKey = true);
    static void signFile (const juce::File& file, bool trustedKey = true);

    // A shell script that appends one line, its argument count, to `record` when it runs.
    static juce::String installerScript (const juce::File& record);

private:
    TestSigner() = delete;
};
