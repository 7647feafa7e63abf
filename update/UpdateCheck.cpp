#include "update/UpdateCheck.h"

#include "net/cURLListener.h"
#include "net/cURLWrapper.h"
#include "platform/TextFromBytes.h"
#include "update/UpdateDialog.h"
#include "update/UpdateDialogWindow.h"
#include "update/UpdateFeed.h"
#include "update/UpdateInstaller.h"
#include "update/UpdateOffer.h"

UpdateCheck::UpdateCheck (juce::String siteRootToUse, juce::File folderToUse, juce::String version)
    : siteRoot (std::move (siteRootToUse)),
      folder (std::move (folderToUse)),
      applicationVersion (std::move (version))
{
}

juce::String UpdateCheck::getFeedUrl() const
{
    return siteRoot + "/files_demos/updates_fwin.xml";
}

namespace
{
// Collects the feed's body up to a limit and tells the waiting thread when the transfer is over.
class FeedTransfer : public cURLListener
{
public:
    explicit FeedTransfer (juce::int64 limit) : maxBytes (limit) {}

    void transferStarting() override {}

    void transferFinished (bool failed) override
    {
        succeeded = ! failed;
        ended.signal();
    }

    int transferProgress (cURLWrapper* w, double dlTotal, double dlNow, double ulTotal, double ulNow) override
    {
        return reportProgress (abortTransfer, progress, w, dlTotal, dlNow, ulTotal, ulNow);
    }

    int writeData (const char* data, size_t size, size_t count, cURLWrapper* w) override
    {
        if ((juce::int64) (body.getDataSize() + size * count) > maxBytes)
            return 0;

        return writeToOutput (abortTransfer, data, size, count, w);
    }

    int readData (char* buffer, size_t size, size_t count, cURLWrapper* w) override
    {
        return readFromUpload (abortTransfer, buffer, size, count, w);
    }

    int headerReceived (const char*, size_t size, size_t count, cURLWrapper*) override
    {
        return acceptHeader (abortTransfer, size, count);
    }

    juce::MemoryOutputStream body;
    juce::WaitableEvent ended;
    std::atomic<bool> succeeded { false };
    std::atomic<bool> abortTransfer { false };

private:
    const juce::int64 maxBytes;
    std::atomic<double> progress { 0.0 };
};

// The user asked for this update: say why it is not installed. The box opens once the caller's
// message loop runs again, so that it comes up in front of a main window built after the check
// instead of behind it, and the window is not held back meanwhile. Not while the program quits.
void showNotInstalled (const juce::String& message, juce::Component* centreAround)
{
    juce::MessageManager::callAsync ([message, near = juce::Component::SafePointer<juce::Component> (centreAround)]
                                     {
                                         if (! juce::MessageManager::getInstance()->hasStopMessageBeenSent())
                                             juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Error!", message, "OK", near.getComponent(), nullptr); });
}
} // namespace

bool UpdateCheck::fetchFeed (juce::String& text) const
{
    FeedTransfer transfer (maxFeedBytes);
    // Declared after the listener, so that it is deleted first and its thread is over by then.
    cURLWrapper wrapper;

    if (! wrapper.init())
        return false;

    wrapper.addListener (&transfer);

    const auto ready = wrapper.allowHttpsOnly()
                       && wrapper.setOpt (CURLOPT_FOLLOWLOCATION, 1)
                       && wrapper.setOpt (CURLOPT_MAXREDIRS, 5)
                       && wrapper.setOpt (CURLOPT_CONNECTTIMEOUT_MS, connectionTimeoutMs)
                       && wrapper.setOpt (CURLOPT_TIMEOUT_MS, overallTimeoutMs)
                       && wrapper.setOpt (CURLOPT_MAXFILESIZE_LARGE, maxFeedBytes)
                       && wrapper.setOpt (CURLOPT_URL, getFeedUrl());

    if (! ready)
        return false;

    wrapper.outputStream = &transfer.body;
    wrapper.perform();

    // libcurl keeps to the overall limit; the margin only guards against a transfer that does
    // not. A termination signal ends the wait at once, so that the quit is not held back.
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + overallTimeoutMs + 5000;

    while (! transfer.ended.wait (50))
    {
        if (quitRequested() || juce::Time::getMillisecondCounterHiRes() > deadline)
        {
            transfer.abortTransfer = true;
            break;
        }
    }

    wrapper.waitForThreadToExit (-1);

    if (! transfer.succeeded)
        return false;

    text = TextFromBytes::decode (transfer.body.getData(), transfer.body.getDataSize());
    return true;
}

UpdateCheck::Result UpdateCheck::install (const juce::File& archive, const UpdateOffer& offer, juce::Component* centreAround) const
{
    const auto outcome = UpdateInstaller::install (archive, offer.getFileName(), offer.getAvailableVersion(), applicationVersion, UpdateArchive::maxUnpackedBytes, quitRequested);

    if (outcome == UpdateInstaller::Outcome::started)
        return Result::installerStarted;

    if (outcome == UpdateInstaller::Outcome::quitRequested)
        return Result::quitRequested;

    showNotInstalled (UpdateInstaller::describeFailure (outcome), centreAround);
    return Result::notInstalled;
}

UpdateCheck::Result UpdateCheck::run (juce::PropertySet& settings, juce::Component* centreAround)
{
    juce::String feedText;
    UpdateFeed feed;

    if (! fetchFeed (feedText) || ! feed.read (feedText))
        return Result::feedNotRead;

    const UpdateOffer offer (feed, applicationVersion);
    settings.setValue ("lastchecked", juce::String (juce::Time::currentTimeMillis()));

    if (! offer.isUpdateAvailable() || ! folder.isDirectory())
        return Result::noUpdate;

    const auto archive = folder.getChildFile (offer.getFileName() + ".zip");

    if (archive.exists())
        archive.deleteFile();

    UpdateDialog dialog (offer.getNoticeText(), offer.getFileName(), archive, siteRoot);
    auto window = std::make_unique<UpdateDialogWindow>();
    window->setContentNonOwned (&dialog, true);
    window->centreAroundComponent (centreAround, window->getWidth(), window->getHeight());
    window->setVisible (true);
    window->runModalLoop();

    auto result = Result::notDownloaded;

    // A signal that ended the dialog just after a good download quits as the close button does:
    // the archive goes with the run's private folder.
    if (dialog.hasDownloaded() && quitRequested())
        result = Result::quitRequested;
    else if (dialog.hasDownloaded())
        result = install (archive, offer, centreAround);

    window = nullptr;
    return result;
}
