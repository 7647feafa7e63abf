// A settings file as the settings store opens it: the check first, and only a file that passes it
// read by the framework's XML reader as juce::PropertiesFile reads it (its root tag looked at
// first, then every value, those held as elements written out again). A file that passes must
// not hang, crash or overrun that reading.
#include "app/StrictXml.h"

#include "ScratchFolder.h"

extern "C" int LLVMFuzzerTestOneInput (const juce::uint8* data, size_t size)
{
    static const ScratchFolder scratch ("ferrowin-fuzz-settings");
    static const auto file = scratch.get().getChildFile ("Ferrowin.settings");

    if (! file.replaceWithData (data, size))
        ScratchFolder::fail ("cannot write the settings file");

    const auto acceptable = StrictXml::isAcceptableFileData (data, size);

    if (acceptable != StrictXml::isAcceptableFile (file))
        ScratchFolder::fail ("the file and its bytes are judged apart");

    if (! acceptable)
        return 0;

    if (auto document = juce::parseXMLIfTagMatches (file, "PROPERTIES"))
    {
        for (auto* value : document->getChildWithTagNameIterator ("VALUE"))
        {
            value->getStringAttribute ("name");

            if (auto* first = value->getFirstChildElement())
                first->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
            else
                value->getStringAttribute ("val");
        }
    }

    return 0;
}
