#pragma once

#include <juce_core/juce_core.h>

// A web proxy beside the local site (tests/site/proxy.py): it answers CONNECT to the loopback
// site with "HTTP/1.1 200 Connection established" and relays the tunnel. While a UseProxy
// object lives, libcurl in this process goes through it (https_proxy), as it does for a user
// behind a company's proxy.
//
//     TestProxy proxy;
//     ASSERT_TRUE (proxy.isRunning()) << proxy.getStartError();
//     {
//         TestProxy::UseProxy use (proxy);
//         ... transfers to the site ...
//     }
//     EXPECT_EQ (proxy.getTunnels().size(), 2);
class TestProxy
{
public:
    TestProxy();
    ~TestProxy();

    bool isRunning() const { return port > 0; }
    juce::String getStartError() const { return startError; }
    juce::String getUrl() const; // "http://127.0.0.1:PORT"

    // The target of every tunnel opened so far ("localhost:PORT"), oldest first.
    juce::StringArray getTunnels() const;

    // Sets https_proxy to the proxy (and clears what would send the site past it); restores the
    // variables when it goes. Only while no transfer runs.
    class UseProxy
    {
    public:
        explicit UseProxy (const TestProxy& proxy);
        ~UseProxy();

    private:
        juce::StringPairArray saved;
        JUCE_DECLARE_NON_COPYABLE (UseProxy)
    };

private:
    juce::ChildProcess process;
    juce::File log;
    juce::String startError;
    int port = 0;

    JUCE_DECLARE_NON_COPYABLE (TestProxy)
};
