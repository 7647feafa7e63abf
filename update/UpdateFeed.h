#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// What the maker's update feed says about this product ("fwin"). Values start empty; every
// matching product in the feed fills them in document order, a later element replacing an
// earlier one of the same name.
class UpdateFeed
{
public:
    struct EarlierNotes
    {
        juce::String id;
        juce::String text;
    };

    // juce::XmlDocument grows an attribute's text by exact steps, a copy for each reference in
    // it; bounding a start tag's size bounds that time.
    static constexpr int maxStartTagBytes = 1 << 16;

    // juce::XmlDocument keeps every tag and attribute name in one sorted pool for the life of the
    // program, moving the names after each new one to make room for it.
    static constexpr size_t maxDistinctNames = 1024;

    // Of the text as UTF-8: the largest feed the check fetches (4 MiB), each of its bytes read as
    // at most three.
    static constexpr size_t maxTextBytes = 12 << 20;

    // False when the text is not a document that StrictXml passes, with start tags of at most
    // maxStartTagBytes and at most maxDistinctNames names of tags and attributes, or its root is
    // not "updates" (in any case). juce::XmlDocument, which reads it then, hangs, recurses
    // without limit or reads past its buffer on some malformed documents.
    bool read (const juce::String& feedText);

    juce::String fileName;
    juce::String version;
    juce::String price;
    juce::String releaseNotes;
    std::vector<EarlierNotes> earlierNotes;

private:
    void readProduct (const juce::XmlElement& product);
    void readPrevious (const juce::XmlElement& previous);
};
