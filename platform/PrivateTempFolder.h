#pragma once

#include <juce_core/juce_core.h>

// A temporary folder private to this user and to this running instance: inside the system
// temporary folder, a folder of the user's (mode 0700, a real folder owned by the user) and in it
// one fresh folder per instance. The cookie file and the update's archive and installer live there.
class PrivateTempFolder
{
public:
    // This instance's folder, made (0700) on the first call; a nonexistent File on failure.
    static juce::File getInstanceFolder();

    // An installer was started from the folder: leave it in place at shut-down.
    static void keepInstanceFolder();

    // Called at shut-down: removes the folder and everything in it, unless it was kept or never made.
    static void removeInstanceFolder();

    // Creates the file empty with mode 0600, or makes an existing regular file of the user's 0600,
    // so that a program writing it later keeps it private. Refuses links and foreign files.
    static bool createPrivateFile (const juce::File& file);

    // Makes a new folder (0700) with a unique name that starts with the prefix inside the parent;
    // a nonexistent File on failure.
    static juce::File createFreshFolder (const juce::File& parent, const juce::String& prefix);

    // Makes the folder (0700); false when anything already has its name or its parent is missing.
    static bool createPrivateFolder (const juce::File& folder);

private:
    PrivateTempFolder() = delete;
};
