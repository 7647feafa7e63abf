#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class MainWindow;
class MessageLoopWakeup;
class TerminationSignals;

class JucesApplication : public juce::JUCEApplication
{
public:
    static constexpr const char* applicationName = "Ferrowin";

    JucesApplication();
    ~JucesApplication() override;

    const juce::String getApplicationName() override { return applicationName; }
    const juce::String getApplicationVersion() override { return "2.2.2.2"; }
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String& commandLine) override;
    void shutdown() override;

    // Signs out when the main window exists, then quits. Ignored while a quit is under way, and
    // while a modal component is up or an account request runs (the window manager still
    // delivers the close button then).
    void systemRequestedQuit() override;
    void anotherInstanceStarted (const juce::String& commandLine) override;

    // The session asks the program to end (SIGTERM, SIGHUP, SIGINT): whatever modal component
    // is up is dismissed, which cancels a running request or download; once no request runs
    // any more, the usual quit follows, with a sign-out that gives up after signalSignOutLimitMs
    // (none when the signal came before the main window was built).
    // During a sign-out already under way, that sign-out is cancelled.
    void terminationRequested();

    static constexpr int signalSignOutLimitMs = 5000;

    // True once a quit has been asked for.
    bool isQuitting() const;

    MainWindow* getMainWindow() const noexcept { return mainWindow.get(); }

private:
    void continueTermination();
    // Signs out (when the window exists), replaces the panel and posts the quit.
    void beginQuit (int signOutLimitMs);
    static void dismissModalComponents();

    std::unique_ptr<MainWindow> mainWindow;
    std::unique_ptr<TerminationSignals> terminationSignals;
    std::unique_ptr<MessageLoopWakeup> loopWakeup;
    bool quitting = false;
    bool signalledDuringStartUp = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (JucesApplication)
};
