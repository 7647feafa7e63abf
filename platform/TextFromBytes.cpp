#include "platform/TextFromBytes.h"

#include <algorithm>

namespace
{
constexpr juce::juce_wchar replacementCharacter = 0xfffd;

// UTF-16 after its byte-order mark; a unit 0 ends the text, an unpaired surrogate becomes U+FFFD.
void appendUtf16 (const juce::uint8* bytes, size_t numBytes, bool bigEndian, std::vector<juce::juce_wchar>& out)
{
    const auto unitAt = [&] (size_t i)
    {
        const auto a = bytes[2 + 2 * i], b = bytes[3 + 2 * i];
        return static_cast<juce::uint32> (bigEndian ? (a << 8) | b : (b << 8) | a);
    };

    const auto units = (numBytes - 2) / 2;

    for (size_t i = 0; i < units; ++i)
    {
        const auto unit = unitAt (i);

        if (unit == 0)
            break;

        if (unit >= 0xd800 && unit <= 0xdbff && i + 1 < units && unitAt (i + 1) >= 0xdc00 && unitAt (i + 1) <= 0xdfff)
        {
            out.push_back (static_cast<juce::juce_wchar> (0x10000 + ((unit - 0xd800) << 10) + (unitAt (i + 1) - 0xdc00)));
            ++i;
        }
        else
        {
            out.push_back (unit >= 0xd800 && unit <= 0xdfff ? replacementCharacter : static_cast<juce::juce_wchar> (unit));
        }
    }
}
} // namespace

void TextFromBytes::appendUtf8 (const juce::uint8* bytes, size_t numBytes, std::vector<juce::juce_wchar>& out)
{
    size_t i = 0;

    while (i < numBytes && bytes[i] != 0)
    {
        const auto lead = bytes[i];
        const int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2
                                         : (lead >> 4) == 0xe   ? 3
                                         : (lead >> 3) == 0x1e  ? 4
                                                                : 0;
        juce::uint32 code = length == 1 ? lead : length == 2 ? (lead & 0x1fu)
                                             : length == 3   ? (lead & 0x0fu)
                                                             : (lead & 0x07u);
        bool valid = length > 0 && i + static_cast<size_t> (length) <= numBytes;

        for (int k = 1; valid && k < length; ++k)
        {
            const auto next = bytes[i + static_cast<size_t> (k)];
            valid = (next & 0xc0) == 0x80;
            code = (code << 6) | (next & 0x3fu);
        }

        static constexpr juce::uint32 smallest[] = { 0, 0, 0x80, 0x800, 0x10000 };
        valid = valid && code >= smallest[length] && code <= 0x10ffff && ! (code >= 0xd800 && code <= 0xdfff);

        out.push_back (valid ? static_cast<juce::juce_wchar> (code) : replacementCharacter);
        i += valid ? static_cast<size_t> (length) : 1;
    }
}

std::vector<juce::juce_wchar> TextFromBytes::decodeCharacters (const void* data, size_t numBytes)
{
    const auto* bytes = static_cast<const juce::uint8*> (data);
    std::vector<juce::juce_wchar> characters;

    if (bytes == nullptr)
        return characters;

    if (numBytes >= 2 && ((bytes[0] == 0xfe && bytes[1] == 0xff) || (bytes[0] == 0xff && bytes[1] == 0xfe)))
        appendUtf16 (bytes, numBytes, bytes[0] == 0xfe, characters);
    else if (numBytes >= 3 && bytes[0] == 0xef && bytes[1] == 0xbb && bytes[2] == 0xbf)
        appendUtf8 (bytes + 3, numBytes - 3, characters);
    else
        appendUtf8 (bytes, numBytes, characters);

    return characters;
}

juce::String TextFromBytes::toString (const std::vector<juce::juce_wchar>& characters)
{
    const auto end = std::find (characters.begin(), characters.end(), (juce::juce_wchar) 0);

    if (end == characters.begin())
        return {};

    const auto* start = characters.data();
    return juce::String (juce::CharPointer_UTF32 (start), juce::CharPointer_UTF32 (start + (end - characters.begin())));
}

juce::String TextFromBytes::decode (const void* data, size_t numBytes)
{
    return toString (decodeCharacters (data, numBytes));
}
