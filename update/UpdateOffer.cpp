#include "update/UpdateOffer.h"

#include <limits>

namespace
{
// A version part's leading digits as a number (0 when there are none); huge numbers are capped.
juce::uint64 partValue (const juce::String& part)
{
    constexpr auto limit = std::numeric_limits<juce::uint64>::max() / 10 - 10;
    juce::uint64 value = 0;

    for (auto p = part.trimStart().getCharPointer(); p.isDigit(); ++p)
        value = juce::jmin (limit, value * 10 + (juce::uint64) (*p - '0'));

    return value;
}

juce::String firstPart (const juce::String& version)
{
    return version.upToFirstOccurrenceOf (".", false, false);
}
} // namespace

UpdateOffer::UpdateOffer (const UpdateFeed& feed, const juce::String& applicationVersion)
    : fileName (feed.fileName),
      currentVersion (applicationVersion),
      availableVersion (feed.version),
      releaseNotes (feed.releaseNotes)
{
    if (currentVersion.contains ("beta"))
    {
        currentVersion = currentVersion.substring (0, 7);
        beta = true;
    }

    availableVersion = padVersion (availableVersion);
    currentVersion = padVersion (currentVersion);

    const auto paid = feed.price.trim().isNotEmpty()
                      && feed.price != "0"
                      && compareVersions (firstPart (availableVersion), firstPart (currentVersion)) > 0;

    priceText = paid ? "This is a paid update. The price for this update is " + feed.price + " Euro ex. VAT."
                     : juce::String ("This is a free update.");

    if (! feed.earlierNotes.empty())
    {
        releaseNotes << "\r\n\r\nPrevious release notes:";

        for (const auto& entry : feed.earlierNotes)
            releaseNotes << "\r\n\r\n"
                         << entry.id << "\r\n"
                         << entry.text;
    }

    releaseNotes = releaseNotes.replace ("- ", "\r\n- ");
}

bool UpdateOffer::isUpdateAvailable() const
{
    if (! isPlainFileName (fileName))
        return false;

    const auto order = compareVersions (availableVersion, currentVersion);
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
    auto partsA = juce::StringArray::fromTokens (a, ".", {});
    auto partsB = juce::StringArray::fromTokens (b, ".", {});

    for (int i = 0; i < juce::jmax (partsA.size(), partsB.size()); ++i)
    {
        const auto valueA = partValue (partsA[i]);
        const auto valueB = partValue (partsB[i]);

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
