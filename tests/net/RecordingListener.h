#pragma once

#include "net/cURLListener.h"
#include "net/cURLWrapper.h"

#include <functional>

// A listener that records what it is told, with the thread it was told on, and behaves as the
// program's requesters do (the shared listener bodies on its own abort flag and progress value).
class RecordingListener : public cURLListener
{
public:
    explicit RecordingListener (juce::String nameToUse = "listener");
    virtual ~RecordingListener() = default;

    void transferStarting() override;
    void transferFinished (bool failed) override;
    int transferProgress (cURLWrapper* wrapper, double dlTotal, double dlNow, double ulTotal, double ulNow) override;
    int writeData (const char* data, size_t size, size_t count, cURLWrapper* wrapper) override;
    int readData (char* buffer, size_t size, size_t count, cURLWrapper* wrapper) override;
    int headerReceived (const char* data, size_t size, size_t count, cURLWrapper* wrapper) override;

    // Call before each perform; waitForEnd then waits for that transfer's transferFinished.
    void expectTransfer();
    bool waitForEnd (int milliseconds = 20000);

    // "starting", "progress", "write", "read", "header", "finished" or "failed", in order.
    juce::StringArray getEvents() const;
    // The events, with runs of the same event folded into one.
    juce::StringArray getFoldedEvents() const;
    juce::StringArray getThreadNames() const;
    juce::StringArray getHeaders() const;
    int count (const juce::String& event) const;
    juce::String getErrorAtEnd() const;

    // Called at the start of each operation (on the transfer thread) before the normal body.
    std::function<void (const juce::String& event, cURLWrapper* wrapper)> onEvent;
    // Called inside transferFinished, after the recording and before the end is signalled.
    std::function<void (bool failed)> onFinished;

    // When set, transferFinished notes the wrapper's lastError and response code (which also shows
    // that the handle is still there when the end is reported).
    cURLWrapper* watched = nullptr;

    std::atomic<bool> abortTransfer { false };
    std::atomic<double> progress { 0.0 };
    std::atomic<int> responseCodeAtEnd { -1 };
    std::atomic<juce::int64> bytesWritten { 0 };

    using cURLListener::acceptHeader;
    using cURLListener::readFromUpload;
    using cURLListener::reportProgress;
    using cURLListener::writeToOutput;

private:
    void record (const juce::String& event, cURLWrapper* wrapper);

    juce::String name;
    mutable juce::CriticalSection lock;
    juce::StringArray events, threadNames, headers;
    juce::String errorAtEnd;
    juce::WaitableEvent ended { true };

    JUCE_DECLARE_NON_COPYABLE (RecordingListener)
};
