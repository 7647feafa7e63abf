/*
 * Decodes UTF-8 one character at a time under strict rules, which isValid applies across a whole
 * buffer.
 */
#include "update/StrictUtf8.h"

size_t StrictUtf8::decodeCharacter (const char* text, size_t numBytes, size_t at, juce::uint32& c)
{
    const auto* bytes = reinterpret_cast<const unsigned char*> (text);
    // The caller must keep at below numBytes; this byte is read before any length check.
    const auto lead = bytes[at];

    if (lead < 0x80)
    {
        c = lead;
        return 1;
    }

    size_t length = 0;
    juce::uint32 minimum = 0;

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

    // A sequence cut short by the end of the buffer is refused.
    if (length > numBytes - at)
        return 0;

    for (size_t k = 1; k < length; ++k)
    {
        if ((bytes[at + k] & 0xc0) != 0x80)
            return 0;

        c = (c << 6) | (bytes[at + k] & 0x3fu);
    }

    // Overlong forms fail here: 0xC0 0xAF decodes to 0x2F, below the two-byte minimum of 0x80, so
    // no other spelling of "/" passes.
    if (c < minimum || c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff))
        return 0;

    return length;
}

bool StrictUtf8::isValid (const char* bytes, size_t numBytes)
{
    for (size_t i = 0; i < numBytes;)
    {
        juce::uint32 c = 0;
        const auto length = decodeCharacter (bytes, numBytes, i, c);

        if (length == 0)
            return false;

        i += length;
    }

    return true;
}

bool StrictUtf8::isControlCharacter (juce::uint32 c) noexcept
{
    return c < 0x20 || (c >= 0x7f && c < 0xa0);
}
