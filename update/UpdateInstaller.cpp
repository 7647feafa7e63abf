#include "update/UpdateInstaller.h"

#include "platform/PrivateTempFolder.h"
#include "platform/ProcessLauncher.h"
#include "update/ReleaseTrust.h"
#include "update/UpdateArchive.h"

UpdateInstaller::Outcome UpdateInstaller::install (const juce::File& archive,
                                                   const juce::String& fileName,
                                                   const juce::String& offeredVersion,
                                                   const juce::String& runningVersion)
{
    const auto folder = archive.getParentDirectory();
    juce::Array<juce::File> made;

    if (! UpdateArchive::extract (archive, folder, made))
        return Outcome::extractionFailed;

    archive.deleteFile();

    const auto installer = folder.getChildFile (fileName);

    if (ReleaseTrust::check (folder, made, fileName, offeredVersion, runningVersion) != ReleaseTrust::Verdict::trusted)
    {
        UpdateArchive::remove (made);
        return Outcome::notValidlySigned;
    }

    if (! installer.setExecutePermission (true) || ! ProcessLauncher::startDetached (installer.getFullPathName(), {}))
        return Outcome::startFailed;

    PrivateTempFolder::keepInstanceFolder();
    return Outcome::started;
}
