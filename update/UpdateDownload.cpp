#include "update/UpdateDownload.h"

#include "net/cURLWrapper.h"
#include "platform/FileAppendStream.h"

namespace
{
// An error page's first line fits in this; the rest of a large answer is not read.
constexpr size_t maxFirstLineBytes = 4096;
} // namespace

UpdateDownload::UpdateDownload (juce::File archiveFile, juce::String urlToUse, Listener& listenerToUse)
    : juce::Thread ("Update in progress"),
      archive (std::move (archiveFile)),
      url (std::move (urlToUse)),
      listener (listenerToUse)
{
}

UpdateDownload::~UpdateDownload()
{
    // The exit request stops the attempt in progress; the partial archive is deleted.
    stopThread (-1);
}

bool UpdateDownload::start()
{
    const juce::ScopedLock lock (endOfRunLock);

    if (running || isThreadRunning())
        return false;

    running = true;
    complete = false;
    startThread();
    return true;
}

bool UpdateDownload::cancel()
{
    // Against the end of a run: the call either stops the download or finds it over.
    const juce::ScopedLock lock (endOfRunLock);

    if (! running)
        return false;

    if (isThreadRunning())
    {
        signalThreadShouldExit();
        notify();
    }

    return true;
}

bool UpdateDownload::isRunning() const
{
    return running;
}

bool UpdateDownload::waitForEnd (int timeoutMs)
{
    return waitForThreadToExit (timeoutMs);
}

void UpdateDownload::discard()
{
    if (complete.exchange (false))
        archive.deleteFile();
}

void UpdateDownload::run()
{
    auto ok = download();

    {
        const juce::ScopedLock lock (endOfRunLock);
        // A cancel that came as the last bytes came in wins.
        ok = ok && ! threadShouldExit();
        complete = ok;
        running = false;
    }

    if (! ok)
        archive.deleteFile();

    listener.downloadEnded (ok);
}

bool UpdateDownload::download()
{
    cURLWrapper wrapper;

    if (! wrapper.init() || ! prepare (wrapper))
    {
        listener.downloadCouldNotStart (wrapper.lastError);
        return false;
    }

    abortTransfer = false;
    setStatus ("Connecting to server...");

    for (int number = 1; number <= maxAttempts; ++number)
    {
        const auto end = attempt (wrapper, number);

        if (end != AttemptEnd::retry)
            return end == AttemptEnd::complete;
    }

    return false;
}

bool UpdateDownload::prepare (cURLWrapper& wrapper)
{
    wrapper.addListener (this);

    // No content encoding is asked for: the resume offset counts the bytes as they are stored.
    return wrapper.allowHttpsOnly()
           && wrapper.setOpt (CURLOPT_CONNECTTIMEOUT, 60)
           && wrapper.setOpt (CURLOPT_TIMEOUT, 28800)
           && wrapper.setOpt (CURLOPT_LOW_SPEED_LIMIT, 0)
           && wrapper.setOpt (CURLOPT_FOLLOWLOCATION, 1)
           && wrapper.setOpt (CURLOPT_MAXREDIRS, 5)
           && wrapper.setOpt (CURLOPT_UPLOAD, 0)
           && wrapper.setOpt (CURLOPT_NOBODY, 0)
           && wrapper.setOpt (CURLOPT_HEADER, 0)
           && wrapper.setOpt (CURLOPT_URL, url);
}

UpdateDownload::AttemptEnd UpdateDownload::attempt (cURLWrapper& wrapper, int number)
{
    if (number == 1)
        archive.deleteFile();

    // Unbuffered, every write checked: a full disk fails the attempt, never a short archive.
    auto stream = std::make_unique<FileAppendStream> (archive);

    if (! prepareAttempt (wrapper, number))
    {
        listener.downloadCouldNotStart (wrapper.lastError);
        return AttemptEnd::failed;
    }

    const auto name = archive.getFileName();

    if (number == 1)
        setStatus ("Downloading file " + name);
    else
        setStatus ("Resuming download of file " + name + ", attempt " + juce::String (number) + " of " + juce::String (maxAttempts));

    if (! stream->openedOk())
    {
        setStatus (cannotWriteText());
        return AttemptEnd::retry;
    }

    if (! transfer (wrapper, *stream))
        return AttemptEnd::cancelled;

    if (transferResult < 0)
        return transferFailed (wrapper);

    return checkAnswer (wrapper, std::move (stream), number);
}

bool UpdateDownload::prepareAttempt (cURLWrapper& wrapper, int number)
{
    archiveBytes = number == 1 ? 0 : archive.getSize();
    archiveTooLarge = false;
    archiveWriteFailed = false;
    rangeCheck = RangeAnswerCheck (archiveBytes);

    // libcurl refuses an announced length over what is left (0 would mean no limit).
    return wrapper.setOpt (CURLOPT_MAXFILESIZE_LARGE, juce::jmax ((juce::int64) 1, maxArchiveBytes - archiveBytes))
           && wrapper.setOpt (CURLOPT_RESUME_FROM_LARGE, archiveBytes.load());
}

