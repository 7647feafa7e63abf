#include "update/ZipEntryName.h"

#include "platform/TextFromBytes.h"

#include <algorithm>

namespace
{
bool isSeparator (char c)
{
    return c == '/' || c == '\\';
}
} // namespace

bool ZipEntryName::parse (const char* name, size_t numBytes)
{
    parts.clear();
    isFolder = false;

    // juce::File takes a path that starts with "~" for one in a home folder.
    if (numBytes == 0 || numBytes > maxBytes || isSeparator (name[0]) || name[0] == '~')
        return false;

    // Strict UTF-8, so that no other spelling of "/" or "." slips by and two names that read the
    // same are the same bytes.
    std::vector<juce::juce_wchar> characters;

    if (! TextFromBytes::appendUtf8 (reinterpret_cast<const juce::uint8*> (name), numBytes, TextFromBytes::Rules::strict, characters)
        || std::any_of (characters.begin(), characters.end(), TextFromBytes::isControlCharacter))
        return false;

    size_t start = 0;

    for (size_t i = 0; i <= numBytes; ++i)
    {
        if (i < numBytes && ! isSeparator (name[i]))
            continue;

        const std::string part (name + start, i - start);
        start = i + 1;

        if (part.empty())
        {
            // Only a final separator may leave an empty part: it marks a folder.
            if (i == numBytes && ! parts.empty())
            {
                isFolder = true;
                break;
            }

            return false;
        }

        if (part == "." || part == ".." || parts.size() == maxParts)
            return false;

        parts.push_back (part);
    }

    return true;
}
