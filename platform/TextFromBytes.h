#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

// Bytes as text and text as UTF-8 bytes, for everything the program fetches or stores. Bytes are
// read only within the count given (no zero after them is needed). With a byte-order mark looked
// for, UTF-16 of either byte order follows its mark, else the bytes are UTF-8 with a UTF-8 mark
// skipped.
class TextFromBytes
{
public:
    enum class Rules
    {
        // A malformed UTF-8 sequence or an unpaired surrogate reads as U+FFFD, an odd last byte
        // of UTF-16 is dropped, and the text ends at the first 0 character.
        lenient,

        // Shortest UTF-8 forms only, no surrogates, nothing beyond U+10FFFF, UTF-16 in whole
        // pairs of bytes with its surrogates paired, so that no other spelling of a character
        // slips by; any other bytes refuse the whole text. 0 is a character like any other.
        strict
    };

    // The text as characters, appended to out, with a byte-order mark looked for. False only
    // under strict rules, when the bytes are malformed; out then holds what came before the fault.
    static bool decodeCharacters (const void* data, size_t numBytes, Rules rules, std::vector<juce::juce_wchar>& out);

    // UTF-8 without looking for a byte-order mark, appended to out; false as above.
    static bool appendUtf8 (const juce::uint8* bytes, size_t numBytes, Rules rules, std::vector<juce::juce_wchar>& out);

    // Under lenient rules, as characters and as a string.
    static std::vector<juce::juce_wchar> decodeCharacters (const void* data, size_t numBytes);
    static juce::String decode (const void* data, size_t numBytes);

    // The characters up to the first 0 (or all of them) as a string.
    static juce::String toString (const std::vector<juce::juce_wchar>& characters);

    // The character's UTF-8 bytes appended to out. A surrogate (which only a numeric reference
    // can give) takes three bytes, as juce::String holds it.
    static void appendUtf8 (std::string& out, juce::uint32 c);

    // C0 and C1 control characters and DEL.
    static bool isControlCharacter (juce::uint32 c) noexcept;

private:
    TextFromBytes() = delete;
};
