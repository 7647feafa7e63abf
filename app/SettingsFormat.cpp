#include "app/SettingsFormat.h"

#include "platform/TextFromBytes.h"

#include <cstring>
#include <expat.h>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace
{
struct ParserDeleter
{
    void operator() (XML_Parser parser) const { XML_ParserFree (parser); }
};

bool isXmlCharacter (juce::uint32 c)
{
    return c == 0x9 || c == 0xa || c == 0xd || (c >= 0x20 && c <= 0xd7ff) || (c >= 0xe000 && c <= 0xfffd) || (c >= 0x10000 && c <= 0x10ffff);
}

juce::String fromUtf8 (const char* bytes, size_t numBytes)
{
    return juce::String::fromUTF8 (bytes, (int) numBytes);
}

// The framework writes characters that XML does not allow, such as most control characters, as
// numeric references, and reads them back as they were; expat refuses them. The copy that expat
// checks has each such reference turned into one to a tab, written with as many digits, so that
// every byte keeps its place; the values are then decoded from the bytes as they were.
std::string withAllowedReferences (const std::string& bytes)
{
    auto text = bytes;

    for (auto at = text.find ("&#"); at != std::string::npos; at = text.find ("&#", at + 2))
    {
        const auto hex = at + 2 < text.size() && text[at + 2] == 'x';
        const auto digits = at + (hex ? 3 : 2);
        auto end = digits;
        juce::uint32 value = 0;

        while (end < text.size() && end - digits < 8 && (hex ? juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) text[end]) >= 0 : juce::CharacterFunctions::isDigit (text[end])))
            value = value * (hex ? 16u : 10u) + (juce::uint32) juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) text[end++]);

        if (end > digits && end < text.size() && text[end] == ';' && value > 0 && value <= 0x10ffff && ! isXmlCharacter (value))
        {
            std::fill (text.begin() + (std::ptrdiff_t) digits, text.begin() + (std::ptrdiff_t) end, '0');
            text[end - 1] = '9';
        }
    }

    return text;
}

// The character of a well-formed reference "&#...;" or "&#x...;".
juce::uint32 referencedCharacter (const char* reference)
{
    const bool hex = reference[2] == 'x';
    juce::uint32 value = 0;

    for (auto* p = reference + (hex ? 3 : 2); *p != ';'; ++p)
        value = value * (hex ? 16u : 10u) + (juce::uint32) juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) *p);

    return value;
}

// An attribute's value from its bytes in a well-formed tag. Tabs and line breaks written as they
// are stay as they are, as the framework reads them.
juce::String decodeAttribute (const char* p, const char* end)
{
    std::string out;

    while (p < end)
    {
        if (*p != '&')
        {
            out += *p++;
            continue;
        }

        const auto* semicolon = static_cast<const char*> (std::memchr (p, ';', (size_t) (end - p)));

        if (semicolon == nullptr)
            break;

        const std::string_view name (p + 1, (size_t) (semicolon - p - 1));

        if (name.substr (0, 1) == "#")
            TextFromBytes::appendUtf8 (out, referencedCharacter (p));
        else
            out += name == "amp" ? '&' : name == "lt" ? '<'
                                     : name == "gt"   ? '>'
                                     : name == "quot" ? '"'
                                                      : '\'';

        p = semicolon + 1;
    }

    return fromUtf8 (out.data(), out.size());
}

using Attributes = std::vector<std::pair<juce::String, juce::String>>;

// The attributes of a well-formed start tag, from its bytes, in their order.
Attributes readAttributes (const char* p, const char* end)
{
    const auto isSpace = [] (char c)
    { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    Attributes attributes;

    while (p < end && ! isSpace (*p) && *p != '/' && *p != '>')
        ++p;

    for (;;)
    {
        while (p < end && isSpace (*p))
            ++p;

        if (p >= end || *p == '/' || *p == '>')
            return attributes;

        const auto* nameStart = p;

        while (p < end && ! isSpace (*p) && *p != '=')
            ++p;

        const auto name = fromUtf8 (nameStart, (size_t) (p - nameStart));

        while (p < end && *p != '"' && *p != '\'')
            ++p;

        if (p >= end)
            return attributes;

        const auto quote = *p++;
        const auto* valueEnd = static_cast<const char*> (std::memchr (p, quote, (size_t) (end - p)));

        if (valueEnd == nullptr)
            return attributes;

        attributes.emplace_back (name, decodeAttribute (p, valueEnd));
        p = valueEnd + 1;
    }
}

bool isPlain (juce::uint32 c)
{
    return c != 0 && c < 128 && (juce::CharacterFunctions::isLetterOrDigit ((char) c) || std::strchr (" .,;:-()_+=?!$#@[]/|*%~{}'\\", (int) c) != nullptr);
}

// The text as the framework escapes it: ASCII letters, digits and some punctuation as they are,
// everything else as a reference (line breaks stay as they are in text). False when the text
// holds a character that no reference can give.
bool appendEscaped (std::string& out, const juce::String& text, bool inAttribute)
{
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = (juce::uint32) p.getAndAdvance();

        if (isPlain (c))
            out += (char) c;
        else if (c == '&')
            out += "&amp;";
        else if (c == '"')
            out += "&quot;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '<')
            out += "&lt;";
        else if (! inAttribute && (c == '\n' || c == '\r'))
            out += (char) c;
        else if (c == 0 || c > 0x10ffff)
            return false;
        else
            out += "&#" + std::to_string (c) + ";";
    }

    return true;
}

