#include "platform/MachineSettings.h"

#include "platform/FileDescriptor.h"
#include "platform/TextFromBytes.h"

#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Settings files are a few lines; a larger one is not ours.
constexpr size_t maxFileSize = 64 * 1024;

// The file's text, read through one descriptor opened without following a link. Nothing when
// there is no such file, or it is not a regular file owned by root or this user that only its
// owner may write, of at most maxFileSize bytes.
std::optional<juce::String> readTrustworthy (const juce::File& file)
{
    FileDescriptor fd (::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));

    if (! fd.isOpen())
        return {};

    struct stat info;

    if (::fstat (fd.get(), &info) != 0 || ! S_ISREG (info.st_mode)
        || (info.st_uid != 0 && info.st_uid != ::geteuid())
        || (info.st_mode & (S_IWGRP | S_IWOTH)) != 0
        || info.st_size < 0 || (size_t) info.st_size > maxFileSize)
        return {};

    // One byte more than allowed tells a file that grew since.
    juce::MemoryBlock bytes (maxFileSize + 1);
    const auto size = fd.readUpTo (bytes.getData(), bytes.getSize());

    if (size < 0 || (size_t) size > maxFileSize)
        return {};

    return TextFromBytes::decode (bytes.getData(), (size_t) size);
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
        const auto text = readTrustworthy (folder.getChildFile (maker).getChildFile (product + ".conf"));

        if (! text.has_value())
            continue;

        juce::StringArray lines;
        lines.addLines (*text);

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
