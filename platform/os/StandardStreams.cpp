#include "platform/os/StandardStreams.h"

#include <cerrno>
#include <csignal>
#include <initializer_list>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

bool IsOpen(int fd)
{
    return ::fcntl(fd, F_GETFD) != -1 || errno != EBADF;
}

// Puts /dev/null in the descriptor's place, passed on to the programs started
// like any standard descriptor; async-signal-safe. The spare is opened
// close-on-exec: a program another thread starts meanwhile gets no copy.
void PointAtNull(int fd)
{
    const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null < 0)
        return;
    if (null == fd) {
        ::fcntl(fd, F_SETFD, 0);
        return;
    }
    ::dup2(null, fd);
    ::close(null);
}

// The write that failed may have been to any descriptor (the X connection, a
// pipe of a script's): only the standard outputs whose reader is gone are
// given up, and every later writer of theirs (the log, the console, a
// library's own messages) then writes to /dev/null.
void OnBrokenPipe(int)
{
    const int savedErrno = errno;
    for (int fd : {STDOUT_FILENO, STDERR_FILENO}) {
        pollfd state = {fd, 0, 0};
        if (::poll(&state, 1, 0) == 1 && (state.revents & (POLLERR | POLLHUP)))
            PointAtNull(fd);
    }
    errno = savedErrno;
}

} // namespace

void OpenClosedStandardStreams()
{
    for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
        if (!IsOpen(fd))
            PointAtNull(fd);
}

void GiveUpLostOutputs()
{
    struct sigaction action = {};
    action.sa_handler = OnBrokenPipe;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGPIPE, &action, nullptr);
}
