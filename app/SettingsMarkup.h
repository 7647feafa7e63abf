#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <utility>
#include <vector>

// The settings file's XML at the level of its bytes, for its reader and its writer alike.
class SettingsMarkup
{
public:
    // The framework writes characters that XML does not allow, such as most control characters, as
    // numeric references, and reads them back as they were; expat refuses them. The copy that expat
    // checks has each such reference turned into one to a tab, written with as many digits, so that
    // every byte keeps its place; the values are then decoded from the bytes as they were.
    static std::string withAllowedReferences (const std::string& bytes);

    // The character of a well-formed reference "&#...;" or "&#x...;".
    static juce::uint32 referencedCharacter (const char* reference);

    using Attributes = std::vector<std::pair<juce::String, juce::String>>;

    // The attributes of a well-formed start tag, from its bytes, in their order. Tabs and line
    // breaks written as they are in a value stay as they are, as the framework reads them.
    static Attributes readAttributes (const char* tagStart, const char* tagEnd);

    // The text as the framework escapes it: ASCII letters, digits and some punctuation as they are,
    // everything else as a reference (line breaks stay as they are in text). False when the text
    // holds a character that no reference can give.
    static bool appendEscaped (std::string& out, const juce::String& text, bool inAttribute);

private:
    SettingsMarkup() = delete;
};
