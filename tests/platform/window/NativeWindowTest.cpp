/*
 * Tests of the native-window layer: SDL active events turned into window messages, a maximise
 * command given only on becoming maximised, messages posted as SDL user events and read back, and
 * the window-manager check against a virtual X server. Most tests build their input directly and
 * compare the translated result. The last one makes windows through a second connection and sets
 * _NET_SUPPORTING_WM_CHECK on the root and on the named window in several ways, then asks the
 * first connection whether a manager runs.
 */
#include "platform/window/NativeWindow.h"

#include "support/VirtualDisplay.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

TEST(NativeWindowTest, ActiveEventsStandForIconifyingAndFocus)
{
    struct Case
    {
        Uint8 gain;
        Uint8 state;
        std::vector<WindowMessage> messages;
    };
    // Each state bit adds its own messages in a fixed order, so losing SDL_APPACTIVE and
    // SDL_APPINPUTFOCUS together gives the minimise, then the two focus messages; mouse focus
    // alone gives none.
    const Case cases[] = {
        {0, SDL_APPACTIVE, {{WM_SIZE, SIZE_MINIMIZED, 0}}},
        {1, SDL_APPACTIVE, {{WM_SIZE, SIZE_RESTORED, 0}}},
        {0, SDL_APPINPUTFOCUS, {{WM_ACTIVATEAPP, 0, 0}, {WM_ACTIVATE, WA_INACTIVE, 0}}},
        {1, SDL_APPINPUTFOCUS | SDL_APPMOUSEFOCUS, {{WM_ACTIVATEAPP, 1, 0}, {WM_ACTIVATE, WA_ACTIVE, 0}}},
        {0, SDL_APPACTIVE | SDL_APPINPUTFOCUS,
         {{WM_SIZE, SIZE_MINIMIZED, 0}, {WM_ACTIVATEAPP, 0, 0}, {WM_ACTIVATE, WA_INACTIVE, 0}}},
        {0, SDL_APPMOUSEFOCUS, {}},
    };
    for (const Case& c : cases) {
        SDL_ActiveEvent event{};
        event.type = SDL_ACTIVEEVENT;
        event.gain = c.gain;
        event.state = c.state;
        EXPECT_EQ(TranslateActiveEvent(event), c.messages) << int(c.gain) << " " << int(c.state);
    }
}

TEST(NativeWindowTest, OnlyBecomingMaximisedIsAMaximiseCommand)
{
    X11MessageTranslator translator;
    // The translator remembers the last maximised state, so only a false-to-true change yields the
    // command; true after true yields nothing.
    const std::optional<WindowMessage> maximize = WindowMessage{WM_SYSCOMMAND, SC_MAXIMIZE, 0};
    EXPECT_EQ(translator.OnMaximizedState(false), std::nullopt);
    EXPECT_EQ(translator.OnMaximizedState(true), maximize);
    EXPECT_EQ(translator.OnMaximizedState(true), std::nullopt);  // other state changes while maximised
    EXPECT_EQ(translator.OnMaximizedState(false), std::nullopt);
    EXPECT_EQ(translator.OnMaximizedState(true), maximize);
    EXPECT_EQ(translator.Translate(nullptr), std::nullopt);
}

TEST(NativeWindowTest, PostedMessagesTravelAsMarkedUserEventsAndNeedNoWindowSystem)
{
    // Before a video mode is set there is no window, so each window-system call answers false,
    // zero or null.
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    EXPECT_FALSE(EnableWindowSystemEvents());
    int x, y, w, h, sw, sh;
    EXPECT_FALSE(GetWindowPlacement(x, y, w, h, sw, sh));
    EXPECT_FALSE(RestoreAndRaiseWindow());
    EXPECT_EQ(GetDesktopColorDepth(), 0);
    EXPECT_EQ(GetSDLWindowHandle(), nullptr);
    ASSERT_NE(SDL_SetVideoMode(8, 8, 32, 0), nullptr);
    EXPECT_NE(GetSDLWindowHandle(), nullptr);

    // A large wParam and a negative lParam check that both values come back unchanged from the
    // user event.
    ASSERT_TRUE(PostWindowMessage({WM_USER, 0x12345678, -2}));
    SDL_Event event;
    ASSERT_EQ(SDL_PollEvent(&event), 1);
    ASSERT_EQ(event.type, SDL_USEREVENT);
    EXPECT_EQ(WindowMessageFromUserEvent(event.user), (WindowMessage{WM_USER, 0x12345678, -2}));
    // With the event's code changed it is no longer read as a posted message, so the code is what
    // marks it.
    event.user.code = WM_USER;
    EXPECT_EQ(WindowMessageFromUserEvent(event.user), std::nullopt);
    SDL_Quit();
}

TEST(NativeWindowTest, AManagerRunsOnlyWhereTheWindowTheRootNamesNamesItself)
{
    const VirtualDisplay server;
    if (server.Name().empty())
        GTEST_SKIP() << "Xvfb could not be started";
    Display* display = XOpenDisplay(server.Name().c_str());
    // Another program, whose windows live as long as its connection.
    Display* other = XOpenDisplay(server.Name().c_str());
    ASSERT_NE(display, nullptr);
    ASSERT_NE(other, nullptr);
    const Window root = DefaultRootWindow(other);
    const Atom check = XInternAtom(other, "_NET_SUPPORTING_WM_CHECK", False);
    // Sets the check property on `on` to the single window id `named`, as a 32-bit XA_WINDOW
    // value.
    const auto name = [&](Window on, Window named) {
        XChangeProperty(other, on, check, XA_WINDOW, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&named), 1);
    };
    const Window first = XCreateSimpleWindow(other, root, 0, 0, 1, 1, 0, 0, 0);
    const Window second = XCreateSimpleWindow(other, root, 0, 0, 1, 1, 0, 0, 0);
    // Created and destroyed at once, so its id names no live window.
    const Window gone = XCreateSimpleWindow(other, root, 0, 0, 1, 1, 0, 0, 0);
    XDestroyWindow(other, gone);

    EXPECT_FALSE(IsWindowManagerRunning(display)) << "nothing named on the root";
    const struct
    {
        const char* what;
        Window onRoot;
        std::optional<Window> onNamed;  // none: the named window has no word
        bool running;
    } cases[] = {
        {"a window naming itself", first, first, true},
        {"a live window of another program, with no word", second, std::nullopt, false},
        {"a live window naming another", first, second, false},
        {"a window that is gone", gone, std::nullopt, false},
    };
    // Both properties are cleared on each pass so that a case never sees the naming left by the
    // one before.
    for (const auto& c : cases) {
        XDeleteProperty(other, first, check);
        XDeleteProperty(other, second, check);
        name(root, c.onRoot);
        if (c.onNamed)
            name(c.onRoot, *c.onNamed);
        // Flushes the other connection's changes to the server before the first connection reads
        // them.
        XSync(other, False);
        EXPECT_EQ(IsWindowManagerRunning(display), c.running) << c.what;
    }
    XCloseDisplay(other);
    XCloseDisplay(display);
}
