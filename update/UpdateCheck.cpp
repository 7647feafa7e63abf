#include "update/UpdateCheck.h"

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

juce::URL UpdateCheck::getFeedUrl() const
{
    return juce::URL (siteRoot + "/files_demos/updates_fwin.xml");
}

bool UpdateCheck::fetchFeed (juce::String& text) const
{
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + overallTimeoutMs;
    auto stream = getFeedUrl().createInputStream (juce::URL::InputStreamOptions (juce::URL::ParameterHandling::inAddress)
                                                      .withConnectionTimeoutMs (connectionTimeoutMs));

    if (stream == nullptr)
        return false;

    juce::MemoryOutputStream body;
    char buffer[1024]; // small reads, so that a trickling server meets the deadline soon

    for (;;)
    {
        if (juce::Time::getMillisecondCounterHiRes() > deadline)
            return false;

        const auto got = stream->read (buffer, (int) sizeof (buffer));

        if (got <= 0)
            break;

        if (body.getDataSize() + (size_t) got > (size_t) maxFeedBytes)
            return false;

        body.write (buffer, (size_t) got);
    }

    // A connection cut or timed out in the middle of the body is a failed read too.
    if (auto* web = dynamic_cast<juce::WebInputStream*> (stream.get()); web != nullptr && web->isError())
        return false;

    text = body.toString();
    return true;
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

    if (dialog.hasDownloaded() && archive.existsAsFile())
        result = UpdateInstaller::install (archive, offer.getFileName(), offer.getAvailableVersion(), applicationVersion) == UpdateInstaller::Outcome::started
                     ? Result::installerStarted
                     : Result::notInstalled;

    window = nullptr;
    return result;
}
