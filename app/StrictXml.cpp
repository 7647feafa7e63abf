#include "app/StrictXml.h"

#include <cstring>
#include <expat.h>
#include <limits>
#include <string>
#include <unordered_set>

namespace
{
struct ParserDeleter
{
    void operator() (XML_Parser parser) const { XML_ParserFree (parser); }
};

struct Walk
{
    XML_Parser parser;
    size_t rootTagEndLimit;
    int depth = 0;
    std::unordered_set<std::string> names;

    void refuse() { XML_StopParser (parser, XML_FALSE); }

    bool addNames (const XML_Char* tag, const XML_Char** attributes)
    {
        names.insert (tag);

        for (auto* attribute = attributes; *attribute != nullptr; attribute += 2)
            names.insert (*attribute);

        return names.size() <= StrictXml::maxDistinctNames;
    }
};

void XMLCALL startElement (void* userData, const XML_Char* tag, const XML_Char** attributes)
{
    auto& walk = *static_cast<Walk*> (userData);

    if (++walk.depth > StrictXml::maxDepth
        || XML_GetCurrentByteCount (walk.parser) > StrictXml::maxStartTagBytes
        || ! walk.addNames (tag, attributes))
        walk.refuse();
    else if (walk.depth == 1)
    {
        const auto end = (juce::uint64) XML_GetCurrentByteIndex (walk.parser) + (juce::uint64) XML_GetCurrentByteCount (walk.parser);

        if (end > walk.rootTagEndLimit)
            walk.refuse();
    }
}

void XMLCALL endElement (void* userData, const XML_Char*)
{
    --static_cast<Walk*> (userData)->depth;
}

// juce::XmlDocument skips one inside an element and then steps back onto it, for ever.
void XMLCALL processingInstruction (void* userData, const XML_Char*, const XML_Char*)
{
    auto& walk = *static_cast<Walk*> (userData);

    if (walk.depth > 0)
        walk.refuse();
}

void XMLCALL startDoctype (void* userData, const XML_Char*, const XML_Char*, const XML_Char*, int)
{
    static_cast<Walk*> (userData)->refuse();
}

bool isXmlCharacter (juce::uint32 c)
{
    return c == 0x9 || c == 0xa || c == 0xd || (c >= 0x20 && c <= 0xd7ff) || (c >= 0xe000 && c <= 0xfffd) || (c >= 0x10000 && c <= 0x10ffff);
}

// The framework writes characters that XML does not allow, such as most control characters, as
// numeric references, and reads them back as they were. Each such reference is checked as a tab
// instead, written with as many digits, so that every byte keeps its place.
std::string withAllowedReferences (const char* bytes, size_t numBytes)
{
    std::string text (bytes, numBytes);

    for (auto at = text.find ("&#"); at != std::string::npos; at = text.find ("&#", at + 2))
    {
        const auto hex = at + 2 < text.size() && text[at + 2] == 'x';
        const auto digits = at + (hex ? 3 : 2);
        auto end = digits;
        juce::uint32 value = 0;

        while (end < text.size() && end - digits < 8 && (hex ? juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) text[end]) >= 0 : juce::CharacterFunctions::isDigit (text[end])))
            value = value * (hex ? 16u : 10u) + (juce::uint32) juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) text[end++]);

        if (end > digits && end < text.size() && text[end] == ';' && value > 0 && value <= 0x10ffff && ! isXmlCharacter (value))
        {
            std::fill (text.begin() + (std::ptrdiff_t) digits, text.begin() + (std::ptrdiff_t) end, '0');
            text[end - 1] = '9';
        }
    }

    return text;
}
} // namespace

bool StrictXml::check (const char* utf8, size_t numBytes, size_t rootTagEndLimit)
{
    // Naming the encoding here overrides whatever the document declares.
    std::unique_ptr<XML_ParserStruct, ParserDeleter> parser (XML_ParserCreate ("UTF-8"));

    if (parser == nullptr || (utf8 == nullptr && numBytes > 0))
        return false;

    Walk walk { parser.get(), rootTagEndLimit };
    XML_SetUserData (parser.get(), &walk);
    XML_SetElementHandler (parser.get(), startElement, endElement);
    XML_SetProcessingInstructionHandler (parser.get(), processingInstruction);
    XML_SetStartDoctypeDeclHandler (parser.get(), startDoctype);

    constexpr size_t chunkBytes = 1 << 16;
    size_t done = 0;

    do
    {
        const auto count = juce::jmin (chunkBytes, numBytes - done);
        const auto isLast = done + count == numBytes;

        if (XML_Parse (parser.get(), utf8 + done, (int) count, isLast ? XML_TRUE : XML_FALSE) != XML_STATUS_OK)
            return false;

        done += count;
    } while (done < numBytes);

    return true;
}

bool StrictXml::isAcceptable (const char* utf8, size_t numBytes)
{
    return check (utf8, numBytes, std::numeric_limits<size_t>::max());
}

bool StrictXml::isAcceptable (const juce::String& text)
{
    // The raw bytes up to the first 0, as the reader walks them, even when they are not valid UTF-8.
    const auto* raw = text.toRawUTF8();
    return isAcceptable (raw, std::strlen (raw));
}

bool StrictXml::isAcceptableFileData (const void* data, size_t numBytes)
{
    const auto* bytes = static_cast<const juce::uint8*> (data);

    // The reader makes nothing of so few bytes.
    if (bytes == nullptr || numBytes <= 2)
        return false;

    // A UTF-16 file is converted once, from the bytes of the first look only, and that text is
    // then read whole.
    if ((bytes[0] == 0xfe && bytes[1] == 0xff) || (bytes[0] == 0xff && bytes[1] == 0xfe))
    {
        juce::MemoryOutputStream firstLook;
        firstLook.write (data, juce::jmin (numBytes, fileTagReadBytes));
        firstLook.writeByte (0);
        return isAcceptable (firstLook.toString());
    }

    // Otherwise the first look reads the bytes as they are, cut short, up to the root's start
    // tag; a tag running past the cut could end in half a character, which the reader steps over.
    const size_t skipped = numBytes >= 3 && bytes[0] == 0xef && bytes[1] == 0xbb && bytes[2] == 0xbf ? 3 : 0;
    const auto text = withAllowedReferences (reinterpret_cast<const char*> (bytes + skipped), numBytes - skipped);
    return check (text.data(), text.size(), fileTagReadBytes - skipped);
}

bool StrictXml::isAcceptableFile (const juce::File& file)
{
    juce::MemoryBlock data;
    return file.loadFileAsData (data) && isAcceptableFileData (data.getData(), data.getSize());
}
