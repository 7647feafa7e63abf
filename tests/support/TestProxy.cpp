/*
 * Runs the proxy script as a child process that logs each tunnel to a temporary JSON-lines file,
 * and reads the port from the first line the script prints. getTunnels collects the "target" of
 * every log line that parses as an object. UseProxy clears and saves the proxy environment
 * variables and points https_proxy at the proxy; its destructor clears them again and restores
 * what it saved.
 */
#include "tests/support/TestProxy.h"

#include "tests/support/TestSite.h"

#include <cstdlib>

namespace
{
// no_proxy is on the list so that a saved exemption cannot send the loopback site past the proxy.
const char* const proxyVariables[] = { "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY" };
} // namespace

TestProxy::TestProxy()
{
    log = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("ferrowin-proxy", ".jsonl", false);
    const juce::StringArray command { "python3", FERROWIN_PROXY_SCRIPT, "--log", log.getFullPathName() };

    if (! process.start (command, juce::ChildProcess::wantStdOut))
    {
        startError = "cannot start " + command.joinIntoString (" ");
        return;
    }

    // The proxy prints its port on its first line.
    const auto output = TestSite::readFirstLine (process);
    // Output that is not a number gives 0, which isRunning and the check below treat as a failed
    // start.
    port = output.trim().getIntValue();

    if (port <= 0)
        startError = "the proxy did not start: " + output;
}

TestProxy::~TestProxy()
{
    process.kill();
    log.deleteFile();
}

juce::String TestProxy::getUrl() const
{
    return "http://127.0.0.1:" + juce::String (port);
}

juce::StringArray TestProxy::getTunnels() const
{
    juce::StringArray targets;
    juce::StringArray lines;
    // Lines that do not parse as an object, such as a line still being written, are skipped.
    lines.addLines (log.loadFileAsString());

    for (const auto& line : lines)
        if (auto entry = juce::JSON::parse (line); entry.isObject())
            targets.add (entry["target"].toString());

    return targets;
}

TestProxy::UseProxy::UseProxy (const TestProxy& proxy)
{
    for (const auto* name : proxyVariables)
    {
        // Only variables that were set are saved, so the destructor leaves the others unset.
        if (const auto* value = std::getenv (name))
            saved.set (name, value);

        ::unsetenv (name);
    }

    ::setenv ("https_proxy", proxy.getUrl().toRawUTF8(), 1);
}

TestProxy::UseProxy::~UseProxy()
{
    for (const auto* name : proxyVariables)
        ::unsetenv (name);

    for (const auto& name : saved.getAllKeys())
        ::setenv (name.toRawUTF8(), saved[name].toRawUTF8(), 1);
}
