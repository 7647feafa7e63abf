#include "net/cURLWrapper.h"

#include "net/cURLListener.h"

#include <csignal>
#include <cstdint>
#include <mutex>

namespace
{
// libcurl is told not to use signals (CURLOPT_NOSIGNAL), as a threaded program must, so a peer
// that closes its end while we write must not kill the process with SIGPIPE.
void prepareProcessOnce()
{
    static std::once_flag once;
    std::call_once (once,
                    []
                    {
                        curl_global_init (CURL_GLOBAL_ALL);
                        std::signal (SIGPIPE, SIG_IGN);
                    });
}

// The listeners answer with 32-bit ints (-1, CURL_READFUNC_ABORT, ...); libcurl expects size_t.
// The conversion keeps the 32-bit value, so -1 reaches libcurl as 0xFFFFFFFF.
size_t toCurlSize (int result)
{
    return static_cast<size_t> (static_cast<uint32_t> (result));
}

bool isOffsetOption (CURLoption option)
{
    return option >= CURLOPTTYPE_OFF_T && option < CURLOPTTYPE_BLOB;
}
} // namespace

cURLWrapper::cURLWrapper()
    : juce::Thread ("cURL thread")
{
}

cURLWrapper::~cURLWrapper()
{
    // The progress callback sees the exit request and aborts the transfer at its next report.
    if (isThreadRunning())
    {
        signalThreadShouldExit();
        stopThread (-1);
    }

    // A handle with a cookie jar writes its cookie file here.
    if (curlHandle != nullptr)
        curl_easy_cleanup (curlHandle);
}

bool cURLWrapper::allowHttpsOnly()
{
    return setOpt (CURLOPT_PROTOCOLS_STR, juce::String ("https"))
           && setOpt (CURLOPT_REDIR_PROTOCOLS_STR, juce::String ("https"));
}

bool cURLWrapper::init()
{
    prepareProcessOnce();

    curlHandle = curl_easy_init();

    if (curlHandle == nullptr)
    {
        lastError = "CURL not initialized";
        return false;
    }

    auto* self = static_cast<void*> (this);

    // In this order, stopping at the first that libcurl refuses.
    return succeeded (curl_easy_setopt (curlHandle, CURLOPT_NOPROGRESS, 0L))
           && succeeded (curl_easy_setopt (curlHandle, CURLOPT_XFERINFOFUNCTION, &cURLWrapper::progressCallback))
           && succeeded (curl_easy_setopt (curlHandle, CURLOPT_XFERINFODATA, self))
           && succeeded (curl_easy_setopt (curlHandle, CURLOPT_WRITEFUNCTION, &cURLWrapper::writeCallback))
           && succeeded (curl_easy_setopt (curlHandle, CURLOPT_WRITEDATA, self))
           && succeeded (curl_easy_setopt (curlHandle, CURLOPT_READFUNCTION, &cURLWrapper::readCallback))
           && succeeded (curl_easy_setopt (curlHandle, CURLOPT_READDATA, self))
           && succeeded (curl_easy_setopt (curlHandle, CURLOPT_HEADERFUNCTION, &cURLWrapper::headerCallback))
           && succeeded (curl_easy_setopt (curlHandle, CURLOPT_HEADERDATA, self))
           && succeeded (curl_easy_setopt (curlHandle, CURLOPT_NOSIGNAL, 1L))
           // Through a web proxy (https_proxy and the like, which libcurl follows by itself) the
           // listeners see only the site's answers, never the proxy's answer to CONNECT.
           && succeeded (curl_easy_setopt (curlHandle, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L))
           // An aborted or timed-out transfer returns at once instead of waiting for the
           // resolver thread, which a name server that never answers holds for 20 s and more.
           && succeeded (curl_easy_setopt (curlHandle, CURLOPT_QUICK_EXIT, 1L));
}

bool cURLWrapper::setOpt (CURLoption option, long value)
{
    if (! hasHandle())
        return false;

    if (isOffsetOption (option))
        return succeeded (curl_easy_setopt (curlHandle, option, static_cast<curl_off_t> (value)));

    return succeeded (curl_easy_setopt (curlHandle, option, value));
}

bool cURLWrapper::setOpt (CURLoption option, const juce::String& value)
{
    return hasHandle() && succeeded (curl_easy_setopt (curlHandle, option, value.toRawUTF8()));
}

