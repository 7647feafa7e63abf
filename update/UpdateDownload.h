#pragma once

#include "net/cURLListener.h"
#include "update/RangeAnswerCheck.h"

#include <juce_core/juce_core.h>

#include <atomic>

class cURLWrapper;
class FileAppendStream;

// Downloads the release archive on a thread of its own ("Update in progress"): up to three
// attempts, each later one resuming the partial file, with the range, size and write checks.
// It reports its status texts, its progress and its end to a listener and draws nothing; an
// archive that is not complete at the end is deleted.
class UpdateDownload : private juce::Thread,
                       private cURLListener
{
public:
    // Every call comes from the download's threads, never from the message thread.
    class Listener
    {
    public:
        virtual ~Listener() = default;

        // A text for the status line.
        virtual void downloadStatusChanged (const juce::String& text) = 0;
        // The fraction of the current attempt's transfer done (NaN while its size is unknown).
        virtual void downloadProgressed (double fraction) = 0;
        // The download could not be set up; libcurl's text. The status line is left alone.
        virtual void downloadCouldNotStart (const juce::String& error) = 0;
        // The last call of a run: whether the archive is complete.
        virtual void downloadEnded (bool complete) = 0;
    };

    // The archive is fetched from `url` into `archive`; the listener must outlive this object.
    UpdateDownload (juce::File archive, juce::String url, Listener& listener);

    // Stops a running download and waits for its thread.
    ~UpdateDownload() override;

    // Starts a run from attempt 1; false (and nothing happens) while a run is under way.
    bool start();

    // Stops the running download and returns true; returns false when no run is under way any
    // more, so that a run that has just ended well stays complete.
    bool cancel();

    // True from start() until the run has settled how it ended (its thread may still be returning).
    bool isRunning() const;

    // True while the run's thread has not yet returned.
    using juce::Thread::isThreadRunning;

    // Waits up to the time given for the run's thread to end; true when it has.
    bool waitForEnd (int timeoutMs);

    // True once the latest run has ended with a complete archive, until discard().
    bool isComplete() const noexcept { return complete.load(); }

    // Deletes a complete archive that will not be used.
    void discard();

    const juce::File& getArchive() const noexcept { return archive; }

    static constexpr int maxAttempts = 3;

    // A larger archive fails the attempt with libcurl's "Maximum file size exceeded"; the count
    // includes what earlier attempts wrote. Set before the run starts.
    juce::int64 maxArchiveBytes = juce::int64 (2) * 1024 * 1024 * 1024;

private:
    enum class AttemptEnd
    {
        complete,
        retry, // a failed transfer or a short file: the next attempt resumes
        failed,
        cancelled
    };

    void run() override;
    bool download();
    bool prepare (cURLWrapper& wrapper);
    AttemptEnd attempt (cURLWrapper& wrapper, int number);
    bool prepareAttempt (cURLWrapper& wrapper, int number);
    // False when the download was cancelled meanwhile.
    bool transfer (cURLWrapper& wrapper, juce::OutputStream& stream);
    AttemptEnd transferFailed (cURLWrapper& wrapper);
    AttemptEnd checkAnswer (cURLWrapper& wrapper, std::unique_ptr<FileAppendStream> stream, int number);
    bool waitForTransferEnd();
    juce::String readFirstLineOfArchive() const;
    juce::String cannotWriteText() const;
    void setStatus (const juce::String& text);

    void transferStarting() override;
    void transferFinished (bool failed) override;
    int transferProgress (cURLWrapper* wrapper, double dlTotal, double dlNow, double ulTotal, double ulNow) override;
    int writeData (const char* data, size_t size, size_t count, cURLWrapper* wrapper) override;
    int readData (char* buffer, size_t size, size_t count, cURLWrapper* wrapper) override;
    int headerReceived (const char* data, size_t size, size_t count, cURLWrapper* wrapper) override;

    const juce::File archive;
    const juce::String url;
    Listener& listener;

    juce::CriticalSection endOfRunLock;
    std::atomic<bool> running { false };
    std::atomic<bool> complete { false };

    int transferResult = 0;
    std::atomic<bool> transferEnded { false };
    std::atomic<bool> abortTransfer { false };
    std::atomic<double> progress { 0.0 };
    std::atomic<juce::int64> archiveBytes { 0 };
    std::atomic<bool> archiveTooLarge { false };
    std::atomic<bool> archiveWriteFailed { false };
    RangeAnswerCheck rangeCheck;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UpdateDownload)
};
