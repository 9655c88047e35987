#include "platform/window/XDisplay.h"

#include <X11/Xlib.h>
#include <unistd.h>

#include <atomic>

namespace {

std::atomic<bool> g_Lost{false};
DisplayLossHandler g_Handler = nullptr;
// SDL's window display: one at a time, as SDL's video has.
std::atomic<Display*> g_Watched{nullptr};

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

void WatchDisplayConnection(Display* display, DisplayLossHandler handler)
{
    if (!display)
        return;
    g_Handler = handler;
    XSetIOErrorHandler(OnConnectionLost);
    // Xlib reads a connection's exit handler before it calls the error handler,
    // so it must be in place before the loss.
    XSetIOErrorExitHandler(display, KeepRunning, nullptr);
    g_Watched = display;
}

void ForgetDisplayConnection()
{
    g_Watched = nullptr;
}

bool DisplayConnectionLost()
{
    return g_Lost.load();
}
