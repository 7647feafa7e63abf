/*
 * Runs an account request behind a modal progress alert. createWrapper sets up libcurl with https
 * only and a size limit, the panel adds its options, and runTransfer shows the alert and runs its
 * modal loop until the transfer ends it or the user cancels. The message thread and the transfer
 * thread meet through atomic flags, a manual-reset event that holds the transfer back until the
 * alert is modal, and a safe pointer through which the finished transfer ends the loop. A
 * file-wide counter of running requests, with a queue of calls, lets code that deletes panels wait
 * until no loop runs.
 */
#include "account/AccountRequest.h"

#include "app/SettingsStore.h"
#include "platform/PrivateTempFolder.h"

#include <utility>
#include <vector>

namespace
{
// The modal results of the progress alert: its "Cancel" button, and the two ends of a transfer.
constexpr int cancelResult = 0;
constexpr int completedResult = 1;
constexpr int failedResult = -1;

// Message thread only.
int runningRequests = 0;
// Calls waiting for runningRequests to reach 0, kept in the order they came. Each is posted rather
// than run, so it runs from the message loop after the current code has returned.
std::vector<std::function<void()>> callsWhenNoneRuns;

void postCalls (std::vector<std::function<void()>> calls)
{
    for (auto& call : calls)
        juce::MessageManager::callAsync (std::move (call));
}

// A bar runs its own timer while it is visible, also inside a hidden alert.
void hideProgressBars (juce::AlertWindow& alert)
{
    for (auto* child : alert.getChildren())
        if (auto* bar = dynamic_cast<juce::ProgressBar*> (child))
            bar->setVisible (false);
}
} // namespace

AccountRequest::AccountRequest() = default;

AccountRequest::~AccountRequest()
{
    progressWindow.reset();
}

juce::String AccountRequest::makeScriptsBaseUrl()
{
    return SettingsStore::getInstance()->getSiteRoot() + "/wordpress/";
}

juce::String AccountRequest::makeCookieFilePath()
{
    const auto folder = PrivateTempFolder::getInstanceFolder();

    if (! folder.isDirectory())
        return {};

    return folder.getChildFile ("quorvelsoft_com").getFullPathName();
}

bool AccountRequest::prepareCookieJar (cURLWrapper& wrapper)
{
    cookieFilePath = makeCookieFilePath();

    if (cookieFilePath.isEmpty())
    {
        showWarning ("Error!", "Could not create a private temporary folder for the cookie file.");
        return false;
    }

    // Private before libcurl first writes it.
    if (! PrivateTempFolder::createPrivateFile (juce::File (cookieFilePath)))
    {
        showWarning ("Error!", "Could not create the cookie file " + cookieFilePath + ".");
        return false;
    }

    return required (wrapper, wrapper.setOpt (CURLOPT_COOKIEJAR, cookieFilePath));
}

bool AccountRequest::useCookieFile (cURLWrapper& wrapper)
{
    cookieFilePath = makeCookieFilePath();

    // Without a folder there are no cookies to send, and the request goes ahead to end the
    // session as far as it can.
    return cookieFilePath.isEmpty() || required (wrapper, wrapper.setOpt (CURLOPT_COOKIEFILE, cookieFilePath));
}

void AccountRequest::showWarning (const juce::String& title, const juce::String& message)
{
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, message, "OK", nullptr, nullptr);
}

bool AccountRequest::isAnyRunning() noexcept
{
    return runningRequests > 0;
}

void AccountRequest::callWhenNoneRuns (std::function<void()> call)
{
    callsWhenNoneRuns.push_back (std::move (call));

    // The call joins the queue first, so when no request runs it leaves together with any still
    // queued, in order. The exchange empties the queue before posting.
    if (runningRequests == 0)
        postCalls (std::exchange (callsWhenNoneRuns, {}));
}

bool AccountRequest::required (cURLWrapper& wrapper, bool accepted)
{
    if (! accepted)
        showWarning ("Error!", wrapper.lastError);

    return accepted;
}

std::unique_ptr<cURLWrapper> AccountRequest::createWrapper()
{
    auto wrapper = std::make_unique<cURLWrapper>();

    if (! wrapper->init())
    {
        showWarning ("Error!", wrapper->lastError);
        return nullptr;
    }

    // Neither the password nor the session's cookies travel in the clear, not even after a redirect.
    if (! required (*wrapper, wrapper->allowHttpsOnly()))
        return nullptr;

    // An answer that announces more fails at once; one that does not is stopped by writeData.
    if (! required (*wrapper, wrapper->setOpt (CURLOPT_MAXFILESIZE_LARGE, maxAnswerBytes)))
        return nullptr;

    // The listener is added only once every option was accepted. On an earlier failure the wrapper
    // is destroyed on return, and this is never registered.
    wrapper->addListener (this);
    return wrapper;
}

