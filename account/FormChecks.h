#pragma once

#include <juce_core/juce_core.h>

// The sign-in form's checks, as single linear scans over the text (no backtracking, no recursion,
// so a text of any length is checked quickly and safely). Lengths count UTF-16 code units.
namespace FormChecks
{
// One or more parts of characters other than "." and "@", joined by single dots; one "@"; then
// at least two such parts joined by single dots. Any other character counts as ordinary.
bool isPlausibleEmail (const juce::String& text);

// 5 to 100 UTF-16 code units, none of them a line terminator (LF, CR, U+2028, U+2029).
bool isAcceptablePassword (const juce::String& text);
} // namespace FormChecks
