#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>

// A fresh home folder for one test: HOME and the XDG folders point into it, so the real home
// is never touched. The folder is removed when the test ends.
class ScratchHome
{
public:
    ScratchHome()
        : root (juce::File::getSpecialLocation (juce::File::tempDirectory)
                    .getNonexistentChildFile ("ferrowin-home", {}, false))
    {
        root.createDirectory();
        setenv ("HOME", root.getFullPathName().toRawUTF8(), 1);
        setenv ("XDG_CONFIG_HOME", getConfig().getFullPathName().toRawUTF8(), 1);
        setenv ("XDG_DATA_HOME", getData().getFullPathName().toRawUTF8(), 1);
    }

    ~ScratchHome()
    {
        root.deleteRecursively();
    }

    juce::File getConfig() const { return root.getChildFile ("config"); }
    juce::File getData() const { return root.getChildFile ("data"); }

    const juce::File root;
};
