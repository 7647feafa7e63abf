/*
 * Handler for StrictXml's events. The element depth finds the "PROPERTIES" root and its "VALUE"
 * children, and each value's name and val are read from the tag's own bytes. While a value is
 * collecting, nested tags, text and CDATA are rebuilt into the text form of its first child, with
 * hasChildren acting as a stack of open elements. endValue stores the key with that form, or with
 * the val attribute when there was no child.
 */
#include "app/SettingsReader.h"

#include "app/SettingsMarkup.h"
#include "platform/TextFromBytes.h"

namespace
{
juce::String fromUtf8 (const std::string& bytes)
{
    return juce::String::fromUTF8 (bytes.data(), (int) bytes.size());
}

bool hasTagName (const char* tag, const char* name)
{
    // The comparison ignores case, so "properties" or "value" pass as well.
    return juce::String (juce::CharPointer_UTF8 (tag)).equalsIgnoreCase (name);
}
} // namespace

SettingsReader::SettingsReader (StrictXml& parser, const char* fileBytes, SettingsFormat::Values& valuesRead)
    : xml (parser), bytes (fileBytes), values (valuesRead)
{
}

void SettingsReader::startElement (const char* tag, const char**)
{
    // Depth 1 is taken as the root and depth 2 as its children. Deeper elements matter only inside
    // a value still collecting.
    const auto depth = xml.getDepth();

    if (depth == 1)
    {
        if (! hasTagName (tag, "PROPERTIES"))
            xml.refuse();
    }
    else if (depth == 2)
    {
        // Other children of the root are ignored along with all they hold, since collecting()
        // stays false for them.
        if (hasTagName (tag, "VALUE"))
            startValue();
    }
    else if (collecting())
    {
        addStartTag (tag);
    }
}

void SettingsReader::endElement (const char* tag)
{
    if (collecting())
        addEndTag (tag);

    // This runs after addEndTag, so the closing of a child completes form before endValue reads
    // it. The value's own end tag is the one seen here at depth 2.
    if (inValue && xml.getDepth() == 2)
        endValue();
}

void SettingsReader::startValue()
{
    // Every "VALUE" counts towards the cap, even one whose key is later dropped as empty.
    if (++numValues > SettingsFormat::maxValues)
        return xml.refuse();

    inValue = true;
    firstChildDone = false;
    // All per-value state is reset, so nothing from the previous value carries into this one.
    key = attributeValue = firstChild = {};
    pendingText.clear();
    form.clear();
    hasChildren.clear();

    // Attributes are taken from the file's bytes rather than from expat's. That way, numeric
    // references keep the characters that withAllowedReferences replaced with a tab.
    for (auto& [name, value] : attributesOfEvent())
    {
        if (name == "name")
            key = value;
        else if (name == "val")
            attributeValue = value;
    }
}

void SettingsReader::endValue()
{
    inValue = false;
    // A completed first child outranks the val attribute. For example, <VALUE name="k"
    // val="a">b</VALUE> gives "b".
    const auto& value = firstChildDone ? firstChild : attributeValue;

    if (key.getNumBytesAsUTF8() > SettingsFormat::maxTextBytes || value.getNumBytesAsUTF8() > SettingsFormat::maxTextBytes)
        return xml.refuse();

    // An empty key is dropped. A key given again overwrites the earlier value, so the last one
    // wins.
    if (key.isNotEmpty())
        values[key] = value;
}

// The elements inside a value make up the text form of its first child; the value's own end
// tag ends the text before it.
void SettingsReader::addStartTag (const char* tag)
{
    flushText();

    // Once the first child is complete, later children are ignored.
    if (firstChildDone)
        return;

    if (! hasChildren.empty())
        openContent();

    form += '<';
    form += tag;

    for (auto& [name, value] : attributesOfEvent())
    {
        form += ' ' + name.toStdString() + "=\"";

        if (! SettingsMarkup::appendEscaped (form, value, true))
            return xml.refuse();

        form += '"';
    }

    hasChildren.push_back (false);
    checkFormSize();
}

void SettingsReader::addEndTag (const char* tag)
{
    flushText();

    if (firstChildDone || hasChildren.empty())
        return;

    // An element that got no content closes as "/>". For example, <a x="1"><b></b></a> inside a
    // value gives "<a x=\"1\"><b/></a>": openContent adds the '>' after a's attributes when b
    // starts.
    form += hasChildren.back() ? "</" + std::string (tag) + ">" : "/>";
    hasChildren.pop_back();

    if (hasChildren.empty())
    {
        // The form is complete when the outermost element of the child closes.
        firstChild = fromUtf8 (form);
        firstChildDone = true;
    }
}

void SettingsReader::characterData (const char* data, int length)
{
    // Inside CDATA, character data is skipped, and endCdata takes the raw bytes instead.
    if (! collecting() || cdataStart >= 0)
        return;

    const auto* raw = eventStart();

    // At a numeric reference, the character comes from the file's own digits, because expat was
    // given a tab there.
    if (raw[0] == '&' && raw[1] == '#')
        TextFromBytes::appendUtf8 (pendingText, SettingsMarkup::referencedCharacter (raw));
    else
        pendingText.append (data, (size_t) length);
}

// A CDATA section is a text child of its own, taken as it stands, as the framework reads it.
void SettingsReader::startCdata()
{
    if (! collecting())
        return;

    flushText();

    // The start is recorded only while no first child is complete. Otherwise endCdata sees -1 and
    // does nothing.
    if (! firstChildDone)
        cdataStart = xml.getEventByteIndex() + 9; // past "<![CDATA["
}

void SettingsReader::endCdata()
{
    if (cdataStart < 0)
        return;

    const auto end = xml.getEventByteIndex();
    // The end event's index falls at the "]]>", so the bytes in between are taken exactly as
    // written.
    addText (juce::String::fromUTF8 (bytes + cdataStart, (int) (end - cdataStart)));
    cdataStart = -1;
}

const char* SettingsReader::eventStart() const
{
    return bytes + xml.getEventByteIndex();
}

SettingsMarkup::Attributes SettingsReader::attributesOfEvent() const
{
    const auto* start = eventStart();
    return SettingsMarkup::readAttributes (start, start + xml.getEventByteCount());
}

void SettingsReader::openContent()
{
    if (! hasChildren.back())
    {
        form += '>';
        hasChildren.back() = true;
    }
}

void SettingsReader::addText (const juce::String& text)
{
    std::string escaped;

    if (! SettingsMarkup::appendEscaped (escaped, text, false))
        return xml.refuse();

    // Text directly inside "VALUE", before any element, becomes the whole first child in escaped
    // form.
    if (hasChildren.empty())
    {
        firstChild = fromUtf8 (escaped);
        firstChildDone = true;
        return;
    }

    openContent();
    form += escaped;
    checkFormSize();
}

// Text that is only white space is no child, as the framework reads it.
void SettingsReader::flushText()
{
    if (pendingText.empty())
        return;

    const auto text = fromUtf8 (pendingText);
    pendingText.clear();

    // Text that holds any non-space character is kept whole, surrounding white space included.
    if (text.containsNonWhitespaceChars())
        addText (text);
}

void SettingsReader::checkFormSize()
{
    if (form.size() > SettingsFormat::maxTextBytes)
        xml.refuse();
}
