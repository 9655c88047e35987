#include "platform/window/NativeWindow.h"

#include "platform/window/XDisplay.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>
#include <poll.h>

#include <algorithm>
#include <chrono>

namespace {

// Marks the code of a user event that carries a posted window message.
constexpr int kPostedMessageMark = 0x40000000;

// SDL's X11 window and display, held under SDL's lock for the scope.
class X11Window
{
public:
    X11Window()
    {
        if (!SDL_WasInit(SDL_INIT_VIDEO) || !GetSDLWindowHandle())
            return;
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (SDL_GetWMInfo(&info) != 1 || info.subsystem != SDL_SYSWM_X11 || !info.info.x11.display ||
            !info.info.x11.window)
            return;
        m_Display = info.info.x11.display;
        m_Window = info.info.x11.window;
        m_Unlock = info.info.x11.unlock_func;
        if (info.info.x11.lock_func)
            info.info.x11.lock_func();
    }
    X11Window(const X11Window&) = delete;
    X11Window& operator=(const X11Window&) = delete;
    ~X11Window()
    {
        if (m_Display) {
            XFlush(m_Display);
            if (m_Unlock)
                m_Unlock();
        }
    }

    explicit operator bool() const { return m_Display != nullptr; }
    Display* display() const { return m_Display; }
    Window window() const { return m_Window; }

private:
    Display* m_Display = nullptr;
    Window m_Window = 0;
    void (*m_Unlock)(void) = nullptr;
};

// Both maximised states in the window's _NET_WM_STATE.
bool IsMaximized(Display* display, Window window)
{
    Atom state = XInternAtom(display, "_NET_WM_STATE", False);
    Atom vertical = XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_VERT", False);
    Atom horizontal = XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_HORZ", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, state, 0, 1024, False, XA_ATOM, &type, &format, &count, &after, &data) !=
            Success ||
        !data)
        return false;
    bool hasVertical = false, hasHorizontal = false;
    if (type == XA_ATOM && format == 32) {
        const Atom* atoms = reinterpret_cast<const Atom*>(data);
        for (unsigned long i = 0; i < count; ++i) {
            hasVertical = hasVertical || atoms[i] == vertical;
            hasHorizontal = hasHorizontal || atoms[i] == horizontal;
        }
    }
    XFree(data);
    return hasVertical && hasHorizontal;
}

struct Area
{
    int x = 0, y = 0, width = 0, height = 0;
};

// Where the window really lies, on the root: under a manager its own
// position is relative to the manager's frame.
std::optional<Area> WindowOnRoot(Display* display, Window window)
{
    XWindowAttributes attributes;
    Area area;
    Window child = None;
    if (!XGetWindowAttributes(display, window, &attributes) ||
        !XTranslateCoordinates(display, window, attributes.root, 0, 0, &area.x, &area.y, &child))
        return std::nullopt;
    area.width = attributes.width;
    area.height = attributes.height;
    return area;
}

} // namespace

WindowHandle GetSDLWindowHandle()
{
    return SDL_WasInit(SDL_INIT_VIDEO) ? static_cast<WindowHandle>(SDL12COMPAT_GetWindow()) : nullptr;
}

std::vector<WindowMessage> TranslateActiveEvent(const SDL_ActiveEvent& event)
{
    std::vector<WindowMessage> messages;
    if (event.state & SDL_APPACTIVE)
        messages.push_back({WM_SIZE, event.gain ? SIZE_RESTORED : SIZE_MINIMIZED, 0});
    if (event.state & SDL_APPINPUTFOCUS) {
        messages.push_back({WM_ACTIVATEAPP, event.gain ? 1u : 0u, 0});
        messages.push_back({WM_ACTIVATE, event.gain ? WA_ACTIVE : WA_INACTIVE, 0});
    }
    return messages;
}

std::optional<WindowMessage> X11MessageTranslator::Translate(const SDL_SysWMmsg* msg)
{
    if (!msg || msg->subsystem != SDL_SYSWM_X11)
        return std::nullopt;
    const XEvent& event = msg->event.xevent;
    if (event.type != PropertyNotify)
        return std::nullopt;
    Display* display = event.xproperty.display;
    if (event.xproperty.atom != XInternAtom(display, "_NET_WM_STATE", False))
        return std::nullopt;
    return OnMaximizedState(IsMaximized(display, event.xproperty.window));
}

std::optional<WindowMessage> X11MessageTranslator::OnMaximizedState(bool maximized)
{
    const bool becameMaximized = maximized && !m_Maximized;
    m_Maximized = maximized;
    if (!becameMaximized)
        return std::nullopt;
    return WindowMessage{WM_SYSCOMMAND, SC_MAXIMIZE, 0};
}

bool PostWindowMessage(const WindowMessage& message)
{
    SDL_Event event;
    event.type = SDL_USEREVENT;
    event.user.code = kPostedMessageMark | static_cast<int>(message.message & 0xFFFF);
    event.user.data1 = reinterpret_cast<void*>(message.wParam);
    event.user.data2 = reinterpret_cast<void*>(message.lParam);
    return SDL_PushEvent(&event) == 0;
}

