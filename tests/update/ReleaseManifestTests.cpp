/*
 * Tests ReleaseManifest::parse on text built in memory. The text has a version line, then lines of
 * a 64-digit lower-case hex hash, two spaces and a relative name, then one Base64 signature line
 * over all the bytes before it. One test reads a good manifest with and without a final line feed.
 * Another refuses malformed manifests of many kinds. The last probes the total-size, line-length
 * and file-count limits at their edges.
 */
#include <gtest/gtest.h>

#include "update/ReleaseManifest.h"

namespace
{
// Each hash is 16 hex digits repeated four times, 64 in all. The two differ so that the entries
// can be told apart.
const juce::String hashA = juce::String::repeatedString ("0123456789abcdef", 4);
const juce::String hashB = juce::String::repeatedString ("fedcba9876543210", 4);

juce::MemoryBlock signatureBytes()
{
    // Byte i is i * 7 + 3, wrapped into a char. The Base64 of 64 bytes is 88 characters ending in
    // "==".
    juce::MemoryBlock bytes (64);

    for (size_t i = 0; i < bytes.getSize(); ++i)
        bytes[i] = (char) (i * 7 + 3);

    return bytes;
}

juce::String signatureLine()
{
    const auto bytes = signatureBytes();
    return juce::Base64::toBase64 (bytes.getData(), bytes.getSize());
}

std::optional<ReleaseManifest> parse (const juce::String& text)
{
    return ReleaseManifest::parse (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

// It ends in a line feed, so a signature line can be appended directly.
const juce::String goodBody = "version 2.3.0.0\n" + hashA + "  Ferrowin_setup\n" + hashB + "  docs/read me.txt\n";
} // namespace

TEST (ReleaseManifest, ReadsAGoodManifest)
{
    // The signature line may end with one line feed or with none, and both must give the same
    // entries and signed part.
    for (const auto& ending : { "\n", "" })
    {
        const auto manifest = parse (goodBody + signatureLine() + ending);
        ASSERT_TRUE (manifest.has_value()) << "ending " << juce::String (ending).length();

        EXPECT_EQ (manifest->getVersion(), "2.3.0.0");
        ASSERT_EQ (manifest->getEntries().size(), 2u);
        EXPECT_EQ (manifest->getEntries()[0].name, "Ferrowin_setup");
        EXPECT_EQ (manifest->getEntries()[0].sha256, hashA);
        EXPECT_EQ (manifest->getEntries()[1].name, "docs/read me.txt");
        EXPECT_EQ (manifest->getEntries()[1].sha256, hashB);
        EXPECT_NE (manifest->findEntry ("docs/read me.txt"), nullptr);
        // findEntry matches whole names only, so a folder that prefixes an entry's name is not
        // found.
        EXPECT_EQ (manifest->findEntry ("docs"), nullptr);

        // The signature covers every byte before its line, the last line feed included.
        EXPECT_EQ (manifest->getSignedPart(), juce::MemoryBlock (goodBody.toRawUTF8(), goodBody.getNumBytesAsUTF8()));
        EXPECT_EQ (manifest->getSignature(), signatureBytes());
    }

    // A name with multi-byte UTF-8 characters and a folder comes back as the same text, decoded
    // from UTF-8.
    const auto unicode = parse ("version 1\n" + hashA + "  Q\xc3\xbc/\xe2\x82\xac.txt\n" + signatureLine());
    ASSERT_TRUE (unicode.has_value());
    EXPECT_EQ (unicode->getEntries()[0].name, juce::String::fromUTF8 ("Q\xc3\xbc/\xe2\x82\xac.txt"));
}

TEST (ReleaseManifest, RefusesWhatIsNotOne)
{
    const auto sig = signatureLine();
    const auto line = [] (const juce::String& name)
    { return hashA + "  " + name + "\n"; };

    struct Case
    {
        const char* name;
        juce::String text;
    };

    // Each text differs from a good manifest in one point: the version's form or limits, the
    // hash's form, the two-space separator, the name rules, unique names, or a signature that
    // decodes cleanly as the single last line. In "unused bits", character 85 is the second of the
    // last four. It holds the low two bits of the last byte, 63 * 7 + 3 = 444, that is 0xBC, which
    // are 0, followed by four bits that must be zero. So that character is 'A', and 'B' sets an
    // unused bit.
    const Case cases[] = {
        { "empty", "" },
        { "no files", "version 2.3\n" + sig + "\n" },
        { "no signature", goodBody },
        { "blank line after the signature", goodBody + sig + "\n\n" },
        { "carriage returns", goodBody.replace ("\n", "\r\n") + sig + "\r\n" },
        { "no version word", "2.3\n" + line ("a") + sig },
        { "version in capitals", "Version 2.3\n" + line ("a") + sig },
        { "version with letters", "version 2.3b\n" + line ("a") + sig },
        { "version with a blank", "version 2.3 \n" + line ("a") + sig },
        { "empty version part", "version 2..3\n" + line ("a") + sig },
        { "version part of ten digits", "version 1234567890\n" + line ("a") + sig },
        { "version of nine parts", "version 1.2.3.4.5.6.7.8.9\n" + line ("a") + sig },
        { "upper-case hex", "version 2.3\n" + hashA.toUpperCase() + "  a\n" + sig },
        { "short hash", "version 2.3\n" + hashA.dropLastCharacters (1) + "  a\n" + sig },
        { "not hex", "version 2.3\n" + hashA.replaceSection (10, 1, "g") + "  a\n" + sig },
        { "one space", "version 2.3\n" + hashA + " a\n" + sig },
        { "binary-mode marker", "version 2.3\n" + hashA + " *a\n" + sig },
        { "tab", "version 2.3\n" + hashA + "\ta\n" + sig },
        { "no name", "version 2.3\n" + hashA + "  \n" + sig },
        { "duplicate name", "version 2.3\n" + line ("a") + hashB + "  a\n" + sig },
        { "parent folder", "version 2.3\n" + line ("../a") + sig },
        { "parent inside", "version 2.3\n" + line ("docs/../../a") + sig },
        { "current folder", "version 2.3\n" + line ("./a") + sig },
        { "absolute", "version 2.3\n" + line ("/etc/a") + sig },
        { "empty part", "version 2.3\n" + line ("docs//a") + sig },
        { "folder", "version 2.3\n" + line ("docs/") + sig },
        { "backslash", "version 2.3\n" + line ("docs\\a") + sig },
        { "control character", "version 2.3\n" + line ("a\x01"
                                                       "b")
                                   + sig },
        { "signature too short", goodBody + sig.dropLastCharacters (4) + "==" },
        { "signature not padded", goodBody + sig.dropLastCharacters (2) },
        { "signature outside Base64", goodBody + sig.replaceSection (0, 1, "-") },
        { "signature with a blank", goodBody + " " + sig },
        { "signature with unused bits set", goodBody + sig.replaceSection (85, 1, "B") },
        { "two signatures", goodBody + sig + "\n" + sig + "\n" },
    };

    for (const auto& c : cases)
        EXPECT_FALSE (parse (c.text).has_value()) << c.name;

    // A zero, bytes that are not UTF-8, names spelled in longer forms than UTF-8 allows, and C1
    // control characters and DEL.
    for (const std::string name : { std::string ("a\0b", 3),
                                    std::string ("a\xff"),
                                    std::string ("a\xc3"),
                                    std::string ("\xc0\xae\xc0\xae/a"),
                                    std::string ("a\xe0\x80\xaf"
                                                 "b"),
                                    std::string ("\xed\xa0\x80"),
                                    std::string ("a\xc2\x85"
                                                 "b"),
                                    std::string ("a\xc2\x9f"),
                                    std::string ("a\x7f") })
    {
        // The text is built as a std::string, so that the raw bytes, a zero byte included, reach
        // parse unchanged. On failure the name is shown in hex.
        const auto text = ("version 2.3\n" + hashA + "  ").toStdString() + name + "\n" + sig.toStdString();
        EXPECT_FALSE (ReleaseManifest::parse (text.data(), text.size()).has_value()) << juce::String::toHexString (name.data(), (int) name.size());
    }
}

TEST (ReleaseManifest, Limits)
{
    const auto sig = signatureLine();
    const auto nameOfLength = [] (int length)
    { return juce::String::repeatedString ("n", length); };
    // The 64 hash digits and two spaces take 66 bytes. A name of this length therefore makes the
    // line exactly maxLineBytes long before its line feed, the longest allowed, and one more byte
    // is refused.
    const auto longest = (int) ReleaseManifest::maxLineBytes - 66;

    EXPECT_TRUE (parse ("version 2.3\n" + hashA + "  " + nameOfLength (longest) + "\n" + sig).has_value());
    EXPECT_FALSE (parse ("version 2.3\n" + hashA + "  " + nameOfLength (longest + 1) + "\n" + sig).has_value());

    const auto manyFiles = [&] (size_t count)
    {
        juce::String text = "version 2.3\n";

        for (size_t i = 0; i < count; ++i)
            text << hashA << "  file" << (int) i << "\n";

        return text + sig;
    };

    // Exactly maxFiles entries are accepted and one more is refused. The names file0, file1, …
    // stay distinct, so the duplicate-name rule plays no part.
    EXPECT_TRUE (parse (manyFiles (ReleaseManifest::maxFiles)).has_value());
    EXPECT_FALSE (parse (manyFiles (ReleaseManifest::maxFiles + 1)).has_value());

    // Size alone refuses a huge input before it is looked at.
    const std::string huge (ReleaseManifest::maxBytes + 1, '\n');
    EXPECT_FALSE (ReleaseManifest::parse (huge.data(), huge.size()).has_value());
    // A null pointer with a length of zero is refused rather than read as empty text.
    EXPECT_FALSE (ReleaseManifest::parse (nullptr, 0).has_value());
}
