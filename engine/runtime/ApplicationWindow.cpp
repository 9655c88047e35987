// The application's window: creating it, switching between full screen and a
// window, the window's messages, the developer overlays, screenshots and the
// shortcut keys the application answers itself.

#include "engine/core/Config.h"
#include "engine/core/EmbeddedFiles.h"
#include "engine/core/Log.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/Canvas.h"
#include "engine/runtime/DisplayManager.h"
#include "engine/runtime/ResourceManager.h"
#include "engine/runtime/ScreenHost.h"
#include "engine/runtime/SurfaceManager.h"
#include "engine/runtime/Utility.h"
#include "platform/console/Interrupts.h"
#include "platform/lua/LuaFunction.h"

#include <SDL_image.h>

namespace {

// Gives the "true"/"false" text that the %s fields of the log lines below expect.
const char* TrueFalse(bool value)
{
    return value ? "true" : "false";
}

// One translator at namespace scope serves every system window event the filter sees.
X11MessageTranslator g_X11Messages;

// SDL's events as they arrive, before they are queued: what the window system
// says reaches the window procedure here, and the events go on to the queue.
// X11's own events stop here.
int WindowEventFilter(const SDL_Event* event)
{
    // The filter runs for each SDL event. With no application instance, every event passes
    // unchanged (returning 1 keeps an event for the queue).
    Application* app = APP;
    if (!app)
        return 1;
    // Nothing may unwind through SDL.
    try {
        // An activation event becomes zero or more window messages, each handed to WindowProc in
        // turn. The event itself then falls through to the return below and still reaches the
        // queue.
        if (event->type == SDL_ACTIVEEVENT) {
            for (const WindowMessage& m : TranslateActiveEvent(event->active))
                app->WindowProc(app->GetWindowHandle(), m.message, m.wParam, m.lParam);
        } else if (event->type == SDL_SYSWMEVENT) {
            // A system window event is dropped from the queue (returning 0) whether or not the
            // translator makes a message of it.
            if (std::optional<WindowMessage> m = g_X11Messages.Translate(event->syswm.msg))
                app->WindowProc(app->GetWindowHandle(), m->message, m->wParam, m->lParam);
            return 0;
        }
    } catch (const Exception& e) {
        // A failure in the window procedure is only logged. The event is then kept, as the final
        // return shows.
        LogWrite("WARNING: Application::WindowProc failed:\n%s\n", e.GetReport().c_str());
    } catch (const std::exception& e) {
        LogWrite("WARNING: Application::WindowProc failed: %s\n", e.what());
    }
    return 1;
}

} // namespace

// ---------------------------------------------------------------- screens

void Application::UpdateScreens()
{
    // Without a screen host (no screens registered), the update does nothing.
    if (m_ScreenManager)
        m_ScreenManager->UpdateScreens();
}

void Application::DrawScreens()
{
    // There is no canvas before the first window, or inside UseScreen between the reset of the old
    // canvas and InitMainCanvas; drawing is skipped then.
    if (!m_MainCanvas)
        return;
    // Black where no screen draws, rather than whatever was drawn there last.
    if (m_DisplayManager)
        m_DisplayManager->ClearScreen();
    // The screens draw onto the main canvas after the clear, so what they leave uncovered stays
    // black.
    if (m_ScreenManager)
        m_ScreenManager->DrawScreens(*m_MainCanvas);
}

void Application::SwitchToNoScreen()
{
    // Sent at once: the loop is ending and will not dispatch the queue again.
    if (m_ScreenManager)
        m_ScreenManager->SwitchToNoScreen();
}

bool Application::CurrentScreenShowsDialog()
{
    // False when there is no screen host as well as when the current screen shows no dialog.
    return m_ScreenManager && m_ScreenManager->IsDialogShown();
}

// ---------------------------------------------------------------- roll-over

