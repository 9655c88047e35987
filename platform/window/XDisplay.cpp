#include "platform/window/XDisplay.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <system_error>
#include <thread>

namespace {

std::atomic<bool> g_Lost{false};
DisplayLossHandler g_Handler = nullptr;
// SDL's window display: one at a time, as SDL's video has.
std::atomic<Display*> g_Watched{nullptr};

// Waits in a thread of its own for the server of one connection to hang up.
// Xlib only finds that out in a call, and a main thread held up by a script
// makes none. It only polls: the connection's reading stays Xlib's.
class HangUpWatch
{
public:
    ~HangUpWatch() { Stop(); }

    void Start(int connection, DisplayHangUpHandler hangUp)
    {
        Stop();
        if (connection < 0 || !hangUp || pipe2(m_Wake, O_CLOEXEC) != 0)
            return;
        // Signals stay with the main thread, whose scripts their handlers break.
        sigset_t all, previous;
        sigfillset(&all);
        pthread_sigmask(SIG_SETMASK, &all, &previous);
        try {
            m_Thread = std::thread(Wait, connection, m_Wake[0], hangUp);
        } catch (const std::system_error&) {
            // No thread to spare: the loss is found by the next X call all the same.
            close(m_Wake[0]);
            close(m_Wake[1]);
            m_Wake[0] = m_Wake[1] = -1;
        }
        pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    }

    void Stop()
    {
        if (!m_Thread.joinable())
            return;
        const char wake = 0;
        while (write(m_Wake[1], &wake, 1) < 0 && errno == EINTR) {
        }
        m_Thread.join();
        close(m_Wake[0]);
        close(m_Wake[1]);
        m_Wake[0] = m_Wake[1] = -1;
    }

private:
    static void Wait(int connection, int wake, DisplayHangUpHandler hangUp)
    {
        for (;;) {
            // Only a hang-up: the events that come in are Xlib's to read.
            pollfd watched[2] = {{connection, POLLRDHUP, 0}, {wake, POLLIN, 0}};
            if (poll(watched, 2, -1) < 0) {
                if (errno == EINTR)
                    continue;
                return;
            }
            if (watched[1].revents)
                return;
            if (watched[0].revents & (POLLHUP | POLLRDHUP | POLLERR))
                hangUp();
            // Told once; a descriptor no longer open (POLLNVAL) has nothing more to tell.
            if (watched[0].revents)
                return;
        }
    }

    std::thread m_Thread;
    int m_Wake[2] = {-1, -1};
};

HangUpWatch& TheHangUpWatch()
{
    static HangUpWatch watch;
    return watch;
}

// Returning from it leaves the connection marked lost and the process running.
void KeepRunning(Display*, void*) {}

int OnConnectionLost(Display* display)
{
    const bool first = !g_Lost.exchange(true);
    const bool watched = display == g_Watched.load();
    if (g_Handler && (first || !watched))
        g_Handler(!watched);
    if (!watched) {
        // Xlib would call exit() from deep inside the call: the destructors of
        // objects still in use would run. The handler has saved what it had to.
        _exit(1);
    }
    return 0;
}

} // namespace

bool CanOpenXDisplay(const std::string& name)
{
    if (name.empty())
        return false;
    Display* display = XOpenDisplay(name.c_str());
    if (!display)
        return false;
    XCloseDisplay(display);
    return true;
}

void WatchDisplayConnection(Display* display, DisplayLossHandler handler, DisplayHangUpHandler hangUp)
{
    if (!display)
        return;
    g_Handler = handler;
    XSetIOErrorHandler(OnConnectionLost);
    // Xlib reads a connection's exit handler before it calls the error handler,
    // so it must be in place before the loss.
    XSetIOErrorExitHandler(display, KeepRunning, nullptr);
    g_Watched = display;
    TheHangUpWatch().Start(ConnectionNumber(display), hangUp);
}

void ForgetDisplayConnection()
{
    TheHangUpWatch().Stop();
    g_Watched = nullptr;
}

void MarkDisplayConnectionLost()
{
    if (!g_Lost.exchange(true) && g_Handler)
        g_Handler(false);
}

bool DisplayConnectionLost()
{
    return g_Lost.load();
}
