/*
 * Reaches a verdict on an unpacked release by reading its manifest, checking the maker's signature
 * over it, comparing versions, and then matching every unpacked file against the manifest's
 * hashes. The checks run in a fixed order and the first that fails names the verdict, so file
 * hashes are computed only once signature and versions hold.
 */
#include "update/ReleaseTrust.h"

#include "platform/CodeSignature.h"
#include "update/ReleaseManifest.h"
#include "update/UpdateOffer.h"

#include <set>

namespace
{
bool isFolder (const juce::File& f)
{
    // A link to a folder is not skipped as a folder, so it goes through the file checks.
    return f.isDirectory() && ! f.isSymbolicLink();
}

std::optional<ReleaseManifest> readManifest (const juce::File& file)
{
    juce::MemoryBlock bytes;

    if (file.isSymbolicLink() || ! file.existsAsFile() || file.getSize() > (juce::int64) ReleaseManifest::maxBytes || ! file.loadFileAsData (bytes))
        return std::nullopt;

    return ReleaseManifest::parse (bytes.getData(), bytes.getSize());
}
} // namespace

bool ReleaseTrust::isNewerThanRunning (const juce::String& version, const juce::String& runningVersion)
{
    const auto order = UpdateOffer::compareVersions (version, runningVersion);
    // A release of the same number counts as newer only when the running version's text contains
    // "beta".
    return order > 0 || (order == 0 && runningVersion.contains ("beta"));
}

ReleaseTrust::Verdict ReleaseTrust::check (const juce::File& folder,
                                           const juce::Array<juce::File>& made,
                                           const juce::String& installerName,
                                           const juce::String& offeredVersion,
                                           const juce::String& runningVersion)
{
    const auto manifestFile = folder.getChildFile (installerName + ".sig");

    // Only a manifest that the unpacking itself made is read.
    if (! made.contains (manifestFile))
        return Verdict::noManifest;

    const auto manifest = readManifest (manifestFile);

    if (! manifest.has_value())
        return Verdict::malformedManifest;

    if (! CodeSignature::isSignedByMaker (manifest->getSignedPart(), manifest->getSignature()))
        return Verdict::badSignature;

    if (UpdateOffer::compareVersions (manifest->getVersion(), offeredVersion) != 0)
        return Verdict::otherVersion;

    if (! isNewerThanRunning (manifest->getVersion(), runningVersion))
        return Verdict::notNewer;

    if (manifest->findEntry (installerName) == nullptr)
        return Verdict::installerNotListed;

    std::set<juce::String> found;

    for (const auto& f : made)
    {
        if (f == manifestFile || isFolder (f))
            continue;

        const auto name = f.getRelativePathFrom (folder);
        const auto* entry = f.isAChildOf (folder) ? manifest->findEntry (name) : nullptr;

        if (entry == nullptr)
            return Verdict::unlistedFile;

        if (CodeSignature::sha256Of (f) != entry->sha256)
            return Verdict::hashMismatch;

        found.insert (name);
    }

    // Manifest names are unique and each name found is one of them, so equal counts mean no listed
    // file is missing.
    return found.size() == manifest->getEntries().size() ? Verdict::trusted : Verdict::missingFile;
}
