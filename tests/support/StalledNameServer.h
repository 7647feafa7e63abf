#pragma once

#include <juce_core/juce_core.h>

// The name servers of runtest --site, which read every query and never answer: a lookup of
// getName() stalls as on a dead network (glibc gives up after 20 s).
namespace StalledNameServer
{
// A name that only these servers are asked about; empty when the test runs without them.
inline juce::String getName()
{
    return juce::SystemStats::getEnvironmentVariable ("FERROWIN_STALLED_NAME", {});
}

// The number of queries they have read so far: a lookup has begun once it grows.
inline int getQueriesRead()
{
    const juce::File log (juce::SystemStats::getEnvironmentVariable ("FERROWIN_STALLED_DNS_LOG", {}));
    juce::StringArray lines;
    log.readLines (lines);
    lines.removeEmptyStrings();
    return lines.size();
}

// A site root on that name; nothing is ever reached there.
inline juce::String getSiteRoot (int port)
{
    return "https://" + getName() + ":" + juce::String (port);
}
} // namespace StalledNameServer
