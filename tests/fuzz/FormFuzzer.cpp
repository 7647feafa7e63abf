// The sign-in form: the checks on the e-mail address and password fields, and the body they make.
// The input is split at its first zero byte into the two fields. The fields hold what an editor
// can hold, so input that is not UTF-8 is skipped: a juce::String made from malformed UTF-8
// already reads past its end when walked, whoever walks it.
#include "account/AccountForm.h"
#include "account/FormChecks.h"

namespace
{
bool fieldText (const char* start, const char* end, juce::String& text)
{
    if (! juce::CharPointer_UTF8::isValidString (start, (int) (end - start)))
        return false;

    text = juce::String::fromUTF8 (start, (int) (end - start));
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const juce::uint8* data, size_t size)
{
    const auto* bytes = reinterpret_cast<const char*> (data);
    const auto* end = bytes + size;
    const auto* split = std::find (bytes, end, '\0');
    juce::String email, password;

    if (! fieldText (bytes, split, email) || ! fieldText (split == end ? end : split + 1, end, password))
        return 0;

    FormChecks::isPlausibleEmail (email);
    FormChecks::isAcceptablePassword (password);
    AccountForm::composeSigninBody (email, password);
    return 0;
}
