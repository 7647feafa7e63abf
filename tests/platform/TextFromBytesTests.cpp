/*
 * Tests TextFromBytes, which turns a byte buffer into text. decode follows lenient rules: it gives
 * a juce::String with U+FFFD for bad sequences, ending at the first zero character.
 * decodeCharacters under strict rules returns every character, zeros included, or fails on any bad
 * sequence. A byte-order mark selects UTF-8 or UTF-16 LE or BE and is dropped; without one the
 * bytes are read as UTF-8. Each buffer is copied into a vector of exact size, so a read past the
 * end is caught by a sanitizer. appendUtf8 in both directions, isControlCharacter and toString are
 * covered as well.
 */
#include <gtest/gtest.h>

#include "platform/TextFromBytes.h"

#include <optional>
#include <string>
#include <vector>

namespace
{
juce::String utf16 (const char16_t* text)
{
    // Expected strings are built from UTF-16 literals so they can be written with escapes; reading
    // stops at the literal's terminating zero.
    return juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (text)));
}

// The bytes in a heap block of exactly their size, so that a read past them is a sanitizer report.
std::vector<juce::uint8> exactly (const std::string& bytes)
{
    // The vector owns a heap block of exactly the byte count, whereas a std::string may have spare
    // capacity and a terminator that would hide an over-read.
    return std::vector<juce::uint8> (bytes.begin(), bytes.end());
}

juce::String decodeExactly (const std::string& bytes)
{
    const auto exact = exactly (bytes);
    // decode gets the exact size, never a terminator to stop on.
    return TextFromBytes::decode (exact.data(), exact.size());
}

// The characters under strict rules, or nothing when they are refused.
std::optional<std::u32string> decodeStrictly (const std::string& bytes)
{
    const auto exact = exactly (bytes);
    std::vector<juce::juce_wchar> characters;

    // A false result means the whole input was refused, which maps to nullopt so cases can be
    // compared against refused.
    if (! TextFromBytes::decodeCharacters (exact.data(), exact.size(), TextFromBytes::Rules::strict, characters))
        return std::nullopt;

    return std::u32string (characters.begin(), characters.end());
}

// An empty optional, used in the table to mean that strict decoding refused.
const std::optional<std::u32string> refused;
} // namespace

