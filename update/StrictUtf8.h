#pragma once

#include <juce_core/juce_core.h>

// UTF-8 read strictly: shortest forms only, no surrogates, nothing beyond U+10FFFF, so that no
// other spelling of "/" or "." slips by and two names that read the same are the same bytes.
class StrictUtf8
{
public:
    // Decodes the character that starts at bytes[at] into c; returns its length in bytes, or 0
    // when the bytes there are not UTF-8.
    static size_t decodeCharacter (const char* bytes, size_t numBytes, size_t at, juce::uint32& c);

    static bool isValid (const char* bytes, size_t numBytes);

    // C0 and C1 control characters and DEL: never part of a file name.
    static bool isControlCharacter (juce::uint32 c) noexcept;

private:
    StrictUtf8() = delete;
};
