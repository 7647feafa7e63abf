/*
 * Times the sign-in two ways, 25 rounds each, against the local test site. One way is a simulated
 * press of the SigninComponent's "new button" in a real window; the other is the same login POST
 * by a new curl process. Setup points the settings at the site and stores the account's name and
 * protected password, so the button can sign in without typing. Each round checks that the site
 * saw exactly one more login request and that no alert is left. The median, best and worst of each
 * series are then printed, with the difference of the medians.
 */
#include <gtest/gtest.h>

#include "account/SigninComponent.h"
#include "app/SettingsStore.h"
#include "style/QuorvelLookAndFeel.h"
#include "tests/account/AccountTestSupport.h"
#include "tests/support/TestSite.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace
{
namespace ts = AccountTestSupport;

// With 25 times, summarise takes the median from index 12, the 13th of the sorted values.
constexpr int rounds = 25;

using Clock = std::chrono::steady_clock;

double millisecondsSince (Clock::time_point start)
{
    return std::chrono::duration<double, std::milli> (Clock::now() - start).count();
}

struct Figures
{
    double median, best, worst;
};

// Takes the vector by value and sorts that copy; it needs at least one time. For an even count,
// the median is the upper of the two middle values.
Figures summarise (std::vector<double> times)
{
    std::sort (times.begin(), times.end());
    return { times[times.size() / 2], times.front(), times.back() };
}

void print (const char* what, const Figures& f)
{
    std::printf ("%-44s median %7.2f ms   best %7.2f ms   worst %7.2f ms\n", what, f.median, f.best, f.worst);
}
} // namespace

TEST (SigninBench, StartToEndOfSigninBesideCurl)
{
    ts::useScratchHome();
    juce::Desktop::getInstance().setDefaultLookAndFeel (QuorvelLookAndFeel::getInstance());

    TestSite site;
    ASSERT_TRUE (site.isRunning()) << site.getStartError();
    site.addAccount ("joe@example.com", "secret");
    SettingsStore::getInstance()->getSettingsFile().setValue ("siteroot", site.getRootUrl());
    SettingsStore::getInstance()->getSettingsFile().setValue ("username", "joe@example.com");
    SettingsStore::getInstance()->setProtectedValue ("password", "secret");

    juce::DocumentWindow window ("Quorvel Ferrowin", juce::Colours::white, 0, false);
    window.setUsingNativeTitleBar (true);
    auto* panel = new SigninComponent (nullptr);
    window.setContentOwned (panel, true);
    window.centreWithSize (500, 300);
    window.addToDesktop();
    window.setVisible (true);
    ASSERT_TRUE (ts::waitUntil ([&]
                                { return window.isShowing(); }));
    // The condition never holds, so this only lets time pass before the first press.
    ts::waitUntil ([]
                   { return false; },
                   200);

    juce::Button* start = nullptr;

    // Only direct children are searched, and the last one with that name wins. dynamic_cast gives
    // nullptr when it is not a Button, which the ASSERT_NE below catches.
    for (auto* child : panel->getChildren())
        if (child->getName() == "new button")
            start = dynamic_cast<juce::Button*> (child);

    ASSERT_NE (start, nullptr);
    ASSERT_TRUE (start->isEnabled());

    // The same request by the curl tool: a new process, connection and TLS session each time.
    const auto cookies = ts::useScratchHome().getChildFile ("curl-cookies");
    // The e-mail is form-encoded ("%40" for "@"), and "--proto =https" allows no other protocol.
    // The cookie jar goes under the scratch home, which ts::useScratchHome gives here.
    const juce::StringArray curlCommand { "curl", "--silent", "--show-error", "--proto", "=https", "--location", "--cookie-jar", cookies.getFullPathName(), "--data", "email_address=joe%40example.com&password=secret", site.getUrl ("/wordpress/quorvel_login.php") };

    std::vector<double> program, tool;
    int curlFailures = 0;

    for (int round = 0; round < rounds; ++round)
    {
        // The count is taken before the click, so the ASSERT_EQ after it proves the click made
        // exactly one request.
        const auto logins = site.getRequests ("/wordpress/quorvel_login.php").size();

        // A press of "Start" as the window system delivers it: the sign-in runs to its end
        // inside the click, behind its progress alert.
        auto began = Clock::now();
        ts::click (*start, { 45, 16 });
        program.push_back (millisecondsSince (began));
        ASSERT_EQ (site.getRequests ("/wordpress/quorvel_login.php").size(), logins + 1);
        ASSERT_TRUE (ts::visibleAlerts().isEmpty()) << "the sign-in failed";

        began = Clock::now();
        juce::ChildProcess curl;
        const bool ran = curl.start (curlCommand);
        // Output is read only when the process started, and the wait is bounded at 10 s. The time
        // is recorded even when curl fails.
        const auto output = ran ? curl.readAllProcessOutput() : juce::String();
        curl.waitForProcessToFinish (10000);
        tool.push_back (millisecondsSince (began));

        // A failed curl run is only counted and reported, not asserted, so its time still enters
        // the series.
        if (! ran || curl.getExitCode() != 0 || ! output.contains ("Login_ok"))
            ++curlFailures;
    }

    std::printf ("\nSign-in against the local HTTPS site, %d rounds each (connection and TLS set up every time)\n", rounds);
    const auto ours = summarise (program);
    const auto theirs = summarise (tool);
    print ("Ferrowin: press of \"Start\" to end of sign-in", ours);
    print ("curl tool: same POST (process start included)", theirs);
    // A positive difference means the program's median is slower than curl's.
    std::printf ("difference of the medians: %+.2f ms (goal: within 20 ms of curl)\n", ours.median - theirs.median);

    if (curlFailures > 0)
        std::printf ("note: curl failed %d times\n", curlFailures);

    std::fflush (stdout);
    // Resets both singletons that the test set at its start.
    SettingsStore::deleteInstance();
    juce::Desktop::getInstance().setDefaultLookAndFeel (nullptr);
}