TEST (TextFromBytes, DecodesWithinTheBytesGiven)
{
    struct Case
    {
        const char* name;
        std::string bytes;
        juce::String lenient;
        std::optional<std::u32string> strict;
    };

    // lenient is the String from decode, cut at the first zero; strict is the full character list,
    // or refused. A lone mark gives nothing, but a cut-short one is read as UTF-8. After a UTF-16
    // mark a dangling odd byte is dropped leniently and refused strictly, and a lone surrogate
    // unit gives one U+FFFD. In UTF-8 each byte of a bad or cut-short sequence gives its own
    // U+FFFD, as the encoded-surrogate and overlong cases show.
    const Case cases[] = {
        { "empty", "", "", U"" },
        { "one byte", "x", "x", U"x" },
        { "plain UTF-8", "Gr\xc3\xbc\xc3\x9f"
                         "e",
          utf16 (u"Gr\u00fc\u00dfe"),
          U"Gr\u00fc\u00dfe" },
        { "largest character", "\xf4\x8f\xbf\xbf", utf16 (u"\U0010FFFF"), U"\U0010FFFF" },
        { "lone UTF-8 byte-order mark", "\xef\xbb\xbf", "", U"" },
        { "UTF-8 byte-order mark and one byte", "\xef\xbb\xbf<", "<", U"<" },
        { "UTF-8 byte-order mark and half a character", "\xef\xbb\xbf\xc3", utf16 (u"\ufffd"), refused },
        { "first two bytes of a UTF-8 byte-order mark", "\xef\xbb", utf16 (u"\ufffd\ufffd"), refused },
        { "lone UTF-16 LE byte-order mark", "\xff\xfe", "", U"" },
        { "lone UTF-16 BE byte-order mark", "\xfe\xff", "", U"" },
        { "UTF-16 byte-order mark and one byte", "\xff\xfe"
                                                 "a",
          "",
          refused },
        { "UTF-16 LE", std::string ("\xff\xfeO\0k\0", 6), "Ok", U"Ok" },
        { "UTF-16 BE", std::string ("\xfe\xff\0O\0k", 6), "Ok", U"Ok" },
        { "UTF-16 LE without a byte-order mark", std::string ("O\0k\0", 4), "O", std::u32string (U"O\0k\0", 4) },
        { "UTF-16 BE without a byte-order mark", std::string ("\0O\0k", 4), "", std::u32string (U"\0O\0k", 4) },
        { "UTF-16 odd byte count", std::string ("\xff\xfe"
                                                "a\0b",
                                                5),
          "a",
          refused },
        { "UTF-16 surrogate pair", std::string ("\xff\xfe\x3d\xd8\x00\xde", 6), utf16 (u"\U0001F600"), U"\U0001F600" },
        { "UTF-16 lone surrogate at the end", std::string ("\xfe\xff\xd8\x3d", 4), utf16 (u"\ufffd"), refused },
        { "UTF-16 high surrogate before a letter", std::string ("\xff\xfe\x3d\xd8"
                                                                "A\0",
                                                                6),
          utf16 (u"\ufffdA"),
          refused },
        { "UTF-16 lone low surrogate", std::string ("\xfe\xff\xdc\x00\0A", 6), utf16 (u"\ufffdA"), refused },
        { "UTF-16 with a zero unit", std::string ("\xff\xfe"
                                                  "a\0\0\0b\0",
                                                  8),
          "a",
          std::u32string (U"a\0b", 3) },
        { "invalid UTF-8", "bad \xc3 byte \xe2\x82", utf16 (u"bad \ufffd byte \ufffd\ufffd"), refused },
        { "lone continuation byte", "\x80", utf16 (u"\ufffd"), refused },
        { "encoded surrogate", "\xed\xa0\x80", utf16 (u"\ufffd\ufffd\ufffd"), refused },
        { "overlong form", "\xc0\xaf", utf16 (u"\ufffd\ufffd"), refused },
        { "overlong three-byte form", "\xe0\x80\xaf", utf16 (u"\ufffd\ufffd\ufffd"), refused },
        { "beyond U+10FFFF", "\xf4\x90\x80\x80", utf16 (u"\ufffd\ufffd\ufffd\ufffd"), refused },
        { "five-byte lead", "\xf8\x88\x80\x80\x80", utf16 (u"\ufffd\ufffd\ufffd\ufffd\ufffd"), refused },
        { "four-byte character cut short", "a\xf0\x9f\x98", utf16 (u"a\ufffd\ufffd\ufffd"), refused },
        { "embedded zero bytes", std::string ("ok\0hidden", 9), "ok", std::u32string (U"ok\0hidden", 9) },
        { "leading zero byte", std::string ("\0ok", 3), "", std::u32string (U"\0ok", 3) },
        { "UTF-8 byte-order mark, then a zero", std::string ("\xef\xbb\xbf\0x", 5), "", std::u32string (U"\0x", 2) },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (decodeExactly (c.bytes), c.lenient) << c.name;
        // Whatever the input, the lenient result must be valid UTF-8, so replacements never leave
        // bad bytes in the String.
        EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (c.lenient.toRawUTF8(), (int) c.lenient.getNumBytesAsUTF8())) << c.name;
        EXPECT_EQ (decodeStrictly (c.bytes), c.strict) << c.name;
    }

    std::vector<juce::juce_wchar> none;
    // decode returns an empty String for a null pointer and does not read it.
    EXPECT_EQ (TextFromBytes::decode (nullptr, 5), juce::String());
    // Null with a nonzero length is refused; null with length 0 is an empty input and succeeds
    // with no characters.
    EXPECT_FALSE (TextFromBytes::decodeCharacters (nullptr, 5, TextFromBytes::Rules::strict, none));
    EXPECT_TRUE (TextFromBytes::decodeCharacters (nullptr, 0, TextFromBytes::Rules::strict, none));
    EXPECT_TRUE (none.empty());
}