bool UpdateDownload::transfer (cURLWrapper& wrapper, juce::OutputStream& stream)
{
    wrapper.uploadStream = nullptr;
    wrapper.outputStream = &stream;
    transferEnded = false;
    wrapper.perform();

    const auto cancelled = ! waitForTransferEnd();

    // A cancelled transfer stops at its next callback, which then returns its abort value.
    if (cancelled)
        abortTransfer = true;

    wrapper.waitForThreadToExit (-1);
    wrapper.outputStream = nullptr;
    return ! cancelled;
}

UpdateDownload::AttemptEnd UpdateDownload::transferFailed (cURLWrapper& wrapper)
{
    if (archiveTooLarge)
        setStatus (curl_easy_strerror (CURLE_FILESIZE_EXCEEDED));
    else if (archiveWriteFailed)
        setStatus (cannotWriteText());
    else if (rangeCheck.wasRefused())
        setStatus (curl_easy_strerror (CURLE_RANGE_ERROR));
    else
        setStatus (wrapper.lastError);

    return AttemptEnd::retry;
}

UpdateDownload::AttemptEnd UpdateDownload::checkAnswer (cURLWrapper& wrapper, std::unique_ptr<FileAppendStream> stream, int number)
{
    long code = 0;
    wrapper.getInfo (CURLINFO_RESPONSE_CODE, code);

    if (code != 200 && ! (number > 1 && code == 206))
    {
        setStatus ("Server replied with response code " + juce::String (code));
        return AttemptEnd::failed;
    }

    juce::String contentType;
    wrapper.getInfo (CURLINFO_CONTENT_TYPE, contentType);

    if (! contentType.containsIgnoreCase ("application/download"))
    {
        stream = nullptr;
        const auto firstLine = readFirstLineOfArchive();
        setStatus (firstLine.isNotEmpty() ? firstLine : juce::String ("Server replied with wrong content type code"));
        return AttemptEnd::failed;
    }

    if (! stream->close())
    {
        setStatus (cannotWriteText());
        return AttemptEnd::failed;
    }

    // A range that ends before the file does: the next attempt asks for the rest.
    if (const auto named = rangeCheck.getNamedSize(); named >= 0 && archive.getSize() != named)
    {
        setStatus (curl_easy_strerror (CURLE_PARTIAL_FILE));
        return AttemptEnd::retry;
    }

    return AttemptEnd::complete;
}

bool UpdateDownload::waitForTransferEnd()
{
    // A wake-up left by an earlier transfer or a cancelled run does not end the wait.
    while (! transferEnded)
    {
        if (threadShouldExit())
            return false;

        wait (-1);
    }

    return ! threadShouldExit();
}

juce::String UpdateDownload::readFirstLineOfArchive() const
{
    juce::FileInputStream in (archive);

    if (! in.openedOk())
        return {};

    juce::MemoryBlock head;
    head.setSize (maxFirstLineBytes);
    const auto got = in.read (head.getData(), (int) head.getSize());
    juce::MemoryInputStream start (head.getData(), (size_t) juce::jmax (0, got), false);
    return start.readNextLine().trim();
}

juce::String UpdateDownload::cannotWriteText() const
{
    return "Cannot write file " + archive.getFileName();
}

void UpdateDownload::setStatus (const juce::String& text)
{
    listener.downloadStatusChanged (text);
}

void UpdateDownload::transferStarting()
{
}

void UpdateDownload::transferFinished (bool failed)
{
    transferResult = failed ? -1 : 1;
    transferEnded = true;
    notify();
}

int UpdateDownload::transferProgress (cURLWrapper* wrapper, double dlTotal, double dlNow, double ulTotal, double ulNow)
{
    const auto result = reportProgress (abortTransfer, progress, wrapper, dlTotal, dlNow, ulTotal, ulNow);

    if (result == 0)
        listener.downloadProgressed (progress);

    return result;
}

int UpdateDownload::writeData (const char* data, size_t size, size_t count, cURLWrapper* wrapper)
{
    if (archiveBytes + (juce::int64) (size * count) > maxArchiveBytes)
    {
        archiveTooLarge = true;
        return 0;
    }

    const auto taken = writeToOutput (abortTransfer, data, size, count, wrapper);

    if (taken > 0)
        archiveBytes += taken;
    else if (taken < 0)
        archiveWriteFailed = true;

    return taken;
}

int UpdateDownload::readData (char* buffer, size_t size, size_t count, cURLWrapper* wrapper)
{
    return readFromUpload (abortTransfer, buffer, size, count, wrapper);
}

int UpdateDownload::headerReceived (const char* data, size_t size, size_t count, cURLWrapper*)
{
    // Decided at the end of each response's headers, before any of its body is written.
    if (! rangeCheck.takeLine (data, size * count))
        return 0;

    return acceptHeader (abortTransfer, size, count);
}
