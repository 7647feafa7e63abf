#include "update/UpdateDialog.h"

#include "net/cURLWrapper.h"
#include "platform/FileAppendStream.h"

namespace
{
// An error page's first line fits in this; the rest of a large answer is not read.
constexpr size_t maxFirstLineBytes = 4096;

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
} // namespace

UpdateDialog::UpdateDialog (juce::String notice, juce::String fileNameToUse, juce::File archiveFile, juce::String siteRootToUse)
    : juce::Thread ("Update in progress"),
      noticeText (std::move (notice)),
      fileName (std::move (fileNameToUse)),
      archive (std::move (archiveFile)),
      siteRoot (std::move (siteRootToUse))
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

    addChangeListener (this);
    setSize (430, 440);
}

UpdateDialog::~UpdateDialog()
{
    stopThread (-1);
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
        cancelButton->setEnabled (false);
        auto hide = false;

        {
            // Against the end of a run: the press either stops the download or finds it over.
            const juce::ScopedLock lock (endOfRunLock);
            hide = idle;

            if (! hide && isThreadRunning())
            {
                signalThreadShouldExit();
                notify();
            }
        }

        if (hide)
        {
            // Also just after a download has ended well: nothing is installed then.
            if (downloaded.exchange (false))
                archive.deleteFile();

            hideWindow();
        }
    }
    else if (button == downloadButton.get())
    {
        if (! idle || isThreadRunning())
            return;

        idle = false;
        shownProgress.start();
        startThread();
    }
}

void UpdateDialog::transferStarting()
{
}

void UpdateDialog::transferFinished (bool failed)
{
    transferResult = failed ? -1 : 1;
    transferEnded = true;
    notify();
}

int UpdateDialog::transferProgress (cURLWrapper* wrapper, double dlTotal, double dlNow, double ulTotal, double ulNow)
{
    return reportProgress (abortTransfer, progress, wrapper, dlTotal, dlNow, ulTotal, ulNow);
}

int UpdateDialog::writeData (const char* data, size_t size, size_t count, cURLWrapper* wrapper)
{
    if (archiveBytes + (juce::int64) (size * count) > maxArchiveBytes)
    {
        archiveTooLarge = true;
        return 0;
    }

    const auto taken = writeToOutput (abortTransfer, data, size, count, wrapper);

    if (taken > 0)
        archiveBytes += taken;
    else if (taken < 0)
        archiveWriteFailed = true;

    return taken;
}

int UpdateDialog::readData (char* buffer, size_t size, size_t count, cURLWrapper* wrapper)
{
    return readFromUpload (abortTransfer, buffer, size, count, wrapper);
}

int UpdateDialog::headerReceived (const char* data, size_t size, size_t count, cURLWrapper*)
{
    // Decided at the end of each response's headers, before any of its body is written.
    if (! rangeCheck.takeLine (data, size * count))
        return 0;

    return acceptHeader (abortTransfer, size, count);
}

void UpdateDialog::run()
{
    downloaded = false;
    progress = 0.0;
    auto ok = downloadUpdate();

    {
        const juce::ScopedLock lock (endOfRunLock);
        // A Cancel pressed as the last bytes came in wins.
        ok = ok && ! threadShouldExit();
        downloaded = ok;
        idle = true;
    }

    if (! ok)
        archive.deleteFile();

    progress = 1.0;

    // Only now: a Cancel pressed once it is enabled finds the dialog idle, and so is never lost.
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<UpdateDialog> (this)]
                                     {
                                         if (safe == nullptr)
                                             return;

                                         safe->shownProgress.stop();
                                         safe->cancelButton->setEnabled (true); });

    if (ok)
        sendChangeMessage();
}

void UpdateDialog::changeListenerCallback (juce::ChangeBroadcaster*)
{
    waitForThreadToExit (100);

    if (idle)
        hideWindow();
}

juce::String UpdateDialog::getStatusText() const
{
    return statusEditor->getText();
}

void UpdateDialog::hideWindow()
{
    if (auto* window = findParentComponentOfClass<juce::DialogWindow>())
        window->setVisible (false);
}

void UpdateDialog::setStatus (juce::String text)
{
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<UpdateDialog> (this), text]
                                     {
                                         if (safe == nullptr)
                                             return;

                                         safe->statusEditor->setText (text, true);

                                         if (safe->onStatusChange != nullptr)
                                             safe->onStatusChange (text); });
}

bool UpdateDialog::waitForTransferEnd()
{
    // A wake-up left by an earlier transfer or a cancelled run does not end the wait.
    while (! transferEnded)
    {
        if (threadShouldExit())
            return false;

        wait (-1);
    }

    return ! threadShouldExit();
}

juce::String UpdateDialog::readFirstLineOfArchive() const
{
    juce::FileInputStream in (archive);

    if (! in.openedOk())
        return {};

    juce::MemoryBlock head;
    head.setSize (maxFirstLineBytes);
    const auto got = in.read (head.getData(), (int) head.getSize());
    juce::MemoryInputStream start (head.getData(), (size_t) juce::jmax (0, got), false);
    return start.readNextLine().trim();
}