// Walks the document with expat, collecting the values of the root's "VALUE" children.
struct Reader
{
    XML_Parser parser;
    const char* bytes; // as read: the places of expat's events, the bytes of its original
    SettingsFormat::Values& values;

    int depth = 0;
    int numValues = 0;

    bool inValue = false;
    juce::String key, attributeValue;

    // The value's first child: its text form, once it is complete.
    bool firstChildDone = false;
    juce::String firstChild;

    std::string pendingText; // character data since the last tag, decoded
    std::string form; // the text form of the first child element so far
    std::vector<bool> hasChildren; // for each element of it still open
    juce::int64 cdataStart = -1;

    void refuse() { XML_StopParser (parser, XML_FALSE); }

    const char* eventStart() const { return bytes + XML_GetCurrentByteIndex (parser); }

    bool collecting() const { return inValue && ! firstChildDone; }

    void openContent()
    {
        if (! hasChildren.back())
        {
            form += '>';
            hasChildren.back() = true;
        }
    }

    void addText (const juce::String& text)
    {
        std::string escaped;

        if (! appendEscaped (escaped, text, false))
            return refuse();

        if (hasChildren.empty())
        {
            firstChild = fromUtf8 (escaped.data(), escaped.size());
            firstChildDone = true;
            return;
        }

        openContent();
        form += escaped;

        if (form.size() > SettingsFormat::maxTextBytes)
            refuse();
    }

    // Text that is only white space is no child, as the framework reads it.
    void flushText()
    {
        if (pendingText.empty())
            return;

        const auto text = fromUtf8 (pendingText.data(), pendingText.size());
        pendingText.clear();

        if (text.containsNonWhitespaceChars())
            addText (text);
    }

    Attributes attributesOfEvent() const
    {
        const auto* start = eventStart();
        return readAttributes (start, start + XML_GetCurrentByteCount (parser));
    }

    void startElement (const char* tag)
    {
        if (++depth > SettingsFormat::maxDepth)
            return refuse();

        if (depth == 1)
        {
            if (! juce::String (juce::CharPointer_UTF8 (tag)).equalsIgnoreCase ("PROPERTIES"))
                refuse();

            return;
        }

        if (depth == 2)
        {
            if (! juce::String (juce::CharPointer_UTF8 (tag)).equalsIgnoreCase ("VALUE"))
                return;

            if (++numValues > SettingsFormat::maxValues)
                return refuse();

            inValue = true;
            firstChildDone = false;
            key = attributeValue = firstChild = {};
            pendingText.clear();
            form.clear();
            hasChildren.clear();

            for (auto& [name, value] : attributesOfEvent())
            {
                if (name == "name")
                    key = value;
                else if (name == "val")
                    attributeValue = value;
            }

            return;
        }

        if (! collecting())
            return;

        flushText();

        if (firstChildDone)
            return;

        if (! hasChildren.empty())
            openContent();

        form += '<';
        form += tag;

        for (auto& [name, value] : attributesOfEvent())
        {
            form += ' ' + name.toStdString() + "=\"";

            if (! appendEscaped (form, value, true))
                return refuse();

            form += '"';
        }

        hasChildren.push_back (false);

        if (form.size() > SettingsFormat::maxTextBytes)
            refuse();
    }

    void endElement (const char* tag)
    {
        if (collecting())
        {
            flushText();

            if (! firstChildDone && ! hasChildren.empty())
            {
                form += hasChildren.back() ? "</" + std::string (tag) + ">" : "/>";
                hasChildren.pop_back();

                if (hasChildren.empty())
                {
                    firstChild = fromUtf8 (form.data(), form.size());
                    firstChildDone = true;
                }
            }
        }

        if (inValue && depth == 2)
        {
            inValue = false;
            const auto& value = firstChildDone ? firstChild : attributeValue;

            if (key.getNumBytesAsUTF8() > SettingsFormat::maxTextBytes || value.getNumBytesAsUTF8() > SettingsFormat::maxTextBytes)
                return refuse();

            if (key.isNotEmpty())
                values[key] = value;
        }

        --depth;
    }

