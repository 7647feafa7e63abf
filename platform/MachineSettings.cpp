#include "platform/MachineSettings.h"

#include <sys/stat.h>

namespace
{
// Settings files are a few lines; a larger one is not ours.
constexpr juce::int64 maxFileSize = 64 * 1024;

bool isTrustworthy (const juce::File& file)
{
    struct stat info;

    return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode)
           && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0 && info.st_size <= maxFileSize;
}
} // namespace

juce::Array<juce::File> MachineSettings::getConfigFolders()
{
    juce::StringArray paths;
    paths.addTokens (juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_DIRS", {}), ":", {});
    paths.removeEmptyStrings();

    juce::Array<juce::File> folders;

    for (const auto& path : paths)
        if (juce::File::isAbsolutePath (path))
            folders.add (juce::File (path));

    if (folders.isEmpty())
        folders.add (juce::File ("/etc/xdg"));

    return folders;
}

juce::String MachineSettings::getValue (const juce::String& maker, const juce::String& product, const juce::String& name)
{
    for (const auto& folder : getConfigFolders())
    {
        const auto file = folder.getChildFile (maker).getChildFile (product + ".conf");

        if (! file.existsAsFile() || ! isTrustworthy (file))
            continue;

        juce::StringArray lines;
        lines.addLines (file.loadFileAsString());

        for (const auto& line : lines)
        {
            const auto separator = line.indexOfChar ('=');

            if (separator > 0 && line.substring (0, separator).trim() == name)
                return line.substring (separator + 1).trim();
        }

        return {};
    }

    return {};
}
