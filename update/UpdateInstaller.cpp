/*
 * Turns a downloaded archive into a started installer. It unpacks the archive into a fresh private
 * folder, deletes the archive, and has the feed-given installer name and the unpacked files
 * checked by ReleaseTrust against the offered and running versions. It then checks once more for a
 * quit request before marking the installer executable and launching it detached. Every failure
 * after the folder is made deletes the folder; describeFailure gives the user's text for the
 * failures that are reported.
 */
#include "update/UpdateInstaller.h"

#include "platform/PrivateTempFolder.h"
#include "platform/ProcessLauncher.h"
#include "update/ReleaseTrust.h"
#include "update/UpdateOffer.h"

UpdateInstaller::Outcome UpdateInstaller::install (const juce::File& archive,
                                                   const juce::String& fileName,
                                                   const juce::String& offeredVersion,
                                                   const juce::String& runningVersion,
                                                   juce::int64 maxUnpackedBytes,
                                                   const std::function<bool()>& quitRequested)
{
    const auto folder = PrivateTempFolder::createFreshFolder (archive.getParentDirectory(), "unpacked-");

    // No folder could be made; the archive is left in place.
    if (! folder.isDirectory())
        return Outcome::extractionFailed;

    juce::Array<juce::File> made;

    if (! UpdateArchive::extract (archive, folder, made, maxUnpackedBytes))
    {
        folder.deleteRecursively();
        return Outcome::extractionFailed;
    }

    // The archive is deleted only after a successful unpack, so a failed unpack leaves it on disk.
    archive.deleteFile();

    const auto installer = folder.getChildFile (fileName);

    // The installer's name comes from the feed.
    if (! UpdateOffer::isPlainFileName (fileName)
        || ReleaseTrust::check (folder, made, fileName, offeredVersion, runningVersion) != ReleaseTrust::Verdict::trusted)
    {
        folder.deleteRecursively();
        return Outcome::notValidlySigned;
    }

    // Unpacking a large release takes a while, during which the user may have asked to quit.
    if (quitRequested != nullptr && quitRequested())
    {
        folder.deleteRecursively();
        return Outcome::quitRequested;
    }

    if (! installer.setExecutePermission (true) || ! ProcessLauncher::startDetached (installer.getFullPathName(), {}))
    {
        folder.deleteRecursively();
        return Outcome::startFailed;
    }

    // The folder is kept on success, since the detached installer runs from it.
    PrivateTempFolder::keepInstanceFolder();
    return Outcome::started;
}

juce::String UpdateInstaller::describeFailure (Outcome outcome)
{
    switch (outcome)
    {
        case Outcome::extractionFailed:
            return "The downloaded release could not be unpacked, so nothing was installed.";
        case Outcome::notValidlySigned:
            return "The downloaded release could not be verified, so nothing was installed.";
        case Outcome::startFailed:
            return "The downloaded release could not be started, so nothing was installed.";
        // These two outcomes give an empty text, and no box is shown for them.
        case Outcome::started:
        case Outcome::quitRequested:
            break;
    }

    return {};
}
