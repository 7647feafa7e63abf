// A settings file as the program reads it: what the reader takes is written again by the writer
// and read back, and must come back with every value as it was (the writer leaves out only what
// would break the caps, which inputs of this size never reach).
#include "app/SettingsFormat.h"

#include "ScratchFolder.h"

#include <iostream>

extern "C" int LLVMFuzzerTestOneInput (const juce::uint8* data, size_t size)
{
    SettingsFormat::Values values;

    if (! SettingsFormat::read (data, size, values))
        return 0;

    juce::StringPairArray written (false); // keys compared with case, as the settings file does
    written.addMap (values);

    int leftOut = 0;
    const auto file = SettingsFormat::write (written, &leftOut);
    SettingsFormat::Values again;

    if (! SettingsFormat::read (file.getData(), file.getSize(), again))
        ScratchFolder::fail ("the reader refuses what the writer wrote");

    if (leftOut == 0 && again != values)
    {
        for (const auto& [key, value] : values)
            if (again.count (key) == 0 || again[key] != value)
                std::cerr << "\"" << key << "\": \"" << value << "\" came back as \"" << again[key] << "\"" << std::endl;

        ScratchFolder::fail ("a value changed on its way through the writer");
    }

    return 0;
}
