/*
 * Records each callback as an event string, together with the calling thread's name, under one
 * lock, then hands the call to the cURLListener bodies with this listener's abortTransfer and
 * progress. Tests therefore see both the order of the calls and libcurl's real refusals.
 * transferFinished takes a snapshot of the watched wrapper and then signals ended, which
 * waitForEnd blocks on; expectTransfer must reset that event before each perform. The getters
 * return copies taken under the lock, so the test thread works on its own copy while the transfer
 * thread goes on adding.
 */
#include "tests/net/RecordingListener.h"

RecordingListener::RecordingListener (juce::String nameToUse)
    : name (std::move (nameToUse))
{
}

// The lock is released before onEvent runs, so a hook that reads count already sees its own event.
void RecordingListener::record (const juce::String& event, cURLWrapper* wrapper)
{
    auto* thread = juce::Thread::getCurrentThread();

    {
        const juce::ScopedLock sl (lock);
        events.add (event);
        // Each thread name is kept once; a caller that isn't a juce::Thread gets a placeholder, so
        // a callback from a foreign thread still shows up.
        threadNames.addIfNotAlreadyThere (thread != nullptr ? thread->getThreadName() : juce::String ("(not a juce::Thread)"));
    }

    if (onEvent)
        onEvent (event, wrapper);
}

void RecordingListener::expectTransfer()
{
    // ended is built manual-reset (true), so it stays signalled after a transfer ends; without
    // this reset waitForEnd would return at once for the next transfer.
    ended.reset();
}

void RecordingListener::transferStarting()
{
    record ("starting", nullptr);
}

void RecordingListener::transferFinished (bool failed)
{
    if (watched != nullptr)
    {
        {
            const juce::ScopedLock sl (lock);
            // Taken before the event is recorded and signalled, so a waiter that wakes finds this
            // end's values.
            errorAtEnd = watched->lastError;
        }

        long code = 0;
        // -2 marks a getInfo that failed, apart from the -1 that means no wrapper was watched.
        responseCodeAtEnd = watched->getInfo (CURLINFO_RESPONSE_CODE, code) ? (int) code : -2;
    }

    record (failed ? "failed" : "finished", nullptr);

    if (onFinished)
        onFinished (failed);

    // Signalled last, after onFinished, so a waiter sees every effect of the end.
    ended.signal();
}

int RecordingListener::transferProgress (cURLWrapper* wrapper, double dlTotal, double dlNow, double ulTotal, double ulNow)
{
    record ("progress", wrapper);
    return reportProgress (abortTransfer, progress, wrapper, dlTotal, dlNow, ulTotal, ulNow);
}

int RecordingListener::writeData (const char* data, size_t size, size_t count, cURLWrapper* wrapper)
{
    record ("write", wrapper);
    const auto result = writeToOutput (abortTransfer, data, size, count, wrapper);

    // Only positive results count; a refused write returns 0 and adds nothing.
    if (result > 0)
        bytesWritten += result;

    return result;
}

int RecordingListener::readData (char* buffer, size_t size, size_t count, cURLWrapper* wrapper)
{
    record ("read", wrapper);
    return readFromUpload (abortTransfer, buffer, size, count, wrapper);
}

int RecordingListener::headerReceived (const char* data, size_t size, size_t count, cURLWrapper* wrapper)
{
    {
        const juce::ScopedLock sl (lock);
        // size × count bytes; trimEnd drops the line ending, so a header compares with plain text.
        headers.add (juce::String::fromUTF8 (data, (int) (size * count)).trimEnd());
    }

    record ("header", wrapper);
    return acceptHeader (abortTransfer, size, count);
}

bool RecordingListener::waitForEnd (int milliseconds)
{
    return ended.wait (milliseconds);
}

juce::StringArray RecordingListener::getEvents() const
{
    const juce::ScopedLock sl (lock);
    return events;
}

juce::StringArray RecordingListener::getFoldedEvents() const
{
    juce::StringArray folded;

    // Only neighbouring repeats fold: starting, progress, progress, write, progress becomes
    // starting, progress, write, progress.
    for (const auto& event : getEvents())
        if (folded.isEmpty() || folded[folded.size() - 1] != event)
            folded.add (event);

    return folded;
}

juce::StringArray RecordingListener::getThreadNames() const
{
    const juce::ScopedLock sl (lock);
    return threadNames;
}

juce::StringArray RecordingListener::getHeaders() const
{
    const juce::ScopedLock sl (lock);
    return headers;
}

int RecordingListener::count (const juce::String& event) const
{
    const juce::ScopedLock sl (lock);
    int n = 0;

    for (const auto& e : events)
        if (e == event)
            ++n;

    return n;
}

juce::String RecordingListener::getErrorAtEnd() const
{
    const juce::ScopedLock sl (lock);
    return errorAtEnd;
}