Point<int> Application::GetMousePosition() const
{
    int x = 0, y = 0;
    // SDL reports the last pointer position it saw, in window pixels; the button mask it returns
    // is ignored here.
    SDL_GetMouseState(&x, &y);
    return Point<int>(x, y);
}

void Application::ResetRollover()
{
    const Point<int> pointer = GetMousePosition();
    // SDL_APPMOUSEFOCUS in the application state tells whether the pointer is over the window. It
    // is passed on as hasMouseFocus with the position.
    ResetRolloverAt(pointer.x, pointer.y, (SDL_GetAppState() & SDL_APPMOUSEFOCUS) != 0);
}

void Application::ResetRolloverAt(int x, int y, bool hasMouseFocus)
{
    if (m_ScreenManager)
        m_ScreenManager->ResetRolloverAt(x, y, hasMouseFocus);
}

void Application::UpdateScreen()
{
    // Presenting is skipped until the display manager has a back end, which it gets once a display
    // mode has been applied.
    if (m_DisplayManager && m_DisplayManager->GetBackend())
        m_DisplayManager->UpdateScreen();
}

// ---------------------------------------------------------------- creating and switching

void Application::CreateWindow()
{
    LogWrite("Application::CreateWindow called.\n");
    // The setting counts only when it is a boolean and true. Any other value, or no config at all,
    // starts out windowed.
    bool fullScreen = m_Config ? m_Config->Retrieve("full_screen").IsBool() && m_Config->Retrieve("full_screen").ToBool()
                               : false;
    // The fullScreen property overrides the setting whenever it is a boolean. For example,
    // full_screen true with fullScreen false gives a window.
    LuaObject commandLine = RetrieveProperty("fullScreen");
    if (commandLine.IsBoolean())
        fullScreen = commandLine.GetBoolean();
    // With the editor enabled, the window is always windowed, even when full screen was asked for.
    if (fullScreen && !RetrieveBoolProperty("enableEditor", false))
        UseFullScreen(m_ScreenWidth, m_ScreenHeight, 32);
    else
        UseWindowedScreen(m_ScreenWidth, m_ScreenHeight, 32);
    LogWrite("Application::CreateWindow finished.\n");
}

void Application::UseFullScreen(int width, int height, int depth)
{
    LogWrite("Application::UseFullScreen called: %dx%dx%d\n", width, height, depth);
    UseScreen(true, width, height, depth);
    LogWrite("Application::UseFullScreen FINISHED.\n");
}

void Application::UseWindowedScreen(int width, int height, int depth)
{
    LogWrite("Application::UseWindowedScreen called: %dx%dx%d\n", width, height, depth);
    UseScreen(false, width, height, depth);
    LogWrite("Application::UseWindowedScreen FINISHED.\n");
}

