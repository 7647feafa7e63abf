#include "platform/MessageLoopWakeup.h"

#include <fcntl.h>
#include <unistd.h>

MessageLoopWakeup::MessageLoopWakeup()
{
    if (::pipe2 (fds, O_CLOEXEC | O_NONBLOCK) != 0)
    {
        fds[0] = fds[1] = -1;
        return;
    }

    juce::LinuxEventLoop::registerFdCallback (fds[0], [] (int fd)
                                              {
                                                  char buffer[16];
                                                  while (::read (fd, buffer, sizeof (buffer)) > 0)
                                                  {
                                                  } });
}

MessageLoopWakeup::~MessageLoopWakeup()
{
    if (fds[0] < 0)
        return;

    juce::LinuxEventLoop::unregisterFdCallback (fds[0]);
    ::close (fds[0]);
    ::close (fds[1]);
}

void MessageLoopWakeup::wake()
{
    if (fds[1] >= 0)
    {
        const char byte = 1;
        [[maybe_unused]] auto written = ::write (fds[1], &byte, 1);
    }
}
