/*
 * Wraps an expat parser whose callbacks go through Callbacks, which count element depth, stop the
 * parse on a forbidden construct, and pass element, text and CDATA events to the Handler until the
 * document is refused. Each parse() starts from a fresh parser and resets depth and the refusal,
 * so one object can check many documents in turn. The byte index and count accessors ask the
 * current parser and only mean something during a handler call.
 */
#include "platform/StrictXml.h"

#include <expat.h>

void StrictXml::Handler::startElement (const char*, const char**) {}
void StrictXml::Handler::endElement (const char*) {}
void StrictXml::Handler::characterData (const char*, int) {}
void StrictXml::Handler::startCdata() {}
void StrictXml::Handler::endCdata() {}

void StrictXml::ParserDeleter::operator() (XML_ParserStruct* p) const
{
    XML_ParserFree (p);
}

// expat's callbacks, each handing its event on while the document still passes.
struct StrictXml::Callbacks
{
    // userData is the StrictXml given to XML_SetUserData in parse().
    static StrictXml& of (void* userData) { return *static_cast<StrictXml*> (userData); }

    static void XMLCALL startElement (void* userData, const XML_Char* tag, const XML_Char** attributes)
    {
        auto& xml = of (userData);

        // Depth goes up even after a refusal and endElement always brings it down, so the count
        // stays balanced; the 33rd nested element is refused.
        if (++xml.depth > maxDepth)
            xml.refuse();
        else if (! xml.refused)
            xml.handler->startElement (tag, attributes);
    }

    static void XMLCALL endElement (void* userData, const XML_Char* tag)
    {
        auto& xml = of (userData);

        if (! xml.refused)
            xml.handler->endElement (tag);

        --xml.depth;
    }

    static void XMLCALL characterData (void* userData, const XML_Char* data, int length)
    {
        if (! of (userData).refused)
            of (userData).handler->characterData (data, length);
    }

    static void XMLCALL startCdata (void* userData)
    {
        if (! of (userData).refused)
            of (userData).handler->startCdata();
    }

    static void XMLCALL endCdata (void* userData)
    {
        if (! of (userData).refused)
            of (userData).handler->endCdata();
    }

    // juce::XmlDocument skips one inside an element and then steps back onto it, for ever.
    static void XMLCALL processingInstruction (void* userData, const XML_Char*, const XML_Char*)
    {
        // An instruction before or after the root element is let through.
        if (of (userData).depth > 0)
            of (userData).refuse();
    }

    static void XMLCALL startDoctype (void* userData, const XML_Char*, const XML_Char*, const XML_Char*, int)
    {
        of (userData).refuse();
    }
};

StrictXml::StrictXml (size_t maximumBytes) : maxBytes (maximumBytes) {}

StrictXml::~StrictXml() = default;

bool StrictXml::parse (const char* utf8, size_t numBytes)
{
    Handler none;
    return parse (utf8, numBytes, none);
}

bool StrictXml::parse (const char* utf8, size_t numBytes, Handler& h)
{
    // State from an earlier parse is cleared before anything can fail, so a refusal does not carry
    // over.
    depth = 0;
    refused = false;
    handler = &h;

    // Naming the encoding here overrides whatever the document declares.
    parser.reset (XML_ParserCreate ("UTF-8"));

    if (parser == nullptr || (utf8 == nullptr && numBytes > 0) || numBytes > maxBytes)
        return false;

    XML_SetUserData (parser.get(), this);
    XML_SetElementHandler (parser.get(), Callbacks::startElement, Callbacks::endElement);
    XML_SetCharacterDataHandler (parser.get(), Callbacks::characterData);
    XML_SetCdataSectionHandler (parser.get(), Callbacks::startCdata, Callbacks::endCdata);
    XML_SetProcessingInstructionHandler (parser.get(), Callbacks::processingInstruction);
    XML_SetStartDoctypeDeclHandler (parser.get(), Callbacks::startDoctype);

    // In pieces, as expat counts the bytes of one call in an int.
    constexpr size_t chunkBytes = 1 << 16;
    size_t done = 0;

    // An empty document still makes one final call with 0 bytes, which expat fails for lacking a
    // root element; 150000 bytes go as 65536, 65536 and a last 18928.
    do
    {
        const auto count = juce::jmin (chunkBytes, numBytes - done);
        const auto isLast = done + count == numBytes;

        // refuse() stops expat with XML_StopParser, which makes this call fail, so a refusal
        // returns false here.
        if (XML_Parse (parser.get(), utf8 + done, (int) count, isLast ? XML_TRUE : XML_FALSE) != XML_STATUS_OK)
            return false;

        done += count;
    } while (done < numBytes);

    return ! refused;
}

void StrictXml::refuse()
{
    refused = true;

    if (parser != nullptr)
        XML_StopParser (parser.get(), XML_FALSE);
}

juce::int64 StrictXml::getEventByteIndex() const
{
    return XML_GetCurrentByteIndex (parser.get());
}

int StrictXml::getEventByteCount() const
{
    return XML_GetCurrentByteCount (parser.get());
}
