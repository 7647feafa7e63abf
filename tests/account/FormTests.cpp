/*
 * Table-driven tests pin down the sign-in form's text rules: the e-mail and password checks, the
 * percent-encoded sign-in body, joining a site root to a script name, decoding raw answer bytes
 * into text, and a case-insensitive marker search. Each table pairs an input with the result
 * expected, and the failure message names the input. Two tests feed megabyte-sized inputs under a
 * time limit, so the checks must stay roughly linear in input length.
 */
#include <gtest/gtest.h>

#include "account/AccountForm.h"
#include "account/FormChecks.h"

#include <chrono>

namespace
{
// Builds a juce::String from a char16_t literal, so cases can hold characters outside the BMP as
// surrogate pairs.
juce::String utf16 (const char16_t* units)
{
    return juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (units)));
}

struct Case
{
    juce::String text;
    bool passes;
};
} // namespace

TEST (FormChecks, Email)
{
    // The rule these cases imply: exactly one "@" with text before it and a dot after it, no dot
    // at either end or next to the "@", and no two dots in a row. Any other character passes,
    // blanks and line breaks included.
    const Case cases[] = {
        { "joe@example.com", true },
        { "j.o.e@mail.example.co.uk", true },
        { "a@b.c", true },
        { "joe smith@exa mple.com", true }, // blanks are ordinary characters
        { "first+tag@example.com", true },
        { juce::String::fromUTF8 ("j\xc3\xb6rg@b\xc3\xbc"
                                  "cher.de"),
          true },
        { utf16 (u"\U0001F600@\U0001F600.x"), true },
        { "joe\n@example.com", true }, // a negated class matches a line break too
        { "", false },
        { "joe.example.com", false }, // no "@"
        { "joe@@example.com", false }, // two "@"
        { "jo@e@example.com", false }, // two "@"
        { "joe@", false }, // nothing after the "@"
        { "joe@example", false }, // no dot after the "@"
        { ".joe@example.com", false }, // dot at the start
        { "joe@example.com.", false }, // dot at the end
        { "joe.@example.com", false }, // dot before the "@"
        { "joe@.example.com", false }, // dot after the "@"
        { "jo..e@example.com", false }, // two dots in a row
        { "joe@example..com", false }, // two dots in a row
        { "@example.com", false }, // nothing before the "@"
        { " @ . ", true }, // blanks only, but of the right form
    };

    for (const auto& c : cases)
        EXPECT_EQ (FormChecks::isPlausibleEmail (c.text), c.passes) << c.text;
}

TEST (FormChecks, Password)
{
    // Length is counted in UTF-16 units, 5 to 100, with no \n, \r, U+2028 or U+2029. Two emoji are
    // 4 units and fail, and one more "x" makes 5 and passes. 100 "é" are 200 UTF-8 bytes but only
    // 100 units, so they pass.
    const Case cases[] = {
        { "", false },
        { "abcd", false },
        { "abcde", true },
        { "     ", true },
        { juce::String::repeatedString ("x", 100), true },
        { juce::String::repeatedString ("x", 101), false },
        { "abc\ndef", false }, // "." matches no line terminator
        { "abcdef\r", false },
        { utf16 (u"abcd\u2028efg"), false },
        { utf16 (u"abcd\u2029efg"), false },
        { utf16 (u"ab\tcd"), true },
        // Outside the BMP a character counts as two UTF-16 units.
        { utf16 (u"\U0001F600\U0001F600"), false },
        { utf16 (u"\U0001F600\U0001F600x"), true },
        { juce::String::repeatedString (utf16 (u"\U0001F600"), 50), true },
        { juce::String::repeatedString (utf16 (u"\U0001F600"), 50) + "x", false },
        { juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), 100), true },
    };

    for (const auto& c : cases)
        EXPECT_EQ (FormChecks::isAcceptablePassword (c.text), c.passes) << c.text;
}

