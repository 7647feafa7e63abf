/*
 * Turns a feed into an update offer. The constructor normalises both versions, trimming a beta's
 * version to its first seven characters and padding each to four dot-separated parts. It then
 * decides from the first parts and the price whether the update is paid, and lays out the release
 * notes once. isUpdateAvailable compares the stored versions numerically and checks the file name,
 * and getNoticeText only joins stored text. The helpers read juce::String through its raw UTF-8
 * bytes.
 */
#include "update/UpdateOffer.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace
{
bool isBlank (char c)
{
    // Blank means a space or one of the byte values 9 to 13: tab, line feed, vertical tab, form
    // feed and carriage return.
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The text's bytes up to its first 0, as they are, whether or not they are valid UTF-8.
const char* bytesOf (const juce::String& text, size_t& numBytes)
{
    const auto* bytes = text.toRawUTF8();
    numBytes = std::strlen (bytes);
    return bytes;
}

// The dot-separated parts' leading digits as numbers (white space before them skipped, 0 when
// there are none); huge numbers are capped.
std::vector<juce::uint64> partValues (const juce::String& version)
{
    // With value capped at limit, value * 10 + 9 stays below the uint64 maximum, so a part of any
    // length never wraps; every part at least this large compares equal.
    constexpr auto limit = std::numeric_limits<juce::uint64>::max() / 10 - 10;
    size_t size = 0;
    const auto* p = bytesOf (version, size);
    const auto* end = p + size;
    std::vector<juce::uint64> values;

    while (p < end)
    {
        // Each part runs to the next '.'. Example: "1..2" gives 1, 0, 2; "1." gives only 1; "3rc"
        // gives 3, since digits stop at the first other byte.
        const auto* partEnd = std::find (p, end, '.');
        juce::uint64 value = 0;

        while (p < partEnd && isBlank (*p))
            ++p;

        for (; p < partEnd && *p >= '0' && *p <= '9'; ++p)
            value = juce::jmin (limit, value * 10 + (juce::uint64) (*p - '0'));

        values.push_back (value);

        // Breaking here keeps p from being set past end when the last part has no trailing '.'.
        if (partEnd == end)
            break;

        p = partEnd + 1;
    }

    return values;
}

juce::String firstPart (const juce::String& version)
{
    size_t size = 0;
    const auto* bytes = bytesOf (version, size);
    // With no '.' the whole version is returned.
    return juce::String::fromUTF8 (bytes, (int) (std::find (bytes, bytes + size, '.') - bytes));
}

bool hasNonBlank (const juce::String& text)
{
    size_t size = 0;
    const auto* bytes = bytesOf (text, size);
    // A price of only blanks counts as no price.
    return std::any_of (bytes, bytes + size, [] (char c)
                        { return ! isBlank (c); });
}

// The first characters of the text, counted as UTF-8 sequences by their lead bytes.
juce::String firstCharacters (const juce::String& text, int count)
{
    size_t size = 0;
    const auto* bytes = bytesOf (text, size);
    size_t end = 0;

    for (int seen = 0; end < size; ++end)
        if ((bytes[end] & 0xc0) != 0x80 && seen++ == count)
            break;

    return juce::String::fromUTF8 (bytes, (int) end);
}

// The notes, then the earlier versions' notes, with a line break put in front of every "- ".
// Built in plain buffers: juce::String grows by exactly what is appended, copying itself each time.
juce::String layOutReleaseNotes (const UpdateFeed& feed)
{
    std::string joined;
    const auto append = [&joined] (const juce::String& text)
    {
        size_t size = 0;
        const auto* bytes = bytesOf (text, size);
        joined.append (bytes, size);
    };

    append (feed.releaseNotes);

    if (! feed.earlierNotes.empty())
    {
        joined += "\r\n\r\nPrevious release notes:";

        for (const auto& entry : feed.earlierNotes)
        {
            joined += "\r\n\r\n";
            append (entry.id);
            joined += "\r\n";
            append (entry.text);
        }
    }

    std::string laidOut;
    // Each inserted "\r\n" needs a two-byte "- ", so the result is at most twice as long.
    laidOut.reserve (2 * joined.size());

    for (size_t i = 0; i < joined.size(); ++i)
    {
        // The break goes before the dash, so "a - b" becomes "a \r\n- b"; a "- " at the very start
        // also gets one.
        if (joined[i] == '-' && i + 1 < joined.size() && joined[i + 1] == ' ')
            laidOut += "\r\n";

        laidOut += joined[i];
    }

    return juce::String::fromUTF8 (laidOut.data(), (int) laidOut.size());
}
} // namespace

UpdateOffer::UpdateOffer (const UpdateFeed& feed, const juce::String& applicationVersion)
    : fileName (feed.fileName),
      currentVersion (applicationVersion),
      availableVersion (feed.version)
{
    if (currentVersion.contains ("beta"))
    {
        // The beta suffix is cut off by length, so "1.10.0beta" becomes "1.10.0b"; partValues
        // still reads 1, 10, 0 from it.
        currentVersion = firstCharacters (currentVersion, 7);
        beta = true;
    }

    availableVersion = padVersion (availableVersion);
    currentVersion = padVersion (currentVersion);

    const auto paid = hasNonBlank (feed.price)
                      && feed.price != "0"
                      && compareVersions (firstPart (availableVersion), firstPart (currentVersion)) > 0;

    priceText = paid ? "This is a paid update. The price for this update is " + feed.price + " Euro ex. VAT."
                     : juce::String ("This is a free update.");

    releaseNotes = layOutReleaseNotes (feed);
}

bool UpdateOffer::isUpdateAvailable() const
{
    // A file name that fails the check means no offer, whatever the versions.
    if (! isPlainFileName (fileName))
        return false;

    const auto order = compareVersions (availableVersion, currentVersion);
    // Equal versions are offered only to a beta, so it can move to the release of the same number.
    return order > 0 || (order == 0 && beta);
}

juce::String UpdateOffer::getNoticeText() const
{
    juce::String notice;
    notice << "A new version is available!\r\n\r\nCurrent version = " << currentVersion
           << (beta ? " beta" : "")
           << "\r\nAvailable version = " << availableVersion
           << "\r\n\r\n"
           << priceText
           << "\r\n\r\nRelease notes for this version:\r\n"
           << releaseNotes
           << "\r\n";
    return notice;
}

juce::String UpdateOffer::padVersion (juce::String version)
{
    while (version.retainCharacters (".").length() < 3)
        version << ".0";

    return version;
}

int UpdateOffer::compareVersions (const juce::String& a, const juce::String& b)
{
    const auto partsA = partValues (a);
    const auto partsB = partValues (b);

    for (size_t i = 0; i < juce::jmax (partsA.size(), partsB.size()); ++i)
    {
        const auto valueA = i < partsA.size() ? partsA[i] : 0;
        const auto valueB = i < partsB.size() ? partsB[i] : 0;

        if (valueA != valueB)
            return valueA < valueB ? -1 : 1;
    }

    return 0;
}

bool UpdateOffer::isPlainFileName (const juce::String& name)
{
    return name.isNotEmpty()
           && name.length() <= 100
           && ! name.startsWithChar ('.')
           && name.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789._-");
}
