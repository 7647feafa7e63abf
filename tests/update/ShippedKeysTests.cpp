#include <gtest/gtest.h>

#include "platform/CodeSignature.h"
#include "tests/update/TestSigner.h"

// Built from the signature check's source without FERROWIN_TRUST_TEST_KEY, as the program that
// is shipped: the tests' key is not trusted there.
TEST (ShippedCodeSignature, TestKeyIsNotTrusted)
{
    const juce::String body = TestSigner::manifestBody ("9.0.0.0", { { "setup", "#!/bin/sh\nexit 0\n" } });
    const juce::MemoryBlock message (body.toRawUTF8(), body.getNumBytesAsUTF8());
    const auto signature = TestSigner::signatureOf (message);

    ASSERT_EQ (signature.getSize(), CodeSignature::signatureBytes);
    EXPECT_FALSE (CodeSignature::isSignedByMaker (message, signature));
}
