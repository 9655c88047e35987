#pragma once

#include "engine/core/Config.h"
#include "engine/core/Log.h"
#include "engine/core/TimerManager.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/PlayerManager.h"
#include "engine/ui/Screen.h"
#include "engine/ui/ScreenManager.h"
#include "game/rules/WoppleGameLogicManager.h"
#include "game/rules/WoppleOldSchoolBaseLogic.h"
#include "game/shell/WoppleApp.h"
#include "game/shell/WoppleGameScreen.h"
#include "platform/audio/Audio.h"
#include "support/InputEvents.h"
#include "support/PointerInWindow.h"
#include "support/SteppedLoopClock.h"
#include "support/TestFolder.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace gametest {

// The game's application, its window state open to the tests.
class TestWoppleApp : public PointerInWindow<WoppleApp>
{
public:
    using Application::m_FullScreen;
};

// XDG folders in a temporary directory, the built data, a stepped clock.
class GameFixture : public ::testing::Test
{
protected:
    // The engine with the game's scripts; the game itself (players, screens)
    // only when asked, else the test brings its own screens.
    void Start(std::vector<std::string> extraArgs = {}, bool initGame = false)
    {
        root = TestScratchFolder("wopple-game");
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
        setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", root.c_str(), 1);
        previous = std::filesystem::current_path();
        std::filesystem::current_path(std::filesystem::path(VELK_GAME_DATA_DIR).parent_path());
        // Sounds end on the loop's clock too: a speech that babbles while its
        // sound plays draws random numbers for as long as that lasts, and on the
        // wall clock a seeded round went another way from one run to the next.
        Audio::SetClock([this] { return std::uint64_t{clock.now}; });
        app = std::make_unique<TestWoppleApp>();
        std::vector<std::string> args = {(root / "Wopple2").string(), "--multiapp", "--keepcwd", "--nopkg"};
        args.insert(args.end(), extraArgs.begin(), extraArgs.end());
        std::vector<const char*> argv;
        for (const std::string& a : args)
            argv.push_back(a.c_str());
        app->InitEngine(static_cast<int>(argv.size()), argv.data());
        app->SetLoopClock(&clock);
        app->StartLoop();
        if (initGame)
            app->InitGame();
        manager = ScreenManager::GetInstance();
    }

    void TearDown() override
    {
        app.reset();
        Audio::SetClock(nullptr);
        SetLogFilePath("");
        if (!previous.empty())
            std::filesystem::current_path(previous);
        std::filesystem::remove_all(root);
    }

    template <typename T, typename... Args>
    T* AddScreen(Args&&... args)
    {
        auto screen = std::make_unique<T>(std::forward<Args>(args)...);
        manager->AddScreen(screen.get());
        return screen.release();
    }

    void Pass() { app->RunPass(); }
    void Passes(int n)
    {
        for (int i = 0; i < n; ++i)
            Pass();
    }

    static void Key(int sym, int modifiers = KMOD_NONE)
    {
        for (std::uint8_t type : {std::uint8_t(SDL_KEYDOWN), std::uint8_t(SDL_KEYUP)})
            ASSERT_TRUE(PushKey(type, sym, modifiers));
    }

    // The window as the player sees it after one more pass, read back from the
    // screenshot the application writes.
    struct SurfaceDeleter
    {
        void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
    };
    using Screenshot = std::unique_ptr<SDL_Surface, SurfaceDeleter>;
    Screenshot Shot()
    {
        const std::string path = (root / "shot.bmp").string();
        std::filesystem::remove(path);
        app->RequestScreenshot(path);
        Pass();
        Screenshot picture(SDL_LoadBMP(path.c_str()));
        EXPECT_NE(picture, nullptr) << "no screenshot at " << path;
        return picture;
    }
    // The pixel's colour as 0xRRGGBB.
    static std::uint32_t RgbAt(SDL_Surface* surface, int x, int y)
    {
        const int bpp = surface->format->BytesPerPixel;
        const auto* at = static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch + x * bpp;
        std::uint32_t raw = 0;
        std::memcpy(&raw, at, static_cast<std::size_t>(bpp));
        Uint8 r = 0, g = 0, b = 0;
        SDL_GetRGB(raw, surface->format, &r, &g, &b);
        return (std::uint32_t(r) << 16) | (std::uint32_t(g) << 8) | b;
    }
    static int Brightness(std::uint32_t rgb) { return int((rgb >> 16) & 0xFF) + int((rgb >> 8) & 0xFF) + int(rgb & 0xFF); }

    LuaObject Eval(const std::string& expression)
    {
        LuaState lua = app->GetLuaState();
        if (lua.DoString("_result = " + expression) != 0)
            ADD_FAILURE() << lua.PopErrorMessage();
        return lua.GetGlobal("_result");
    }

    std::filesystem::path root;
    std::filesystem::path previous;
    SteppedLoopClock clock;
    std::unique_ptr<TestWoppleApp> app;
    ScreenManager* manager = nullptr;
};

// The log so far: the application's log file once it has one, else the
// lines cached before it.
inline std::string LogText()
{
    std::string log;
    if (GetLogFilePath().empty()) {
        for (const std::string& line : GetCachedLogLines())
            log += line;
        return log;
    }
    std::ifstream file(GetLogFilePath());
    std::stringstream content;
    content << file.rdbuf();
    return content.str();
}

// How often the text stands in the log from the given offset on.
inline int CountLines(const std::string& text, std::size_t from = 0)
{
    const std::string log = LogText();
    int n = 0;
    for (std::size_t at = log.find(text, from); at != std::string::npos; at = log.find(text, at + 1))
        ++n;
    return n;
}

// The round the game screen plays, under its manager; null without one.
inline WoppleOldSchoolBaseLogic* CurrentRound()
{
    WoppleGameScreen* screen = WoppleGameScreen::GetInstance();
    WoppleGameLogic* logic = screen ? screen->GetGameLogic() : nullptr;
    if (auto* manager = dynamic_cast<WoppleGameLogicManager*>(logic))
        logic = manager->GetCurrentGame();
    return dynamic_cast<WoppleOldSchoolBaseLogic*>(logic);
}

} // namespace gametest
