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
    // while a modal component is up (the window manager still delivers the close button then).
    void systemRequestedQuit() override;
    void anotherInstanceStarted (const juce::String& commandLine) override;

    // True once a quit has been asked for.
    bool isQuitting() const;

    MainWindow* getMainWindow() const noexcept { return mainWindow.get(); }

private:
    // The session asked the program to end; while a modal component is up, asks again until
    // the quit can go ahead.
    void terminationRequested();

    struct SessionQuitRetry : public juce::Timer
    {
        explicit SessionQuitRetry (JucesApplication& a) : app (a) {}
        void timerCallback() override;
        JucesApplication& app;
    };

    std::unique_ptr<MainWindow> mainWindow;
    std::unique_ptr<TerminationSignals> terminationSignals;
    std::unique_ptr<MessageLoopWakeup> loopWakeup;
    SessionQuitRetry sessionQuitRetry { *this };
    bool quitting = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (JucesApplication)
};
