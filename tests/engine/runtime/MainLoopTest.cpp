/*
 * Drives the application's main loop one pass at a time under a stepped clock and checks what each
 * pass does and in what order. LoopApp and Recorder append lines to the fixture's trace through
 * g_Trace, so each test compares that trace with the expected order of event delivery, ticking,
 * drawing, quitting and deletion. The fixture builds each app the way the program's entry does:
 * InitEngine with test arguments, then the stepped clock, then StartLoop. All of this runs inside
 * a per-process scratch folder that the XDG variables and the working directory point at. Other
 * tests cover pausing, the tick log, settings files, mouse buttons, Unicode translation and failed
 * saves.
 */
#include "engine/runtime/Application.h"

#include "engine/core/Config.h"
#include "support/ScopedWriteFault.h"
#include "engine/core/EmbeddedFiles.h"
#include "engine/core/Log.h"
#include "engine/core/VelkLuaState.h"
#include "engine/runtime/PerformanceCounters.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Embedded default and constant settings, registered during static initialisation before any test
// runs; sizeof minus one leaves the terminating NUL out of the registered bytes.
const char kDefaults[] = "LoadConfig { music_volume = 40 }";
const char kConst[] = "LoadConstConfig { ShortcutKeyTimeout = 1000 }";
EmbeddedFileRegistration s_Defaults("LoopApp_Defaults.cfg", reinterpret_cast<const unsigned char*>(kDefaults),
                                    sizeof(kDefaults) - 1);
EmbeddedFileRegistration s_Const("LoopApp_Const.cfg", reinterpret_cast<const unsigned char*>(kConst),
                                 sizeof(kConst) - 1);

// Points at the current fixture's trace only between SetUp and TearDown; while it is null, Trace
// drops lines, so objects destroyed outside a test record nothing.
std::vector<std::string>* g_Trace = nullptr;

void Trace(const std::string& what)
{
    if (g_Trace)
        g_Trace->push_back(what);
}

// Time stands still unless the loop sleeps.
class SteppedLoopClock : public LoopClock
{
public:
    uint32_t GetTicks() override { return now; }
    void Delay(uint32_t milliseconds) override
    {
        // Each sleep is recorded for the tests and then applied, so a later GetTicks sees the time
        // moved on by exactly that amount.
        delays.push_back(milliseconds);
        now += milliseconds;
    }
    // The clock starts at a nonzero time; delays keeps every requested sleep in order, and tests
    // clear it before the passes they measure.
    uint32_t now = 1000;
    std::vector<uint32_t> delays;
};

class LoopApp : public Application
{
public:
    // "Loop Test" also names the documents folder that TechnicalSupportFiles expects, and the
    // pointer test's far corner 799,599 lies inside the 800 by 600 size.
    LoopApp() : Application("LoopApp", "Loop Test", AppCodeFromString("LOOP"), 800, 600) {}
    // Each hook only records a line, so the trace shows when the loop calls it relative to the
    // other phases.
    void UpdateScreens() override { Trace("ticking"); }
    void DrawScreens() override { Trace("drawing"); }
    bool OnAppQuit(const EventRecord&) override
    {
        Trace("app quit");
        return true;
    }
    bool OnPauseGame(const EventRecord& e) override
    {
        Trace("pause game " + std::to_string(e.user.code));
        return true;
    }
    void OnSaveFailed(const std::string& path, const std::string& reason) override
    {
        Trace("save failed: " + path + ": " + reason);
    }
};

class Recorder : public Object
{
public:
    explicit Recorder(std::string name) : m_Name(std::move(name)) {}
    // The destructor's line marks the moment the loop actually frees a destroyed object.
    ~Recorder() override { Trace(m_Name + " deleted"); }
    // A select with code 1 posts a select with code 3 to the same object from inside the handler,
    // so a test can check that events posted during dispatch still arrive in the same pass.
    bool OnSelect(const EventRecord& e) override
    {
        Trace(m_Name + " got " + std::to_string(e.user.code));
        if (e.user.code == 1)
            APP->PostEvent(this, MakeEventRecord(VELK_SELECT, 3));
        return true;
    }
    bool OnAnimationFinished(Event* e) override
    {
        Trace(m_Name + " got event");
        // Records the payload's owner count during delivery, which shows whether queued events
        // still hold it.
        payloadUses = e->payload.use_count();
        return true;
    }
    bool OnTimer(const EventRecord&) override
    {
        Trace(m_Name + " timer");
        return true;
    }
    long payloadUses = 0;

private:
    std::string m_Name;
};

class MainLoopTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process id keeps parallel test processes apart, and the folder is wiped first in
        // case a crashed run left it behind.
        root = std::filesystem::temp_directory_path() / ("velk-loop-" + std::to_string(::getpid()));
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "cwd" / "data");
        // The XDG variables send the app's data, settings and runtime files into the scratch
        // folder, away from the user's real ones.
        setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", root.c_str(), 1);
        // Saved so TearDown can leave the scratch working directory before deleting it.
        previous = std::filesystem::current_path();
        std::filesystem::current_path(root / "cwd");
        // Tracing starts before Start, so lines the app emits while starting up are recorded too.
        g_Trace = &trace;
        Start();
    }
    // The application made and brought up, as the program's entry does.
    void Start(const std::vector<std::string>& extraArgs = {})
    {
        // Tests that restart the app call this again, and they must reset the previous app first.
        app = std::make_unique<LoopApp>();
        std::vector<std::string> args = {(root / "LoopApp").string(), "--multiapp", "--keepcwd", "--nopkg", "--log0"};
        args.insert(args.end(), extraArgs.begin(), extraArgs.end());
        // argv points into args, which stays alive for the whole InitEngine call.
        std::vector<const char*> argv;
        for (const std::string& arg : args)
            argv.push_back(arg.c_str());
        app->InitEngine(static_cast<int>(argv.size()), argv.data());
        // The stepped clock goes in after InitEngine and before StartLoop, so every RunPass reads
        // and sleeps on it.
        app->SetLoopClock(&clock);
        app->StartLoop();
    }
    void TearDown() override
    {
        // Tracing stops before the app is destroyed, so destructors run during teardown add
        // nothing.
        g_Trace = nullptr;
        app.reset();
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(root);
    }
    std::filesystem::path TechnicalSupportFiles() const
    {
        // The app's title plus " Documents" under the XDG data folder set in SetUp.
        return root / "data" / "Loop Test Documents" / "Technical Support Files";
    }
    std::string Read(const std::filesystem::path& path)
    {
        std::ifstream in(path);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    std::filesystem::path root;
    std::filesystem::path previous;
    std::vector<std::string> trace;
    SteppedLoopClock clock;
    std::unique_ptr<LoopApp> app;
};

} // namespace

TEST_F(MainLoopTest, AnObjectWhoseSettingDetachFailsIsStillDeletedAndForgotten)
{
    Config* config = app->GetConfig();
    ASSERT_NE(config, nullptr);
    auto* binder = new ConfigDataBinder("loop_setting");
    // Replaces the script-side detach function with one that raises, so the binder's destructor
    // meets a failing detach.
    VelkLuaState::LoadStringA(app->GetLuaState(), "Config_DetachObserver = function() error('detach refused', 0) end",
                              0, 0);
    ::testing::internal::CaptureStdout();
    // Both the binder and the Object base log the failure; the test expects each warning once in
    // the captured output.
    delete binder;
    std::string log = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("WARNING: ConfigDataBinder could not detach from \"loop_setting\": detach refused"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("WARNING: Object::~Object: detach refused"), std::string::npos) << log;
    // Off the list all the same: a later write must not reach the freed binder.
    EXPECT_TRUE(app->GetLuaState().GetGlobal("Config_Metadata")["loop_setting"]["observers"].IsNil());
    // The store succeeds and reads back, so no observer entry is left for it to call.
    config->Store("loop_setting", Variant(20.0));
    EXPECT_EQ(config->GetDouble("loop_setting"), 20);
}

TEST_F(MainLoopTest, EventsDrainBothQueuesInOrderWithinOnePass)
{
    Recorder recorder("r");
    // An empty user event on SDL's queue adds no trace line; it is there so the pass has both
    // queues to drain.
    SDL_Event sdlEvent{};
    sdlEvent.type = SDL_USEREVENT;
    ASSERT_EQ(SDL_PushEvent(&sdlEvent), 0);
    app->PostEvent(&recorder, MakeEventRecord(VELK_SELECT, 1));  // posts 3 while handled
    app->PostEvent(&recorder, MakeEventRecord(VELK_SELECT, 2));
    // Expected order: 1 and 2 from the app queue, then 3, which was posted while 1 was handled,
    // all before ticking.
    app->RunPass();
    EXPECT_EQ(trace, (std::vector<std::string>{"r got 1", "r got 2", "r got 3", "ticking", "drawing"}));
}

