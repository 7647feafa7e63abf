#include "tests/update/TestSigner.h"

#include <sodium.h>

namespace
{
juce::File sourceDir()
{
    return juce::File (juce::SystemStats::getEnvironmentVariable ("FERROWIN_SOURCE_DIR", {}));
}

// The PKCS#8 form of an Ed25519 key ends with the 32-byte seed.
std::array<unsigned char, crypto_sign_SECRETKEYBYTES> trustedSecretKey()
{
    auto pem = sourceDir().getChildFile ("tests/update/test-signing-key.pem").loadFileAsString();
    auto body = pem.fromFirstOccurrenceOf ("-----BEGIN PRIVATE KEY-----", false, false)
                    .upToFirstOccurrenceOf ("-----END", false, false)
                    .removeCharacters (" \r\n");
    juce::MemoryOutputStream der;
    juce::Base64::convertFromBase64 (der, body);
    jassert (der.getDataSize() >= crypto_sign_SEEDBYTES);

    std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> publicKey {};
    std::array<unsigned char, crypto_sign_SECRETKEYBYTES> secretKey {};
    const auto* seed = static_cast<const unsigned char*> (der.getData()) + der.getDataSize() - crypto_sign_SEEDBYTES;
    crypto_sign_seed_keypair (publicKey.data(), secretKey.data(), seed);
    return secretKey;
}

std::array<unsigned char, crypto_sign_SECRETKEYBYTES> untrustedSecretKey()
{
    std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> publicKey {};
    std::array<unsigned char, crypto_sign_SECRETKEYBYTES> secretKey {};
    crypto_sign_keypair (publicKey.data(), secretKey.data());
    return secretKey;
}
} // namespace

juce::String TestSigner::signatureOf (const juce::MemoryBlock& message, bool trustedKey)
{
    if (sodium_init() < 0)
        return {};

    const auto secretKey = trustedKey ? trustedSecretKey() : untrustedSecretKey();
    unsigned char signature[crypto_sign_BYTES];
    crypto_sign_detached (signature, nullptr, static_cast<const unsigned char*> (message.getData()), message.getSize(), secretKey.data());
    return juce::Base64::toBase64 (signature, sizeof (signature));
}

void TestSigner::signFile (const juce::File& file, bool trustedKey)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    file.getSiblingFile (file.getFileName() + ".sig").replaceWithText (signatureOf (bytes, trustedKey) + "\n");
}

juce::String TestSigner::installerScript (const juce::File& record)
{
    return "#!/bin/sh\necho \"$#\" >> '" + record.getFullPathName() + "'\n";
}
