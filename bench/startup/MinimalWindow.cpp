// The reference for the start-up benchmark, built with the same modules and flags as Ferrowin:
// JUCE's own GUI application template, one 500 x 300 window with a native title bar whose
// content draws "Hello World!". Started with "--no-text" the content draws nothing, so no font
// is ever loaded (JUCE scans every system font folder before it draws its first text on Linux).
#include <juce_gui_basics/juce_gui_basics.h>

class MinimalWindowApplication : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "MinimalWindow"; }
    const juce::String getApplicationVersion() override { return "1.0"; }
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String& commandLine) override
    {
        window = std::make_unique<Window> (! commandLine.contains ("--no-text"));
    }

    void shutdown() override
    {
        window = nullptr;
    }

private:
    struct Content : public juce::Component
    {
        explicit Content (bool withText) : drawText (withText) { setSize (500, 300); }

        void paint (juce::Graphics& g) override
        {
            g.fillAll (juce::Colours::white);

            if (drawText)
            {
                g.setFont (juce::Font (16.0f));
                g.setColour (juce::Colours::black);
                g.drawText ("Hello World!", getLocalBounds(), juce::Justification::centred, true);
            }
        }

        bool drawText;
    };

    struct Window : public juce::DocumentWindow
    {
        explicit Window (bool withText)
            : juce::DocumentWindow ("Minimal JUCE window", juce::Colours::white, juce::DocumentWindow::allButtons)
        {
            setUsingNativeTitleBar (true);
            setContentOwned (new Content (withText), true);
            centreWithSize (getWidth(), getHeight());
            setVisible (true);
        }

        void closeButtonPressed() override
        {
            juce::JUCEApplication::getInstance()->systemRequestedQuit();
        }
    };

    std::unique_ptr<Window> window;
};

START_JUCE_APPLICATION (MinimalWindowApplication)
