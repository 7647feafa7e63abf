/*
 * Builds the update dialog's panel and ties it to an UpdateDownload. "Download and Install" starts
 * a run on the download's own thread. Its listener calls arrive off the message thread, so status
 * texts and the end of a run are posted back with callAsync, guarded by SafePointer. Progress goes
 * only into an atomic, which shownProgress mirrors for the bar. A complete run sends a change
 * message to the panel itself, whose callback hides the window and so ends its modal loop.
 * "Cancel" either stops a running download or, once none runs, discards any finished archive and
 * closes.
 */
#include "update/UpdateDialog.h"

namespace
{
std::unique_ptr<juce::TextEditor> makeEditor()
{
    auto editor = std::make_unique<juce::TextEditor> (juce::String());
    editor->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xffffffff));
    editor->setColour (juce::TextEditor::outlineColourId, juce::Colour (0x80000000));
    // Escape closes the dialog even while a text has the focus.
    editor->setEscapeAndReturnKeysConsumed (false);
    return editor;
}

std::unique_ptr<juce::Label> makeLabel (const juce::String& text)
{
    auto label = std::make_unique<juce::Label> (juce::String(), text);
    label->setJustificationType (juce::Justification::centredLeft);
    label->setEditable (false);
    return label;
}

// Posted, never waited for: the message thread may itself be waiting for the download's thread.
void showError (const juce::String& message)
{
    juce::MessageManager::callAsync ([message]
                                     {
                                         // No box opens once the application has started to quit.
                                         if (! juce::MessageManager::getInstance()->hasStopMessageBeenSent())
                                             juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Error!", message, "OK"); });
}
} // namespace

UpdateDialog::UpdateDialog (juce::String notice, juce::String fileName, juce::File archive, juce::String siteRoot)
    : noticeText (std::move (notice))
{
    statusEditor = makeEditor();
    statusEditor->setMultiLine (false);
    statusEditor->setText ({}, true);
    statusEditor->setReadOnly (true);
    addAndMakeVisible (*statusEditor);

    notesEditor = makeEditor();
    notesEditor->setMultiLine (true, true);
    notesEditor->setReadOnly (true);
    notesEditor->setCaretVisible (false);
    notesEditor->setText (noticeText, true);
    addAndMakeVisible (*notesEditor);

    // The bar is bound to shownProgress rather than to progress, which the download's threads
    // write.
    progressBar = std::make_unique<juce::ProgressBar> (shownProgress.getValue());
    addAndMakeVisible (*progressBar);

    statusLabel = makeLabel ("Status");
    addAndMakeVisible (*statusLabel);

    progressLabel = makeLabel ("Progress");
    addAndMakeVisible (*progressLabel);

    downloadButton = std::make_unique<juce::TextButton> ("Download and Install", "Download and Install");
    downloadButton->addListener (this);
    addAndMakeVisible (*downloadButton);

    cancelButton = std::make_unique<juce::TextButton> ("Cancel", "Cancel");
    cancelButton->addListener (this);
    addAndMakeVisible (*cancelButton);

    // The name is escaped as a query parameter, so characters in it stay part of the one value of
    // f.
    const auto url = siteRoot + "/get_update.php?f=" + juce::URL::addEscapeChars (fileName + ".zip", true);
    // The listener base is private, hence the cast. The download keeps only a reference, which is
    // why the destructor destroys it first.
    download = std::make_unique<UpdateDownload> (std::move (archive), url, static_cast<UpdateDownload::Listener&> (*this));

    // The panel listens to itself: sendChangeMessage, called on the download thread, delivers
    // changeListenerCallback asynchronously on the message thread.
    addChangeListener (this);
    setSize (430, 440);
}

UpdateDialog::~UpdateDialog()
{
    // Stops a running download while this listener is still whole.
    download = nullptr;
    removeChangeListener (this);

    cancelButton = nullptr;
    downloadButton = nullptr;
    progressLabel = nullptr;
    statusLabel = nullptr;
    progressBar = nullptr;
    notesEditor = nullptr;
    statusEditor = nullptr;
}

void UpdateDialog::paint (juce::Graphics& g)
{
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xfff6f3f2), 0.0f, juce::Colour (0xfff1f0f2), (float) getHeight()));
    g.fillAll();
}

void UpdateDialog::resized()
{
    const auto w = getWidth();
    // The layout is fixed for the 430 by 440 size, with 24-pixel margins. With w = 430 the text
    // areas are 382 wide and Cancel spans x 256 to 406, right-aligned.
    notesEditor->setBounds (24, 24, w - 48, 249);
    statusLabel->setBounds (24, 275, 150, 24);
    statusEditor->setBounds (24, 300, w - 48, 24);
    progressLabel->setBounds (24, 328, 150, 24);
    progressBar->setBounds (24, 352, w - 48, 24);
    downloadButton->setBounds (24, 392, 150, 24);
    cancelButton->setBounds (w - 174, 392, 150, 24);
}

void UpdateDialog::buttonClicked (juce::Button* button)
{
    if (button == cancelButton.get())
    {
        progress = 1.0;
        // downloadEnded enables the button again once the run has settled, so a second press
        // cannot land mid-cancel.
        cancelButton->setEnabled (false);

        // No download runs (any more): the press closes the window, also just after a download
        // has ended well, and nothing is installed then.
        if (! download->cancel())
        {
            // Clears the complete flag, so hasDownloaded() turns false and the caller installs
            // nothing.
            download->discard();
            hideWindow();
        }
    }
    else if (button == downloadButton.get())
    {
        // isRunning() turns false before the thread has returned. Without the second check,
        // progress and the mirror would be reset for a start() that then refuses.
        if (download->isRunning() || download->isThreadRunning())
            return;

        progress = 0.0;
        shownProgress.start();
        download->start();
    }
}

void UpdateDialog::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // Gives the thread, just back from downloadEnded, up to 100 ms to return before the window
    // goes.
    download->waitForEnd (100);

    // A run started again before this message arrived keeps the window open.
    if (isIdle())
        hideWindow();
}

juce::String UpdateDialog::getStatusText() const
{
    return statusEditor->getText();
}

void UpdateDialog::hideWindow()
{
    // Does nothing when the panel is not inside a DialogWindow.
    if (auto* window = findParentComponentOfClass<juce::DialogWindow>())
        window->setVisible (false);
}

void UpdateDialog::setStatus (juce::String text)
{
    // Called from the download's threads. The text is copied into the posted call, which is
    // dropped if the panel is deleted before it runs.
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<UpdateDialog> (this), text]
                                     {
                                         if (safe == nullptr)
                                             return;

                                         safe->statusEditor->setText (text, true);

                                         if (safe->onStatusChange != nullptr)
                                             safe->onStatusChange (text); });
}

void UpdateDialog::downloadStatusChanged (const juce::String& text)
{
    setStatus (text);
}

void UpdateDialog::downloadProgressed (double fraction)
{
    // Only stores the fraction; no component is touched off the message thread.
    progress = fraction;
}

void UpdateDialog::downloadCouldNotStart (const juce::String& error)
{
    // The status line keeps its last text, and the error is shown in a separate box.
    showError (error);
}

void UpdateDialog::downloadEnded (bool complete)
{
    progress = 1.0;

    // Only now: a Cancel pressed once it is enabled finds the download over, and so is never lost.
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<UpdateDialog> (this)]
                                     {
                                         if (safe == nullptr)
                                             return;

                                         safe->shownProgress.stop();
                                         safe->cancelButton->setEnabled (true); });

    // A failed or cancelled run leaves the window open, with the status line telling why.
    if (complete)
        sendChangeMessage();
}