AccountRequest::TransferOutcome AccountRequest::runTransfer (cURLWrapper& wrapper, const juce::String& alertTitle, juce::MemoryOutputStream& answer)
{
    // The counter rises before the modal loop, so isAnyRunning stays true for its whole length.
    // The flags and the event are reset because a panel may run more than one request.
    ++runningRequests;
    abortTransfer = false;
    answerTooLarge = false;

    progressWindow = std::make_unique<juce::AlertWindow> (alertTitle, "Waiting for remote server...", juce::MessageBoxIconType::NoIcon, nullptr);
    alertIsModal = false;
    startSignal.reset();
    // If the alert is deleted before transferFinished's posted call runs, that call finds null
    // here and does nothing.
    alertToEnd = progressWindow.get();

    progressWindow->addProgressBarComponent (shownProgress.getValue());
    progressWindow->addButton ("Cancel", cancelResult, juce::KeyPress (juce::KeyPress::escapeKey));

    wrapper.uploadStream = nullptr;
    wrapper.outputStream = &answer;
    shownProgress.start();
    // The transfer thread waits in transferStarting until setAlertIsModal or cancel signals, so no
    // transfer work starts before the alert is modal.
    wrapper.perform();

    progressWindow->enterModalState (true);
    setAlertIsModal();
    const auto outcome = outcomeOf (progressWindow->runModalLoop(), wrapper);
    progressWindow->setVisible (false);

    if (outcome == TransferOutcome::cancelled)
    {
        cancel();
        // -1 waits without a time limit. Once the warning shows, the transfer thread no longer
        // writes into answer or calls this object.
        wrapper.waitForThreadToExit (-1);
        showWarning ("Canceled!", "User abort.");
    }
    else if (outcome == TransferOutcome::failed)
    {
        showWarning ("Error!", wrapper.lastError);
    }

    shownProgress.stop();
    hideProgressBars (*progressWindow);
    wrapper.removeListener (this);

    // Nothing from here to the caller's return runs the message loop, so the calls come after it.
    if (--runningRequests == 0)
        postCalls (std::exchange (callsWhenNoneRuns, {}));

    return outcome;
}

AccountRequest::TransferOutcome AccountRequest::outcomeOf (int modalResult, const cURLWrapper& wrapper) const
{
    if (modalResult == completedResult)
        return TransferOutcome::completed;

    // "Cancel", escape, or a dismissal from outside (which ends the loop with the same 0).
    if (modalResult != failedResult)
        return TransferOutcome::cancelled;

    // Two paths lead to tooLarge. One is writeData refusing bytes past the limit. The other is
    // libcurl refusing an answer whose announced size exceeds CURLOPT_MAXFILESIZE_LARGE,
    // recognised by its error text.
    if (answerTooLarge.load() || wrapper.lastError == curl_easy_strerror (CURLE_FILESIZE_EXCEEDED))
        return TransferOutcome::tooLarge;

    return TransferOutcome::failed;
}

void AccountRequest::setAlertIsModal()
{
    alertIsModal = true;
    startSignal.signal();
}

void AccountRequest::cancel()
{
    abortTransfer = true;
    startSignal.signal();
}

void AccountRequest::transferStarting()
{
    // The event is manual-reset and is reset only in runTransfer. After one signal, the loop
    // rechecks its flags and leaves without waiting again.
    while (! alertIsModal.load() && ! abortTransfer.load())
        startSignal.wait (100);
}

void AccountRequest::transferFinished (bool hasFailed)
{
    juce::MessageManager::callAsync ([alert = alertToEnd, hasFailed]
                                     {
                                         if (alert != nullptr && alert->isCurrentlyModal (false))
                                             alert->exitModalState (hasFailed ? failedResult : completedResult); });
}

int AccountRequest::transferProgress (cURLWrapper* wrapper, double dlTotal, double dlNow, double ulTotal, double ulNow)
{
    return reportProgress (abortTransfer, progress, wrapper, dlTotal, dlNow, ulTotal, ulNow);
}

int AccountRequest::writeData (const char* data, size_t size, size_t count, cURLWrapper* wrapper)
{
    auto* answer = wrapper != nullptr ? wrapper->outputStream : nullptr;

    // Checked before any byte of the chunk is kept. With 4194300 bytes held and a 16-byte chunk,
    // 4194316 > 4194304, so 0 is returned, which libcurl treats as a write error that ends the
    // transfer. A chunk ending exactly at the limit is still written.
    if (answer != nullptr && answer->getPosition() + static_cast<juce::int64> (size * count) > maxAnswerBytes)
    {
        answerTooLarge = true;
        return 0;
    }

    return writeToOutput (abortTransfer, data, size, count, wrapper);
}

int AccountRequest::readData (char* buffer, size_t size, size_t count, cURLWrapper* wrapper)
{
    return readFromUpload (abortTransfer, buffer, size, count, wrapper);
}

int AccountRequest::headerReceived (const char*, size_t size, size_t count, cURLWrapper*)
{
    return acceptHeader (abortTransfer, size, count);
}