void UpdateDialog::showError (const juce::String& message)
{
    // Posted, never waited for: the message thread may itself be waiting for this thread.
    juce::MessageManager::callAsync ([message]
                                     {
                                         if (! juce::MessageManager::getInstance()->hasStopMessageBeenSent())
                                             juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Error!", message, "OK"); });
}

bool UpdateDialog::downloadUpdate()
{
    const auto archiveName = archive.getFileName();
    const auto cannotWrite = "Cannot write file " + archiveName;
    auto wrapper = std::make_unique<cURLWrapper>();

    if (! wrapper->init())
    {
        showError (wrapper->lastError);
        return false;
    }

    wrapper->addListener (this);

    // No content encoding is asked for: the resume offset counts the bytes as they are stored.
    const auto ready = wrapper->allowHttpsOnly()
                       && wrapper->setOpt (CURLOPT_CONNECTTIMEOUT, 60)
                       && wrapper->setOpt (CURLOPT_TIMEOUT, 28800)
                       && wrapper->setOpt (CURLOPT_LOW_SPEED_LIMIT, 0)
                       && wrapper->setOpt (CURLOPT_FOLLOWLOCATION, 1)
                       && wrapper->setOpt (CURLOPT_MAXREDIRS, 5)
                       && wrapper->setOpt (CURLOPT_UPLOAD, 0)
                       && wrapper->setOpt (CURLOPT_NOBODY, 0)
                       && wrapper->setOpt (CURLOPT_HEADER, 0)
                       && wrapper->setOpt (CURLOPT_URL, siteRoot + "/get_update.php?f=" + juce::URL::addEscapeChars (fileName + ".zip", true));

    if (! ready)
    {
        showError (wrapper->lastError);
        return false;
    }

    abortTransfer = false;
    setStatus ("Connecting to server...");

    auto ok = false;

    for (int attempt = 1; attempt <= maxAttempts; ++attempt)
    {
        if (attempt == 1)
            archive.deleteFile();

        // Unbuffered, every write checked: a full disk fails the attempt, never a short archive.
        auto stream = std::make_unique<FileAppendStream> (archive);

        archiveBytes = attempt == 1 ? 0 : archive.getSize();
        archiveTooLarge = false;
        archiveWriteFailed = false;
        rangeCheck = RangeAnswerCheck (archiveBytes);

        // libcurl refuses an announced length over what is left (0 would mean no limit).
        if (! wrapper->setOpt (CURLOPT_MAXFILESIZE_LARGE, juce::jmax ((juce::int64) 1, maxArchiveBytes - archiveBytes))
            || ! wrapper->setOpt (CURLOPT_RESUME_FROM_LARGE, archiveBytes.load()))
        {
            showError (wrapper->lastError);
            break;
        }

        if (attempt == 1)
            setStatus ("Downloading file " + archiveName);
        else
            setStatus ("Resuming download of file " + archiveName + ", attempt " + juce::String (attempt) + " of " + juce::String (maxAttempts));

        if (! stream->openedOk())
        {
            setStatus (cannotWrite);
            continue;
        }

        wrapper->uploadStream = nullptr;
        wrapper->outputStream = stream.get();
        transferEnded = false;
        wrapper->perform();

        if (! waitForTransferEnd())
        {
            abortTransfer = true;
            wrapper->waitForThreadToExit (-1);
            break;
        }

        if (transferResult < 0)
        {
            if (archiveTooLarge)
                setStatus (curl_easy_strerror (CURLE_FILESIZE_EXCEEDED));
            else if (archiveWriteFailed)
                setStatus (cannotWrite);
            else if (rangeCheck.wasRefused())
                setStatus (curl_easy_strerror (CURLE_RANGE_ERROR));
            else
                setStatus (wrapper->lastError);

            wrapper->waitForThreadToExit (-1);
            continue;
        }

        long code = 0;
        wrapper->getInfo (CURLINFO_RESPONSE_CODE, code);

        if (code != 200 && ! (attempt > 1 && code == 206))
        {
            setStatus ("Server replied with response code " + juce::String (code));
            break;
        }

        juce::String contentType;
        wrapper->getInfo (CURLINFO_CONTENT_TYPE, contentType);

        if (! contentType.containsIgnoreCase ("application/download"))
        {
            stream = nullptr;
            const auto firstLine = readFirstLineOfArchive();
            setStatus (firstLine.isNotEmpty() ? firstLine : juce::String ("Server replied with wrong content type code"));
            break;
        }

        ok = stream->close();
        stream = nullptr;

        if (! ok)
        {
            setStatus (cannotWrite);
            break;
        }

        // A range that ends before the file does: the next attempt asks for the rest.
        if (const auto named = rangeCheck.getNamedSize(); named >= 0 && archive.getSize() != named)
        {
            ok = false;
            setStatus (curl_easy_strerror (CURLE_PARTIAL_FILE));
            wrapper->waitForThreadToExit (-1);
            continue;
        }

        break;
    }

    wrapper->outputStream = nullptr;
    wrapper = nullptr;

    if (! ok)
        archive.deleteFile();

    return ok;
}
