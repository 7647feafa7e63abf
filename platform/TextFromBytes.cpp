/*
 * Turns byte buffers into characters, reading UTF-16 after its byte-order mark and UTF-8
 * otherwise, and encodes single characters back as UTF-8. decodeCharacters picks the encoding and
 * hands the remaining bytes to appendUtf16 or appendUtf8. Each of those loops one character at a
 * time through a strict per-character decoder. Under lenient rules a rejected position becomes
 * U+FFFD and the loop moves on one unit; under strict rules it stops with false. toString and
 * decode then cut the characters at the first 0.
 */
#include "platform/TextFromBytes.h"

#include <algorithm>

namespace
{
constexpr juce::juce_wchar replacementCharacter = 0xfffd;

bool isSurrogate (juce::uint32 c) { return c >= 0xd800 && c <= 0xdfff; }
bool isHighSurrogate (juce::uint32 c) { return c >= 0xd800 && c <= 0xdbff; }
bool isLowSurrogate (juce::uint32 c) { return c >= 0xdc00 && c <= 0xdfff; }

// The UTF-8 character that starts at bytes[at], read strictly, into c; its length in bytes, or 0
// when the bytes there are malformed.
size_t decodeUtf8Character (const juce::uint8* bytes, size_t numBytes, size_t at, juce::uint32& c)
{
    const auto lead = bytes[at];
    // The lead byte gives the length: 0xxxxxxx is one byte, 110xxxxx two, 1110xxxx three, 11110xxx
    // four, and a continuation byte or 0xf8 to 0xff gives 0. For 0xc3, 0xc3 & 0xe0 is 0xc0, so
    // two.
    const size_t length = lead < 0x80 ? 1 : (lead & 0xe0) == 0xc0 ? 2
                                        : (lead & 0xf0) == 0xe0   ? 3
                                        : (lead & 0xf8) == 0xf0   ? 4
                                                                  : 0;

    // A sequence cut off by the end of the count is malformed; the callers keep at below numBytes,
    // so the subtraction cannot wrap.
    if (length == 0 || length > numBytes - at)
        return 0;

    static constexpr juce::uint8 leadBits[] = { 0, 0x7f, 0x1f, 0x0f, 0x07 };
    static constexpr juce::uint32 smallest[] = { 0, 0, 0x80, 0x800, 0x10000 };
    c = lead & leadBits[length];

    for (size_t k = 1; k < length; ++k)
    {
        if ((bytes[at + k] & 0xc0) != 0x80)
            return 0;

        // Each continuation byte adds six bits: c3 a9 gives (0x03 << 6) | 0x29 = 0xe9.
        c = (c << 6) | (bytes[at + k] & 0x3fu);
    }

    // Rejects overlong forms through smallest (c0 80 decodes to 0, below 0x80), values past
    // U+10FFFF and encoded surrogates.
    return c >= smallest[length] && c <= 0x10ffff && ! isSurrogate (c) ? length : 0;
}

// UTF-16 units from bytes of one byte order.
struct Utf16Units
{
    const juce::uint8* bytes;
    size_t count;
    bool bigEndian;

    juce::uint32 operator[] (size_t i) const
    {
        const auto a = bytes[2 * i], b = bytes[2 * i + 1];
        return static_cast<juce::uint32> (bigEndian ? (a << 8) | b : (b << 8) | a);
    }

    // The character that starts at unit i into c; the number of units it takes, or 0 for an
    // unpaired surrogate.
    size_t decodeCharacter (size_t i, juce::uint32& c) const
    {
        c = (*this)[i];

        if (isHighSurrogate (c) && i + 1 < count && isLowSurrogate ((*this)[i + 1]))
        {
            // Combines the pair: d83d de00 gives 0x10000 + (0x3d << 10) + 0x200 = 0x1f600.
            c = 0x10000 + ((c - 0xd800) << 10) + ((*this)[i + 1] - 0xdc00);
            return 2;
        }

        // A low surrogate alone, or a high one not followed by a low one, is unpaired.
        return isSurrogate (c) ? 0 : 1;
    }
};

bool appendUtf16 (const juce::uint8* bytes, size_t numBytes, bool bigEndian, TextFromBytes::Rules rules, std::vector<juce::juce_wchar>& out)
{
    const auto strict = rules == TextFromBytes::Rules::strict;

    if (strict && numBytes % 2 != 0)
        return false;

    const Utf16Units units { bytes, numBytes / 2, bigEndian };

    for (size_t i = 0; i < units.count;)
    {
        juce::uint32 c = 0;
        const auto length = units.decodeCharacter (i, c);

        if (length == 0 && strict)
            return false;

        // Only a real U+0000 ends lenient text, since an unpaired surrogate leaves c nonzero.
        if (c == 0 && ! strict)
            break;

        out.push_back (length == 0 ? replacementCharacter : static_cast<juce::juce_wchar> (c));
        // A rejected unit is skipped alone, so a high surrogate before 'A' yields U+FFFD and then
        // 'A'.
        i += juce::jmax (length, (size_t) 1);
    }

    return true;
}

bool startsWith (const juce::uint8* bytes, size_t numBytes, std::initializer_list<juce::uint8> mark)
{
    return numBytes >= mark.size() && std::equal (mark.begin(), mark.end(), bytes);
}
} // namespace

