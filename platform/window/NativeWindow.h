#pragma once

#include <SDL.h>

#include <cstdint>
#include <optional>
#include <vector>

struct SDL_SysWMmsg;
struct _XDisplay;

// The main window as the window system sees it. SDL 1.2 knows little of the
// window it opens; what the application needs beyond that (where the window
// is, raising it, the maximise state, the desktop's colour depth) is asked of
// X11 here. On the dummy driver, which a headless run asks for, there is no
// window system: those operations do nothing and report so.

// The main window: SDL's own window object, which exists for every video
// driver once a video mode is set and lives until SDL's video shuts down.
using WindowHandle = void*;

// SDL's window, or null before a video mode is set.
WindowHandle GetSDLWindowHandle();

// ---- Window messages ----
//
// What the window system tells the main window, numbered as the engine's
// window procedure knows them. They come from SDL's active events (focus,
// iconification), from X11 (the maximise state), and from the application
// itself (PostWindowMessage).

enum WindowMessageNumber : std::uint32_t
{
    WM_SIZE = 5,
    WM_ACTIVATE = 6,
    WM_ACTIVATEAPP = 28,
    WM_NCLBUTTONDBLCLK = 163,
    WM_SYSCOMMAND = 274,
    WM_USER = 1024,
};

enum WindowMessageParameter : std::uintptr_t
{
    SIZE_RESTORED = 0,
    SIZE_MINIMIZED = 1,
    WA_INACTIVE = 0,
    WA_ACTIVE = 1,
    SC_MAXIMIZE = 0xF030,
};

struct WindowMessage
{
    std::uint32_t message;
    std::uintptr_t wParam;
    std::intptr_t lParam;

    bool operator==(const WindowMessage&) const = default;
};

// The messages an SDL active event stands for: iconified or restored (WM_SIZE)
// for the application's visibility, WM_ACTIVATEAPP then WM_ACTIVATE for its
// input focus. Mouse focus alone stands for nothing.
std::vector<WindowMessage> TranslateActiveEvent(const SDL_ActiveEvent& event);

// Turns the X11 events that SDL passes on into window messages. Only a change
// of the window manager's state to maximised is one (a maximise command);
// X11 does not tell a client about clicks on the frame the manager draws.
class X11MessageTranslator
{
public:
    std::optional<WindowMessage> Translate(const SDL_SysWMmsg* msg);
    // A maximise command when the state has just become maximised.
    std::optional<WindowMessage> OnMaximizedState(bool maximized);

private:
    bool m_Maximized = false;
};

// Queues a message for the main window; it is delivered through SDL's event
// queue as an SDL_USEREVENT (data1 = wParam, data2 = lParam, the message in a
// marked code) that the application hands to its window procedure. False when
// SDL's queue refused it.
bool PostWindowMessage(const WindowMessage& message);
// The posted message a user event carries; none for any other user event.
std::optional<WindowMessage> WindowMessageFromUserEvent(const SDL_UserEvent& event);

// Has SDL read what the window system said up to now and pass it through its
// event filter at once, rather than in the next pass of the main loop. The
// events themselves stay queued for that pass.
void TakeInWindowSystemEvents();

// ---- X11 operations: each does nothing and answers false (or 0) without an
// X11 window ----

// Asks SDL to pass X11's events on as SDL_SYSWMEVENT; true when it will.
bool EnableWindowSystemEvents();
// Watches the connection of the window's display (XDisplay.h), so that its
// loss ends the program the normal way: calls hangUp, from a thread of its
// own, as soon as the server hangs up, and handler when it is found lost.
bool WatchWindowDisplay(void (*handler)(bool ending), void (*hangUp)());
// The window's rectangle on the screen, and the screen's size.
bool GetWindowPlacement(int& x, int& y, int& width, int& height, int& screenWidth, int& screenHeight);
bool MoveWindowTo(int x, int y);
// De-iconifies the window when it is iconified, raises it and asks the window
// manager to give it the focus; with no manager running, it takes the focus.
bool RestoreAndRaiseWindow();
// Lets go of the pointer, which SDL holds of itself in full screen while the
// window has the focus, so that a window of another program shown over the
// game (a system dialog) takes the mouse. SDL takes it again when the window
// next gets the focus.
bool ReleasePointerGrab();
// Lets the window manager offer to maximise the window, which SDL opens with a
// fixed size.
bool EnableMaximizeBox();
// The colour depth of the desktop the window is on; 0 without X11.
int GetDesktopColorDepth();
// After a full-screen request: SDL asks the window manager for full screen and
// scales the picture to the size of the monitor the window is on, whether the
// request is answered or not. Waits a little, in real time, for a manager to
// answer; where none runs or none answers, moves and sizes the window over
// that monitor itself; and where even that is refused, tells SDL the window's
// real size, so that the picture is shown whole in it (and clicks are mapped
// by that size).
enum class FullScreenCover
{
    NoWindow,
    ByManager,
    Here,
    PictureFitted,
};
FullScreenCover CoverScreenInFullScreen();
// What happened, for the log.
const char* FullScreenCoverText(FullScreenCover cover);

// ---- The window manager ----

// Whether a window manager runs on the X display, as the desktop standards
// tell it: the root names a window of the manager's own
// (_NET_SUPPORTING_WM_CHECK), and that window names itself.
bool IsWindowManagerRunning(_XDisplay* display);
