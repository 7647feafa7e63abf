#include "update/ZipEntryName.h"

#include "update/StrictUtf8.h"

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

    for (size_t i = 0; i < numBytes;)
    {
        juce::uint32 c = 0;
        const auto length = StrictUtf8::decodeCharacter (name, numBytes, i, c);

        if (length == 0 || StrictUtf8::isControlCharacter (c))
            return false;

        i += length;
    }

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
