// A settings file as the settings store opens it: the gate first, and only a file that passes it
// read by the framework's XML reader, as juce::PropertiesFile reads it.
#include "app/StrictXml.h"

#include "ScratchFolder.h"

extern "C" int LLVMFuzzerTestOneInput (const juce::uint8* data, size_t size)
{
    static const ScratchFolder scratch ("ferrowin-fuzz-settings");
    static const auto file = scratch.get().getChildFile ("Ferrowin.settings");

    if (! file.replaceWithData (data, size))
        ScratchFolder::fail ("cannot write the settings file");

    if (StrictXml::isAcceptableFileData (data, size) != StrictXml::isAcceptableFile (file))
        ScratchFolder::fail ("the file and its bytes are judged apart");

    if (StrictXml::isAcceptableFile (file))
        juce::XmlDocument::parse (file);

    return 0;
}