std::optional<WindowMessage> WindowMessageFromUserEvent(const SDL_UserEvent& event)
{
    if ((event.code & ~0xFFFF) != kPostedMessageMark)
        return std::nullopt;
    return WindowMessage{static_cast<std::uint32_t>(event.code & 0xFFFF), reinterpret_cast<std::uintptr_t>(event.data1),
                         reinterpret_cast<std::intptr_t>(event.data2)};
}

void TakeInWindowSystemEvents()
{
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        return;
    {
        // Whatever the server has for us by now is in SDL's reach.
        X11Window x11;
        if (x11)
            XSync(x11.display(), False);
    }
    SDL_PumpEvents();
}

bool EnableWindowSystemEvents()
{
    X11Window x11;
    if (!x11)
        return false;
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    return true;
}

bool WatchWindowDisplay(void (*handler)(bool ending), void (*hangUp)())
{
    X11Window x11;
    if (!x11)
        return false;
    WatchDisplayConnection(x11.display(), handler, hangUp);
    return true;
}

bool GetWindowPlacement(int& x, int& y, int& width, int& height, int& screenWidth, int& screenHeight)
{
    X11Window x11;
    if (!x11)
        return false;
    const std::optional<Area> area = WindowOnRoot(x11.display(), x11.window());
    if (!area)
        return false;
    x = area->x;
    y = area->y;
    width = area->width;
    height = area->height;
    Screen* screen = DefaultScreenOfDisplay(x11.display());
    screenWidth = WidthOfScreen(screen);
    screenHeight = HeightOfScreen(screen);
    return true;
}

bool MoveWindowTo(int x, int y)
{
    X11Window x11;
    if (!x11)
        return false;
    XMoveWindow(x11.display(), x11.window(), x, y);
    return true;
}

bool RestoreAndRaiseWindow()
{
    X11Window x11;
    if (!x11)
        return false;
    Display* display = x11.display();
    // Mapping an iconified window restores it; the message asks the window
    // manager for the focus, which a client may not simply take.
    XMapRaised(display, x11.window());
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = x11.window();
    event.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = 1;  // from an application
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    // With no manager to give it, the window takes the focus itself, as SDL
    // does when it first shows a window there.
    XWindowAttributes attributes;
    if (!IsWindowManagerRunning(display) && XGetWindowAttributes(display, x11.window(), &attributes) &&
        attributes.map_state == IsViewable)
        XSetInputFocus(display, x11.window(), RevertToParent, CurrentTime);
    return true;
}

bool ReleasePointerGrab()
{
    X11Window x11;
    if (!x11)
        return false;
    XUngrabPointer(x11.display(), CurrentTime);
    return true;
}

bool EnableMaximizeBox()
{
    X11Window x11;
    if (!x11)
        return false;
    XSizeHints* hints = XAllocSizeHints();
    if (!hints)
        return false;
    long supplied = 0;
    if (XGetWMNormalHints(x11.display(), x11.window(), hints, &supplied)) {
        // A window whose largest size equals its smallest is offered no maximise.
        hints->flags &= ~PMaxSize;
        XSetWMNormalHints(x11.display(), x11.window(), hints);
    }
    XFree(hints);
    return true;
}

int GetDesktopColorDepth()
{
    X11Window x11;
    if (!x11)
        return 0;
    return DefaultDepth(x11.display(), DefaultScreen(x11.display()));
}

namespace {

// X errors of the requests made while one of these lives are noted, not
// fatal: Xlib's handler, and SDL's in front of it, would end the program.
class TrappedXErrors
{
public:
    explicit TrappedXErrors(Display* display) : m_Display(display)
    {
        XSync(display, False);
        s_Failed = false;
        m_Previous = XSetErrorHandler(&TrappedXErrors::Note);
    }
    TrappedXErrors(const TrappedXErrors&) = delete;
    TrappedXErrors& operator=(const TrappedXErrors&) = delete;
    ~TrappedXErrors()
    {
        XSync(m_Display, False);
        XSetErrorHandler(m_Previous);
    }

    // Whether a request made so far failed; waits for the server's answers.
    bool Failed()
    {
        XSync(m_Display, False);
        return s_Failed;
    }

private:
    static int Note(Display*, XErrorEvent*)
    {
        s_Failed = true;
        return 0;
    }

    static inline bool s_Failed = false;
    Display* m_Display;
    XErrorHandler m_Previous = nullptr;
};

// The one window a window's property names, if it names one.
std::optional<Window> NamedWindow(Display* display, Window window, Atom property)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::optional<Window> named;
    if (XGetWindowProperty(display, window, property, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data) ==
            Success &&
        data && type == XA_WINDOW && format == 32 && count == 1)
        named = static_cast<Window>(*reinterpret_cast<const unsigned long*>(data));
    if (data)
        XFree(data);
    return named;
}

} // namespace

// A manager that has gone leaves the root's word behind (even a terminated
// one does), naming a window that is gone, or whose number another client has
// since been given.
bool IsWindowManagerRunning(Display* display)
{
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None)
        return false;
    const std::optional<Window> named = NamedWindow(display, DefaultRootWindow(display), check);
    if (!named || *named == None)
        return false;
    TrappedXErrors errors(display);
    const std::optional<Window> itself = NamedWindow(display, *named, check);
    return !errors.Failed() && itself == named;
}

