// The update feed as the update check reads it: the fetched bytes as text, the feed read from it,
// and the offer built for a release and for a beta.
#include "platform/TextFromBytes.h"
#include "update/UpdateFeed.h"
#include "update/UpdateOffer.h"

extern "C" int LLVMFuzzerTestOneInput (const juce::uint8* data, size_t size)
{
    const auto text = TextFromBytes::decode (data, size);
    UpdateFeed feed;

    if (! feed.read (text))
        return 0;

    for (const auto* version : { "2.2.2.2", "2.2.2.2 beta 3" })
    {
        const UpdateOffer offer (feed, version);
        offer.isUpdateAvailable();
        offer.getNoticeText();
    }

    return 0;
}
