#include "account/AccountRequest.h"

#include "app/SettingsStore.h"
#include "platform/PrivateTempFolder.h"

namespace
{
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

void AccountRequest::showWarning (const juce::String& title, const juce::String& message)
{
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, message, "OK", nullptr, nullptr);
}

std::unique_ptr<cURLWrapper> AccountRequest::createWrapper()
{
    auto wrapper = std::make_unique<cURLWrapper>();

    if (! wrapper->init())
    {
        showWarning ("Error!", wrapper->lastError);
        return nullptr;
    }

    wrapper->addListener (this);

    // The password never travels in the clear, not even after a redirect.
    wrapper->setOpt (CURLOPT_PROTOCOLS_STR, juce::String ("https"));
    wrapper->setOpt (CURLOPT_REDIR_PROTOCOLS_STR, juce::String ("https"));
    return wrapper;
}

int AccountRequest::runTransfer (cURLWrapper& wrapper, const juce::String& alertTitle, juce::MemoryOutputStream& answer)
{
    abortTransfer = false;

    progressWindow = std::make_unique<juce::AlertWindow> (alertTitle, "Waiting for remote server...", juce::MessageBoxIconType::NoIcon, nullptr);
    alertIsModal = false;
    startSignal.reset();
    alertToEnd = progressWindow.get();

    progressWindow->addProgressBarComponent (shownProgress.getValue());
    progressWindow->addButton ("Cancel", cancelled, juce::KeyPress (juce::KeyPress::escapeKey));

    wrapper.uploadStream = nullptr;
    wrapper.outputStream = &answer;
    shownProgress.start();
    wrapper.perform();

    progressWindow->enterModalState (true);
    setAlertIsModal();
    const int result = progressWindow->runModalLoop();
    progressWindow->setVisible (false);

    if (result == cancelled)
    {
        cancel();
        wrapper.waitForThreadToExit (-1);
        showWarning ("Canceled!", "User abort.");
    }
    else if (result == failed)
    {
        showWarning ("Error!", wrapper.lastError);
    }

    shownProgress.stop();
    hideProgressBars (*progressWindow);
    wrapper.removeListener (this);
    return result;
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
    while (! alertIsModal.load() && ! abortTransfer.load())
        startSignal.wait (100);
}

void AccountRequest::transferFinished (bool hasFailed)
{
    juce::MessageManager::callAsync ([alert = alertToEnd, hasFailed]
                                     {
                                         if (alert != nullptr && alert->isCurrentlyModal (false))
                                             alert->exitModalState (hasFailed ? failed : completed); });
}

int AccountRequest::transferProgress (cURLWrapper* wrapper, double dlTotal, double dlNow, double ulTotal, double ulNow)
{
    return reportProgress (abortTransfer, progress, wrapper, dlTotal, dlNow, ulTotal, ulNow);
}

int AccountRequest::writeData (const char* data, size_t size, size_t count, cURLWrapper* wrapper)
{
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
