/*
 * Checks whether a text is XML that expat accepts within StrictXml's limits: nesting depth, bytes
 * per start tag, and distinct element and attribute names. It also refuses any document type
 * declaration and any processing instruction inside an element. The handlers share one Walk
 * through expat's user data and stop the parser at the first breach, which makes XML_Parse fail.
 */
#include "app/StrictXml.h"

#include <cstring>
#include <expat.h>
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
    int depth = 0;
    // Element names and attribute names are counted together.
    std::unordered_set<std::string> names;

    // The stop cannot be resumed, so the current XML_Parse call returns an error.
    void refuse() { XML_StopParser (parser, XML_FALSE); }

    bool addNames (const XML_Char* tag, const XML_Char** attributes)
    {
        names.insert (tag);

        // expat's attribute array alternates name and value and ends in null, so stepping by two
        // visits the names only.
        for (auto* attribute = attributes; *attribute != nullptr; attribute += 2)
            names.insert (*attribute);

        return names.size() <= StrictXml::maxDistinctNames;
    }
};

void XMLCALL startElement (void* userData, const XML_Char* tag, const XML_Char** attributes)
{
    auto& walk = *static_cast<Walk*> (userData);

    // The depth is raised before the check and lowered again in endElement. The byte count is that
    // of this start tag as it stands in the document.
    if (++walk.depth > StrictXml::maxDepth
        || XML_GetCurrentByteCount (walk.parser) > StrictXml::maxStartTagBytes
        || ! walk.addNames (tag, attributes))
        walk.refuse();
}

void XMLCALL endElement (void* userData, const XML_Char*)
{
    --static_cast<Walk*> (userData)->depth;
}

// juce::XmlDocument skips one inside an element and then steps back onto it, for ever.
void XMLCALL processingInstruction (void* userData, const XML_Char*, const XML_Char*)
{
    auto& walk = *static_cast<Walk*> (userData);

    // Processing instructions before or after the root element are allowed.
    if (walk.depth > 0)
        walk.refuse();
}

void XMLCALL startDoctype (void* userData, const XML_Char*, const XML_Char*, const XML_Char*, int)
{
    static_cast<Walk*> (userData)->refuse();
}

} // namespace

bool StrictXml::isAcceptable (const char* utf8, size_t numBytes)
{
    // Naming the encoding here overrides whatever the document declares.
    std::unique_ptr<XML_ParserStruct, ParserDeleter> parser (XML_ParserCreate ("UTF-8"));

    if (parser == nullptr || (utf8 == nullptr && numBytes > 0))
        return false;

    Walk walk { parser.get() };
    XML_SetUserData (parser.get(), &walk);
    XML_SetElementHandler (parser.get(), startElement, endElement);
    XML_SetProcessingInstructionHandler (parser.get(), processingInstruction);
    XML_SetStartDoctypeDeclHandler (parser.get(), startDoctype);

    constexpr size_t chunkBytes = 1 << 16;
    size_t done = 0;

    // A do-while makes even zero bytes produce one final call, so expat itself judges empty input.
    do
    {
        // Each chunk is at most 64 KiB, so the cast to int below cannot overflow.
        const auto count = juce::jmin (chunkBytes, numBytes - done);
        const auto isLast = done + count == numBytes;

        if (XML_Parse (parser.get(), utf8 + done, (int) count, isLast ? XML_TRUE : XML_FALSE) != XML_STATUS_OK)
            return false;

        done += count;
    } while (done < numBytes);

    return true;
}

bool StrictXml::isAcceptable (const juce::String& text)
{
    // The raw bytes up to the first 0, as the reader walks them, even when they are not valid UTF-8.
    const auto* raw = text.toRawUTF8();
    return isAcceptable (raw, std::strlen (raw));
}
