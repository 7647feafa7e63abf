/*
 * Checks detached Ed25519 signatures against the maker's compiled-in public keys and hashes files
 * with SHA-256, both through libsodium, which each call initialises first. Any failure yields
 * false or an empty string.
 */
#include "platform/CodeSignature.h"

#include "platform/CodeSignatureKeys.h"

#include <sodium.h>

#include <vector>

namespace
{
std::vector<CodeSignatureKey> trustedKeys()
{
    // The test key is trusted only in builds that set FERROWIN_TRUST_TEST_KEY.
    std::vector<CodeSignatureKey> keys (std::begin (makerSigningKeys), std::end (makerSigningKeys));
#if FERROWIN_TRUST_TEST_KEY
    keys.push_back (testSigningKey);
#endif
    return keys;
}
} // namespace

static_assert (CodeSignature::signatureBytes == crypto_sign_BYTES);

bool CodeSignature::isSignedByMaker (const juce::MemoryBlock& message, const juce::MemoryBlock& signature)
{
    if (sodium_init() < 0 || signature.getSize() != crypto_sign_BYTES)
        return false;

    // An empty message is verified from the address of a static byte, because an empty block's
    // data pointer may be null; the length passed is still 0.
    static const unsigned char nothing = 0;
    const auto* bytes = message.isEmpty() ? &nothing : static_cast<const unsigned char*> (message.getData());
    const auto* signatureData = static_cast<const unsigned char*> (signature.getData());

    // The first key that verifies decides, and a signature that matches none of them is refused.
    for (const auto& key : trustedKeys())
        if (crypto_sign_verify_detached (signatureData, bytes, (unsigned long long) message.getSize(), key.data()) == 0)
            return true;

    return false;
}

juce::String CodeSignature::sha256Of (const juce::File& file)
{
    if (sodium_init() < 0 || file.isSymbolicLink() || ! file.existsAsFile())
        return {};

    juce::FileInputStream in (file);

    if (! in.openedOk())
        return {};

    crypto_hash_sha256_state state;
    crypto_hash_sha256_init (&state);
    juce::HeapBlock<unsigned char> buffer (65536);

    for (;;)
    {
        const auto got = in.read (buffer.get(), 65536);

        // A read error yields "" rather than a digest of only part of the file.
        if (got < 0 || in.getStatus().failed())
            return {};

        if (got == 0)
            break;

        crypto_hash_sha256_update (&state, buffer.get(), (unsigned long long) got);
    }

    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256_final (&state, digest);
    return juce::String::toHexString (digest, (int) sizeof (digest), 0);
}
