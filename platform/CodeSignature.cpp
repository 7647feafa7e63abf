#include "platform/CodeSignature.h"

#include "platform/CodeSignatureKeys.h"

#include <sodium.h>

#include <vector>

namespace
{
// A signature file holds a few dozen characters; anything much larger is not one.
constexpr juce::int64 maxSignatureFileSize = 1024;

bool readSignature (const juce::File& signatureFile, unsigned char (&signature)[crypto_sign_BYTES])
{
    if (! signatureFile.existsAsFile() || signatureFile.isSymbolicLink() || signatureFile.getSize() > maxSignatureFileSize)
        return false;

    const auto text = signatureFile.loadFileAsString().trim();
    size_t length = 0;

    return sodium_base642bin (signature, sizeof (signature), text.toRawUTF8(), text.getNumBytesAsUTF8(), nullptr, &length, nullptr, sodium_base64_VARIANT_ORIGINAL)
               == 0
           && length == crypto_sign_BYTES;
}

std::vector<CodeSignatureKey> trustedKeys()
{
    std::vector<CodeSignatureKey> keys (std::begin (makerSigningKeys), std::end (makerSigningKeys));
#if FERROWIN_TRUST_TEST_KEY
    keys.push_back (testSigningKey);
#endif
    return keys;
}
} // namespace

bool CodeSignature::isValidlySigned (const juce::File& installer)
{
    if (sodium_init() < 0)
        return false;

    if (! installer.existsAsFile() || installer.isSymbolicLink())
        return false;

    unsigned char signature[crypto_sign_BYTES];

    if (! readSignature (installer.getSiblingFile (installer.getFileName() + ".sig"), signature))
        return false;

    const auto size = installer.getSize();
    juce::MemoryMappedFile mapped (installer, juce::MemoryMappedFile::readOnly);
    static const unsigned char nothing = 0;
    const auto* message = size == 0 ? &nothing : static_cast<const unsigned char*> (mapped.getData());

    if (message == nullptr || (size > 0 && (juce::int64) mapped.getSize() != size))
        return false;

    for (const auto& key : trustedKeys())
        if (crypto_sign_verify_detached (signature, message, (unsigned long long) size, key.data()) == 0)
            return true;

    return false;
}
