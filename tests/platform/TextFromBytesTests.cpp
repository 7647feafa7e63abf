#include <gtest/gtest.h>

#include "platform/TextFromBytes.h"

#include <string>
#include <vector>

namespace
{
juce::String utf16 (const char16_t* text)
{
    return juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (text)));
}

// The bytes in a heap block of exactly their size, so that a read past them is a sanitizer report.
juce::String decodeExactly (const std::string& bytes)
{
    const std::vector<juce::uint8> exact (bytes.begin(), bytes.end());
    return TextFromBytes::decode (exact.data(), exact.size());
}
} // namespace

TEST (TextFromBytes, DecodesWithinTheBytesGiven)
{
    struct Case
    {
        const char* name;
        std::string bytes;
        juce::String text;
    };

    const Case cases[] = {
        { "empty", "", "" },
        { "one byte", "x", "x" },
        { "plain UTF-8", "Gr\xc3\xbc\xc3\x9f"
                         "e",
          utf16 (u"Gr\u00fc\u00dfe") },
        { "lone UTF-8 byte-order mark", "\xef\xbb\xbf", "" },
        { "UTF-8 byte-order mark and one byte", "\xef\xbb\xbf<", "<" },
        { "UTF-8 byte-order mark and half a character", "\xef\xbb\xbf\xc3", utf16 (u"\ufffd") },
        { "first two bytes of a UTF-8 byte-order mark", "\xef\xbb", utf16 (u"\ufffd\ufffd") },
        { "lone UTF-16 LE byte-order mark", "\xff\xfe", "" },
        { "lone UTF-16 BE byte-order mark", "\xfe\xff", "" },
        { "UTF-16 byte-order mark and one byte", "\xff\xfe"
                                                 "a",
          "" },
        { "UTF-16 LE", std::string ("\xff\xfeO\0k\0", 6), "Ok" },
        { "UTF-16 BE", std::string ("\xfe\xff\0O\0k", 6), "Ok" },
        { "UTF-16 LE without a byte-order mark", std::string ("O\0k\0", 4), "O" },
        { "UTF-16 BE without a byte-order mark", std::string ("\0O\0k", 4), "" },
        { "UTF-16 odd byte count", std::string ("\xff\xfe"
                                                "a\0b",
                                                5),
          "a" },
        { "UTF-16 surrogate pair", std::string ("\xff\xfe\x3d\xd8\x00\xde", 6), utf16 (u"\U0001F600") },
        { "UTF-16 lone surrogate at the end", std::string ("\xfe\xff\xd8\x3d", 4), utf16 (u"\ufffd") },
        { "UTF-16 with a zero unit", std::string ("\xff\xfe"
                                                  "a\0\0\0b\0",
                                                  8),
          "a" },
        { "invalid UTF-8", "bad \xc3 byte \xe2\x82", utf16 (u"bad \ufffd byte \ufffd\ufffd") },
        { "lone continuation byte", "\x80", utf16 (u"\ufffd") },
        { "encoded surrogate", "\xed\xa0\x80", utf16 (u"\ufffd\ufffd\ufffd") },
        { "overlong form", "\xc0\xaf", utf16 (u"\ufffd\ufffd") },
        { "beyond U+10FFFF", "\xf4\x90\x80\x80", utf16 (u"\ufffd\ufffd\ufffd\ufffd") },
        { "four-byte character cut short", "a\xf0\x9f\x98", utf16 (u"a\ufffd\ufffd\ufffd") },
        { "embedded zero bytes", std::string ("ok\0hidden", 9), "ok" },
        { "leading zero byte", std::string ("\0ok", 3), "" },
        { "UTF-8 byte-order mark, then a zero", std::string ("\xef\xbb\xbf\0x", 5), "" },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (decodeExactly (c.bytes), c.text) << c.name;
        EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (c.text.toRawUTF8(), (int) c.text.getNumBytesAsUTF8())) << c.name;
    }

    EXPECT_EQ (TextFromBytes::decode (nullptr, 5), juce::String());
}

TEST (TextFromBytes, CharactersAndStringAgree)
{
    const std::string bytes ("\xef\xbb\xbf"
                             "a\xc3\xa9\xf0\x9f\x98\x80");
    const auto characters = TextFromBytes::decodeCharacters (bytes.data(), bytes.size());
    EXPECT_EQ (characters, (std::vector<juce::juce_wchar> { 'a', 0xe9, 0x1f600 }));
    EXPECT_EQ (TextFromBytes::toString (characters), decodeExactly (bytes));
    EXPECT_EQ (TextFromBytes::toString ({ 'a', 0, 'b' }), "a");
    EXPECT_EQ (TextFromBytes::toString ({}), juce::String());
}
