#pragma once

#include <juce_core/juce_core.h>

#include <map>

// The settings file's XML form, read and written here rather than by the framework: a root
// "PROPERTIES" with one "VALUE" element per key, whose attributes "name" and "val" hold the key
// and the value, so that juce::PropertiesFile reads it too. Values are written as attributes, as
// the plain text they are. A "VALUE" with content (written by older releases) gives its first
// child in text form, as the framework reads it.
//
// The reader takes a file only when it is strict UTF-8 (or UTF-16 after a byte-order mark) that
// StrictXml passes, within the caps below. The writer never writes a file the reader
// refuses: a key or value that cannot be kept within them is left out.
class SettingsFormat
{
public:
    using Values = std::map<juce::String, juce::String>;

    static constexpr size_t maxFileBytes = 4 << 20;
    static constexpr int maxValues = 10000;

    // Of one key or one value, as UTF-8.
    static constexpr size_t maxTextBytes = 1 << 20;

    // The values in a file's bytes (a key given twice keeps its last value); false, with no
    // values, when the file is not one the reader takes.
    static bool read (const void* data, size_t numBytes, Values& values);

    // A file holding the values; numLeftOut, when given, is set to the number left out.
    static juce::MemoryBlock write (const juce::StringPairArray& values, int* numLeftOut = nullptr);
};