bool TextFromBytes::appendUtf8 (const juce::uint8* bytes, size_t numBytes, Rules rules, std::vector<juce::juce_wchar>& out)
{
    for (size_t i = 0; i < numBytes;)
    {
        juce::uint32 c = 0;
        const auto length = decodeUtf8Character (bytes, numBytes, i, c);

        if (length == 0 && rules == Rules::strict)
            return false;

        // The length check keeps the overlong c0 80, which leaves c at 0, from ending the text; it
        // reads as U+FFFD instead.
        if (c == 0 && length == 1 && rules == Rules::lenient)
            break;

        out.push_back (length == 0 ? replacementCharacter : static_cast<juce::juce_wchar> (c));
        // A malformed position skips one byte only: e2 82 41 gives U+FFFD, U+FFFD, 'A'.
        i += juce::jmax (length, (size_t) 1);
    }

    return true;
}

bool TextFromBytes::decodeCharacters (const void* data, size_t numBytes, Rules rules, std::vector<juce::juce_wchar>& out)
{
    const auto* bytes = static_cast<const juce::uint8*> (data);

    // A null pointer reads as no characters: true for a zero count or under lenient rules.
    if (bytes == nullptr)
        return numBytes == 0 || rules == Rules::lenient;

    // fe ff marks big-endian and ff fe little-endian UTF-16; the mark itself is not appended.
    if (startsWith (bytes, numBytes, { 0xfe, 0xff }) || startsWith (bytes, numBytes, { 0xff, 0xfe }))
        return appendUtf16 (bytes + 2, numBytes - 2, bytes[0] == 0xfe, rules, out);

    if (startsWith (bytes, numBytes, { 0xef, 0xbb, 0xbf }))
        return appendUtf8 (bytes + 3, numBytes - 3, rules, out);

    return appendUtf8 (bytes, numBytes, rules, out);
}

std::vector<juce::juce_wchar> TextFromBytes::decodeCharacters (const void* data, size_t numBytes)
{
    std::vector<juce::juce_wchar> characters;
    // Under lenient rules every path returns true, so the result is not needed.
    decodeCharacters (data, numBytes, Rules::lenient, characters);
    return characters;
}

juce::String TextFromBytes::toString (const std::vector<juce::juce_wchar>& characters)
{
    const auto end = std::find (characters.begin(), characters.end(), (juce::juce_wchar) 0);

    // Also covers an empty vector, where find returns begin.
    if (end == characters.begin())
        return {};

    const auto* start = characters.data();
    return juce::String (juce::CharPointer_UTF32 (start), juce::CharPointer_UTF32 (start + (end - characters.begin())));
}

juce::String TextFromBytes::decode (const void* data, size_t numBytes)
{
    return toString (decodeCharacters (data, numBytes));
}

void TextFromBytes::appendUtf8 (std::string& out, juce::uint32 c)
{
    if (c < 0x80)
    {
        out += (char) c;
        return;
    }

    const int length = c < 0x800 ? 2 : c < 0x10000 ? 3
                                                   : 4;
    static constexpr juce::uint8 leadMarks[] = { 0, 0, 0xc0, 0xe0, 0xf0 };
    // 0xe9 takes two bytes: 0xc0 | (0xe9 >> 6) gives 0xc3, then the loop adds 0x80 | 0x29 = 0xa9.
    out += (char) (leadMarks[length] | (c >> (6 * (length - 1))));

    for (int shift = 6 * (length - 2); shift >= 0; shift -= 6)
        out += (char) (0x80 | ((c >> shift) & 0x3f));
}

bool TextFromBytes::isControlCharacter (juce::uint32 c) noexcept
{
    // C0 is below 0x20, DEL is 0x7f and C1 is 0x80 to 0x9f.
    return c < 0x20 || (c >= 0x7f && c < 0xa0);
}
