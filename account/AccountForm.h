#pragma once

#include <juce_core/juce_core.h>

// The texts of the account requests, apart from any transfer.
namespace AccountForm
{
// "email_address=<e-mail>&password=<password>", each value's UTF-8 bytes escaped: letters,
// digits, "_-.~" and parentheses pass, every other byte becomes %XX.
juce::String composeSigninBody (const juce::String& email, const juce::String& password);

// The script's address under the scripts folder, with every backslash turned into a slash.
juce::String scriptAddress (const juce::String& scriptsBaseUrl, const juce::String& scriptName);

// An answer's bytes as text, with the entities &amp; &quot; &gt; &lt; &nbsp; then replaced in
// that order: UTF-16 after a byte-order mark of either order, else UTF-8 (a UTF-8 byte-order
// mark skipped). The text ends at a 0 character; a malformed sequence shows as U+FFFD.
juce::String decodeAnswer (const void* data, size_t size);

// True when the text holds the marker, compared without regard to case.
bool containsMarker (const juce::String& text, const juce::String& marker);
} // namespace AccountForm
