#pragma once

#include <juce_core/juce_core.h>

// Protects bytes for the current user: XChaCha20-Poly1305 with a fresh random nonce per value
// and a 32-byte key kept in a per-user key file ($XDG_DATA_HOME/Ferrowin/, folder 0700, file
// 0600). The folder must be the user's own real folder (not a link), and is made 0700 when it
// is not; the key file must be a regular file owned by the user that others may neither read
// nor write. Otherwise nothing is protected or unprotected.
class DataProtection
{
public:
    // result = nonce followed by the ciphertext and its tag. Creates the key file when there is
    // none. False (and an empty result) when no usable key is available.
    static bool protect (const juce::MemoryBlock& clear, juce::MemoryBlock& result);

    // Reverses protect. False (and an empty result) when there is no usable key, or the bytes
    // were not protected with this user's key, or they were changed since.
    static bool unprotect (const juce::MemoryBlock& stored, juce::MemoryBlock& result);

    // The key file in use, for tests and diagnostics.
    static juce::File getKeyFile();
};
