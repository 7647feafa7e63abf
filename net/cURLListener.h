#pragma once

#include <atomic>
#include <cstddef>

class cURLWrapper;

// What a cURLWrapper reports to its owner. Every operation runs on the wrapper's "cURL thread".
// transferStarting and transferFinished reach every listener; the four data operations reach
// only the first listener of the wrapper, and their int results go back to libcurl unchanged.
class cURLListener
{
public:
    // Just before libcurl starts.
    virtual void transferStarting() = 0;

    // Once the transfer is over; when failed, the wrapper's lastError already holds the reason.
    virtual void transferFinished (bool failed) = 0;

    // Non-zero makes libcurl abort the transfer.
    virtual int transferProgress (cURLWrapper* wrapper, double dlTotal, double dlNow, double ulTotal, double ulNow) = 0;

    // Received body bytes; returns the number taken (size x count), anything else fails the transfer.
    virtual int writeData (const char* data, size_t size, size_t count, cURLWrapper* wrapper) = 0;

    // Fills the buffer with upload bytes; returns the number put in, 0 at the end, or CURL_READFUNC_ABORT.
    virtual int readData (char* buffer, size_t size, size_t count, cURLWrapper* wrapper) = 0;

    // One header line, not terminated; returns size x count to go on, anything else fails the transfer.
    virtual int headerReceived (const char* data, size_t size, size_t count, cURLWrapper* wrapper) = 0;

protected:
    // Nothing is ever deleted through a listener pointer.
    ~cURLListener() = default;

    // The four data operations as every requester implements them, on the requester's own
    // abort flag and progress value:
    //
    //     int transferProgress (cURLWrapper* w, double dt, double dn, double ut, double un) override
    //     {
    //         return reportProgress (abortTransfer, progress, w, dt, dn, ut, un);
    //     }
    //     int writeData (const char* d, size_t s, size_t c, cURLWrapper* w) override
    //     {
    //         return writeToOutput (abortTransfer, d, s, c, w);
    //     }
    //     int readData (char* b, size_t s, size_t c, cURLWrapper* w) override
    //     {
    //         return readFromUpload (abortTransfer, b, s, c, w);
    //     }
    //     int headerReceived (const char*, size_t s, size_t c, cURLWrapper*) override
    //     {
    //         return acceptHeader (abortTransfer, s, c);
    //     }
    static int reportProgress (const std::atomic<bool>& abortTransfer,
                               std::atomic<double>& progress,
                               cURLWrapper* wrapper,
                               double dlTotal,
                               double dlNow,
                               double ulTotal,
                               double ulNow);
    static int writeToOutput (const std::atomic<bool>& abortTransfer, const char* data, size_t size, size_t count, cURLWrapper* wrapper);
    static int readFromUpload (const std::atomic<bool>& abortTransfer, char* buffer, size_t size, size_t count, cURLWrapper* wrapper);
    static int acceptHeader (const std::atomic<bool>& abortTransfer, size_t size, size_t count);

public:
    // The fraction of the transfer done: the download's when its announced total is the larger,
    // else the upload's (from the upload stream when the wrapper has one). A chosen total of 0
    // gives NaN, which a progress bar shows as an empty bar without text.
    static double progressFraction (cURLWrapper* wrapper, double dlTotal, double dlNow, double ulTotal, double ulNow);
};
