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

juce::MemoryBlock TestSigner::signatureOf (const juce::MemoryBlock& message, bool trustedKey)
{
    if (sodium_init() < 0)
        return {};

    const auto secretKey = trustedKey ? trustedSecretKey() : untrustedSecretKey();
    juce::MemoryBlock signature (crypto_sign_BYTES);
    crypto_sign_detached (static_cast<unsigned char*> (signature.getData()), nullptr, static_cast<const unsigned char*> (message.getData()), message.getSize(), secretKey.data());
    return signature;
}

juce::String TestSigner::sha256Of (const juce::String& content)
{
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256 (digest, reinterpret_cast<const unsigned char*> (content.toRawUTF8()), content.getNumBytesAsUTF8());
    return juce::String::toHexString (digest, (int) sizeof (digest), 0);
}

juce::String TestSigner::manifestBody (const juce::String& version, const Files& files)
{
    auto body = "version " + version + "\n";

    for (const auto& [name, content] : files)
        body << sha256Of (content) << "  " << name << "\n";

    return body;
}

juce::String TestSigner::signManifest (const juce::String& body, bool trustedKey)
{
    const auto signature = signatureOf (juce::MemoryBlock (body.toRawUTF8(), body.getNumBytesAsUTF8()), trustedKey);
    return body + juce::Base64::toBase64 (signature.getData(), signature.getSize()) + "\n";
}

juce::String TestSigner::installerScript (const juce::File& record)
{
    return "#!/bin/sh\necho \"$#\" >> '" + record.getFullPathName() + "'\n";
}
