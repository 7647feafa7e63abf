// Unpacking a 200 MiB release archive of many files into the private temporary folder, beside
// the unzip command-line tool on the same archive. Prints the figures; fails only when
// unpacking fails.

#include "platform/PrivateTempFolder.h"
#include "update/UpdateArchive.h"

#include <iostream>

namespace
{
// makeTree stops after the first file that takes the total to 200 MiB or more, so the tree ends
// slightly larger. The count it reports is the exact one that main compares.
constexpr juce::int64 totalBytes = 200 * 1024 * 1024;

// Text-like contents (words from a small vocabulary) that deflate about as well as a release's
// files do, plus some incompressible ones.
void makeTree (const juce::File& root, int& files, juce::int64& bytes)
{
    const char* words[] = { "audio", "plugin", "preset", "buffer", "sample", "filter", "gain", "delay", "reverb", "mix", "voice", "stereo", "level", "meter", "curve", "rate" };
    // A fixed seed gives the same tree, sizes and contents on every run.
    juce::Random random (42);
    files = 0;
    bytes = 0;

    while (bytes < totalBytes)
    {
        // nextInt (160 * 1024) gives 0 to 163839, so files are 1024 to 164863 bytes before
        // rounding.
        const auto size = (juce::int64) (random.nextInt (160 * 1024) + 1024);
        // Files spread over 40 × 7 folders; for example, file 45 lands in dir5/sub3/file45.dat.
        const auto file = root.getChildFile ("dir" + juce::String (files % 40)).getChildFile ("sub" + juce::String (files % 7)).getChildFile ("file" + juce::String (files) + ".dat");
        file.getParentDirectory().createDirectory();
        juce::MemoryOutputStream data ((size_t) size + 16);

        // Files 0, 10, 20 and so on get random ints, 4 bytes a step, so their size rounds up to a
        // multiple of 4.
        if (files % 10 == 0)
        {
            for (juce::int64 i = 0; i < size; i += 4)
                data.writeInt (random.nextInt());
        }
        else
        {
            // Text files overshoot their size by up to one word and its separator; bytes adds the
            // real size.
            while ((juce::int64) data.getDataSize() < size)
                data << words[random.nextInt (16)] << (random.nextInt (8) == 0 ? "\n" : " ");
        }

        file.replaceWithData (data.getData(), data.getDataSize());
        bytes += (juce::int64) data.getDataSize();
        ++files;
    }
}

// The working folder is changed only around start(), which the child inherits, so zip stores
// relative paths. Each tool gets at most 600000 ms.
bool runTool (const juce::StringArray& command, const juce::File& workingFolder)
{
    juce::ChildProcess process;
    const auto previous = juce::File::getCurrentWorkingDirectory();
    workingFolder.setAsCurrentWorkingDirectory();
    const auto started = process.start (command, 0);
    previous.setAsCurrentWorkingDirectory();
    return started && process.waitForProcessToFinish (600000) && process.getExitCode() == 0;
}

void countTree (const juce::File& root, int& files, juce::int64& bytes)
{
    files = 0;
    bytes = 0;

    // Recursive and files only, so folders are not counted and the numbers match makeTree's.
    for (const auto& entry : juce::RangedDirectoryIterator (root, true, "*", juce::File::findFiles))
    {
        ++files;
        bytes += entry.getFileSize();
    }
}

double secondsFor (const std::function<bool()>& work, bool& ok)
{
    const auto start = juce::Time::getMillisecondCounterHiRes();
    ok = work();
    return (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;
}
} // namespace

int main()
{
    const auto privateFolder = PrivateTempFolder::getInstanceFolder();

    if (! privateFolder.isDirectory())
    {
        std::cerr << "no private temporary folder" << std::endl;
        return 1;
    }

    // The unused temp-file name serves as a folder; createDirectory on its children makes it.
    const auto scratch = juce::File::createTempFile ("unzip-bench");
    const auto source = scratch.getChildFile ("release");
    const auto byTool = scratch.getChildFile ("unzip");
    const auto ours = privateFolder.getChildFile ("release");
    const auto archive = privateFolder.getChildFile ("release.zip");
    source.createDirectory();
    byTool.createDirectory();
    ours.createDirectory();

    int files = 0;
    juce::int64 bytes = 0;
    makeTree (source, files, bytes);

    if (! runTool ({ "zip", "-q", "-r", archive.getFullPathName(), "." }, source))
    {
        std::cerr << "zip failed" << std::endl;
        return 1;
    }

    // Only the archive is left, so both runs start from the same input.
    source.deleteRecursively();

    bool toolOk = false, oursOk = false;
    juce::Array<juce::File> made;
    // unzip runs first, with -o so it overwrites without asking; then UpdateArchive::extract
    // writes into the private folder.
    const auto toolSeconds = secondsFor ([&]
                                         { return runTool ({ "unzip", "-q", "-o", archive.getFullPathName(), "-d", byTool.getFullPathName() }, scratch); },
                                         toolOk);
    const auto ourSeconds = secondsFor ([&]
                                        { return UpdateArchive::extract (archive, ours, made); },
                                        oursOk);

    int toolFiles = 0, ourFiles = 0;
    juce::int64 toolBytes = 0, ourBytes = 0;
    countTree (byTool, toolFiles, toolBytes);
    countTree (ours, ourFiles, ourBytes);

    std::cout << "archive: " << files << " files, " << bytes / (1024 * 1024) << " MiB unpacked, "
              << archive.getSize() / (1024 * 1024) << " MiB packed" << std::endl;
    std::cout << "unzip:   " << juce::String (toolSeconds, 3) << " s (" << toolFiles << " files)" << (toolOk ? "" : " FAILED") << std::endl;
    std::cout << "Ferrowin: " << juce::String (ourSeconds, 3) << " s (" << ourFiles << " files)" << std::endl;

    // The ratio is printed only when unzip succeeded and took measurable time.
    if (toolOk && toolSeconds > 0)
        std::cout << "ratio:   " << juce::String (ourSeconds / toolSeconds, 2) << " x unzip (goal: within 1.5 x)" << std::endl;

    scratch.deleteRecursively();
    PrivateTempFolder::removeInstanceFolder();

    // Only this program's unpacking decides the exit code; an unzip failure is only printed.
    if (! oursOk || ourFiles != files || ourBytes != bytes)
    {
        std::cerr << "unpacking failed: " << ourFiles << " of " << files << " files, " << ourBytes << " of " << bytes << " bytes" << std::endl;
        return 1;
    }

    return 0;
}
