#pragma once

#include "platform/TerminationSignals.h"

#include <juce_gui_basics/juce_gui_basics.h>

class UpdateOffer;

// The start-up update check: reads the maker's feed, records the time of the check, and when a
// newer release is offered shows the update dialog modally; after a successful download it
// unpacks the archive and starts the signed installer. A failure before the dialog is silent; a
// downloaded release that is not installed is told in an "Error!" box.
class UpdateCheck
{
public:
    enum class Result
    {
        feedNotRead, // "lastchecked" unchanged
        noUpdate,
        notDownloaded, // the dialog was closed without a complete download
        notInstalled, // unpacking failed, the release is not validly signed or its installer did not start
        installerStarted, // the caller asks the application to quit
        quitRequested // the program is ending (a termination signal): nothing was started
    };

    // The archive and the unpacked files go into the folder, which must exist.
    UpdateCheck (juce::String siteRoot, juce::File folder, juce::String applicationVersion);

    // Runs the whole check on the message thread; "lastchecked" is written into the settings
    // once a feed has been read. The dialog is centred around the component, and so is the box
    // that tells a release not installed, which opens after this has returned.
    Result run (juce::PropertySet& settings, juce::Component* centreAround);

    // Reads the feed text over https only (also after a redirect), blocking the calling thread
    // while the transfer runs; false on a failed read, a time-out or a feed larger than the limit.
    bool fetchFeed (juce::String& text) const;

    juce::String getFeedUrl() const;

    // True once the program is to end; asked during the feed read and before the installer starts.
    std::function<bool()> quitRequested = &TerminationSignals::wasReceived;

    int connectionTimeoutMs = 15000;
    int overallTimeoutMs = 60000;
    juce::int64 maxFeedBytes = 4 * 1024 * 1024;

private:
    Result install (const juce::File& archive, const UpdateOffer& offer, juce::Component* centreAround) const;

    juce::String siteRoot;
    juce::File folder;
    juce::String applicationVersion;
};
