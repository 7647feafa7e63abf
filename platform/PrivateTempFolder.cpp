/*
 * Keeps one folder per process under a per-user folder in the system temp folder, guarded by one
 * mutex, and makes the instance folder again when it has disappeared. The per-user folder is the
 * fixed name when it checks out as a real folder owned by the user, and otherwise a fresh mkdtemp
 * folder. Removal at shut-down is skipped once keepInstanceFolder has been called.
 */
#include "platform/PrivateTempFolder.h"

#include "platform/FileDescriptor.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
std::mutex folderMutex;
juce::File instanceFolder;
bool instanceFolderKept = false;

juce::File getUserFolder()
{
    const auto temp = juce::File::getSpecialLocation (juce::File::tempDirectory);
    const auto prefix = "ferrowin-" + juce::String (static_cast<juce::uint64> (::geteuid()));
    const auto folder = temp.getChildFile (prefix);

    // EEXIST still goes through the ownership check, which refuses a link or another user's folder
    // and resets the mode to 0700.
    if (::mkdir (folder.getFullPathName().toRawUTF8(), 0700) == 0 || errno == EEXIST)
        if (FileDescriptor::openOwnPrivateFolder (folder).isOpen())
            return folder;

    // The usual name is taken by a link, a file or someone else's folder: use a fresh one.
    return PrivateTempFolder::createFreshFolder (temp, prefix + "-");
}
} // namespace

juce::File PrivateTempFolder::getInstanceFolder()
{
    const std::lock_guard<std::mutex> lock (folderMutex);

    if (instanceFolder == juce::File() || ! instanceFolder.isDirectory())
    {
        const auto userFolder = getUserFolder();
        // mkdtemp makes the name unique, so a leftover folder from an earlier process with the
        // same id is not reused.
        instanceFolder = userFolder == juce::File() ? juce::File()
                                                    : createFreshFolder (userFolder, "instance-" + juce::String (::getpid()) + "-");
    }

    return instanceFolder;
}

void PrivateTempFolder::keepInstanceFolder()
{
    const std::lock_guard<std::mutex> lock (folderMutex);
    instanceFolderKept = true;
}

void PrivateTempFolder::removeInstanceFolder()
{
    const std::lock_guard<std::mutex> lock (folderMutex);

    if (instanceFolderKept || instanceFolder == juce::File())
        return;

    // Links inside are removed, not followed.
    instanceFolder.deleteRecursively (false);
    instanceFolder = juce::File();
}

bool PrivateTempFolder::createPrivateFile (const juce::File& file)
{
    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);

    if (fd < 0)
        return false;

    struct stat info;
    // Without O_EXCL an existing file is opened too, so it must be a regular file of this user
    // before it is made 0600.
    const bool ok = ::fstat (fd, &info) == 0 && S_ISREG (info.st_mode) && info.st_uid == ::geteuid()
                    && ::fchmod (fd, 0600) == 0;

    ::close (fd);
    return ok;
}

juce::File PrivateTempFolder::createFreshFolder (const juce::File& parent, const juce::String& prefix)
{
    auto pattern = parent.getChildFile (prefix + "XXXXXX").getFullPathName().toStdString();

    if (::mkdtemp (pattern.data()) == nullptr)
        return {};

    return juce::File (juce::String::fromUTF8 (pattern.c_str()));
}

bool PrivateTempFolder::createPrivateFolder (const juce::File& folder)
{
    return ::mkdir (folder.getFullPathName().toRawUTF8(), 0700) == 0;
}
