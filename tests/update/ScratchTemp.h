#pragma once

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cstdlib>

// Points TMPDIR at a scratch folder for the whole test program, so the private temporary
// folders and installers that the tests make (and keep, as a started installer's folder is
// kept) go away with it.
class ScratchTemp : public ::testing::Environment
{
public:
    void SetUp() override
    {
        folder = juce::File::createTempFile ("update-tests");
        ASSERT_TRUE (folder.createDirectory());
        ::setenv ("TMPDIR", folder.getFullPathName().toRawUTF8(), 1);
    }

    void TearDown() override
    {
        folder.deleteRecursively();
    }

private:
    juce::File folder;
};

inline auto* const scratchTemp = ::testing::AddGlobalTestEnvironment (new ScratchTemp);