// Names and text already in memory are UTF-8 whatever their first bytes.
TEST (TextFromBytes, Utf8AloneLooksForNoByteOrderMark)
{
    const auto bytes = exactly ("\xef\xbb\xbf"
                                "a");
    std::vector<juce::juce_wchar> characters;
    // appendUtf8 gives a leading mark no special meaning: its bytes stay as the character 0xFEFF.
    EXPECT_TRUE (TextFromBytes::appendUtf8 (bytes.data(), bytes.size(), TextFromBytes::Rules::strict, characters));
    EXPECT_EQ (characters, (std::vector<juce::juce_wchar> { 0xfeff, 'a' }));

    const auto utf16 = exactly ("\xff\xfe"
                                "a");
    characters.clear();
    // The UTF-16 mark bytes are not valid UTF-8, so strict appending fails, while lenient
    // appending gives one U+FFFD for each of them before the a.
    EXPECT_FALSE (TextFromBytes::appendUtf8 (utf16.data(), utf16.size(), TextFromBytes::Rules::strict, characters));
    EXPECT_TRUE (TextFromBytes::appendUtf8 (utf16.data(), utf16.size(), TextFromBytes::Rules::lenient, characters));
    EXPECT_EQ (characters, (std::vector<juce::juce_wchar> { 0xfffd, 0xfffd, 'a' }));
}

TEST (TextFromBytes, EncodesCharactersAsUtf8)
{
    struct Case
    {
        juce::uint32 character;
        std::string bytes;
    };

    const Case cases[] = {
        { 0, std::string (1, '\0') },
        { 'A', "A" },
        { 0x7f, "\x7f" },
        { 0x80, "\xc2\x80" },
        { 0x7ff, "\xdf\xbf" },
        { 0x800, "\xe0\xa0\x80" },
        { 0xd800, "\xed\xa0\x80" },
        { 0xdfff, "\xed\xbf\xbf" },
        { 0xfffd, "\xef\xbf\xbd" },
        { 0x10000, "\xf0\x90\x80\x80" },
        { 0x10ffff, "\xf4\x8f\xbf\xbf" },
    };

    for (const auto& c : cases)
    {
        // The leading < shows that appendUtf8 adds to the string and does not replace it.
        std::string out = "<";
        TextFromBytes::appendUtf8 (out, c.character);
        EXPECT_EQ (out, "<" + c.bytes) << std::hex << c.character;

        // Read back strictly, every character but a surrogate is itself again.
        const auto back = decodeStrictly (c.bytes);
        // Surrogate code points are still encoded, as the table shows, but strict decoding refuses
        // them, so their round trip gives refused.
        const auto isSurrogate = c.character >= 0xd800 && c.character <= 0xdfff;
        EXPECT_EQ (back, isSurrogate ? refused : std::u32string (1, (char32_t) c.character)) << std::hex << c.character;
    }
}

TEST (TextFromBytes, ControlCharacters)
{
    // Both ends of 0 to 0x1f and of 0x80 to 0x9f, and 0x7f, count as control characters; the
    // neighbours 0x20, 0x7e and 0xa0, 0xfeff and the largest code point do not.
    for (juce::uint32 c : { 0u, 0x1fu, 0x7fu, 0x80u, 0x9fu })
        EXPECT_TRUE (TextFromBytes::isControlCharacter (c)) << std::hex << c;

    for (juce::uint32 c : { 0x20u, 0x7eu, 0xa0u, 0xfeffu, 0x10ffffu })
        EXPECT_FALSE (TextFromBytes::isControlCharacter (c)) << std::hex << c;
}

TEST (TextFromBytes, CharactersAndStringAgree)
{
    const std::string bytes ("\xef\xbb\xbf"
                             "a\xc3\xa9\xf0\x9f\x98\x80");
    // This overload returns the character list directly, with the leading mark dropped.
    const auto characters = TextFromBytes::decodeCharacters (bytes.data(), bytes.size());
    EXPECT_EQ (characters, (std::vector<juce::juce_wchar> { 'a', 0xe9, 0x1f600 }));
    // toString of those characters must equal decode of the same bytes.
    EXPECT_EQ (TextFromBytes::toString (characters), decodeExactly (bytes));
    // toString also stops at a zero character, and an empty list gives an empty String.
    EXPECT_EQ (TextFromBytes::toString ({ 'a', 0, 'b' }), "a");
    EXPECT_EQ (TextFromBytes::toString ({}), juce::String());
}