TEST (FormChecks, HugeTextsAreCheckedQuickly)
{
    const auto start = std::chrono::steady_clock::now();

    const auto megabyte = juce::String::repeatedString ("a", 1 << 20);
    EXPECT_TRUE (FormChecks::isPlausibleEmail (megabyte + "@example.com"));
    EXPECT_FALSE (FormChecks::isPlausibleEmail (megabyte));
    // 2^19 pairs of "a." give half a million dots before the "@", the kind of input that makes a
    // backtracking matcher blow up.
    EXPECT_TRUE (FormChecks::isPlausibleEmail (juce::String::repeatedString ("a.", 1 << 19) + "a@b.c"));
    EXPECT_FALSE (FormChecks::isAcceptablePassword (megabyte));

    // Generous: a linear scan of a few megabytes takes milliseconds; a backtracking one would not end.
    EXPECT_LT (std::chrono::steady_clock::now() - start, std::chrono::seconds (5));
}

TEST (AccountForm, SigninBodyEscaping)
{
    struct BodyCase
    {
        juce::String email, password, body;
    };

    // Reserved characters are escaped, so a "&password=" typed into the e-mail stays inside its
    // value. Parentheses and "_-.~" stay as they are, while "*", "'" and "!" are escaped. A blank
    // becomes %20, and non-ASCII text is escaped byte by byte as UTF-8.
    const BodyCase cases[] = {
        { "joe+tag@example.com", "secret", "email_address=joe%2Btag%40example.com&password=secret" },
        { "a&password=evil@x.y", "p&q=r", "email_address=a%26password%3Devil%40x.y&password=p%26q%3Dr" },
        { "a@b.c", "(pass word)", "email_address=a%40b.c&password=(pass%20word)" },
        { "a@b.c", "_-.~*'!", "email_address=a%40b.c&password=_-.~%2A%27%21" },
        { "a@b.c", juce::String::fromUTF8 ("p\xc3\xa4ss\xe2\x82\xac"), "email_address=a%40b.c&password=p%C3%A4ss%E2%82%AC" },
        { "", "", "email_address=&password=" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (AccountForm::composeSigninBody (c.email, c.password), c.body);
}

TEST (AccountForm, ScriptAddress)
{
    EXPECT_EQ (AccountForm::scriptAddress ("https://www.quorvelsoft.com/wordpress/", "quorvel_login.php"),
               "https://www.quorvelsoft.com/wordpress/quorvel_login.php");
    // Backslashes in either part become forward slashes before the two are joined.
    EXPECT_EQ (AccountForm::scriptAddress ("https://h\\a/", "b\\c.php"), "https://h/a/b/c.php");
}

TEST (AccountForm, AnswerDecoding)
{
    struct AnswerCase
    {
        std::string bytes;
        juce::String text;
    };

    // A BOM chooses the encoding (EF BB BF UTF-8, FF FE little-endian, FE FF big-endian), and a
    // NUL ends the text. Each malformed UTF-8 byte becomes U+FFFD. "&amp;" is replaced first and
    // in a single pass, so "&amp;lt;" ends as "<" but "&amp;amp;" ends as "&amp;". An entity
    // without its ";" is left as it is.
    const AnswerCase cases[] = {
        { "", "" },
        { "x", "x" },
        { "Login_ok", "Login_ok" },
        { "a &amp;lt; b", "a < b" }, // "&amp;" first, so "&lt;" then follows
        { "&quot;q&quot; &gt;&nbsp;&lt;", "\"q\" > <" },
        { "&AMP; &Lt;", "&AMP; &Lt;" }, // case-sensitive
        { "\xef\xbb\xbfLogin_ok", "Login_ok" },
        { std::string ("\xff\xfeL\0o\0", 6), "Lo" },
        { std::string ("\xfe\xff\0L\0o", 6), "Lo" },
        { std::string ("\xff\xfe\x3d\xd8\x00\xde", 6), utf16 (u"\U0001F600") },
        { std::string ("\xff\xfe\x3d\xd8", 4), utf16 (u"\ufffd") }, // lone surrogate at the end
        { std::string ("\xff\xfe"
                       "a\0b",
                       5),
          "a" }, // odd byte dropped
        { std::string ("ok\0hidden", 9), "ok" },
        { "bad \xc3 byte \xe2\x82", utf16 (u"bad \ufffd byte \ufffd\ufffd") },
        { "\xed\xa0\x80", utf16 (u"\ufffd\ufffd\ufffd") }, // an encoded surrogate
        { "\xc0\xaf", utf16 (u"\ufffd\ufffd") }, // an overlong form
        { "&amp;amp;", "&amp;" }, // each entity is replaced once
        { "&amp;quot;&amp;gt;&amp;nbsp;", "\"> " },
        { "&amp;&quot;", "&\"" },
        { "&&amp;lt;&", "&<&" },
        { "&lt &amp &nbsp", "&lt &amp &nbsp" },
        { "&", "&" },
        { "&amp", "&amp" },
        { "&gt;&lt;&nbsp;&quot;&amp;", ">< \"&" },
        { "\xf8\x88\x80\x80\x80&amp;\xff", utf16 (u"\ufffd\ufffd\ufffd\ufffd\ufffd&\ufffd") },
    };

    // Passing the length as well lets embedded NULs and odd byte counts reach the decoder.
    for (const auto& c : cases)
        EXPECT_EQ (AccountForm::decodeAnswer (c.bytes.data(), c.bytes.size()), c.text) << c.bytes;
}

TEST (AccountForm, MarkerSearchIgnoresCase)
{
    EXPECT_TRUE (AccountForm::containsMarker ("xx LOGIN_OK yy", "Login_ok"));
    EXPECT_TRUE (AccountForm::containsMarker ("login_ok", "Login_ok"));
    EXPECT_FALSE (AccountForm::containsMarker ("Login_o", "Login_ok"));
    EXPECT_FALSE (AccountForm::containsMarker ("", "Login_ok"));
    // The marker only has to occur somewhere after case folding, so surrounding markup does not
    // matter.
    EXPECT_TRUE (AccountForm::containsMarker ("<p>you have been logged off your account.</p>", "You have been logged off your account."));
}

TEST (AccountForm, HugeAnswersAreDecodedWhole)
{
    // 4 MiB of "&amp;" and of "&amp;lt;".
    const int count = (4 << 20) / 5;
    const auto amps = juce::String::repeatedString ("&amp;", count);
    const auto decoded = AccountForm::decodeAnswer (amps.toRawUTF8(), amps.getNumBytesAsUTF8());
    EXPECT_EQ (decoded, juce::String::repeatedString ("&", count));
    EXPECT_FALSE (AccountForm::containsMarker (decoded, "Login_ok"));

    // 524,288 copies of "&amp;lt;" each decode to "<", and the marker at the very end must still
    // be found.
    const auto lessThans = juce::String::repeatedString ("&amp;lt;", (4 << 20) / 8) + "Login_OK";
    const auto text = AccountForm::decodeAnswer (lessThans.toRawUTF8(), lessThans.getNumBytesAsUTF8());
    EXPECT_EQ (text, juce::String::repeatedString ("<", (4 << 20) / 8) + "Login_OK");
    EXPECT_TRUE (AccountForm::containsMarker (text, "Login_ok"));
}

TEST (AccountForm, MarkerSearchOverAnyText)
{
    struct MarkerCase
    {
        juce::String text, marker;
        bool found;
    };

    const MarkerCase cases[] = {
        { juce::String::fromUTF8 ("\xff\x80\x80\x80 login_OK"), "Login_ok", true }, // bytes that are no UTF-8
        { juce::String::fromUTF8 ("Login_o\xff\x80\x80\x80k"), "Login_ok", false },
        { "Login_ok", "", false },
        { "", "", false },
        { "Login_", "Login_ok", false },
        { juce::String::repeatedString ("Login_o", 100000) + "k", "Login_ok", true },
    };

    for (const auto& c : cases)
        EXPECT_EQ (AccountForm::containsMarker (c.text, c.marker), c.found) << c.text << " / " << c.marker;
}