// The fourth parameter (depth) is accepted but not used; only width, height, full screen,
// acceleration and vsync reach the display manager.
void Application::UseScreen(bool fullScreen, int width, int height, int)
{
    VELK_ASSERT(m_DisplayManager != 0);
    // The old canvas goes first. It draws through the old display's renderer, and InitMainCanvas
    // asserts that none exists.
    m_MainCanvas.reset();

    DisplayParams params;
    params.width = static_cast<std::uint32_t>(width);
    params.height = static_cast<std::uint32_t>(height);
    params.fullScreen = fullScreen;
    params.use3DAcceleration = m_HWAccelEnabled;
    params.waitForVSync = RetrieveBoolProperty("enableVSync", true);
    m_DisplayManager->ApplyDisplayParams(params);
    // Whatever the display manager leaves in params.use3DAcceleration becomes the application's
    // flag. If it applied the mode without acceleration, the flag turns false.
    m_HWAccelEnabled = params.use3DAcceleration;
    // Xlib would end the process the moment the display went away, saving nothing.
    WatchWindowDisplay(&Application::OnDisplayConnectionLost, &Interrupts::RequestEndForLostDisplay);

    // The event filter and window system events are set up again for the window the new mode made.
    InitWindowProc();
    InitMainCanvas();
    // Modifier keys are reset to none for the new window, so a modifier pressed before the switch
    // does not count as held afterwards.
    SDL_SetModState(KMOD_NONE);
    // Posted, not sent: receivers hear of the change on the queue's next dispatch.
    // SignalDisplayChange sends the same event at once.
    PostEvent(nullptr, MakeEventRecord(VELK_DISPLAYCHANGE, 0));

    // The mode is recorded only after ApplyDisplayParams returns. The setting is updated too, so
    // the next run starts in the same mode.
    m_FullScreen = fullScreen;
    if (m_Config)
        m_Config->SetBool("full_screen", fullScreen);

    if (!fullScreen) {
        // A window left wholly off the screen comes back where it can be seen.
        int x = 0, y = 0, w = 0, h = 0, screenWidth = 0, screenHeight = 0;
        // The window is moved only when its placement could be read. For example, x = -900 and w =
        // 800 give x + w = -100 ≤ 0, so it goes to (20, 20).
        if (GetWindowPlacement(x, y, w, h, screenWidth, screenHeight) &&
            (x + w <= 0 || y + h <= 0 || x >= screenWidth || y >= screenHeight))
            MoveWindowTo(20, 20);
    }

    // The new mode already reflects the acceleration choice. The next frame is marked as the first
    // after the change.
    m_HWAccelChanged = false;
    m_FirstDraw = true;
}

void Application::SetWindowHandle(WindowHandle hWnd)
{
    // Each window the back end makes passes through here, so caption, icon and event handling are
    // set for every new window, not only the first.
    m_hWnd = hWnd;
    InitWindow();
}

void Application::InitWindow()
{
    // Queued: the screens hear of it once the new mode is wholly in place.
    PostEvent(nullptr, MakeEventRecord(VELK_RESETWINDOW, 0));
    InitWindowProc();
    // Key events then carry the typed character as well as the key.
    SDL_EnableUNICODE(1);
    SDL_WM_SetCaption(GetWindowCaption().c_str(), nullptr);
    // The icon is set only when TrySetWindowIcon or SetWindowIcon has provided one; otherwise the
    // window keeps the system default.
    if (m_WindowIcon)
        SDL_WM_SetIcon(m_WindowIcon.get(), nullptr);
}

void Application::InitWindowProc()
{
    VELK_ASSERT_MSG(m_hWnd != 0, "A window handle hasn't been set yet.");
    // SDL keeps a single event filter, so this replaces any earlier one.
    SDL_SetEventFilter(WindowEventFilter);
    EnableWindowSystemEvents();
}

void Application::InitMainCanvas()
{
    VELK_ASSERT(m_MainCanvas == 0);
    // The canvas draws through the display manager's screen image renderer, so it must be made
    // after the display parameters are applied.
    m_MainCanvas = std::make_unique<Canvas>(m_DisplayManager->GetScreenImageRenderer(), false);
}

void Application::SetWindowIcon(SDL_Surface* hIcon)
{
    VELK_ASSERT(hIcon != 0);
    // The surface is now owned: IconDeleter frees it with SDL_FreeSurface when another icon
    // replaces it or the application is destroyed.
    m_WindowIcon.reset(hIcon);
}