TEST_F(MainLoopTest, PayloadsAreReleasedOnceAfterTheLastDelivery)
{
    Recorder first("first"), second("second");
    auto payload = std::make_shared<LuaObject>();
    payload->AssignNewTable(app->GetLuaState());
    PostNewEvent(VELK_ANIMATIONFINISHED, &first, nullptr, payload);
    PostNewEvent(VELK_ANIMATIONFINISHED, &second, nullptr, payload);
    // Three owners: the local pointer and one for each queued event.
    EXPECT_EQ(payload.use_count(), 3);
    app->RunPass();
    // While first is served, second's event still holds the payload, hence 3; after the pass only
    // the local pointer is left.
    EXPECT_EQ(first.payloadUses, 3);
    EXPECT_EQ(payload.use_count(), 1);
}

TEST_F(MainLoopTest, ObjectsAreDeletedOnlyInTheDeletionPhase)
{
    auto* doomed = new Recorder("doomed");
    // Destroy only flags the object, so it is still alive when the pass delivers its event.
    doomed->Destroy();
    app->PostEvent(doomed, MakeEventRecord(VELK_SELECT, 7));  // still alive while events run
    auto* gone = new Recorder("gone");
    app->PostEvent(gone, MakeEventRecord(VELK_SELECT, 8));
    delete gone;  // deleted before dispatch: its record is dropped
    // Drops the "gone deleted" line that the delete above recorded.
    trace.clear();
    app->RunPass();
    // The flagged object is freed after drawing, and gone's record yields no line.
    EXPECT_EQ(trace, (std::vector<std::string>{"doomed got 7", "ticking", "drawing", "doomed deleted"}));
    trace.clear();
    // A second pass shows the deletion happened once and nothing of either object is still queued.
    app->RunPass();
    EXPECT_EQ(trace, (std::vector<std::string>{"ticking", "drawing"}));
}

TEST_F(MainLoopTest, APausedPassRunsOnlyTheShellAndTheEvents)
{
    Recorder recorder("r");
    // A repeating 32 ms timer in the "default" group, so the paused pass has a timer it could
    // fire.
    app->GetTimerManager()->CreateTimer(&recorder, 32, -1, TIMER_LIMITED_TO_FRAMERATE, "default");
    app->DoPauseApp(true);
    clock.delays.clear();
    app->PostEvent(&recorder, MakeEventRecord(VELK_SELECT, 2));
    app->RunPass();  // the pause shows in this pass: nothing but events, then a short sleep
    EXPECT_EQ(trace, (std::vector<std::string>{"r got 2"}));
    // The paused pass sleeps once, for 10 ms, and runs no timer, ticking or drawing.
    EXPECT_EQ(clock.delays, std::vector<uint32_t>{10});
    trace.clear();
    app->DoPauseApp(false);
    app->RunPass();
    // Once resumed, the timer fires again ahead of ticking and drawing.
    EXPECT_EQ(trace, (std::vector<std::string>{"r timer", "ticking", "drawing"}));
}

TEST_F(MainLoopTest, TheQuitPassCompletesAndSendsTheQuitEvent)
{
    auto* doomed = new Recorder("doomed");
    doomed->Destroy();
    // Quit only asks; the following pass still ticks and draws before the quit event and the
    // pending deletion.
    app->Quit();
    app->RunPass();
    EXPECT_FALSE(app->IsRunning());
    EXPECT_EQ(trace, (std::vector<std::string>{"ticking", "drawing", "app quit", "doomed deleted"}));
}

TEST_F(MainLoopTest, EachPassWaitsOutItsTickAndSlowModeStretchesIt)
{
    clock.delays.clear();
    // Nothing advances the clock within a pass, so the first pass sleeps the whole 32 ms tick.
    app->RunPass();
    clock.now += 5;  // time passes between passes
    // With 5 ms gone since the last pass, this one sleeps 32 - 5 = 27 ms.
    app->RunPass();
    app->SetSlowMode(true);
    app->RunPass();
    app->RunPass();
    ASSERT_EQ(clock.delays.size(), 4u);
    EXPECT_EQ(clock.delays[0], 32u);
    EXPECT_EQ(clock.delays[1], 27u);
    EXPECT_EQ(clock.delays[2], 32u);   // the tick was set before slow mode began
    // The expected stretched tick is 960 ms, 30 times the normal 32.
    EXPECT_EQ(clock.delays[3], 960u);
}

