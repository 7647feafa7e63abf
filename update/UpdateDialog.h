#pragma once

#include "net/ProgressMirror.h"
#include "net/cURLListener.h"
#include "update/RangeAnswerCheck.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

// The panel of the update dialog: shows the notice with the release notes and, on "Download and
// Install", downloads the release archive on its own thread ("Update in progress"), making up to
// three attempts that resume the partial file. After a successful download it hides its window.
class UpdateDialog : public juce::Component,
                     public juce::Button::Listener,
                     public cURLListener,
                     public juce::Thread,
                     public juce::ChangeBroadcaster,
                     public juce::ChangeListener
{
public:
    // The archive is downloaded from siteRoot + "/get_update.php?f=" + fileName + ".zip" into
    // the archive file.
    UpdateDialog (juce::String notice, juce::String fileName, juce::File archive, juce::String siteRoot);
    ~UpdateDialog() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;

    void transferStarting() override;
    void transferFinished (bool failed) override;
    int transferProgress (cURLWrapper* wrapper, double dlTotal, double dlNow, double ulTotal, double ulNow) override;
    int writeData (const char* data, size_t size, size_t count, cURLWrapper* wrapper) override;
    int readData (char* buffer, size_t size, size_t count, cURLWrapper* wrapper) override;
    int headerReceived (const char* data, size_t size, size_t count, cURLWrapper* wrapper) override;

    void run() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    // True while no download runs.
    bool isIdle() const noexcept { return idle.load(); }

    // True once the latest download has ended well and "Cancel" was not pressed after it; the
    // archive is then complete.
    bool hasDownloaded() const noexcept { return downloaded.load(); }

    juce::String getStatusText() const;
    juce::TextButton& getDownloadButton() noexcept { return *downloadButton; }
    juce::TextButton& getCancelButton() noexcept { return *cancelButton; }

    static constexpr int maxAttempts = 3;

    // A larger archive fails the attempt with libcurl's "Maximum file size exceeded"; the count
    // includes what earlier attempts wrote. Set before the download starts.
    juce::int64 maxArchiveBytes = juce::int64 (2) * 1024 * 1024 * 1024;

    // Called on the message thread with each status text as it is shown.
    std::function<void (const juce::String&)> onStatusChange;

private:
    bool downloadUpdate();
    bool waitForTransferEnd();
    juce::String readFirstLineOfArchive() const;
    void setStatus (juce::String text);
    static void showError (const juce::String& message);
    void hideWindow();

    std::unique_ptr<juce::TextEditor> statusEditor;
    std::unique_ptr<juce::TextEditor> notesEditor;
    std::unique_ptr<juce::ProgressBar> progressBar;
    std::unique_ptr<juce::Label> statusLabel;
    std::unique_ptr<juce::Label> progressLabel;
    std::unique_ptr<juce::TextButton> downloadButton;
    std::unique_ptr<juce::TextButton> cancelButton;

    juce::CriticalSection endOfRunLock;
    std::atomic<bool> idle { true };
    std::atomic<bool> downloaded { false };
    int transferResult = 0;
    std::atomic<bool> transferEnded { false };
    juce::String noticeText;
    juce::String fileName;
    juce::File archive;
    juce::String siteRoot;
    std::atomic<double> progress { 0.0 };
    std::atomic<bool> abortTransfer { false };
    std::atomic<juce::int64> archiveBytes { 0 };
    std::atomic<bool> archiveTooLarge { false };
    std::atomic<bool> archiveWriteFailed { false };
    RangeAnswerCheck rangeCheck;
    ProgressMirror shownProgress { progress };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UpdateDialog)
};
