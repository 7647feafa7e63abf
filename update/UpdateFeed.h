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

    // False when the text is not a well-formed document that StrictXml accepts, or its root is
    // not "updates" (in any case).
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
