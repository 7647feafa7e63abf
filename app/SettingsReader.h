#pragma once

#include "app/SettingsFormat.h"
#include "app/SettingsMarkup.h"
#include "platform/StrictXml.h"

#include <string>
#include <vector>

// Walks a settings file's events, collecting the values of the root's "VALUE" children; refuses
// a file whose root is not "PROPERTIES" (in any case) or that breaks SettingsFormat's caps.
class SettingsReader : public StrictXml::Handler
{
public:
    // bytes are the file's bytes as UTF-8, at the places of the parser's events.
    SettingsReader (StrictXml& parser, const char* bytes, SettingsFormat::Values& values);

    void startElement (const char* tag, const char** attributes) override;
    void endElement (const char* tag) override;
    void characterData (const char* data, int length) override;
    void startCdata() override;
    void endCdata() override;

private:
    void startValue();
    void endValue();
    void addStartTag (const char* tag);
    void addEndTag (const char* tag);

    bool collecting() const { return inValue && ! firstChildDone; }
    const char* eventStart() const;
    SettingsMarkup::Attributes attributesOfEvent() const;
    void openContent();
    void addText (const juce::String& text);
    void flushText();
    void checkFormSize();

    StrictXml& xml;
    const char* bytes;
    SettingsFormat::Values& values;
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
};
