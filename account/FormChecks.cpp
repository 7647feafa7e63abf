/*
 * Checks the sign-in form's texts with single forward passes over their characters, counting
 * at-signs, dot-separated parts and UTF-16 code units.
 */
#include "account/FormChecks.h"

namespace
{
// Counts the non-empty parts between dots in [begin, end); -1 when a part is empty.
int countDotSeparatedParts (const juce::String::CharPointerType begin, const juce::String::CharPointerType end)
{
    int parts = 0;
    bool partHasText = false;

    for (auto p = begin; p != end; ++p)
    {
        if (*p == '.')
        {
            if (! partHasText)
                return -1;

            ++parts;
            partHasText = false;
        }
        else
        {
            partHasText = true;
        }
    }

    // "a.b" gives 2, while "a..b", ".a", "a." and an empty range each give -1, because an empty
    // part is met.
    return partHasText ? parts + 1 : -1;
}
} // namespace

bool FormChecks::isPlausibleEmail (const juce::String& text)
{
    const auto begin = text.getCharPointer();
    auto at = begin;
    auto end = begin;
    int atSigns = 0;

    for (; ! end.isEmpty(); ++end)
    {
        if (*end == '@')
        {
            if (++atSigns > 1)
                return false;

            at = end;
        }
    }

    if (atSigns != 1)
        return false;

    auto afterAt = at;
    ++afterAt;

    return countDotSeparatedParts (begin, at) >= 1 && countDotSeparatedParts (afterAt, end) >= 2;
}

bool FormChecks::isAcceptablePassword (const juce::String& text)
{
    int units = 0;

    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;

        if (c == '\n' || c == '\r' || c == 0x2028 || c == 0x2029)
            return false;

        // Counted in UTF-16 code units: a character outside the BMP takes two.
        units += c > 0xffff ? 2 : 1;

        if (units > 100)
            return false;
    }

    // "abcd" fails with 4 units, and four characters outside the BMP pass with 8.
    return units >= 5;
}
