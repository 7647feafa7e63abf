#pragma once

#include "update/UpdateFeed.h"

// Decides whether a feed offers this program an update, and builds the notice the update
// dialog shows.
class UpdateOffer
{
public:
    UpdateOffer (const UpdateFeed& feed, const juce::String& applicationVersion);

    // A newer version (or the same one while this program is a beta) under a plain file name.
    bool isUpdateAvailable() const;

    const juce::String& getFileName() const noexcept { return fileName; }
    juce::String getNoticeText() const;

    const juce::String& getCurrentVersion() const noexcept { return currentVersion; }
    const juce::String& getAvailableVersion() const noexcept { return availableVersion; }
    const juce::String& getPriceText() const noexcept { return priceText; }
    const juce::String& getReleaseNotes() const noexcept { return releaseNotes; }

    // Appends ".0" until the version holds three dots.
    static juce::String padVersion (juce::String version);

    // Compares dot-separated versions part by part as numbers (a missing part is 0): negative,
    // zero or positive as a is older than, the same as, or newer than b.
    static int compareVersions (const juce::String& a, const juce::String& b);

    // The file name names files and goes into an address: only letters, digits, ".", "_" and
    // "-", not starting with "." and at most 100 characters.
    static bool isPlainFileName (const juce::String& name);

private:
    juce::String fileName;
    juce::String currentVersion;
    juce::String availableVersion;
    bool beta = false;
    juce::String priceText;
    juce::String releaseNotes;
};
