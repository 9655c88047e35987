/*
 * Tests a DisplayManager that chooses between an accelerated back end, built by an installable
 * factory, and the SDL software back end, then forwards screen and window calls to whichever back
 * end is current. Each test gets a log file in its own temporary folder and a fresh manager.
 * TearDown destroys the manager before it clears the factory, the fake's failure switch and the
 * log path and shuts SDL down, so no setting carries into the next test. FailureOf turns an engine
 * Exception into its message so assertion text can be compared. FakeAcceleratedBackend counts its
 * successful applies and answers 7 to every window message, which makes forwarding visible.
 */
#include "engine/runtime/DisplayManager.h"

#include "engine/core/Exception.h"
#include "engine/core/Log.h"
#include "engine/runtime/DisplayBackendSDL.h"
#include "engine/runtime/Image.h"
#include "engine/runtime/SDLImageRenderer.h"
#include "engine/runtime/SDLVideo.h"
#include "OsTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>

using ::testing::HasSubstr;

namespace {

// Runs f and returns the message of an Exception it throws, or "no failure" when it returns
// normally; other exception types are not caught here and reach the test framework.
std::string FailureOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const Exception& e) {
        return e.GetMessage();
    }
    return "no failure";
}

// An accelerated back end that starts, or refuses to, as the test says.
class FakeAcceleratedBackend : public DisplayBackend
{
public:
    // Static because the manager creates the fake through the factory, out of the test's reach;
    // TearDown resets it to false.
    static inline bool s_Fails = false;

    void ApplyDisplayParams(const DisplayParams&) override
    {
        // The throw comes before the counter, so applies counts only starts that succeeded.
        if (s_Fails)
            VELK_THROW(DisplayBackendInitError, "no accelerated device");
        ++applies;
    }
    ImageRenderer* GetScreenImageRenderer() override { return nullptr; }
    void UpdateScreen() override {}
    void InvalidateScreen() override {}
    void ClearScreen() override {}
    std::intptr_t HandleWindowsMessage(WindowHandle, std::uint32_t, std::uintptr_t, std::intptr_t) override
    {
        // A distinctive value lets a test tell that the message reached this back end instead of
        // being answered by the manager.
        return 7;
    }
    bool IsCurrentDisplayValid() override { return true; }
    void MakeScreenshot(const std::string&) override {}
    void PrepareForModalSystemDialog() override {}
    void CleanupFromModalSystemDialog() override {}
    bool IsAccelerated() const override { return true; }

    // Two accelerated applies on one instance give 2, which shows the instance was kept rather
    // than rebuilt.
    int applies = 0;
};

// Matches what SetAcceleratedBackendFactory takes; each call hands the caller a new fake to own.
std::unique_ptr<DisplayBackend> MakeFakeAccelerated()
{
    return std::make_unique<FakeAcceleratedBackend>();
}

class DisplayManagerTest : public ::testing::Test
{
protected:
    void SetUp() override { SetLogFilePath(folder / "display.log"); }
    void TearDown() override
    {
        // The manager goes first so its back end is destroyed before SDL_Quit shuts the video
        // subsystem down.
        manager.reset();
        DisplayManager::SetAcceleratedBackendFactory(nullptr);
        FakeAcceleratedBackend::s_Fails = false;
        SetLogFilePath("");
        SDL_Quit();
    }
    // Rereads the whole file on each call, so the text includes everything the test has logged so
    // far, earlier loop passes too.
    std::string LogText()
    {
        std::ifstream in(folder / "display.log");
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // 64 by 48 keeps surfaces small; the pixel tests use (63, 47) as the last pixel of this size.
    DisplayParams Params(bool fullScreen, bool accelerated)
    {
        DisplayParams params;
        params.width = 64;
        params.height = 48;
        params.fullScreen = fullScreen;
        params.use3DAcceleration = accelerated;
        return params;
    }
    // Null both when no back end exists and when the current one is not the SDL software back end.
    DisplayBackendSDL* SoftwareBackend() { return dynamic_cast<DisplayBackendSDL*>(manager->GetBackend()); }

    TempFolder folder;
    // A default-built manager has no back end until its first ApplyDisplayParams, which
    // WithoutABackEndForwardingIsACallerError relies on.
    std::unique_ptr<DisplayManager> manager = std::make_unique<DisplayManager>();
};

} // namespace

