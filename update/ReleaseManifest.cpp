/*
 * Checks a manifest's bytes and builds a ReleaseManifest only when every rule holds, so a caller
 * gets either nothing or a fully checked version, entry list, signature and signed part. parse
 * splits the text into lines, checks the version line, then each entry line through isLowerHex and
 * isPlainRelativePath, and last the signature line through decodeSignature; the first failure
 * returns nothing.
 */
#include "update/ReleaseManifest.h"

#include "platform/TextFromBytes.h"

#include <algorithm>
#include <set>
#include <string>
#include <string_view>

namespace
{
constexpr std::string_view versionPrefix = "version ";
constexpr std::string_view hashSeparator = "  ";
constexpr size_t hashDigits = 64;
constexpr size_t signatureChars = 88;
constexpr size_t signatureBytes = 64;
constexpr int maxVersionParts = 8;
constexpr size_t maxVersionPartDigits = 9;

bool isDigit (char c) { return c >= '0' && c <= '9'; }

bool isVersion (std::string_view text)
{
    int parts = 0;

    for (;;)
    {
        size_t digits = 0;

        while (digits < text.size() && isDigit (text[digits]))
            ++digits;

        if (digits == 0 || digits > maxVersionPartDigits || ++parts > maxVersionParts)
            return false;

        text.remove_prefix (digits);

        if (text.empty())
            return true;

        if (text.front() != '.')
            return false;

        text.remove_prefix (1);
    }
}

bool isLowerHex (std::string_view text)
{
    for (auto c : text)
        if (! (isDigit (c) || (c >= 'a' && c <= 'f')))
            return false;

    return true;
}

bool isPlainRelativePath (std::string_view name)
{
    if (name.empty())
        return false;

    std::vector<juce::juce_wchar> characters;
    const auto isRefused = [] (juce::juce_wchar c)
    { return TextFromBytes::isControlCharacter ((juce::uint32) c) || c == '\\'; };

    // A name that does not decode under the strict rules, or holds a control character or
    // backslash anywhere, is refused before its parts are split.
    if (! TextFromBytes::appendUtf8 (reinterpret_cast<const juce::uint8*> (name.data()), name.size(), TextFromBytes::Rules::strict, characters)
        || std::any_of (characters.begin(), characters.end(), isRefused))
        return false;

    // Walks the parts between slashes: "a/b" passes, while "/a", "a/" and "a//b" each give an
    // empty part and fail.
    for (;;)
    {
        const auto slash = name.find ('/');
        const auto part = name.substr (0, slash);

        if (part.empty() || part == "." || part == "..")
            return false;

        if (slash == std::string_view::npos)
            return true;

        name.remove_prefix (slash + 1);
    }
}

int base64Value (char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (isDigit (c))
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

// Exactly 64 bytes in canonical padded Base64: 86 digits, "==", unused bits zero.
bool decodeSignature (std::string_view text, juce::MemoryBlock& out)
{
    if (text.size() != signatureChars || text.substr (signatureChars - 2) != "==")
        return false;

    out.setSize (signatureBytes);
    auto* bytes = static_cast<juce::uint8*> (out.getData());
    juce::uint32 bits = 0;
    int bitCount = 0;
    size_t written = 0;

    for (auto c : text.substr (0, signatureChars - 2))
    {
        const auto value = base64Value (c);

        if (value < 0)
            return false;

        // At most 7 bits are kept between digits, so bits never holds more than 13.
        bits = (bits << 6) | (juce::uint32) value;
        bitCount += 6;

        if (bitCount >= 8)
        {
            bitCount -= 8;
            bytes[written++] = (juce::uint8) (bits >> bitCount);
            bits &= (1u << bitCount) - 1;
        }
    }

    // 86 digits carry 516 bits: 64 whole bytes (512 bits) come out, and the 4 bits left must be
    // zero, so each signature has only one accepted spelling.
    return written == signatureBytes && bits == 0;
}

juce::String fromUtf8 (std::string_view text)
{
    return juce::String::fromUTF8 (text.data(), (int) text.size());
}
} // namespace

std::optional<ReleaseManifest> ReleaseManifest::parse (const void* data, size_t size)
{
    if (data == nullptr || size == 0 || size > maxBytes)
        return std::nullopt;

    const std::string_view text (static_cast<const char*> (data), size);
    std::vector<std::string_view> lines;
    std::vector<size_t> lineStarts;

    for (size_t start = 0; start < text.size();)
    {
        auto end = text.find ('\n', start);

        if (end == std::string_view::npos)
            end = text.size();

        // At most maxFiles + 2 lines: version, files, signature. A line feed at the very end
        // starts no further line, while an empty line inside the text is kept and fails the entry
        // check.
        if (end - start > maxLineBytes || lines.size() == maxFiles + 2)
            return std::nullopt;

        lines.push_back (text.substr (start, end - start));
        lineStarts.push_back (start);
        start = end + 1;
    }

    if (lines.size() < 3)
        return std::nullopt;

    ReleaseManifest manifest;
    const auto& versionLine = lines.front();

    if (versionLine.substr (0, versionPrefix.size()) != versionPrefix || ! isVersion (versionLine.substr (versionPrefix.size())))
        return std::nullopt;

    manifest.version = fromUtf8 (versionLine.substr (versionPrefix.size()));
    std::set<std::string_view> names;

    // Every line between the first and the last is an entry: 64 hex digits, two spaces, then the
    // name. A line of 66 bytes or fewer has no name and is refused.
    for (size_t i = 1; i + 1 < lines.size(); ++i)
    {
        const auto& line = lines[i];

        if (line.size() <= hashDigits + hashSeparator.size() || line.substr (hashDigits, hashSeparator.size()) != hashSeparator)
            return std::nullopt;

        const auto hash = line.substr (0, hashDigits);
        const auto name = line.substr (hashDigits + hashSeparator.size());

        // The set holds views into the input, so a repeated name is found byte for byte.
        if (! isLowerHex (hash) || ! isPlainRelativePath (name) || ! names.insert (name).second)
            return std::nullopt;

        manifest.entries.push_back ({ fromUtf8 (name), fromUtf8 (hash) });
    }

    if (! decodeSignature (lines.back(), manifest.signature))
        return std::nullopt;

    // The signed part ends where the signature line starts, so it includes the line feed that ends
    // the last entry.
    manifest.signedPart.append (text.data(), lineStarts.back());
    return manifest;
}

// Linear search by exact name; the pointer refers into entries and is valid only while this
// manifest lives.
const ReleaseManifest::Entry* ReleaseManifest::findEntry (const juce::String& name) const
{
    for (const auto& entry : entries)
        if (entry.name == name)
            return &entry;

    return nullptr;
}