void Application::TrySetWindowIcon(int iconResourceNumber)
{
    // For example, 3 gives "Icon3.png", which is looked up among the files embedded in the
    // program, not on disk.
    const std::string name = (boost::format("Icon%1%.png") % iconResourceNumber).str();
    std::string reason;
    if (const EmbeddedFile* file = FindEmbeddedFile(name)) {
        // The bytes are read in place from the embedded file. The second argument of IMG_Load_RW,
        // 1, makes it close the RWops whether or not loading succeeds.
        SDL_RWops* bytes = SDL_RWFromConstMem(file->data, static_cast<int>(file->size));
        if (SDL_Surface* icon = bytes ? IMG_Load_RW(bytes, 1) : nullptr) {
            SetWindowIcon(icon);
            return;
        }
        // Either reason, SDL_image's error or the missing file, is only logged. The window keeps
        // whatever icon it had.
        reason = IMG_GetError();
    } else {
        reason = "the program has no file \"" + name + "\"";
    }
    LogWrite("WARNING: Coult not load application's icon; iconResourceNumber = %d; reason = %s\n", iconResourceNumber,
             reason.c_str());
}

void Application::MinimizeWindow()
{
    // m_Minimized is not set here; it follows when the window system reports the WM_SIZE with
    // SIZE_MINIMIZED.
    SDL_WM_IconifyWindow();
}

bool Application::GrabInput(bool grab)
{
    // SDL_GRAB_QUERY reads the grab state without changing it. That earlier state is what the
    // caller gets back.
    const bool grabbed = SDL_WM_GrabInput(SDL_GRAB_QUERY) == SDL_GRAB_ON;
    const bool allowed = RetrieveBoolProperty("allowGrabInputStateChange", true);
    Log(3, "Application::GrabInput(%s), %s, %s\n", TrueFalse(grab), TrueFalse(grabbed), TrueFalse(allowed));
    if (allowed) {
        SDL_WM_GrabInput(grab ? SDL_GRAB_ON : SDL_GRAB_OFF);
        // The request is remembered only when the change was actually made, because SDL's own
        // answer cannot tell it apart from the automatic full-screen grab.
        m_InputGrabRequested = grab;
    }
    return grabbed;
}

bool Application::ShowCursor(bool show)
{
    // The cursor pointer is logged as a number only, cut to unsigned for the %08x field.
    auto cursorId = [] { return static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(SDL_GetCursor())); };
    // SDL_QUERY reads the visibility without changing it. The state before the call is what is
    // returned.
    const bool shown = SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE;
    Log(3, "Application::ShowCursor(%s) called, GetCursor returned=%08x, m_W.C.S.=%s\n", TrueFalse(show), cursorId(),
        TrueFalse(m_WasCursorShown));
    if (RetrieveBoolProperty("allowShowCursorStateChange", true))
        SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
    Log(3, "Application::ShowCursor(%s) finished, GetCursor returned=%08x\n", TrueFalse(show), cursorId());
    return shown;
}

void Application::SignalDisplayChange()
{
    // Delivered at once through SendEvent, unlike the posted VELK_DISPLAYCHANGE that UseScreen
    // queues.
    SendEvent(nullptr, MakeEventRecord(VELK_DISPLAYCHANGE));
}

// ---------------------------------------------------------------- window messages

std::intptr_t Application::WindowProc(WindowHandle hwnd, std::uint32_t message, std::uintptr_t wParam,
                                      std::intptr_t lParam)
{
    // The cases only record state for the main loop's next pass. Every message except the
    // title-bar double-click then goes on to the display manager.
    switch (message) {
    case WM_NCLBUTTONDBLCLK:
        LogWrite("Application::WindowProc, WM_NCLBUTTONDBLCLK received, will toggle fullscreen.\n");
        // A double-click on the title bar swaps full screen and window in the next pass. Returning
        // 0 here keeps the message from the display manager.
        m_ToggleFullScreenOnNextDraw = true;
        return 0;
    case WM_SIZE:
        LogWrite("Application::WindowProc, WM_SIZE received, (wParam == SIZE_MINIMIZED) == %s\n",
                 TrueFalse(wParam == SIZE_MINIMIZED));
        // Any size message other than SIZE_MINIMIZED, such as a restore, clears the flag.
        m_Minimized = wParam == SIZE_MINIMIZED;
        break;
    case WM_ACTIVATEAPP:
        Log(3, "Application::WindowProc, WM_ACTIVATEAPP received, will check video next draw.\n");
        m_CheckVideo = true;
        break;
    case WM_SYSCOMMAND:
        if (wParam == SC_MAXIMIZE) {
            LogWrite("Application::WindowProc, WM_SYSCOMMAND+SC_MAXIMIZE received, APP->IsFullScreen() == %s\n",
                     TrueFalse(m_FullScreen));
            // A full-screen window already covers the screen.
            if (!m_FullScreen)
                m_ToggleFullScreenOnNextDraw = true;
        }
        break;
    case WM_USER:
        // Ctrl+0 posts a WM_USER with zero parameters. This line shows that a posted message came
        // round through OnUserEvent.
        LogWrite("WM_USER: wParam=0x%08x, lParam=0x%08x\n", static_cast<unsigned>(wParam),
                 static_cast<unsigned>(lParam));
        break;
    default:
        break;
    }
    // Without a display manager, every message is answered with 0.
    return m_DisplayManager ? m_DisplayManager->HandleWindowsMessage(hwnd, message, wParam, lParam) : 0;
}

