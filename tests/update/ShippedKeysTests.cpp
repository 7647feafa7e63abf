#include <gtest/gtest.h>

#include "platform/CodeSignature.h"
#include "tests/update/TestSigner.h"

// Built from the signature check's source without FERROWIN_TRUST_TEST_KEY, as the program that
// is shipped: the tests' key is not trusted there.
TEST (ShippedCodeSignature, TestKeyIsNotTrusted)
{
    juce::TemporaryFile temp;
    const auto dir = temp.getFile();
    ASSERT_TRUE (dir.createDirectory());
    const auto installer = dir.getChildFile ("setup");
    ASSERT_TRUE (installer.replaceWithText ("#!/bin/sh\nexit 0\n", false, false, nullptr));

    TestSigner::signFile (installer);
    ASSERT_TRUE (installer.getSiblingFile ("setup.sig").existsAsFile());
    EXPECT_FALSE (CodeSignature::isValidlySigned (installer));
}
