// The settings file: the check made before the framework's properties file may read it, then,
// for a file that passes, the reading the properties file does (its root tag looked at first,
// then every value, those held as elements written out again). A file that passes must not
// hang, crash or overrun that reading.
#include "app/StrictXml.h"

#include "ScratchFolder.h"

extern "C" int LLVMFuzzerTestOneInput (const juce::uint8* data, size_t size)
{
    if (! StrictXml::isAcceptableFileData (data, size))
        return 0;

    static const ScratchFolder scratch ("ferrowin-fuzz-settings");
    const auto file = scratch.get().getChildFile ("Ferrowin.settings");

    if (! file.replaceWithData (data, size))
        ScratchFolder::fail ("cannot write the settings file");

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
