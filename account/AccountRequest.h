#pragma once

#include "net/ProgressMirror.h"
#include "net/cURLListener.h"
#include "net/cURLWrapper.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>

// What the sign-in and sign-out panels share: the request state, the listener operations, and
// running one transfer behind a modal progress alert with a "Cancel" button. Message thread,
// apart from the listener operations, which run on the transfer thread.
class AccountRequest : public cURLListener
{
public:
    // Waits until the progress alert is modal or the request is cancelled; woken at once by
    // either, and checks at least every 100 ms.
    void transferStarting() override;
    // Ends the alert's modal loop with 1 (done) or -1 (failed), on the message thread, unless the
    // alert is gone or no longer modal.
    void transferFinished (bool failed) override;

    int transferProgress (cURLWrapper* wrapper, double dlTotal, double dlNow, double ulTotal, double ulNow) override;
    int writeData (const char* data, size_t size, size_t count, cURLWrapper* wrapper) override;
    int readData (char* buffer, size_t size, size_t count, cURLWrapper* wrapper) override;
    int headerReceived (const char* data, size_t size, size_t count, cURLWrapper* wrapper) override;

    // The most an answer may hold. A longer one fails its request (outcome tooLarge), and
    // nothing past this many bytes is kept or decoded.
    static constexpr juce::int64 maxAnswerBytes = 4 * 1024 * 1024;
    static constexpr const char* answerTooLargeText = "The site's answer was too large (more than 4 MiB).";

    // The alert of the latest request (hidden once it ended), for tests and the panels.
    juce::AlertWindow* getProgressWindow() const noexcept { return progressWindow.get(); }
    juce::String getCookieFilePath() const { return cookieFilePath; }

    // Message thread: true while a request waits behind its progress alert, in a modal loop of
    // its own; whatever deletes a panel must wait until it has returned.
    static bool isAnyRunning() noexcept;

    // Message thread: posts the call to the message thread as soon as no request runs; at once
    // when none does.
    static void callWhenNoneRuns (std::function<void()> call);

protected:
    AccountRequest();
    ~AccountRequest();

    // How a request's transfer ended.
    enum class TransferOutcome
    {
        completed,
        failed,
        cancelled,
        // Failed because the answer went past maxAnswerBytes.
        tooLarge
    };

    // A wrapper ready for options, with this as its listener, https as the only protocol (also
    // for redirects) and the answer's size limit. On failure: the "Error!" box with the
    // wrapper's text, and nullptr.
    std::unique_ptr<cURLWrapper> createWrapper();

    // For an option the request must not go without: false after showing "Error!" with the
    // wrapper's text when libcurl refused it.
    static bool required (cURLWrapper& wrapper, bool accepted);

    // Shows the alert, runs the transfer into answer and says how it ended; tooLarge shows
    // nothing (the caller tells it or not). On "Cancel" (or escape) it waits for the transfer
    // thread to end and shows "Canceled!" / "User abort."; on any other failure it shows "Error!"
    // with libcurl's text. Removes this listener in every case.
    TransferOutcome runTransfer (cURLWrapper& wrapper, const juce::String& alertTitle, juce::MemoryOutputStream& answer);

    static void showWarning (const juce::String& title, const juce::String& message);

    // The site root followed by "/wordpress/".
    static juce::String makeScriptsBaseUrl();
    // The cookie file in this instance's private temporary folder, which is made again when it
    // was removed; "" when there is no such folder.
    static juce::String makeCookieFilePath();

    // Takes the cookie file's path now, makes the file private, and has libcurl keep
    // the session's cookies in it. False after showing "Error!" with the reason.
    bool prepareCookieJar (cURLWrapper& wrapper);
    // Takes the cookie file's path now and has libcurl send the cookies kept in it. False after
    // showing "Error!" with the reason.
    bool useCookieFile (cURLWrapper& wrapper);

    std::atomic<bool> abortTransfer { false };
    std::atomic<double> progress { 0.0 };
    ProgressMirror shownProgress { progress };
    std::unique_ptr<juce::AlertWindow> progressWindow;
    std::atomic<bool> alertIsModal { false };
    // Set on the transfer thread when writeData refused bytes past the limit.
    std::atomic<bool> answerTooLarge { false };
    juce::String scriptsBaseUrl;
    juce::String cookieFilePath;

    // Set the flags and wake the transfer thread waiting in transferStarting.
    void setAlertIsModal();
    void cancel();

private:
    // The alert's modal result as an outcome; read once the transfer has ended or been cancelled.
    TransferOutcome outcomeOf (int modalResult, const cURLWrapper& wrapper) const;

    juce::WaitableEvent startSignal { true };
    juce::Component::SafePointer<juce::AlertWindow> alertToEnd;

    JUCE_DECLARE_NON_COPYABLE (AccountRequest)
};
