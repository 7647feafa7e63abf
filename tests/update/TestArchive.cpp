#include "tests/update/TestArchive.h"

#include "tests/update/TestSigner.h"

bool TestArchive::make (const juce::File& archive, const std::vector<Entry>& entries)
{
    juce::TemporaryFile staging;
    const auto stagingFolder = staging.getFile();

    if (! stagingFolder.createDirectory())
        return false;

    juce::ZipFile::Builder builder;
    int n = 0;

    for (const auto& e : entries)
    {
        auto source = stagingFolder.getChildFile (juce::String (n++));

        if (e.kind == Entry::link && ! juce::File (e.content).createSymbolicLink (source, true))
            return false;

        if (e.kind == Entry::file && ! source.replaceWithText (e.content, false, false, nullptr))
            return false;

        if (e.kind == Entry::folder)
            builder.addEntry (new juce::MemoryInputStream (nullptr, 0, false), 0, e.name, juce::Time::getCurrentTime());
        else
            builder.addFile (source, 6, e.name);
    }

    archive.deleteFile();
    auto ok = false;

    {
        juce::FileOutputStream out (archive);
        ok = out.openedOk() && builder.writeToStream (out, nullptr);
    }

    stagingFolder.deleteRecursively();
    return ok;
}

bool TestArchive::makeRelease (const juce::File& archive,
                               const juce::String& installerName,
                               const juce::String& script,
                               const juce::String& version,
                               bool trustedKey)
{
    const TestSigner::Files files { { installerName, script }, { "docs/readme.txt", "Thank you for updating.\n" } };
    const auto manifest = TestSigner::signManifest (TestSigner::manifestBody (version, files), trustedKey);
    return make (archive, { { installerName, script }, { "docs/", {}, Entry::folder }, { "docs/readme.txt", files[1].second }, { installerName + ".sig", manifest } });
}
