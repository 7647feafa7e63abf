#pragma once

#include <juce_core/juce_core.h>

// The installer's signature: beside the installer lies "<installer's file name>.sig", the
// Ed25519 signature of the installer's bytes as one line of Base64. It is valid when it verifies
// against one of the maker's public keys compiled into the program.
class CodeSignature
{
public:
    static bool isValidlySigned (const juce::File& installer);

private:
    CodeSignature() = delete;
};
