/*
 * Builds the texts the account requests send and reads the ones they get back. The sign-in body
 * and script addresses are plain string joins. decodeAnswer turns an answer's bytes into code
 * points, rewrites the entities in place and makes a string of the rest. containsMarker
 * upper-cases both texts as code points and searches for one in the other.
 */
#include "account/AccountForm.h"

#include "platform/TextFromBytes.h"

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
    // The parts are joined as they stand, with no slash added between them, so the base must end
    // in one, as the "/wordpress/" base does.
    return (scriptsBaseUrl + scriptName).replaceCharacter ('\\', '/');
}

namespace
{
// True when ascii appears in text starting at index at. False once it would run past the end, and
// true for an empty ascii.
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

    // out never passes in, so each write lands on a character already read. For "&amp;lt;", "amp;"
    // is skipped after the "&", "lt;" then matches, and one "<" is written. An "&" that starts no
    // entity is copied as it is.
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
    TextFromBytes::appendUtf8 (reinterpret_cast<const juce::uint8*> (raw), std::strlen (raw), TextFromBytes::Rules::lenient, characters);

    for (auto& c : characters)
        c = juce::CharacterFunctions::toUpperCase (c);

    return characters;
}
} // namespace

juce::String AccountForm::decodeAnswer (const void* data, size_t size)
{
    auto characters = TextFromBytes::decodeCharacters (data, size);
    replaceEntities (characters);
    return TextFromBytes::toString (characters);
}

bool AccountForm::containsMarker (const juce::String& text, const juce::String& marker)
{
    const auto haystack = upperCaseCharacters (text);
    const auto needle = upperCaseCharacters (marker);

    // An empty marker is never found. "Login_OK" inside "...login_ok..." matches, because both
    // sides are upper-cased first.
    return ! needle.empty() && std::search (haystack.begin(), haystack.end(), needle.begin(), needle.end()) != haystack.end();
}
