// A release's manifest ("<installer>.sig"), parsed, and its signature checked against the maker's
// keys. Whatever is read must keep the manifest's own rules, and no input made here carries a
// signature by those keys, so none may pass.
#include "platform/CodeSignature.h"
#include "update/ReleaseManifest.h"

#include "ScratchFolder.h"

#include <set>

namespace
{
// A listed name must be a relative path with '/' separators, whose parts are all non-empty and
// none "." or "..".
bool isPlainName (const juce::String& name)
{
    // A backslash anywhere, or a slash at either end, fails before the parts are looked at.
    if (name.isEmpty() || name.containsAnyOf ("\\") || name.startsWithChar ('/') || name.endsWithChar ('/'))
        return false;

    for (const auto& part : juce::StringArray::fromTokens (name, "/", {}))
        if (part.isEmpty() || part == "." || part == "..")
            return false;

    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const juce::uint8* data, size_t size)
{
    // Input that the parser refuses gives no value and ends the run with nothing to check.
    const auto manifest = ReleaseManifest::parse (data, size);

    if (! manifest.has_value())
        return 0;

    const auto& signedPart = manifest->getSignedPart();

    // The signed part must be a strict prefix of the input, so the signature lies after it.
    if (signedPart.getSize() >= size || std::memcmp (signedPart.getData(), data, signedPart.getSize()) != 0)
        ScratchFolder::fail ("the signed part is not the start of the input");

    if (manifest->getSignature().getSize() != CodeSignature::signatureBytes)
        ScratchFolder::fail ("a signature that is not 64 bytes");

    // A manifest must list at least one file and no more than maxFiles.
    if (manifest->getEntries().empty() || manifest->getEntries().size() > ReleaseManifest::maxFiles)
        ScratchFolder::fail ("a file count out of bounds");

    std::set<juce::String> names;

    for (const auto& entry : manifest->getEntries())
    {
        // A digest must be exactly 64 characters, all lower-case hex digits.
        if (entry.sha256.length() != 64 || ! entry.sha256.containsOnly ("0123456789abcdef"))
            ScratchFolder::fail ("a digest that is not 64 lower-case hex digits");

        if (! isPlainName (entry.name))
            ScratchFolder::fail ("a name that is not a plain relative path: " + entry.name);

        // insert reports false when the name is already in the set, which catches a file listed
        // twice.
        if (! names.insert (entry.name).second)
            ScratchFolder::fail ("a name listed twice: " + entry.name);
    }

    // Input made here carries no signature by the maker's keys, so a pass means the check accepted
    // a made-up one.
    if (CodeSignature::isSignedByMaker (signedPart, manifest->getSignature()))
        ScratchFolder::fail ("a made-up signature passed");

    return 0;
}