    void characterData (const char* data, int length)
    {
        if (! collecting() || cdataStart >= 0)
            return;

        const auto* raw = eventStart();

        if (raw[0] == '&' && raw[1] == '#')
            TextFromBytes::appendUtf8 (pendingText, referencedCharacter (raw));
        else
            pendingText.append (data, (size_t) length);
    }

    // A CDATA section is a text child of its own, taken as it stands, as the framework reads it.
    void startCdata()
    {
        if (! collecting())
            return;

        flushText();

        if (! firstChildDone)
            cdataStart = XML_GetCurrentByteIndex (parser) + 9; // past "<![CDATA["
    }

    void endCdata()
    {
        if (cdataStart < 0)
            return;

        const auto end = XML_GetCurrentByteIndex (parser);
        addText (fromUtf8 (bytes + cdataStart, (size_t) (end - cdataStart)));
        cdataStart = -1;
    }
};

Reader& readerOf (void* userData)
{
    return *static_cast<Reader*> (userData);
}
} // namespace

bool SettingsFormat::read (const void* data, size_t numBytes, Values& values)
{
    values.clear();

    if (data == nullptr || numBytes < 2 || numBytes > maxFileBytes)
        return false;

    // Strict, so that expat gets the file's own characters as UTF-8, whatever form the file takes.
    std::vector<juce::juce_wchar> characters;

    if (! TextFromBytes::decodeCharacters (data, numBytes, TextFromBytes::Rules::strict, characters))
        return false;

    std::string text;

    for (auto c : characters)
        TextFromBytes::appendUtf8 (text, (juce::uint32) c);

    const auto checked = withAllowedReferences (text);

    // Naming the encoding here overrides whatever the document declares.
    std::unique_ptr<XML_ParserStruct, ParserDeleter> parser (XML_ParserCreate ("UTF-8"));

    if (parser == nullptr)
        return false;

    Values found;
    Reader reader { parser.get(), text.data(), found };
    XML_SetUserData (parser.get(), &reader);
    XML_SetElementHandler (
        parser.get(),
        [] (void* r, const XML_Char* tag, const XML_Char**)
        { readerOf (r).startElement (tag); },
        [] (void* r, const XML_Char* tag)
        { readerOf (r).endElement (tag); });
    XML_SetCharacterDataHandler (parser.get(), [] (void* r, const XML_Char* s, int length)
                                 { readerOf (r).characterData (s, length); });
    XML_SetCdataSectionHandler (
        parser.get(),
        [] (void* r)
        { readerOf (r).startCdata(); },
        [] (void* r)
        { readerOf (r).endCdata(); });

    // The framework's reader would step back onto one inside the root for ever.
    XML_SetProcessingInstructionHandler (parser.get(), [] (void* r, const XML_Char*, const XML_Char*)
                                         {
                                             if (readerOf (r).depth > 0)
                                                 readerOf (r).refuse(); });
    XML_SetStartDoctypeDeclHandler (parser.get(), [] (void* r, const XML_Char*, const XML_Char*, const XML_Char*, int)
                                    { readerOf (r).refuse(); });

    if (XML_Parse (parser.get(), checked.data(), (int) checked.size(), XML_TRUE) != XML_STATUS_OK)
        return false;

    values = std::move (found);
    return true;
}

juce::MemoryBlock SettingsFormat::write (const juce::StringPairArray& values, int* numLeftOut)
{
    static constexpr std::string_view head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n";
    static constexpr std::string_view tail = "</PROPERTIES>\n";

    std::string out (head);
    std::string entry;
    int written = 0;
    int leftOut = 0;

    for (int i = 0; i < values.size(); ++i)
    {
        const auto& key = values.getAllKeys()[i];
        const auto& value = values.getAllValues()[i];
        entry = "  <VALUE name=\"";

        const auto kept = written < maxValues
                          && key.isNotEmpty()
                          && key.getNumBytesAsUTF8() <= maxTextBytes
                          && value.getNumBytesAsUTF8() <= maxTextBytes
                          && appendEscaped (entry, key, true)
                          && appendEscaped (entry.append ("\" val=\""), value, true)
                          && out.size() + entry.size() + 4 + tail.size() <= maxFileBytes;

        if (! kept)
        {
            ++leftOut;
            continue;
        }

        out += entry;
        out += "\"/>\n";
        ++written;
    }

    out += tail;

    if (numLeftOut != nullptr)
        *numLeftOut = leftOut;

    return juce::MemoryBlock (out.data(), out.size());
}
