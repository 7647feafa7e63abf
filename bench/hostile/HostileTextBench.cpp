// The largest release notes and account answer the program accepts, built from the patterns
// that cost the most: one line break per "- " and one entity per five bytes. Prints the time of
// each beside python3's str.replace over the same text.

#include "account/AccountForm.h"
#include "update/UpdateFeed.h"
#include "update/UpdateOffer.h"

#include <iostream>

namespace
{
constexpr int maxBytes = 4 << 20;

double secondsSince (double startMs)
{
    return (juce::Time::getMillisecondCounterHiRes() - startMs) / 1000.0;
}

// python3 replacing the same pattern in the same text, from its start to its end.
double pythonSeconds (const juce::String& script)
{
    juce::ChildProcess process;

    if (! process.start (juce::StringArray { "python3", "-c", script }) || ! process.waitForProcessToFinish (60000))
        return -1.0;

    return process.readAllProcessOutput().trim().getDoubleValue();
}

void report (const char* name, double ours, double python)
{
    std::cout << name << ": Ferrowin " << juce::String (ours, 3) << " s, python3 str.replace " << juce::String (python, 3) << " s" << std::endl;
}
} // namespace

int main()
{
    auto ok = true;

    const auto dashes = juce::String::repeatedString ("- ", maxBytes / 2);
    auto start = juce::Time::getMillisecondCounterHiRes();
    UpdateFeed feed;
    const auto read = feed.read ("<updates><product id=\"fwin\"><version>3.0</version><releasenotes>" + dashes + "</releasenotes></product></updates>");
    const UpdateOffer offer (feed, "2.2.2.2");
    const auto feedSeconds = secondsSince (start);
    ok = ok && read && offer.getReleaseNotes().length() == 2 * maxBytes;
    report ("feed, 4 MiB of \"- \"", feedSeconds, pythonSeconds ("import time\nt = '- ' * " + juce::String (maxBytes / 2) + "\ns = time.perf_counter()\nt.replace('- ', '\\r\\n- ')\nprint(time.perf_counter() - s)"));

    const auto amps = juce::String::repeatedString ("&amp;", maxBytes / 5);
    start = juce::Time::getMillisecondCounterHiRes();
    const auto text = AccountForm::decodeAnswer (amps.toRawUTF8(), amps.getNumBytesAsUTF8());
    const auto found = AccountForm::containsMarker (text, "Login_ok");
    const auto answerSeconds = secondsSince (start);
    ok = ok && text.length() == maxBytes / 5 && ! found;
    report ("answer, 4 MiB of \"&amp;\"", answerSeconds, pythonSeconds ("import time\nt = '&amp;' * " + juce::String (maxBytes / 5) + "\ns = time.perf_counter()\nt.replace('&amp;', '&').replace('&quot;', '\"').replace('&gt;', '>').replace('&lt;', '<').replace('&nbsp;', ' ')\nprint(time.perf_counter() - s)"));

    return ok ? 0 : 1;
}
