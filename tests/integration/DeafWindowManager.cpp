// A window manager that is alive and says so as the desktop standard asks (a
// window of its own named on the root and naming itself), but answers no
// request: it maps what asks to be mapped where it asked, and refuses every
// move, resize and full-screen request. Prints "managing" once it holds the
// screen; runs until it is killed. Usage: DeafWindowManager

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <initializer_list>

namespace {

bool g_Refused = false;

int OnError(Display*, XErrorEvent* error)
{
    // Only the selection on the root can fail here: another manager holds it.
    g_Refused = g_Refused || error->error_code == BadAccess;
    return 0;
}

} // namespace

int main()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "no display\n");
        return 1;
    }
    const Window root = DefaultRootWindow(display);
    XSetErrorHandler(OnError);
    XSelectInput(display, root, SubstructureRedirectMask | SubstructureNotifyMask);
    XSync(display, False);
    if (g_Refused) {
        std::fprintf(stderr, "another window manager runs\n");
        return 1;
    }
    const Window check = XCreateSimpleWindow(display, root, -10, -10, 1, 1, 0, 0, 0);
    const Atom supporting = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    for (Window named : {check, root})
        XChangeProperty(display, named, supporting, XA_WINDOW, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&check), 1);
    const Atom fullScreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
    XChangeProperty(display, root, XInternAtom(display, "_NET_SUPPORTED", False), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&fullScreen), 1);
    XSync(display, False);
    std::printf("managing\n");
    std::fflush(stdout);
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MapRequest)
            XMapWindow(display, event.xmaprequest.window);
        // Configure requests and client messages go unanswered.
    }
}