bool cURLWrapper::setOpt (CURLoption option, const void* value)
{
    return hasHandle() && succeeded (curl_easy_setopt (curlHandle, option, value));
}

bool cURLWrapper::getInfo (CURLINFO info, long& value)
{
    return hasHandle() && succeeded (curl_easy_getinfo (curlHandle, info, &value));
}

bool cURLWrapper::getInfo (CURLINFO info, juce::String& value)
{
    const char* text = nullptr;

    if (! (hasHandle() && succeeded (curl_easy_getinfo (curlHandle, info, &text))))
        return false;

    // The text comes from the server and may hold any bytes.
    value = text != nullptr ? juce::String::fromUTF8 (text) : juce::String();
    return true;
}

bool cURLWrapper::succeeded (CURLcode code)
{
    if (code == CURLE_OK)
        return true;

    lastError = curl_easy_strerror (code);
    return false;
}

bool cURLWrapper::perform()
{
    // An earlier run has already reported its end and is only returning.
    if (isThreadRunning())
        waitForThreadToExit (-1);

    startThread();
    return true;
}

void cURLWrapper::addListener (cURLListener* listener)
{
    const juce::ScopedLock lock (listenerLock);
    listeners.addIfNotAlreadyThere (listener);
}

void cURLWrapper::removeListener (cURLListener* listener)
{
    const juce::ScopedLock lock (listenerLock);
    listeners.removeFirstMatchingValue (listener);
}

bool cURLWrapper::hasHandle()
{
    if (curlHandle != nullptr)
        return true;

    lastError = "CURL not initialized";
    return false;
}

juce::Array<cURLListener*> cURLWrapper::getListenerSnapshot() const
{
    const juce::ScopedLock lock (listenerLock);
    return listeners;
}

cURLListener* cURLWrapper::getFirstListener() const
{
    for (auto* listener : getListenerSnapshot())
        if (listener != nullptr)
            return listener;

    return nullptr;
}

void cURLWrapper::run()
{
    if (curlHandle == nullptr)
    {
        lastError = "CURL not initialized";

        for (auto* listener : getListenerSnapshot())
            if (listener != nullptr)
                listener->transferFinished (true);

        return;
    }

    for (auto* listener : getListenerSnapshot())
        if (listener != nullptr)
            listener->transferStarting();

    const auto code = curl_easy_perform (curlHandle);
    const auto failed = code != CURLE_OK;

    if (failed)
        lastError = curl_easy_strerror (code);

    for (auto* listener : getListenerSnapshot())
        if (listener != nullptr)
            listener->transferFinished (failed);
}

int cURLWrapper::progressCallback (void* userData, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t ulTotal, curl_off_t ulNow)
{
    auto* wrapper = static_cast<cURLWrapper*> (userData);

    if (wrapper == nullptr || wrapper->threadShouldExit())
        return -1;

    auto* listener = wrapper->getFirstListener();

    if (listener == nullptr)
        return -1;

    return listener->transferProgress (wrapper,
                                       static_cast<double> (dlTotal),
                                       static_cast<double> (dlNow),
                                       static_cast<double> (ulTotal),
                                       static_cast<double> (ulNow));
}

size_t cURLWrapper::writeCallback (char* data, size_t size, size_t count, void* userData)
{
    auto* wrapper = static_cast<cURLWrapper*> (userData);
    auto* listener = wrapper != nullptr ? wrapper->getFirstListener() : nullptr;

    if (listener == nullptr)
        return 0;

    return toCurlSize (listener->writeData (data, size, count, wrapper));
}

size_t cURLWrapper::readCallback (char* buffer, size_t size, size_t count, void* userData)
{
    auto* wrapper = static_cast<cURLWrapper*> (userData);

    if (wrapper == nullptr)
        return 0;

    // More than the buffer holds: libcurl fails the transfer with a read error.
    if (wrapper->threadShouldExit())
        return 0xFFFFFFFFu;

    auto* listener = wrapper->getFirstListener();

    if (listener == nullptr)
        return 0;

    return toCurlSize (listener->readData (buffer, size, count, wrapper));
}

size_t cURLWrapper::headerCallback (char* data, size_t size, size_t count, void* userData)
{
    auto* wrapper = static_cast<cURLWrapper*> (userData);
    auto* listener = wrapper != nullptr ? wrapper->getFirstListener() : nullptr;

    if (listener == nullptr)
        return 0;

    return toCurlSize (listener->headerReceived (data, size, count, wrapper));
}