bool Application::OnVideoExpose(const EventRecord&)
{
    // The window system lost what the window showed: all of it is presented again.
    if (m_DisplayManager)
        m_DisplayManager->InvalidateScreen();
    return false;
}

bool Application::OnResetWindow(const EventRecord&)
{
    if (m_ScreenManager)
        m_ScreenManager->ResetWindow();
    return true;
}

bool Application::OnUserEvent(const EventRecord& event)
{
    // A user event carrying no window message is not taken (false). Otherwise it goes through
    // WindowProc as if the window system had sent it.
    const std::optional<WindowMessage> message = WindowMessageFromUserEvent(event.user);
    if (!message)
        return false;
    WindowProc(m_hWnd, message->message, message->wParam, message->lParam);
    return true;
}

void Application::OnRelaunched()
{
    LogWrite("Application: another instance was started; restoring the window.\n");
    // Called when a second start of the program was noticed; this instance's window is brought
    // forward.
    RestoreAndRaiseWindow();
}

// ---------------------------------------------------------------- overlays

void Application::ShowFPSCounter(bool show)
{
    // No change means no screen work and no log line.
    if (show == m_FPSCounterShown)
        return;
    // The screens first: an overlay that cannot be made leaves the state as it was.
    if (m_ScreenManager)
        m_ScreenManager->ShowOverlays(show, m_ResourceMemoryUsageCounterMode);
    m_FPSCounterShown = show;
    LogWrite(show ? "FPS counter enabled\n" : "FPS counter disabled\n");
}

void Application::ShowResourceMemoryUsageCounter(int mode)
{
    const int before = m_ResourceMemoryUsageCounterMode;
    if (mode == before)
        return;
    if (m_ScreenManager)
        m_ScreenManager->ShowOverlays(m_FPSCounterShown, mode);
    m_ResourceMemoryUsageCounterMode = mode;
    // A negative mode before means the overlay was hidden, so the first log wording is used.
    if (before < 0)
        LogWrite("Resource memory usage counter enabled, displaying %s\n", MemUsageCategoryToString(mode));
    else
        LogWrite("Resource memory usage counter changed, now displaying %s\n", MemUsageCategoryToString(mode));
}

void Application::ToggleResourceMemoryUsageCounter(int mode)
{
    // A different mode switches the overlay to it; the same mode hides it. For example, Ctrl+F3
    // shows system-memory images, Ctrl+F4 then switches to video memory, and Ctrl+F4 again hides
    // it.
    if (m_ResourceMemoryUsageCounterMode != mode) {
        ShowResourceMemoryUsageCounter(mode);
        return;
    }
    if (m_ScreenManager)
        m_ScreenManager->ShowOverlays(m_FPSCounterShown, -1);
    m_ResourceMemoryUsageCounterMode = -1;
    LogWrite("Resource memory usage counter hidden.\n");
}

