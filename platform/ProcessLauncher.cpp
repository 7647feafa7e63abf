#include "platform/ProcessLauncher.h"

#include <cerrno>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace
{
struct SpawnSettings
{
    SpawnSettings()
    {
        ::posix_spawnattr_init (&attributes);
        ::posix_spawn_file_actions_init (&actions);

        // Default signal handling in the child, and its own session, away from our terminal.
        sigset_t allSignals;
        sigfillset (&allSignals);
        ::posix_spawnattr_setsigdefault (&attributes, &allSignals);
        sigset_t noSignals;
        sigemptyset (&noSignals);
        ::posix_spawnattr_setsigmask (&attributes, &noSignals);
        ::posix_spawnattr_setflags (&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

        ::posix_spawn_file_actions_addclosefrom_np (&actions, 3);
    }

    ~SpawnSettings()
    {
        ::posix_spawn_file_actions_destroy (&actions);
        ::posix_spawnattr_destroy (&attributes);
    }

    posix_spawnattr_t attributes;
    posix_spawn_file_actions_t actions;
};
} // namespace

bool ProcessLauncher::startDetached (const juce::String& program, const juce::StringArray& arguments)
{
    if (program.isEmpty())
        return false;

    std::vector<std::string> texts;
    texts.push_back (program.toStdString());

    for (const auto& argument : arguments)
        texts.push_back (argument.toStdString());

    std::vector<char*> argv;

    for (auto& text : texts)
        argv.push_back (text.data());

    argv.push_back (nullptr);

    SpawnSettings settings;
    pid_t child = 0;

    if (::posix_spawnp (&child, argv[0], &settings.actions, &settings.attributes, argv.data(), environ) != 0)
        return false;

    // Reap the child whenever it ends; the thread goes with it.
    std::thread ([child]
                 {
                     int status = 0;
                     while (::waitpid (child, &status, 0) < 0 && errno == EINTR)
                     {
                     } })
        .detach();

    return true;
}

bool ProcessLauncher::openInBrowser (const juce::URL& url)
{
    const auto address = url.toString (true);

    // An address never starts with a dash; such a text would be read as an option.
    if (address.isEmpty() || address.startsWithChar ('-'))
        return false;

    return startDetached ("xdg-open", { address });
}