TEST_F(DisplayManagerTest, AcceleratedRequestFallsBackToSoftwareWithTheErrorBlock)
{
    const std::string rule = "-------------------------------------------------------------------------\n";
    // With no factory installed there is no accelerated back end; with the fake and s_Fails set,
    // it throws on start. Either way the request has to end on the software back end.
    for (bool installed : {false, true}) {
        // Either no accelerated back end exists, or it fails to start.
        DisplayManager::SetAcceleratedBackendFactory(installed ? MakeFakeAccelerated : nullptr);
        FakeAcceleratedBackend::s_Fails = true;
        // A new manager for each pass, so the second pass does not begin from the software back
        // end the first pass left behind.
        manager = std::make_unique<DisplayManager>();
        DisplayParams params = Params(false, true);
        manager->ApplyDisplayParams(params);

        // The manager writes the fallback back into the caller's params.
        EXPECT_FALSE(params.use3DAcceleration);
        ASSERT_NE(SoftwareBackend(), nullptr);
        const std::string log = LogText();
        // rfind picks this pass's block, because the log keeps the first pass's block too; the
        // header records the request as made (3daccel=ON), before the fallback.
        const std::size_t block = log.rfind(rule + "DisplayManager::ApplyDisplayParams: Error initializing display:\n"
                                                  "PARAMS: 3daccel=ON, fullscreen=OFF\nEXCEPTION INFO:\n"
                                                  "Exception Thrown: DisplayBackendInitError\n");
        ASSERT_NE(block, std::string::npos) << log;
        const std::string rest = log.substr(block);
        // The cause is the fake's own message when the factory is installed, and the manager's own
        // text when it is not.
        EXPECT_THAT(rest, HasSubstr(installed ? "no accelerated device" : "The accelerated display back end is not available."));
        // Fixes the order after the closing rule: the half-started back end is deleted,
        // acceleration is dropped, and then the success line names DisplayBackendSDL.
        EXPECT_THAT(rest, HasSubstr("\n" + rule + "DisplayManager::ApplyDisplayParams: Deleting uninitialized backend.\n"
                                    "DisplayManager::ApplyDisplayParams: Trying to reinitialize display without 3D "
                                    "acceleration.\n"));
        EXPECT_THAT(rest, HasSubstr("DisplayManager::ApplyDisplayParams: Success, backend=\"DisplayBackendSDL\", "
                                    "3daccel=OFF, fullscreen=OFF\n"));
    }
}

TEST_F(DisplayManagerTest, OnlyTheDriverAskedForIsTriedAndNoneStartingEndsTheStart)
{
    // One process, as several applications in a test program: each setting
    // made from outside is a new request, whatever the display put there last.
    const struct
    {
        std::optional<std::string> driver;
        bool accelerated;
        std::string failure;  // empty: the display starts
        // Only the ":199" cases name a display.
        std::optional<std::string> display = std::nullopt;
    } cases[] = {
        {std::nullopt, false, "(no X display is named: DISPLAY is not set)"},
        {std::nullopt, true, "(no X display is named: DISPLAY is not set)"},
        {std::nullopt, false, "(the X display \":199\" cannot be opened)", ":199"},
        {std::nullopt, true, "(the X display \":199\" cannot be opened)", ":199"},
        {"offscreen", false, "SDL_VIDEODRIVER names \"offscreen\"; the display runs on SDL's \"x11\" or \"dummy\" "
                             "driver only."},
        {"DUMMY", true, ""},
    };
    for (const auto& c : cases) {
        // For example "- accelerated on :199" or "offscreen on -".
        const std::string name =
            c.driver.value_or("-") + (c.accelerated ? " accelerated" : "") + " on " + c.display.value_or("-");
        // The variables are restored when each pass ends, also on continue, so every case starts
        // from the process environment.
        ScopedEnvironment driver("SDL_VIDEODRIVER", c.driver);
        ScopedEnvironment display("DISPLAY", c.display);
        manager = std::make_unique<DisplayManager>();
        DisplayParams params = Params(false, c.accelerated);
        const std::string failure = FailureOf([&] { manager->ApplyDisplayParams(params); });
        // Upper-case "DUMMY" still selects SDL's "dummy" driver, and a request for acceleration
        // still ends on the software back end.
        if (c.failure.empty()) {
            EXPECT_EQ(failure, "no failure") << name;
            EXPECT_TRUE(IsCurrentSDLVideoDriver("dummy")) << name;
            EXPECT_NE(SoftwareBackend(), nullptr) << name;
            continue;
        }
        // A failure carries the generic line plus its own reason, leaves no back end, and does not
        // fall back to the dummy driver.
        EXPECT_THAT(failure, HasSubstr("Message: Could not initialize display.\n")) << name;
        EXPECT_THAT(failure, HasSubstr(c.failure)) << name;
        EXPECT_EQ(manager->GetBackend(), nullptr) << name;
        EXPECT_FALSE(IsCurrentSDLVideoDriver("dummy")) << name;
    }
}

