/*
 * Turns SIGTERM, SIGHUP and SIGINT into a call on the message thread through a self-pipe: the
 * handler only sets a flag and writes a byte, and a thread polling the pipe posts the callback
 * with callAsync. A second pipe wakes that thread so the destructor can stop it. The constructor
 * sets up the pipes, then the thread, then the handlers, and the destructor undoes them in reverse
 * order.
 */
#include "platform/TerminationSignals.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace
{
constexpr int handledSignals[] = { SIGTERM, SIGHUP, SIGINT };

// Written by the signal handler; the read end is watched by the thread. The stop pipe wakes the
// thread when the object goes away.
int signalPipe[2] = { -1, -1 };
int stopPipe[2] = { -1, -1 };
std::atomic<bool> received { false };
// A lock-free atomic can be stored from a signal handler.
static_assert (std::atomic<bool>::is_always_lock_free);
struct sigaction previousActions[std::size (handledSignals)];

void handleSignal (int)
{
    // write() may change errno, which the interrupted code may be reading.
    auto savedErrno = errno;
    received.store (true);
    const char byte = 1;
    // The pipe does not block: when it is full the byte is dropped, but an unread byte is already
    // waiting.
    [[maybe_unused]] auto written = ::write (signalPipe[1], &byte, 1);
    errno = savedErrno;
}

bool makePipe (int (&fds)[2])
{
    if (::pipe2 (fds, O_CLOEXEC | O_NONBLOCK) == 0)
        return true;

    fds[0] = fds[1] = -1;
    return false;
}

void closePipe (int (&fds)[2])
{
    for (auto& fd : fds)
    {
        if (fd >= 0)
            ::close (fd);

        fd = -1;
    }
}
} // namespace

TerminationSignals::TerminationSignals (std::function<void()> onTerminationRequested)
    : juce::Thread ("Termination signals"), callback (std::move (onTerminationRequested))
{
    jassert (signalPipe[0] < 0); // only one instance at a time

    if (! makePipe (signalPipe))
        return;

    if (! makePipe (stopPipe))
    {
        closePipe (signalPipe);
        return;
    }

    if (! startThread())
    {
        closePipe (signalPipe);
        closePipe (stopPipe);
        return;
    }

    struct sigaction action = {};
    action.sa_handler = handleSignal;
    sigemptyset (&action.sa_mask);
    action.sa_flags = SA_RESTART;

    // The previous actions are kept so the destructor can put them back.
    for (size_t i = 0; i < std::size (handledSignals); ++i)
        ::sigaction (handledSignals[i], &action, &previousActions[i]);

    active = true;
}

TerminationSignals::~TerminationSignals()
{
    if (active)
        for (size_t i = 0; i < std::size (handledSignals); ++i)
            ::sigaction (handledSignals[i], &previousActions[i], nullptr);

    if (stopPipe[1] >= 0)
    {
        const char byte = 1;
        [[maybe_unused]] auto written = ::write (stopPipe[1], &byte, 1);
        // -1 waits for the thread without a time limit; the stop byte makes its poll return.
        stopThread (-1);
    }

    closePipe (signalPipe);
    closePipe (stopPipe);
}

bool TerminationSignals::wasReceived() noexcept
{
    return received.load();
}

void TerminationSignals::run()
{
    for (;;)
    {
        pollfd fds[2] = { { signalPipe[0], POLLIN, 0 }, { stopPipe[0], POLLIN, 0 } };

        if (::poll (fds, 2, -1) < 0)
        {
            if (errno == EINTR)
                continue;

            return;
        }

        if (fds[1].revents != 0 || threadShouldExit())
            return;

        if ((fds[0].revents & POLLIN) != 0)
        {
            char buffer[64];
            bool received = false;

            while (::read (signalPipe[0], buffer, sizeof (buffer)) > 0)
                received = true;

            // Several signals read in one go give a single callback.
            if (received)
                juce::MessageManager::callAsync (callback);
        }
    }
}