// ---------------------------------------------------------------- screenshots

std::string Application::GetScreenshotFolder() const
{
    // An empty folder gives relative file names, so screenshots land in the current folder.
    return RunsFromInstall() ? m_DocumentsBase + "Screenshots/" : std::string();
}

std::string Application::FindScreenshotFileName() const
{
    const std::string folder = GetScreenshotFolder();
    // n runs from 0 to 9998, the names "-0000" to "-9998". The first name with no file behind it
    // is returned; for example, with 0000 to 0006 taken, n = 7 gives "-0007".
    for (int n = 0; n < 9999; ++n) {
        std::string name = (boost::format("%s%s_Screenshot-%04d.bmp") % folder % m_AppName % n).str();
        if (!FileExists(name))
            return name;
    }
    return std::string();
}

void Application::RequestScreenshot(const std::string& path)
{
    m_ScreenshotPath = path;
    m_ScreenshotRequested = true;
}

void Application::TakeScreenshot()
{
    std::string name;
    // The swap takes the requested path and leaves the member empty, so a later request without a
    // path falls back to the next free name.
    name.swap(m_ScreenshotPath);
    if (name.empty()) {
        const std::string folder = GetScreenshotFolder();
        // Made with the first screenshot: most players never take one.
        if (!folder.empty() && !FileExists(folder, EXISTS_DIRECTORY)) {
            try {
                CreateDirectories(folder);
            } catch (const Exception& e) {
                LogWrite("WARNING: Could not save screenshot: %s\n", e.GetMessage().c_str());
                return;
            }
        }
        name = FindScreenshotFileName();
        if (name.empty()) {
            // A full folder must not end the game.
            LogWrite("WARNING: Could not save screenshot: all 9999 names from \"%s%s_Screenshot-0000.bmp\" on are "
                     "taken.\n",
                     folder.c_str(), m_AppName.c_str());
            return;
        }
    }
    LogWrite("Saving screenshot to \"%s\"\n", name.c_str());
    // The display manager writes the shot to the chosen file.
    m_DisplayManager->MakeScreenshot(name);
}

// ---------------------------------------------------------------- shortcut keys

