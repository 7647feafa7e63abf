/*
 * Reads and writes the settings file's bytes. read decodes the bytes strictly into characters,
 * turns them back into UTF-8 and has StrictXml parse a copy in which disallowed numeric references
 * are made harmless, while SettingsReader takes the values from the unchanged bytes at the same
 * places. The caller's values are filled only when the whole file passes. write builds the file
 * one entry at a time and leaves out any key or value that would break the reader's caps, so its
 * output is always something read takes.
 */
#include "app/SettingsFormat.h"

#include "app/SettingsMarkup.h"
#include "app/SettingsReader.h"
#include "platform/StrictXml.h"
#include "platform/TextFromBytes.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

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

    // UTF-16 takes two bytes where UTF-8 may take three.
    StrictXml xml (maxFileBytes / 2 * 3);
    Values found;
    // The reader gets the unchanged text, not the checked copy. Both have the same length, so the
    // parser's byte indices point at the same places in either.
    SettingsReader reader (xml, text.data(), found);
    const auto checked = SettingsMarkup::withAllowedReferences (text);

    if (! xml.parse (checked.data(), checked.size(), reader))
        return false;

    // found is moved in only after a parse that succeeded, so a refused file leaves values as
    // cleared above.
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

        // The checks run in order. Escaping happens only once the size caps pass, and empty keys
        // are left out because the reader drops them. The last check counts the four bytes of the
        // entry's closing "\"/>\n" and the tail, so the finished file stays within maxFileBytes.
        const auto kept = written < maxValues
                          && key.isNotEmpty()
                          && key.getNumBytesAsUTF8() <= maxTextBytes
                          && value.getNumBytesAsUTF8() <= maxTextBytes
                          && SettingsMarkup::appendEscaped (entry, key, true)
                          && SettingsMarkup::appendEscaped (entry.append ("\" val=\""), value, true)
                          && out.size() + entry.size() + 4 + tail.size() <= maxFileBytes;

        if (! kept)
        {
            // An entry that fails any check is skipped whole and never partly written, because
            // entry is only appended after every check passes.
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
