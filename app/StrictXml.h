#pragma once

#include <juce_core/juce_core.h>

// Decides whether XML from outside may be handed to juce::XmlDocument, whose reader hangs,
// recurses without limit or reads past its buffer on some malformed documents. A document passes
// only when expat finds it well-formed UTF-8 (whatever its declaration says), without a DOCTYPE,
// at most maxDepth elements deep, with start tags of at most maxStartTagBytes, at most
// maxDistinctNames names of tags and attributes, and no processing instruction inside its root
// element.
class StrictXml
{
public:
    static constexpr int maxDepth = 32;

    // juce::XmlDocument grows an attribute's text by exact steps, a copy for each reference in
    // it; bounding a start tag's size bounds that time.
    static constexpr int maxStartTagBytes = 1 << 16;

    // juce::XmlDocument keeps every tag and attribute name in one sorted pool for the life of the
    // program, moving the names after each new one to make room for it.
    static constexpr size_t maxDistinctNames = 1024;

    static bool isAcceptable (const char* utf8, size_t numBytes);

    // The text as juce::parseXML will get it, that is its UTF-8 form.
    static bool isAcceptable (const juce::String& text);
};
