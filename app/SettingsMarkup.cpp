/*
 * Byte-level XML helpers shared by the settings reader and writer. withAllowedReferences gives
 * expat a copy of the same length that it will accept; referencedCharacter and readAttributes go
 * back to the original bytes to recover what that copy hides. appendEscaped produces the
 * framework's escaped form, which the writer writes and the reader uses as a child's text form.
 */
#include "app/SettingsMarkup.h"

#include "platform/TextFromBytes.h"

#include <cstring>
#include <string_view>

namespace
{
bool isXmlCharacter (juce::uint32 c)
{
    // These are the characters XML 1.0 allows in a document. Any other character can only reach
    // the file as a numeric reference.
    return c == 0x9 || c == 0xa || c == 0xd || (c >= 0x20 && c <= 0xd7ff) || (c >= 0xe000 && c <= 0xfffd) || (c >= 0x10000 && c <= 0x10ffff);
}

juce::String fromUtf8 (const char* bytes, size_t numBytes)
{
    return juce::String::fromUTF8 (bytes, (int) numBytes);
}

// An attribute's value from its bytes in a well-formed tag. Tabs and line breaks written as they
// are stay as they are, as the framework reads them.
juce::String decodeAttribute (const char* p, const char* end)
{
    std::string out;

    while (p < end)
    {
        if (*p != '&')
        {
            out += *p++;
            continue;
        }

        // A '&' with no ';' after it ends the value at that point.
        const auto* semicolon = static_cast<const char*> (std::memchr (p, ';', (size_t) (end - p)));

        if (semicolon == nullptr)
            break;

        const std::string_view name (p + 1, (size_t) (semicolon - p - 1));

        // Numeric references are decoded from the file's own digits. So "&#1;" gives U+0001 even
        // though expat checked a reference to a tab. Any name other than the four listed is taken
        // as the apostrophe.
        if (name.substr (0, 1) == "#")
            TextFromBytes::appendUtf8 (out, SettingsMarkup::referencedCharacter (p));
        else
            out += name == "amp" ? '&' : name == "lt" ? '<'
                                     : name == "gt"   ? '>'
                                     : name == "quot" ? '"'
                                                      : '\'';

        p = semicolon + 1;
    }

    return fromUtf8 (out.data(), out.size());
}

bool isPlain (juce::uint32 c)
{
    // Zero and non-ASCII are never plain. '&', '"', '<', '>', tabs and line breaks are missing
    // from the list, so they fall to appendEscaped's other branches.
    return c != 0 && c < 128 && (juce::CharacterFunctions::isLetterOrDigit ((char) c) || std::strchr (" .,;:-()_+=?!$#@[]/|*%~{}'\\", (int) c) != nullptr);
}

} // namespace

std::string SettingsMarkup::withAllowedReferences (const std::string& bytes)
{
    auto text = bytes;

    // The search resumes two bytes on, so each "&#" is looked at once. Replacements keep the
    // text's length, so later positions stay valid.
    for (auto at = text.find ("&#"); at != std::string::npos; at = text.find ("&#", at + 2))
    {
        const auto hex = at + 2 < text.size() && text[at + 2] == 'x';
        const auto digits = at + (hex ? 3 : 2);
        auto end = digits;
        juce::uint32 value = 0;

        // At most eight digits are read, so the value fits a uint32: 0xFFFFFFFF at most in hex and
        // 99999999 in decimal. For '0' to '9', getHexDigitValue gives the decimal value as well.
        while (end < text.size() && end - digits < 8 && (hex ? juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) text[end]) >= 0 : juce::CharacterFunctions::isDigit (text[end])))
            value = value * (hex ? 16u : 10u) + (juce::uint32) juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) text[end++]);

        // Only a complete reference to a code point that XML disallows is changed. For example,
        // "&#x1b;" becomes "&#x09;" and "&#27;" becomes "&#09;". A value of 0, or one beyond
        // 0x10ffff, is left as written for expat to judge.
        if (end > digits && end < text.size() && text[end] == ';' && value > 0 && value <= 0x10ffff && ! isXmlCharacter (value))
        {
            std::fill (text.begin() + (std::ptrdiff_t) digits, text.begin() + (std::ptrdiff_t) end, '0');
            text[end - 1] = '9';
        }
    }

    return text;
}

juce::uint32 SettingsMarkup::referencedCharacter (const char* reference)
{
    // The reference must be well formed, with digits all the way up to its ';'. This loop has no
    // other stop.
    const bool hex = reference[2] == 'x';
    juce::uint32 value = 0;

    for (auto* p = reference + (hex ? 3 : 2); *p != ';'; ++p)
        value = value * (hex ? 16u : 10u) + (juce::uint32) juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) *p);

    return value;
}

SettingsMarkup::Attributes SettingsMarkup::readAttributes (const char* p, const char* end)
{
    const auto isSpace = [] (char c)
    { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    Attributes attributes;

    // This skips the tag's name, which follows the '<' at the start of the tag.
    while (p < end && ! isSpace (*p) && *p != '/' && *p != '>')
        ++p;

    for (;;)
    {
        while (p < end && isSpace (*p))
            ++p;

        if (p >= end || *p == '/' || *p == '>')
            return attributes;

        const auto* nameStart = p;

        while (p < end && ! isSpace (*p) && *p != '=')
            ++p;

        const auto name = fromUtf8 (nameStart, (size_t) (p - nameStart));

        // This skips the '=' and any space before the opening quote.
        while (p < end && *p != '"' && *p != '\'')
            ++p;

        if (p >= end)
            return attributes;

        const auto quote = *p++;
        // The value runs to the next quote of the same kind, so a quote of the other kind inside
        // it stays as it is.
        const auto* valueEnd = static_cast<const char*> (std::memchr (p, quote, (size_t) (end - p)));

        if (valueEnd == nullptr)
            return attributes;

        attributes.emplace_back (name, decodeAttribute (p, valueEnd));
        p = valueEnd + 1;
    }
}

bool SettingsMarkup::appendEscaped (std::string& out, const juce::String& text, bool inAttribute)
{
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = (juce::uint32) p.getAndAdvance();

        if (isPlain (c))
            out += (char) c;
        else if (c == '&')
            out += "&amp;";
        else if (c == '"')
            out += "&quot;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '<')
            out += "&lt;";
        else if (! inAttribute && (c == '\n' || c == '\r'))
            out += (char) c;
        else if (c == 0 || c > 0x10ffff)
            return false;
        else
            out += "&#" + std::to_string (c) + ";";
    }

    return true;
}
