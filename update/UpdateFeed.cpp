#include "update/UpdateFeed.h"

#include "app/StrictXml.h"

namespace
{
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
    if (! StrictXml::isAcceptable (feedText))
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
