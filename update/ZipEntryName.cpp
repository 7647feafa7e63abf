#include "update/ZipEntryName.h"

namespace
{
bool isSeparator (char c)
{
    return c == '/' || c == '\\';
}

bool isControl (unsigned int c)
{
    return c < 0x20 || (c >= 0x7f && c < 0xa0);
}

// Decodes the character at bytes[i], strictly: no overlong forms, no surrogates, nothing beyond
// U+10FFFF. Returns its length in bytes, 0 when the bytes there are not UTF-8.
size_t decodeCharacter (const unsigned char* bytes, size_t size, size_t i, unsigned int& c)
{
    const auto lead = bytes[i];

    if (lead < 0x80)
    {
        c = lead;
        return 1;
    }

    size_t length = 0;
    unsigned int minimum = 0;

    if ((lead & 0xe0) == 0xc0)
    {
        length = 2;
        minimum = 0x80;
        c = lead & 0x1fu;
    }
    else if ((lead & 0xf0) == 0xe0)
    {
        length = 3;
        minimum = 0x800;
        c = lead & 0x0fu;
    }
    else if ((lead & 0xf8) == 0xf0)
    {
        length = 4;
        minimum = 0x10000;
        c = lead & 0x07u;
    }
    else
    {
        return 0;
    }

    if (length > size - i)
        return 0;

    for (size_t k = 1; k < length; ++k)
    {
        if ((bytes[i + k] & 0xc0) != 0x80)
            return 0;

        c = (c << 6) | (bytes[i + k] & 0x3fu);
    }

    if (c < minimum || c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff))
        return 0;

    return length;
}
} // namespace

bool ZipEntryName::parse (const char* name, size_t numBytes)
{
    parts.clear();
    isFolder = false;

    // juce::File takes a path that starts with "~" for one in a home folder.
    if (numBytes == 0 || numBytes > maxBytes || isSeparator (name[0]) || name[0] == '~')
        return false;

    const auto* bytes = reinterpret_cast<const unsigned char*> (name);

    for (size_t i = 0; i < numBytes;)
    {
        unsigned int c = 0;
        const auto length = decodeCharacter (bytes, numBytes, i, c);

        if (length == 0 || isControl (c))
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
