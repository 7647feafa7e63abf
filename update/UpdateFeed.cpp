#include "update/UpdateFeed.h"

#include "platform/StrictXml.h"

#include <cstring>
#include <string>
#include <unordered_set>

namespace
{
// The feed's own limits, on top of the strict reading.
class FeedLimits : public StrictXml::Handler
{
public:
    explicit FeedLimits (StrictXml& parser) : xml (parser) {}

    void startElement (const char* tag, const char** attributes) override
    {
        if (xml.getEventByteCount() > UpdateFeed::maxStartTagBytes || ! addNames (tag, attributes))
            xml.refuse();
    }

private:
    bool addNames (const char* tag, const char** attributes)
    {
        names.insert (tag);

        for (auto* attribute = attributes; *attribute != nullptr; attribute += 2)
            names.insert (*attribute);

        return names.size() <= UpdateFeed::maxDistinctNames;
    }

    StrictXml& xml;
    std::unordered_set<std::string> names;
};

// The text as juce::parseXML will get it, that is its raw UTF-8 bytes up to the first 0, even
// when they are not valid UTF-8.
bool isAcceptable (const juce::String& text)
{
    const auto* raw = text.toRawUTF8();
    StrictXml xml (UpdateFeed::maxTextBytes);
    FeedLimits limits (xml);
    return xml.parse (raw, std::strlen (raw), limits);
}

// The decoded text of the element's first child node; an element whose first child is another
// element gives an empty text, one without children leaves the value as it was.
void readValue (const juce::XmlElement& element, juce::String& value)
{
    if (auto* first = element.getFirstChildElement())
        value = first->isTextElement() ? first->getText() : juce::String();
}
} // namespace

bool UpdateFeed::read (const juce::String& feedText)
{
    if (! isAcceptable (feedText))
        return false;

    auto document = juce::parseXML (feedText);

    if (document == nullptr || ! document->getTagName().equalsIgnoreCase ("updates"))
        return false;

    // juce::XmlElement::hasTagName ignores case, and these names must match exactly.
    for (auto* product : document->getChildIterator())
        if (product->getTagName() == "product" && product->getStringAttribute ("id") == "fwin")
            readProduct (*product);

    return true;
}

void UpdateFeed::readProduct (const juce::XmlElement& product)
{
    for (auto* child : product.getChildIterator())
    {
        const auto& tag = child->getTagName();

        if (tag == "filenamex64")
            readValue (*child, fileName);
        else if (tag == "version")
            readValue (*child, version);
        else if (tag == "price")
            readValue (*child, price);
        else if (tag == "releasenotes")
            readValue (*child, releaseNotes);
        else if (tag == "previous")
            readPrevious (*child);
    }
}

void UpdateFeed::readPrevious (const juce::XmlElement& previous)
{
    for (auto* notes : previous.getChildIterator())
    {
        if (notes->getTagName() != "releasenotes" || notes->getFirstChildElement() == nullptr)
            continue;

        EarlierNotes entry { notes->getStringAttribute ("id"), {} };
        readValue (*notes, entry.text);
        earlierNotes.push_back (entry);
    }
}
