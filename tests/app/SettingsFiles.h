/*
 * Writes and reads settings files directly as a PROPERTIES root holding one VALUE element per key,
 * with name and val attributes. This lets tests set up files before the store loads them and check
 * what it saved.
 */
#pragma once

#include <juce_core/juce_core.h>

#include <map>

// Reads and writes settings files in their on-disk XML form, as another release would.
namespace SettingsFiles
{
using Values = std::map<juce::String, juce::String>;

inline void write (const juce::File& file, const Values& values)
{
    juce::XmlElement root ("PROPERTIES");

    for (auto& [key, value] : values)
    {
        auto* e = root.createNewChildElement ("VALUE");
        e->setAttribute ("name", key);
        e->setAttribute ("val", value);
    }

    file.getParentDirectory().createDirectory();
    root.writeTo (file);
}

inline Values read (const juce::File& file)
{
    Values values;

    // A missing file or a different root tag gives an empty map.
    if (auto root = juce::parseXMLIfTagMatches (file, "PROPERTIES"))
        for (auto* e : root->getChildWithTagNameIterator ("VALUE"))
            values[e->getStringAttribute ("name")] = e->getStringAttribute ("val");

    return values;
}
} // namespace SettingsFiles