TEST_F(DisplayManagerTest, OnlyAChangeOfAccelerationReplacesTheBackEnd)
{
    DisplayManager::SetAcceleratedBackendFactory(MakeFakeAccelerated);
    DisplayParams windowed = Params(false, false);
    manager->ApplyDisplayParams(windowed);
    DisplayBackend* software = manager->GetBackend();
    DisplayParams full = Params(true, false);
    // Windowed to full screen without a change of acceleration keeps the same back end object and
    // changes only the SDL mode.
    manager->ApplyDisplayParams(full);
    EXPECT_EQ(manager->GetBackend(), software);
    EXPECT_EQ(SDL_GetVideoSurface()->flags & SDL_FULLSCREEN, static_cast<Uint32>(SDL_FULLSCREEN));

    DisplayParams accelerated = Params(true, true);
    manager->ApplyDisplayParams(accelerated);
    // The fake started without throwing, so the request keeps its acceleration.
    EXPECT_TRUE(accelerated.use3DAcceleration);
    auto* fake = dynamic_cast<FakeAcceleratedBackend*>(manager->GetBackend());
    ASSERT_NE(fake, nullptr);
    DisplayParams acceleratedWindow = Params(false, true);
    // Only fullScreen changes, so the fake is reused; its count of 2 is this apply plus the one
    // that made it current.
    manager->ApplyDisplayParams(acceleratedWindow);
    EXPECT_EQ(manager->GetBackend(), fake);
    EXPECT_EQ(fake->applies, 2);
    EXPECT_EQ(manager->HandleWindowsMessage(nullptr, WM_USER, 0, 0), 7);

    // Dropping acceleration replaces the fake with a software back end again.
    manager->ApplyDisplayParams(windowed);
    EXPECT_NE(SoftwareBackend(), nullptr);
}

TEST_F(DisplayManagerTest, TheScreenIsBlackAfterEveryApply)
{
    DisplayParams params = Params(false, false);
    manager->ApplyDisplayParams(params);
    for (bool fullScreen : {true, false}) {
        SDL_Surface* screen = SDL_GetVideoSurface();
        // The surface is painted a colour first, so black pixels afterwards show that the apply
        // cleared it.
        SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, 200, 100, 50));
        params = Params(fullScreen, false);
        manager->ApplyDisplayParams(params);
        screen = SDL_GetVideoSurface();
        ASSERT_EQ(screen->w, 64);
        // The mask drops the top byte so only colour is compared; the last pixel (63, 47) and the
        // first (0, 0) are checked.
        EXPECT_EQ(PixelRow(screen, 47)[63] & 0xFFFFFF, 0u);
        EXPECT_EQ(PixelRow(screen, 0)[0] & 0xFFFFFF, 0u);
        // Fetched again after each apply: the renderer has to target the surface SDL holds now,
        // which a mode switch may have replaced.
        EXPECT_EQ(manager->GetScreenImageRenderer()->GetTargetSurface()->GetSurface(), screen);
    }
}

