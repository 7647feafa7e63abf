#include "account/AccountForm.h"

#include <algorithm>
#include <cstring>
#include <vector>

juce::String AccountForm::composeSigninBody (const juce::String& email, const juce::String& password)
{
    return "email_address=" + juce::URL::addEscapeChars (email, true, true) + "&password="
           + juce::URL::addEscapeChars (password, true, true);
}

juce::String AccountForm::scriptAddress (const juce::String& scriptsBaseUrl, const juce::String& scriptName)
{
    return (scriptsBaseUrl + scriptName).replaceCharacter ('\\', '/');
}

namespace
{
constexpr juce::juce_wchar replacementCharacter = 0xfffd;

// UTF-16 after its byte-order mark; a unit 0 ends the text, an unpaired surrogate becomes U+FFFD.
void decodeUtf16 (const juce::uint8* bytes, size_t size, bool bigEndian, std::vector<juce::juce_wchar>& out)
{
    const auto unitAt = [&] (size_t i)
    {
        const auto a = bytes[2 + 2 * i], b = bytes[3 + 2 * i];
        return static_cast<juce::uint32> (bigEndian ? (a << 8) | b : (b << 8) | a);
    };

    const auto units = (size - 2) / 2;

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

// UTF-8; a byte 0 ends the text, every malformed sequence becomes U+FFFD.
void decodeUtf8 (const juce::uint8* bytes, size_t size, std::vector<juce::juce_wchar>& out)
{
    size_t i = 0;

    while (i < size && bytes[i] != 0)
    {
        const auto lead = bytes[i];
        const int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2
                                         : (lead >> 4) == 0xe   ? 3
                                         : (lead >> 3) == 0x1e  ? 4
                                                                : 0;
        juce::uint32 code = length == 1 ? lead : length == 2 ? (lead & 0x1fu)
                                             : length == 3   ? (lead & 0x0fu)
                                                             : (lead & 0x07u);
        bool valid = length > 0 && i + static_cast<size_t> (length) <= size;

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

bool hasAt (const std::vector<juce::juce_wchar>& text, size_t at, const char* ascii)
{
    for (; *ascii != 0; ++ascii, ++at)
        if (at >= text.size() || text[at] != (juce::juce_wchar) *ascii)
            return false;

    return true;
}

// Replaces "&amp;" by "&", then "&quot;", "&gt;", "&lt;" and "&nbsp;" by their characters, in
// one pass and in place: the same as replacing each in turn over the whole text, so that the "&"
// left by "&amp;" may start one of the others.
void replaceEntities (std::vector<juce::juce_wchar>& text)
{
    struct Entity
    {
        const char* rest;
        juce::juce_wchar character;
    };

    static constexpr Entity others[] = { { "quot;", '"' }, { "gt;", '>' }, { "lt;", '<' }, { "nbsp;", ' ' } };

    const auto otherAt = [&text] (size_t at) -> const Entity*
    {
        for (const auto& entity : others)
            if (hasAt (text, at, entity.rest))
                return &entity;

        return nullptr;
    };

    size_t out = 0;

    for (size_t in = 0; in < text.size();)
    {
        auto c = text[in++];

        if (c == '&')
        {
            if (hasAt (text, in, "amp;"))
                in += 4;

            if (const auto* entity = otherAt (in))
            {
                c = entity->character;
                in += std::strlen (entity->rest);
            }
        }

        text[out++] = c;
    }

    text.resize (out);
}

std::vector<juce::juce_wchar> upperCaseCharacters (const juce::String& text)
{
    const auto* raw = text.toRawUTF8();
    std::vector<juce::juce_wchar> characters;
    decodeUtf8 (reinterpret_cast<const juce::uint8*> (raw), std::strlen (raw), characters);

    for (auto& c : characters)
        c = juce::CharacterFunctions::toUpperCase (c);

    return characters;
}
} // namespace

juce::String AccountForm::decodeAnswer (const void* data, size_t size)
{
    const auto* bytes = static_cast<const juce::uint8*> (data);
    std::vector<juce::juce_wchar> characters;

    if (bytes != nullptr && size >= 2 && ((bytes[0] == 0xfe && bytes[1] == 0xff) || (bytes[0] == 0xff && bytes[1] == 0xfe)))
        decodeUtf16 (bytes, size, bytes[0] == 0xfe, characters);
    else if (bytes != nullptr && size >= 3 && bytes[0] == 0xef && bytes[1] == 0xbb && bytes[2] == 0xbf)
        decodeUtf8 (bytes + 3, size - 3, characters);
    else if (bytes != nullptr)
        decodeUtf8 (bytes, size, characters);

    replaceEntities (characters);
    characters.push_back (0);
    return juce::String (juce::CharPointer_UTF32 (characters.data()));
}

bool AccountForm::containsMarker (const juce::String& text, const juce::String& marker)
{
    const auto haystack = upperCaseCharacters (text);
    const auto needle = upperCaseCharacters (marker);

    return ! needle.empty() && std::search (haystack.begin(), haystack.end(), needle.begin(), needle.end()) != haystack.end();
}
