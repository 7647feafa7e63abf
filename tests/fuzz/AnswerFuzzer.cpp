// An account script's answer: decoded as the sign-in and sign-out do, then searched for their
// success markers.
#include "account/AccountForm.h"

extern "C" int LLVMFuzzerTestOneInput (const juce::uint8* data, size_t size)
{
    const auto text = AccountForm::decodeAnswer (data, size);
    AccountForm::containsMarker (text, "Login_ok");
    AccountForm::containsMarker (text, "You have been logged off your account.");
    return 0;
}