bool Application::OnKeyDown(const EventRecord& event)
{
    const int key = event.key.keysym.sym;
    const int modifiers = event.key.keysym.mod;

    // Pressing Alt starts a one-shot real-time timer unless one is already running (a nonzero id).
    // Its period is ShortcutKeyTimeout when that is a positive double, truncated (1500.7 gives
    // 1500); otherwise it is 0.
    if ((key == SDLK_LALT || key == SDLK_RALT) && m_ShortcutKeyTimer == 0 && m_TimerManager) {
        const Variant timeout = m_Config ? m_Config->Retrieve("ShortcutKeyTimeout") : Variant();
        const uint32_t period = timeout.IsDouble() && timeout.ToDouble() > 0 ? static_cast<uint32_t>(timeout.ToDouble()) : 0;
        m_ShortcutKeyTimer = m_TimerManager->CreateTimer(this, period, 1, TIMER_REAL_TIME, "shortcutKey");
    }

    if (IsOnlyAltPressed(modifiers)) {
        // In full screen only while a dialog shows, so a stray key press cannot
        // throw the player out of the game.
        const bool allowed = !m_FullScreen || CurrentScreenShowsDialog();
        if (key == SDLK_RETURN && allowed) {
            m_ToggleFullScreenOnNextDraw = true;
            return true;
        }
        if (key == SDLK_F4 && allowed) {
            Quit();
            return true;
        }
    } else if (IsOnlyCtrlPressed(modifiers)) {
        // A failing script becomes a ScriptError carrying the message popped from the Lua stack,
        // and it leaves OnKeyDown.
        auto runLua = [this](const char* text) {
            if (m_LuaState.DoString(text) != 0)
                VELK_THROW(ScriptError, m_LuaState.PopErrorMessage());
        };
        switch (key) {
        case SDLK_0:
            PostWindowMessage({WM_USER, 0, 0});
            return true;
        case SDLK_1:
        case SDLK_F1:
            // Ctrl+1 and Ctrl+F1 both run the script's ShowFPS.
            runLua("ShowFPS()");
            return true;
        case SDLK_2:
            runLua("CapFramerate()");
            return true;
        case SDLK_F2:
            runLua("CapFramerate()");
            // Ctrl+F2 does what Ctrl+2 does, then logs the cap read from the flag after the script
            // has run.
            LogWrite("Framerate cap is %s\n", (m_Flags & APPFLAG_FRAMERATE_UNCAPPED) ? "OFF" : "ON");
            return true;
        case SDLK_3: {
            // The script's LogResourceUsage runs only when it is defined as a function. False is
            // returned either way.
            LuaObject report = m_LuaState.GetGlobal("LogResourceUsage");
            if (report.IsFunction())
                LuaFunction<void>{report}();
            return false;
        }
        case SDLK_5:
            // The log level stays within 0 to 4: at 0, Ctrl+5 does nothing, and at 4, Ctrl+6 does
            // nothing.
            if (m_LogLevel > 0) {
                LogWrite("Decrementing Log Level from %d to %d\n", m_LogLevel, m_LogLevel - 1);
                --m_LogLevel;
            }
            return true;
        case SDLK_6:
            if (m_LogLevel < 4) {
                LogWrite("Incrementing Log Level from %d to %d\n", m_LogLevel, m_LogLevel + 1);
                ++m_LogLevel;
            }
            return true;
        case SDLK_7:
            // The log line names the state being switched to before EnableHWAccel applies it.
            LogWrite("Manually setting HW acceleration to: %s\n", OnOffText(!m_HWAccelEnabled));
            EnableHWAccel(!m_HWAccelEnabled);
            return false;
        case SDLK_8:
            m_LogTickInfo = !m_LogTickInfo;
            LogWrite("Tick logging set to: %s\n", m_LogTickInfo ? "TRUE" : "FALSE");
            return false;
        case SDLK_BACKQUOTE:
            // Ctrl+` reloads the scripts first, then posts VELK_RELOAD with 1, so receivers hear
            // of it after the new scripts are in place.
            LoadScripts();
            PostEvent(nullptr, MakeEventRecord(VELK_RELOAD, 1));
            return true;
        case SDLK_p:
            // Ctrl+P only raises the flag. A path already set through RequestScreenshot is used;
            // otherwise the next free name is.
            m_ScreenshotRequested = true;
            return true;
        case SDLK_F3:
            ToggleResourceMemoryUsageCounter(MEMUSAGE_IMAGES_IN_SYSMEM);
            return true;
        case SDLK_F4:
            ToggleResourceMemoryUsageCounter(MEMUSAGE_IMAGES_IN_VIDMEM);
            return true;
        case SDLK_F5:
            LogWrite("Flushing all vidmem.\n");
            // Ctrl+F5 frees every surface of type SURFACETYPE_D3D through the SurfaceManager
            // instance.
            SurfaceManager::GetInstance()->All_DeleteSurfacesOfType(SURFACETYPE_D3D);
            return true;
        case SDLK_F6:
            m_SlowMode = !m_SlowMode;
            return true;
        default:
            break;
        }
    } else if (IsOnlyCtrlAltPressed(modifiers) && key == SDLK_r) {
        // Ctrl+Alt+R asks for a display reset and falls through to the F10 test, so the key is
        // reported as not handled.
        m_ForceDisplayReset = true;
    }

    // F10 quits whatever modifiers are held, in full screen too, unlike Alt+F4, which waits for a
    // dialog there.
    if (key == SDLK_F10) {
        Quit();
        return true;
    }
    return false;
}