namespace {

// The monitor a full-screen window belongs on, as SDL picks it: the area of
// the display controller that holds the window's centre, else of the first
// one lit; the whole screen where the server cannot tell (before version 1.3
// of its resize extension).
Area MonitorOf(Display* display, const Area& window)
{
    const int number = DefaultScreen(display);
    const Area screen{0, 0, DisplayWidth(display, number), DisplayHeight(display, number)};
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XRRQueryExtension(display, &event, &error) || !XRRQueryVersion(display, &major, &minor) ||
        major * 100 + minor < 103)
        return screen;
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display));
    if (!resources)
        return screen;
    const int x = window.x + window.width / 2, y = window.y + window.height / 2;
    std::optional<Area> holding, first;
    // A monitor unplugged meanwhile takes its controller along.
    TrappedXErrors errors(display);
    for (int i = 0; i < resources->ncrtc && !holding; ++i) {
        XRRCrtcInfo* crtc = XRRGetCrtcInfo(display, resources, resources->crtcs[i]);
        if (!crtc)
            continue;
        if (crtc->mode != None && crtc->width > 0 && crtc->height > 0) {
            const Area area{crtc->x, crtc->y, static_cast<int>(crtc->width), static_cast<int>(crtc->height)};
            if (x >= area.x && x < area.x + area.width && y >= area.y && y < area.y + area.height)
                holding = area;
            if (!first)
                first = area;
        }
        XRRFreeCrtcInfo(crtc);
    }
    XRRFreeScreenResources(resources);
    return holding ? *holding : first ? *first : screen;
}

bool Covers(const Area& window, const Area& screen)
{
    return window.x <= screen.x && window.y <= screen.y && window.x + window.width >= screen.x + screen.width &&
           window.y + window.height >= screen.y + screen.height;
}

// Waits, for at most the time given, until the window covers the screen.
// Each look asks the server where the window is; between looks the wait ends
// as soon as the server sends anything (a manager's answer comes as configure,
// map and property events), and after a short slice at the latest, since a
// manager moving its frame tells the window nothing.
bool WaitUntilCovering(Display* display, Window window, const Area& screen, std::chrono::milliseconds limit)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + limit;
    for (;;) {
        const std::optional<Area> area = WindowOnRoot(display, window);
        if (area && Covers(*area, screen))
            return true;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
        if (left.count() <= 0)
            return false;
        pollfd connection{ConnectionNumber(display), POLLIN, 0};
        poll(&connection, 1, static_cast<int>(std::min<long long>(left.count(), 20)));
    }
}

// Tells SDL the size the window really has, as a manager tells a window it has
// moved it: SDL scales the picture (and maps the pointer) by the size it
// believes the window has, and a full-screen request nobody answered leaves it
// believing in the screen's.
void TellSDLTheRealSize(Display* display, Window window, const Area& area)
{
    XEvent event{};
    event.xconfigure.type = ConfigureNotify;
    event.xconfigure.display = display;
    event.xconfigure.event = window;
    event.xconfigure.window = window;
    event.xconfigure.x = area.x;
    event.xconfigure.y = area.y;
    event.xconfigure.width = area.width;
    event.xconfigure.height = area.height;
    event.xconfigure.above = None;
    XSendEvent(display, window, False, StructureNotifyMask, &event);
}

} // namespace

FullScreenCover CoverScreenInFullScreen()
{
    X11Window x11;
    if (!x11)
        return FullScreenCover::NoWindow;
    Display* display = x11.display();
    const Window window = x11.window();
    const std::optional<Area> before = WindowOnRoot(display, window);
    if (!before)
        return FullScreenCover::NoWindow;
    const Area screen = MonitorOf(display, *before);
    const bool managed = IsWindowManagerRunning(display);
    // A manager may have answered already, or may yet; one may also ignore the request.
    if (managed && WaitUntilCovering(display, window, screen, std::chrono::milliseconds(1000)))
        return FullScreenCover::ByManager;
    XMoveResizeWindow(display, window, screen.x, screen.y, static_cast<unsigned>(screen.width),
                      static_cast<unsigned>(screen.height));
    XRaiseWindow(display, window);
    if (WaitUntilCovering(display, window, screen, std::chrono::milliseconds(managed ? 500 : 100)))
        return FullScreenCover::Here;
    if (const std::optional<Area> area = WindowOnRoot(display, window))
        TellSDLTheRealSize(display, window, *area);
    return FullScreenCover::PictureFitted;
}

const char* FullScreenCoverText(FullScreenCover cover)
{
    switch (cover) {
    case FullScreenCover::NoWindow:
        return "no window to cover the screen with";
    case FullScreenCover::ByManager:
        return "the window manager made the window cover the screen";
    case FullScreenCover::Here:
        return "the window was made to cover the screen";
    case FullScreenCover::PictureFitted:
        return "the window cannot cover the screen: the picture is fitted into it";
    }
    return "";
}