TEST_F(DisplayManagerTest, WithoutABackEndForwardingIsACallerError)
{
    EXPECT_EQ(manager->GetScreenImageRenderer(), nullptr);
    // Message forwarding answers 0 without a back end, whereas the calls below fail on an
    // assertion.
    EXPECT_EQ(manager->HandleWindowsMessage(nullptr, WM_SIZE, SIZE_MINIMIZED, 0), 0);
    EXPECT_THAT(FailureOf([&] { manager->MakeScreenshot("x.bmp"); }),
                HasSubstr("Assertion failed: (m_DisplayBackend != 0)"));
    EXPECT_THAT(FailureOf([&] { manager->IsCurrentDisplayValid(); }), HasSubstr("m_DisplayBackend != 0"));
    EXPECT_THAT(FailureOf([&] { manager->PrepareForModalSystemDialog(); }), HasSubstr("m_DisplayBackend != 0"));
}

TEST_F(DisplayManagerTest, OffscreenRenderersDrawIntoSurfacesWithAlpha)
{
    // A static factory, so it works without any display set up.
    std::unique_ptr<SDLImageRenderer> offscreen = DisplayManager::MakeOffscreenImageRenderer(5, 3);
    SDL_Surface* surface = offscreen->GetTargetSDLSurface();
    EXPECT_EQ(surface->w, 5);
    EXPECT_EQ(surface->h, 3);
    EXPECT_EQ(surface->flags & SDL_SRCALPHA, static_cast<Uint32>(SDL_SRCALPHA));
    // The test reads row 1, column 2 and expects 0xFF010203, that is alpha 255 in the top byte
    // followed by 1, 2 and 3.
    offscreen->FillRect(Rect(1, 1, 2, 1), Color(1, 2, 3, 255), true);
    EXPECT_EQ(PixelRow(surface, 1)[2], 0xFF010203u);

    // Wraps an existing surface instead of making one, so both renderers share one target.
    std::unique_ptr<SDLImageRenderer> onto = DisplayManager::MakeImageRenderer(offscreen->GetTargetSurface());
    EXPECT_EQ(onto->GetTargetSurface(), offscreen->GetTargetSurface());
}

TEST_F(DisplayManagerTest, SoftwareBackEndHoldsTheFullScreenModeWhileIconified)
{
    DisplayParams params = Params(true, false);
    manager->ApplyDisplayParams(params);
    DisplayBackendSDL* backend = SoftwareBackend();
    ASSERT_NE(backend, nullptr);
    EXPECT_TRUE(backend->IsCurrentDisplayValid());

    // Minimizing a full-screen display saves its settings; a second minimize with no restore in
    // between trips an assertion, so saves do not nest.
    manager->HandleWindowsMessage(nullptr, WM_SIZE, SIZE_MINIMIZED, 0);
    EXPECT_TRUE(backend->HasSavedFullScreenDisplaySettings());
    EXPECT_THAT(FailureOf([&] { manager->HandleWindowsMessage(nullptr, WM_SIZE, SIZE_MINIMIZED, 0); }),
                HasSubstr("m_SavedFullScreenDisplaySettings == 0"));
    manager->HandleWindowsMessage(nullptr, WM_SIZE, SIZE_RESTORED, 0);
    EXPECT_FALSE(backend->HasSavedFullScreenDisplaySettings());

    // Losing the focus iconifies a full-screen window, unless a system dialog took it.
    manager->PrepareForModalSystemDialog();
    manager->HandleWindowsMessage(nullptr, WM_ACTIVATE, WA_INACTIVE, 0);
    manager->CleanupFromModalSystemDialog();
    EXPECT_THAT(FailureOf([&] { manager->CleanupFromModalSystemDialog(); }),
                HasSubstr("m_ModalSystemDialogEnabled == true"));
    EXPECT_EQ(LogText().find("Attempting to minimize fullscreen window."), std::string::npos);
    manager->HandleWindowsMessage(nullptr, WM_ACTIVATE, WA_INACTIVE, 0);
    EXPECT_THAT(LogText(), HasSubstr("DisplayBackendSDL::HandleWindowsMessage: Attempting to minimize fullscreen "
                                     "window.\n"));

    // A window only minds the desktop's depth.
    params = Params(false, false);
    manager->ApplyDisplayParams(params);
    manager->HandleWindowsMessage(nullptr, WM_SIZE, SIZE_MINIMIZED, 0);
    EXPECT_FALSE(backend->HasSavedFullScreenDisplaySettings());
    EXPECT_TRUE(manager->IsCurrentDisplayValid());
}

