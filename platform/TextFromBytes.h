#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// Fetched or stored bytes as text, read only within the bytes given (no zero after them is
// needed): UTF-16 of either byte order after its byte-order mark (an odd last byte dropped),
// else UTF-8 with a UTF-8 byte-order mark skipped. The text ends at the first 0 character; a
// malformed UTF-8 sequence or an unpaired surrogate reads as U+FFFD.
class TextFromBytes
{
public:
    static juce::String decode (const void* data, size_t numBytes);

    // The same text as characters, for callers that work on it before it becomes a string.
    static std::vector<juce::juce_wchar> decodeCharacters (const void* data, size_t numBytes);

    // UTF-8 without looking for a byte-order mark, appended to out, up to the first 0 byte.
    static void appendUtf8 (const juce::uint8* bytes, size_t numBytes, std::vector<juce::juce_wchar>& out);

    // The characters up to the first 0 (or all of them) as a string.
    static juce::String toString (const std::vector<juce::juce_wchar>& characters);

private:
    TextFromBytes() = delete;
};
