#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class JucesApplication : public juce::JUCEApplication
{
public:
    JucesApplication() = default;

    const juce::String getApplicationName() override { return "Ferrowin"; }
    const juce::String getApplicationVersion() override { return "2.2.2.2"; }
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void systemRequestedQuit() override;
    void anotherInstanceStarted (const juce::String& commandLine) override;

private:
    std::unique_ptr<juce::DocumentWindow> mainWindow;
};
