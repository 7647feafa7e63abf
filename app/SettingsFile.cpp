#include "app/SettingsFile.h"

#include "app/StrictXml.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace
{
// The bytes the framework writes for the text as an attribute value.
juce::int64 attributeBytes (const juce::String& text)
{
    static constexpr const char* plain = " .,;:-()_+=?!$#@[]/|*%~{}'\\";
    juce::int64 bytes = 0;

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();

        if (c < 128 && (juce::CharacterFunctions::isLetterOrDigit ((char) c) || std::strchr (plain, (int) c) != nullptr))
            bytes += 1;
        else if (c == '&' || c == '"' || c == '<' || c == '>')
            bytes += c == '&' ? 5 : c == '"' ? 6
                                             : 4;
        else
            bytes += 3 + juce::String ((int) c).length(); // "&#" digits ";"
    }

    return bytes;
}

void collectNames (const juce::XmlElement& element, std::set<juce::String>& names)
{
    if (element.isTextElement())
        return;

    names.insert (element.getTagName());

    for (int i = 0; i < element.getNumAttributes(); ++i)
        names.insert (element.getAttributeName (i));

    for (auto* child : element.getChildIterator())
        collectNames (*child, names);
}
} // namespace

SettingsFile::SettingsFile (const juce::File& file, const Options& options)
    : juce::PropertiesFile (file, options)
{
}

SettingsFile::~SettingsFile()
{
    // The framework's destructor saves what is pending.
    dropUnsafeValues();
}

bool SettingsFile::save()
{
    dropUnsafeValues();
    return juce::PropertiesFile::save();
}

void SettingsFile::timerCallback()
{
    dropUnsafeValues();
    saveIfNeeded();
}

void SettingsFile::dropUnsafeValues()
{
    const juce::ScopedLock lock (getLock());
    juce::StringArray unsafe;
    std::set<juce::String> names { "PROPERTIES", "VALUE", "name", "val" };
    auto& all = getAllProperties();

    for (int i = 0; i < all.size(); ++i)
        if (! isSafeToSave (all.getAllKeys()[i], all.getAllValues()[i], names))
            unsafe.add (all.getAllKeys()[i]);

    for (const auto& key : unsafe)
        removeValue (key);
}

bool SettingsFile::isSafeToSave (const juce::String& key, const juce::String& value, std::set<juce::String>& names)
{
    // A value tag the check would refuse as too long is not written (the rest of the tag, with a
    // line break and indent that the framework may put between the attributes, is well under 64).
    if (attributeBytes (key) + attributeBytes (value) + 64 > StrictXml::maxStartTagBytes)
        return false;

    auto start = value.getCharPointer();

    while (! start.isEmpty() && start.isWhitespace())
        start.getAndAdvance();

    // Stored as an attribute, without being read as XML.
    if (*start != '<')
        return true;

    const std::string_view text (value.toRawUTF8(), std::strlen (value.toRawUTF8()));

    // A processing instruction inside an element hangs the reader, a DOCTYPE brings entities
    // that expand into themselves, and a hexadecimal reference without its ";" reads past the end.
    if (std::count (text.begin(), text.end(), '<') > maxMarkupCharacters
        || text.find ("<?") != std::string_view::npos
        || text.find ("<!DOCTYPE") != std::string_view::npos)
        return false;

    for (const auto* reference : { "&#x", "&#X" })
    {
        const auto last = text.rfind (reference);

        if (last != std::string_view::npos && text.find (';', last) == std::string_view::npos)
            return false;
    }

    auto element = juce::parseXML (value);

    if (element == nullptr)
        return true;

    auto withValue = names;
    collectNames (*element, withValue);

    if (withValue.size() > StrictXml::maxDistinctNames
        || ! StrictXml::isAcceptable (element->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader())))
        return false;

    names = std::move (withValue);
    return true;
}