TEST_F(MainLoopTest, TheTickLogNamesThePhasesInOrder)
{
    // Logging is on for two passes and then off, so the file is written and then closed.
    app->ApplyBoolProperty("logTickInfo", true);
    app->RunPass();
    app->RunPass();
    app->ApplyBoolProperty("logTickInfo", false);
    app->RunPass();
    // Beside the engine's log, not in the program's folder.
    EXPECT_FALSE(std::filesystem::exists(root / "cwd" / kTimeCountersLogFile));
    std::string log = Read(TechnicalSupportFiles() / kTimeCountersLogFile);
    std::string header = log.substr(0, log.find('\n'));
    size_t at = 0;
    // Each phase must be found at or after the previous one's position, so the test checks order
    // as well as presence.
    for (const char* phase : {"all", "shell", "events", "timers", "delayed rollover reset", "ticking", "drawing",
                              "updating screen", "wait for tick end", "flagged deletions", "tick delay"}) {
        size_t found = header.find(phase, at);
        ASSERT_NE(found, std::string::npos) << phase << " in " << header;
        at = found;
    }
}

TEST_F(MainLoopTest, ATickLogFolderThatTakesNoFilesSwitchesTickLoggingOff)
{
    // A file where the folder should be: nothing can be created in it.
    std::filesystem::remove_all(TechnicalSupportFiles());
    // An ordinary file at the folder's path makes creating anything inside it fail with "Not a
    // directory".
    std::ofstream(TechnicalSupportFiles()) << "in the way";
    app->ApplyBoolProperty("logTickInfo", true);
    // Only lines logged from here on are checked.
    ClearLogCache();
    ASSERT_NO_THROW(app->RunPass());
    // The fallback passed is true, so false can only come from the app having switched the
    // property off.
    EXPECT_FALSE(app->RetrieveBoolProperty("logTickInfo", true));
    std::string log;
    for (const std::string& line : GetCachedLogLines())
        log += line;
    EXPECT_NE(log.find("WARNING: Could not create a temporary file in \"" + TechnicalSupportFiles().string() +
                       "/\", reason=\"Not a directory\""),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("WARNING: Could not start measuring performance!"), std::string::npos) << log;
    EXPECT_EQ(log.find("Assertion failed"), std::string::npos) << log;
    // A further pass, with logging now off, must run normally.
    EXPECT_NO_THROW(app->RunPass());
}

TEST_F(MainLoopTest, ThePauseFollowsTheFocusAndTheIconifiedState)
{
    // Builds an SDL active event with the given gain and state bits.
    auto active = [](int gain, int state) {
        EventRecord record{};
        record.active.type = SDL_ACTIVEEVENT;
        record.active.gain = static_cast<Uint8>(gain);
        record.active.state = static_cast<Uint8>(state);
        return record;
    };
    const struct
    {
        int gain, state;
        bool paused;
        const char* what;
    } steps[] = {
        {0, SDL_APPINPUTFOCUS, true, "another window took the focus"},
        {1, SDL_APPINPUTFOCUS, false, "the focus came back"},
        {0, SDL_APPMOUSEFOCUS, false, "the pointer left"},
        {0, SDL_APPACTIVE, true, "iconified"},
        {1, SDL_APPACTIVE, false, "restored"},
        {0, SDL_APPINPUTFOCUS | SDL_APPACTIVE, true, "both lost at once"},
        {1, SDL_APPINPUTFOCUS | SDL_APPACTIVE, false, "both back at once"},
    };
    // Input focus and the iconified state pause the app; losing mouse focus alone leaves it
    // running.
    for (const auto& step : steps) {
        app->OnEvent(active(step.gain, step.state));
        EXPECT_EQ(app->IsPaused(), step.paused) << step.what;
    }

    // The focus given to a window that is still iconified does not resume it.
    app->WindowProc(nullptr, WM_SIZE, SIZE_MINIMIZED, 0);
    app->OnEvent(active(0, SDL_APPACTIVE));
    app->OnEvent(active(1, SDL_APPINPUTFOCUS));
    EXPECT_TRUE(app->IsPaused());
    app->WindowProc(nullptr, WM_SIZE, SIZE_RESTORED, 0);
    app->OnEvent(active(1, SDL_APPACTIVE));
    EXPECT_FALSE(app->IsPaused());

    // With this property set, losing input focus no longer pauses the app.
    app->ApplyBoolProperty("NoPauseOnFocusLoss", true);
    app->OnEvent(active(0, SDL_APPINPUTFOCUS));
    EXPECT_FALSE(app->IsPaused());
}