TEST_F(DisplayManagerTest, ScreenshotsAreBitmapsOfTheScreenAndFailuresAreOnlyLogged)
{
    // A back end that was never applied has no display surface; its screenshot attempt is logged
    // as a warning instead of thrown.
    DisplayBackendSDL unapplied;
    unapplied.MakeScreenshot(folder / "none.bmp");
    EXPECT_THAT(LogText(), HasSubstr("WARNING: Could not save screenshot: DisplayBackendSDL::m_DisplaySurface == NULL\n"));

    DisplayParams params = Params(false, false);
    manager->ApplyDisplayParams(params);
    // One pixel at (2, 3) is painted so it can be found in the saved bitmap.
    manager->GetScreenImageRenderer()->FillRect(Rect(2, 3, 1, 1), Color(10, 20, 30, 255), true);
    const std::string path = folder / "shot.bmp";
    manager->MakeScreenshot(path);
    EXPECT_THAT(LogText(), HasSubstr("Screenshot successfully saved to \"" + path + "\".\n"));
    SDL_Surface* shot = SDL_LoadBMP(path.c_str());
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->w, 64);
    Uint8 r, g, b;
    SDL_LockSurface(shot);
    // Row 3 starts 3 * pitch bytes in, and column 2 lies 2 * BytesPerPixel bytes further; copying
    // just BytesPerPixel bytes into a zeroed value reads one pixel at whatever depth the BMP has.
    const Uint8* pixel = static_cast<Uint8*>(shot->pixels) + 3 * shot->pitch + 2 * shot->format->BytesPerPixel;
    Uint32 value = 0;
    std::memcpy(&value, pixel, shot->format->BytesPerPixel);
    SDL_UnlockSurface(shot);
    SDL_GetRGB(value, shot->format, &r, &g, &b);
    EXPECT_EQ(r, 10);
    EXPECT_EQ(g, 20);
    EXPECT_EQ(b, 30);
    SDL_FreeSurface(shot);

    // A folder that does not exist is also only logged, not thrown.
    manager->MakeScreenshot(folder / "missing/shot.bmp");
    EXPECT_THAT(LogText(), HasSubstr("WARNING: Could not save screenshot: "));
}

TEST(SDLVideoTest, OnlyTheKnownDriversAreAccepted)
{
    // Whether or not SDL can start it, a driver we cannot handle never passes.
    bool started = false;
    std::string failure;
    try {
        // SDL may refuse "offscreen" outright (false, with the reason in GetSDLVideoInitError), or
        // start it, in which case the engine throws and leaves that driver current until
        // ShutdownSDLVideo.
        started = InitSDLVideo("offscreen");
    } catch (const Exception& e) {
        failure = e.GetMessage();
    }
    EXPECT_FALSE(started);
    if (!failure.empty()) {
        EXPECT_THAT(failure, HasSubstr("Could not retrieve the window procedure using the SDL video driver, "
                                       "\"offscreen\"."));
        EXPECT_TRUE(IsCurrentSDLVideoDriver("offscreen"));
    } else {
        EXPECT_THAT(GetSDLVideoInitError(), HasSubstr("SDL_InitSubSystem(SDL_INIT_VIDEO) failed: "));
    }
    ShutdownSDLVideo();
    EXPECT_FALSE(IsCurrentSDLVideoDriver("offscreen"));

    // The dummy driver passes; SDL_Quit afterwards takes it down again.
    EXPECT_TRUE(InitSDLVideo("dummy"));
    EXPECT_TRUE(IsCurrentSDLVideoDriver("dummy"));
    EXPECT_FALSE(IsCurrentSDLVideoDriver("x11"));
    SDL_Quit();
}
