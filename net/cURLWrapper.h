#pragma once

#include <curl/curl.h>
#include <juce_core/juce_core.h>

#include <type_traits>

class cURLListener;

// Runs one HTTP(S) transfer at a time through one libcurl easy handle, on a thread of its own
// named "cURL thread", and reports it to its listeners (cURLListener).
//
// The owner: init(); addListener(); setOpt() ...; set outputStream (and uploadStream); perform();
// wait for transferFinished; read getInfo() and lastError; delete the wrapper. The destructor and
// perform() wait for a running transfer thread, so neither may be called from a listener.
class cURLWrapper : public juce::Thread
{
public:
    cURLWrapper();
    ~cURLWrapper() override;

    // Creates the easy handle and registers the callbacks; false with lastError set on failure.
    bool init();

    // Holds the transfer to https, also on every redirect: any other scheme fails it with
    // libcurl's "Unsupported protocol". False, with lastError set, when libcurl refuses.
    bool allowHttpsOnly();

    // Each returns true when libcurl accepts; otherwise lastError = libcurl's text and false.
    bool setOpt (CURLoption option, long value);
    // Strings are passed as UTF-8; libcurl copies them.
    bool setOpt (CURLoption option, const juce::String& value);
    // Passed unchanged (CURLOPT_POSTFIELDS): the bytes must outlive the transfer thread.
    bool setOpt (CURLoption option, const void* value);

    // Any other integer type goes through the long form (so setOpt (CURLOPT_POST, 1) and
    // setOpt (CURLOPT_RESUME_FROM_LARGE, file.getSize()) are unambiguous).
    template <typename Integer, std::enable_if_t<std::is_integral_v<Integer>, int> = 0>
    bool setOpt (CURLoption option, Integer value)
    {
        return setOpt (option, static_cast<long> (value));
    }

    bool getInfo (CURLINFO info, long& value);
    // A missing text gives "".
    bool getInfo (CURLINFO info, juce::String& value);

    // Starts the transfer thread (after waiting for an earlier one to return); always true.
    bool perform();

    // Under the listener lock; adding twice or removing an absent listener changes nothing.
    void addListener (cURLListener* listener);
    void removeListener (cURLListener* listener);

    juce::InputStream* uploadStream = nullptr;
    juce::OutputStream* outputStream = nullptr;
    juce::String lastError;

private:
    void run() override;

    static int progressCallback (void* userData, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t ulTotal, curl_off_t ulNow);
    static size_t writeCallback (char* data, size_t size, size_t count, void* userData);
    static size_t readCallback (char* buffer, size_t size, size_t count, void* userData);
    static size_t headerCallback (char* data, size_t size, size_t count, void* userData);

    bool hasHandle();
    bool succeeded (CURLcode code);
    juce::Array<cURLListener*> getListenerSnapshot() const;
    cURLListener* getFirstListener() const;

    juce::CriticalSection listenerLock;
    CURL* curlHandle = nullptr;
    juce::Array<cURLListener*> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (cURLWrapper)
};