TEST_F(MainLoopTest, PausingTheGameTwiceTellsTheScreensOnceAndStopsOnlyTheDefaultTimers)
{
    Recorder play("play"), menu("menu");
    // Two timers in different groups; only the "default" one is expected to stop while the game is
    // paused.
    app->GetTimerManager()->CreateTimer(&play, 32, -1, TIMER_LIMITED_TO_FRAMERATE, "default");
    app->GetTimerManager()->CreateTimer(&menu, 32, -1, TIMER_LIMITED_TO_FRAMERATE, "menu");
    // One pass before pausing, with its lines discarded.
    app->RunPass();
    trace.clear();

    app->PauseGame(true);
    app->PauseGame(true);
    // Two requests do not pause at once: only the pending flag is set until the next pass.
    EXPECT_EQ(app->GetFlags() & (APPFLAG_GAME_PAUSED | APPFLAG_GAME_PAUSE_PENDING), APPFLAG_GAME_PAUSE_PENDING);
    app->RunPass();
    // The pass turns the pending pause into the paused state and tells the screens once, with code
    // 1.
    EXPECT_EQ(app->GetFlags() & (APPFLAG_GAME_PAUSED | APPFLAG_GAME_PAUSE_PENDING), APPFLAG_GAME_PAUSED);
    app->PauseGame(true);  // already paused: nothing more
    app->RunPass();
    // The loop itself goes on; only the game's timers wait.
    EXPECT_EQ(trace, (std::vector<std::string>{"pause game 1", "menu timer", "ticking", "drawing", "menu timer",
                                               "ticking", "drawing"}));
    trace.clear();

    app->PauseGame(false);
    app->PauseGame(false);
    // Unpausing shows at once in IsGamePaused, but the screens hear of it with code 0 only in the
    // next pass, and only once for both calls.
    EXPECT_FALSE(app->IsGamePaused());
    app->RunPass();
    EXPECT_EQ(trace, (std::vector<std::string>{"pause game 0", "play timer", "menu timer", "ticking", "drawing"}));
}

TEST_F(MainLoopTest, ThePointerPositionIsWhereSdlLastSawIt)
{
    // The warp targets are two corners of the 800 by 600 window and one point inside it.
    app->CreateWindow();  // the pointer moves over a window
    for (const Point<int> at : {Point<int>(123, 45), Point<int>(0, 0), Point<int>(799, 599)}) {
        SDL_WarpMouse(static_cast<Uint16>(at.x), static_cast<Uint16>(at.y));
        // Pumping lets SDL take in the warp, so the position it last saw matches the target.
        SDL_PumpEvents();
        EXPECT_EQ(app->GetMousePosition(), at);
    }
}

TEST_F(MainLoopTest, EnableUnicodeSwitchesKeyTranslationAndAnswersThePreviousState)
{
    LuaState lua = app->GetLuaState();
    auto call = [&](const std::string& args) {
        // Each call runs one statement and reads the function's result back from a global.
        VelkLuaState::LoadStringA(lua, "_previous = EnableUnicode(" + args + ")", 0, 0);
        return lua.GetGlobal("_previous").GetInteger();
    };
    // Starts from a known state, with translation off.
    call("0");
    EXPECT_EQ(call("1"), 0);
    EXPECT_EQ(call("-1"), 1) << "a negative number only asks";
    // SDL itself reports translation as on.
    EXPECT_EQ(SDL_EnableUNICODE(-1), 1);
    EXPECT_EQ(call("'ignored', 0"), 1) << "the last argument counts";
    EXPECT_EQ(SDL_EnableUNICODE(-1), 0);
}

TEST_F(MainLoopTest, ScriptsChooseThePrimaryMouseButtonsByName)
{
    EXPECT_TRUE(app->IsPrimaryMouseButton(1));
    EXPECT_FALSE(app->IsPrimaryMouseButton(3));
    LuaState lua = app->GetLuaState();
    // Naming RIGHT and WHEELDOWN replaces the default, so button 1 stops being primary.
    VelkLuaState::LoadStringA(lua, "GlobalApp.primaryMouseButtons = { 'RIGHT', 'WHEELDOWN' }", 0, 0);
    const struct
    {
        int button;
        bool primary;
    } cases[] = {{0, false}, {1, false}, {2, false}, {3, true}, {4, false}, {5, true}, {6, false}};
    for (const auto& c : cases)
        EXPECT_EQ(app->IsPrimaryMouseButton(c.button), c.primary) << "button " << c.button;
    // The table reads back unchanged on the script side afterwards.
    VelkLuaState::LoadStringA(lua,
                              "local b = GlobalApp.primaryMouseButtons "
                              "assert(table.getn(b) == 2 and b[1] == 'RIGHT' and b[2] == 'WHEELDOWN')",
                              0, 0);
}

