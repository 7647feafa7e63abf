#pragma once

#include <gtest/gtest.h>

#include "app/SettingsStore.h"
#include "tests/app/ScratchHome.h"
#include "tests/app/SettingsFiles.h"

// A scratch home whose settings record an update check made just now, so that no update check
// runs unless a test asks for one. The store is deleted (and the file written) after each test.
class RecentCheckFixture : public ::testing::Test
{
protected:
    RecentCheckFixture()
    {
        SettingsFiles::write (SettingsStore::getSettingsFileLocation(),
                              { { "checkupdates", "1" }, { "lastchecked", juce::String (juce::Time::currentTimeMillis()) } });
    }

    ~RecentCheckFixture() override { SettingsStore::deleteInstance(); }

    static SettingsFile& settings() { return SettingsStore::getInstance()->getSettingsFile(); }

    ScratchHome home;
};
