/*
 * Shared bodies for a listener's four libcurl data operations. Each one checks the caller's abort
 * flag first and, when it is set, answers with that callback's failure value. Otherwise progress
 * becomes one fraction stored in the caller's atomic, and body and upload bytes go through the
 * wrapper's outputStream and uploadStream.
 */
#include "net/cURLListener.h"

#include "net/cURLWrapper.h"

#include <limits>

double cURLListener::progressFraction (cURLWrapper* wrapper, double dlTotal, double dlNow, double ulTotal, double ulNow)
{
    double done = 0.0;
    double total = 0.0;

    // The larger announced total picks the direction. For example, dlTotal 2000, dlNow 500 and
    // ulTotal 0 give 500 / 2000 = 0.25.
    if (dlTotal > ulTotal)
    {
        done = dlNow;
        total = dlTotal;
    }
    else if (wrapper != nullptr && wrapper->uploadStream != nullptr)
    {
        done = static_cast<double> (wrapper->uploadStream->getPosition());
        total = static_cast<double> (wrapper->uploadStream->getTotalLength());
    }
    else
    {
        done = ulNow;
        total = ulTotal;
    }

    // Nothing announced yet (0 of 0): not a number, shown as an empty bar.
    if (total == 0.0)
        return std::numeric_limits<double>::quiet_NaN();

    return done / total;
}

int cURLListener::reportProgress (const std::atomic<bool>& abortTransfer,
                                  std::atomic<double>& progress,
                                  cURLWrapper* wrapper,
                                  double dlTotal,
                                  double dlNow,
                                  double ulTotal,
                                  double ulNow)
{
    if (abortTransfer.load())
        return -1;

    // Relaxed order is enough because the value is read on its own, with no other data ordered by
    // it.
    progress.store (progressFraction (wrapper, dlTotal, dlNow, ulTotal, ulNow), std::memory_order_relaxed);
    return 0;
}

int cURLListener::writeToOutput (const std::atomic<bool>& abortTransfer, const char* data, size_t size, size_t count, cURLWrapper* wrapper)
{
    if (abortTransfer.load())
        return 0;

    const auto bytes = size * count;

    // Without an output stream the body is dropped but counted as taken, so the transfer still
    // succeeds.
    if (wrapper == nullptr || wrapper->outputStream == nullptr)
        return static_cast<int> (bytes);

    if (bytes == 0)
        return 0;

    // -1 differs from size x count, so libcurl fails the transfer on a write error.
    return wrapper->outputStream->write (data, bytes) ? static_cast<int> (bytes) : -1;
}

int cURLListener::readFromUpload (const std::atomic<bool>& abortTransfer, char* buffer, size_t size, size_t count, cURLWrapper* wrapper)
{
    if (abortTransfer.load())
        return CURL_READFUNC_ABORT;

    auto* stream = wrapper != nullptr ? wrapper->uploadStream : nullptr;
    const auto bytes = size * count;

    // Returning 0 tells libcurl the upload has ended, so a stream with no known length sends
    // nothing.
    if (stream == nullptr || stream->getTotalLength() <= 0 || bytes == 0 || stream->getPosition() >= stream->getTotalLength())
        return 0;

    // libcurl's upload buffer is far below 2 GiB; the cap only keeps the int result meaningful.
    const auto wanted = static_cast<int> (juce::jmin (bytes, static_cast<size_t> (std::numeric_limits<int>::max())));
    // A negative read result becomes 0 and likewise ends the upload.
    return juce::jmax (0, stream->read (buffer, wanted));
}

int cURLListener::acceptHeader (const std::atomic<bool>& abortTransfer, size_t size, size_t count)
{
    if (abortTransfer.load())
        return 0;

    return static_cast<int> (size * count);
}