TEST_F(MainLoopTest, TheSettingsFileGetsTheAccelerationKeyUnlessItHasOne)
{
    const std::filesystem::path settings = app->GetConfigFile();
    const struct
    {
        const char* file;
        std::vector<std::string> args;
        bool accelerated;
        const char* what;
    } cases[] = {
        {"LoadConfig { music_volume = 10 }", {}, false, "no key: the current state is stored"},
        {"LoadConfig { use_3d_acceleration = true }", {}, true, "the file's choice"},
        {"LoadConfig { use_3d_acceleration = true }", {"--nohwaccel"}, false, "a switch overrides the file"},
        {"LoadConfig { music_volume = 10 }", {"--hwaccel"}, true, "a switch without the key"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The running app is destroyed before the file is rewritten and a new app is started with
        // this case's switches.
        app.reset();
        std::filesystem::create_directories(settings.parent_path());
        std::ofstream(settings) << c.file;
        Start(c.args);
        EXPECT_EQ(app->IsHWAccelEnabled(), c.accelerated);
        // Whatever set the state, the file, a switch or neither, the written file always carries
        // the key.
        app->WriteConfig();
        const std::string written = Read(settings);
        EXPECT_NE(written.find(std::string("use_3d_acceleration = ") + (c.accelerated ? "true" : "false")),
                  std::string::npos)
            << written;
    }
}

TEST_F(MainLoopTest, SettingsThatCannotBeWrittenAreOneWarningAWriteAndTheRunEndsWell)
{
    const std::string settings = app->GetConfigFile();
    // A good write comes first, so the file exists and its contents can be compared after the
    // failing writes.
    ASSERT_TRUE(app->WriteConfig());
    const std::string before = Read(settings);
    const std::string folder = std::filesystem::path(settings).parent_path().string();
    ScopedWriteFault fault(app->GetLuaState());
    const auto count = [](const std::string& text, const std::string& part) {
        int n = 0;
        // Each search restarts one character past the last hit, so overlapping matches count too.
        for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++n;
        return n;
    };
    const struct
    {
        int error;
        std::string reason;
    } cases[] = {
        {EROFS, "Could not open output file \"" + settings + "\": " + settings + ".tmp: Read-only file system"},
        {ENOSPC, "Could not write \"" + settings + "\": No space left on device"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        fault.Set(folder, c.error);
        trace.clear();
        ::testing::internal::CaptureStdout();
        EXPECT_NO_THROW(EXPECT_FALSE(app->WriteConfig()));
        // Asked by a script, by a changed setting and as the run ends, it throws nothing either.
        EXPECT_NO_THROW(VelkLuaState::LoadStringA(app->GetLuaState(), "WriteConfig()", 0, 0));
        EXPECT_NO_THROW(EXPECT_TRUE(app->OnConfigUpdate(MakeEventRecord(VELK_CONFIGUPDATE, 0))));
        if (c.error == ENOSPC) {
            // Only the ENOSPC case also ends the loop, which saves once more.
            EXPECT_NO_THROW(app->EndLoop());
        }
        const std::string log = ::testing::internal::GetCapturedStdout();
        // Three saves come from WriteConfig, the script's WriteConfig and the config update;
        // ending the loop adds a fourth.
        const int writes = c.error == ENOSPC ? 4 : 3;
        EXPECT_EQ(count(log, "WARNING: "), writes) << log;
        EXPECT_EQ(count(log, "WARNING: Could not save the settings to \"" + settings + "\": " + c.reason + "\n"), writes)
            << log;
        // Each failed save gives exactly one warning and one OnSaveFailed call, both with the same
        // reason.
        EXPECT_EQ(trace, std::vector<std::string>(writes, "save failed: " + settings + ": " + c.reason));
        // The settings keep the last good contents and no temporary file is left behind.
        EXPECT_EQ(Read(settings), before);
        EXPECT_FALSE(std::filesystem::exists(settings + ".tmp"));
    }
}
