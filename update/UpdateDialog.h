#pragma once

#include "net/ProgressMirror.h"
#include "update/UpdateDownload.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

// The panel of the update dialog: shows the notice with the release notes and, on "Download and
// Install", runs the download of the release archive (UpdateDownload) and shows what it reports:
// its status texts in the status line and its progress in the bar. After a successful download it
// hides its window.
class UpdateDialog : public juce::Component,
                     public juce::Button::Listener,
                     public juce::ChangeBroadcaster,
                     public juce::ChangeListener,
                     private UpdateDownload::Listener
{
public:
    // The archive is downloaded from siteRoot + "/get_update.php?f=" + fileName + ".zip" into
    // the archive file.
    UpdateDialog (juce::String notice, juce::String fileName, juce::File archive, juce::String siteRoot);
    ~UpdateDialog() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    // True while no download runs.
    bool isIdle() const { return ! download->isRunning(); }

    // True once the latest download has ended well and "Cancel" was not pressed after it; the
    // archive is then complete.
    bool hasDownloaded() const noexcept { return download->isComplete(); }

    juce::String getStatusText() const;
    juce::TextButton& getDownloadButton() noexcept { return *downloadButton; }
    juce::TextButton& getCancelButton() noexcept { return *cancelButton; }
    UpdateDownload& getDownload() noexcept { return *download; }

    // Called on the message thread with each status text as it is shown.
    std::function<void (const juce::String&)> onStatusChange;

private:
    void downloadStatusChanged (const juce::String& text) override;
    void downloadProgressed (double fraction) override;
    void downloadCouldNotStart (const juce::String& error) override;
    void downloadEnded (bool complete) override;

    void setStatus (juce::String text);
    void hideWindow();

    std::unique_ptr<juce::TextEditor> statusEditor;
    std::unique_ptr<juce::TextEditor> notesEditor;
    std::unique_ptr<juce::ProgressBar> progressBar;
    std::unique_ptr<juce::Label> statusLabel;
    std::unique_ptr<juce::Label> progressLabel;
    std::unique_ptr<juce::TextButton> downloadButton;
    std::unique_ptr<juce::TextButton> cancelButton;

    juce::String noticeText;
    std::atomic<double> progress { 0.0 };
    ProgressMirror shownProgress { progress };
    std::unique_ptr<UpdateDownload> download;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UpdateDialog)
};
