// Downloads a 512 MiB file from the local site with cURLWrapper into a juce::FileOutputStream,
// and the same file with the curl command-line tool, and prints both throughputs, their ratio
// and this process's peak memory. Fails only when a transfer fails.
// Run under tests/support/runtest --site (ctest does).

#include "net/cURLListener.h"
#include "net/cURLWrapper.h"
#include "tests/support/TestSite.h"

#include <sys/resource.h>

#include <cstdio>

namespace
{
constexpr juce::int64 fileSize = 512LL * 1024 * 1024;
const juce::String fileName = "Ferrowin_bench.zip";

class DownloadListener : public cURLListener
{
public:
    void transferStarting() override {}
    void transferFinished (bool failed) override
    {
        result = failed ? -1 : 1;
        ended.signal();
    }
    int transferProgress (cURLWrapper* w, double dt, double dn, double ut, double un) override
    {
        return reportProgress (abortTransfer, progress, w, dt, dn, ut, un);
    }
    int writeData (const char* d, size_t s, size_t c, cURLWrapper* w) override { return writeToOutput (abortTransfer, d, s, c, w); }
    int readData (char* b, size_t s, size_t c, cURLWrapper* w) override { return readFromUpload (abortTransfer, b, s, c, w); }
    int headerReceived (const char*, size_t s, size_t c, cURLWrapper*) override { return acceptHeader (abortTransfer, s, c); }

    std::atomic<bool> abortTransfer { false };
    std::atomic<double> progress { 0.0 };
    std::atomic<int> result { 0 };
    juce::WaitableEvent ended;
};

double peakMegabytes (int who)
{
    rusage usage {};
    getrusage (who, &usage);
    return (double) usage.ru_maxrss / 1024.0; // kilobytes on Linux
}

double megabytesPerSecond (juce::int64 bytes, double seconds)
{
    return seconds > 0.0 ? (double) bytes / (1024.0 * 1024.0) / seconds : 0.0;
}

// Seconds from the start until the file is closed, as the update download does it, or a negative
// value when the download failed. (The stream is deleted, not flushed: JUCE's flush() would also
// sync the file to disk, which the curl tool does not do either.)
double downloadWithWrapper (const juce::String& url, const juce::File& target, juce::String& error)
{
    DownloadListener listener;
    auto stream = std::make_unique<juce::FileOutputStream> (target, 32768);
    auto wrapper = std::make_unique<cURLWrapper>();

    if (! stream->openedOk() || ! wrapper->init())
    {
        error = "cannot prepare the download: " + wrapper->lastError;
        return -1.0;
    }

    wrapper->addListener (&listener);
    wrapper->setOpt (CURLOPT_URL, url);
    wrapper->setOpt (CURLOPT_FOLLOWLOCATION, 1);
    wrapper->outputStream = stream.get();

    const auto start = juce::Time::getMillisecondCounterHiRes();
    wrapper->perform();
    listener.ended.wait (-1);
    wrapper->waitForThreadToExit (-1);
    stream.reset();
    const auto seconds = (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;

    long code = 0;
    wrapper->getInfo (CURLINFO_RESPONSE_CODE, code);

    if (listener.result != 1 || code != 200)
    {
        error = "cURLWrapper: " + wrapper->lastError + " (status " + juce::String (code) + ")";
        return -1.0;
    }

    return seconds;
}

double downloadWithCurl (const juce::String& url, const juce::File& target, juce::String& error)
{
    juce::ChildProcess curl;
    const auto start = juce::Time::getMillisecondCounterHiRes();

    if (! curl.start (juce::StringArray { "curl", "--silent", "--show-error", "--fail", "--output", target.getFullPathName(), url }, juce::ChildProcess::wantStdErr))
    {
        error = "cannot start curl";
        return -1.0;
    }

    const auto output = curl.readAllProcessOutput();
    curl.waitForProcessToFinish (-1);
    const auto seconds = (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;

    if (curl.getExitCode() != 0)
    {
        error = "curl: " + output.trim();
        return -1.0;
    }

    return seconds;
}
} // namespace

int main()
{
    TestSite site;

    if (! site.isRunning())
    {
        std::fprintf (stderr, "%s\n", site.getStartError().toRawUTF8());
        return 1;
    }

    // The site makes the bytes as it sends them; no source file exists.
    site.setDownload (fileName, TestSite::Download::generated (fileSize));
    const auto url = site.getUrl ("/get_update.php?f=" + fileName);
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("ferrowin-bench", {}, false);
    folder.createDirectory();
    const auto ours = folder.getChildFile ("wrapper.zip");
    const auto theirs = folder.getChildFile ("curl.zip");

    // Two rounds, each tool in turn; the faster run of each counts.
    juce::String error;
    double curlSeconds = 1.0e9, wrapperSeconds = 1.0e9;

    for (int round = 0; round < 2 && error.isEmpty(); ++round)
    {
        const auto curlTime = downloadWithCurl (url, theirs, error);
        const auto curlSize = theirs.getSize();
        theirs.deleteFile();

        const auto wrapperTime = error.isEmpty() ? downloadWithWrapper (url, ours, error) : -1.0;
        const auto wrapperSize = ours.getSize();
        ours.deleteFile();

        if (error.isEmpty() && (curlSize != fileSize || wrapperSize != fileSize))
            error = "sizes: curl " + juce::String (curlSize) + ", cURLWrapper " + juce::String (wrapperSize) + ", expected " + juce::String (fileSize);

        curlSeconds = juce::jmin (curlSeconds, curlTime);
        wrapperSeconds = juce::jmin (wrapperSeconds, wrapperTime);
    }

    folder.deleteRecursively();

    if (error.isNotEmpty())
    {
        std::fprintf (stderr, "download failed: %s\n", error.toRawUTF8());
        return 1;
    }

    const auto wrapperRate = megabytesPerSecond (fileSize, wrapperSeconds);
    const auto curlRate = megabytesPerSecond (fileSize, curlSeconds);

    std::printf ("download of %lld MiB over HTTPS from the local site\n", (long long) (fileSize >> 20));
    std::printf ("  cURLWrapper -> FileOutputStream: %8.1f MiB/s (best of 2: %.2f s)\n", wrapperRate, wrapperSeconds);
    std::printf ("  curl command-line tool:          %8.1f MiB/s (best of 2: %.2f s)\n", curlRate, curlSeconds);
    std::printf ("  ratio cURLWrapper / curl:        %8.2f (goal >= 0.90)\n", curlRate > 0.0 ? wrapperRate / curlRate : 0.0);
    std::printf ("  peak memory of this process:     %8.1f MiB (goal < 64)\n", peakMegabytes (RUSAGE_SELF));
    std::printf ("  peak memory of curl:             %8.1f MiB\n", peakMegabytes (RUSAGE_CHILDREN));
    return 0;
}
