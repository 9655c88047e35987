/*
 * Exercises Config on the fixture's live Lua state: the Config proxy table over Config_Data,
 * constants from LoadConstConfig, observers that receive VELK_CONFIGUPDATE events, and saving with
 * Write and loading with DoFile. Before each test the fixture builds a Config on that state and
 * gives it an empty scratch folder. Teardown runs in reverse order and clears the global config
 * before the Config is destroyed. Listener records each update as "key=type" so tests can count
 * notifications and inspect the last value. Several tests read the cached log to check which
 * warnings a save or load produced.
 */
#include "engine/core/Config.h"

#include "engine/core/Log.h"
#include "platform/lua/LuaFunction.h"
#include "platform/lua/ScriptInterruption.h"
#include "support/CoreFixture.h"
#include "support/TestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include "support/Failure.h"

namespace {

// Collects config-update events only; any other event type is declined by returning false, so it
// stays unhandled for other receivers.
class Listener : public EventReceiver
{
public:
    bool OnEvent(const EventRecord& event) override
    {
        if (event.type != VELK_CONFIGUPDATE)
            return false;
        // The data1 field of an update event is read as a pointer to a Lua table with key and
        // value fields; the cast relies on every VELK_CONFIGUPDATE carrying one.
        auto* table = static_cast<LuaObject*>(event.user.data1);
        // Each entry is key=type, or key=nil when the value is nil; a write of 10 to volume
        // records volume=number.
        seen.push_back((*table)["key"].GetString() + "=" +
                       ((*table)["value"].IsNil() ? std::string("nil") : (*table)["value"].TypeName()));
        // Kept so tests can check the value itself and not only its type name.
        lastValue = (*table)["value"];
        return true;
    }
    std::vector<std::string> seen;
    LuaObject lastValue;
};

class ConfigTest : public CoreFixture
{
protected:
    // The scratch folder is removed before it is created, so files left by an earlier run cannot
    // change what a test reads or lists.
    void SetUp() override
    {
        CoreFixture::SetUp();
        // Config is built on the fixture's Lua state, so it must come after CoreFixture::SetUp has
        // created that state.
        config = std::make_unique<Config>(state);
        dir = TestScratchFolder("velk-config");
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override
    {
        // The global set by SetConfig is cleared before the Config it may point at is destroyed,
        // and the Config goes before the fixture state it was built on.
        SetConfig(nullptr);
        config.reset();
        std::filesystem::remove_all(dir);
        CoreFixture::TearDown();
    }
    std::string Read(const std::filesystem::path& path)
    {
        // A missing file leaves the stream unopened, so nothing is copied and an empty string
        // comes back.
        std::ifstream in(path);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    void WriteFile(const std::filesystem::path& path, const std::string& text)
    {
        // Binary mode writes the text byte for byte, with no newline translation.
        std::ofstream out(path, std::ios::binary);
        out << text;
    }
    // What was logged since the cache was last cleared, as one text.
    static std::string Logged()
    {
        std::string log;
        for (const std::string& line : GetCachedLogLines())
            log += line;
        return log;
    }
    std::unique_ptr<Config> config;
    std::filesystem::path dir;
};

} // namespace

// A constant from LoadConstConfig wins for native Retrieve and GetLuaValue, yet the script-facing
// Config table still reads back the script's own earlier write of 2.
TEST_F(ConfigTest, ConstantsWinInNativeReadsAndDataInScriptReads)
{
    Run("Config.x = 2 LoadConstConfig({ x = 1 })");
    EXPECT_EQ(config->Retrieve("x").ToDouble(), 1);
    Run("assert(Config.x == 2)");
    EXPECT_TRUE(config->Retrieve("missing").IsEmpty());
    EXPECT_EQ(config->GetLuaValue("x").GetNumber(), 1);

    // False is stored and read back as false rather than dropped like nil, and Config_Data holds
    // the data value directly.
    Run("Config.full_screen = false assert(Config.full_screen == false) assert(Config_Data.full_screen == false)");
    EXPECT_FALSE(config->Retrieve("full_screen").ToBool());
    // A write straight to Config_Data is what Config reads in scripts, even when a constant of the
    // same key exists.
    Run("LoadConstConfig({ music = 'on' }) Config_Data.music = false assert(Config.music == false)");

    Run("Config.nested = {} ");
    // A table cannot become a Variant, so Retrieve throws a ScriptError instead of returning an
    // empty result.
    EXPECT_THROW(config->Retrieve("nested"), ScriptError);
}

// A constant refuses writes from Lua, from Store and from SetBool, and none of the refused values
// reach Config_Data.
TEST_F(ConfigTest, ConstantsCannotBeOverwritten)
{
    Run("LoadConstConfig({ locked = 5 })");
    Run("local ok, e = pcall(function() Config.locked = 6 end) "
        "assert(not ok and string.find(e, 'Cannot overwrite a const config variable', 1, true), e)");
    // FailureOf gives the failure's message as a string, so only the phrase has to appear
    // somewhere in it.
    EXPECT_NE(FailureOf([&] { config->Store("locked", Variant(7.0)); }).find("Cannot overwrite a const config variable"),
              std::string::npos);
    EXPECT_THROW(config->SetBool("locked", true), ScriptError);
    EXPECT_EQ(config->Retrieve("locked").ToDouble(), 5);
    EXPECT_TRUE(state.GetGlobal("Config_Data")["locked"].IsNil());
}

// Errors raised by the proxy's metamethods reach C++ as ScriptError and leave values already
// pushed on the Lua stack untouched.
TEST_F(ConfigTest, NativeWritesAndReadsThroughTheProxyFailAsScriptErrorsAndKeepTheStack)
{
    Run("LoadConstConfig({ locked = 5 })");
    LuaObject proxy = state.GetGlobal("Config");
    // Two values are pushed first so the test can show the failing calls neither pop them nor
    // leave extra ones behind: the top must stay at 2.
    state.PushString("below");
    state.PushNumber(1);
    try {
        proxy.SetNumber("locked", 6);
        ADD_FAILURE() << "the constant was overwritten";
    } catch (const ScriptError& e) {
        EXPECT_NE(e.GetMessage().find("Cannot overwrite a const config variable"), std::string::npos)
            << e.GetMessage();
    }
    EXPECT_EQ(state.GetTop(), 2);
    EXPECT_EQ(config->Retrieve("locked").ToDouble(), 5);

    // Replacing __index with a function that raises makes a read of a key with no value fail.
    // Error level 0 keeps position text out of the message, so it compares exactly.
    Run("getmetatable(Config).__index = function(t, k) error('no reading ' .. k, 0) end");
    EXPECT_EQ(FailureOf([&] { proxy.GetByName("volume"); }), "no reading volume");
    EXPECT_EQ(state.GetTop(), 2);
    EXPECT_EQ(state.Stack(1).GetString(), "below");
    EXPECT_EQ(state.Stack(2).GetNumber(), 1);
    // The stack is emptied so the proxy write below starts from zero.
    state.SetTop(0);

    // Other keys still go through the proxy to the data.
    proxy.SetNumber("volume", 3);
    EXPECT_EQ(config->GetDouble("volume"), 3);
}

TEST_F(ConfigTest, StoreKeepsOddKeysAndValuesExactly)
{
    // Quotes, backslashes and newlines in both the key and the value survive a Store and Retrieve
    // round trip unchanged.
    config->Store("name \"quoted\"\n", Variant(std::string("a\"b\\c\n")));
    EXPECT_EQ(config->Retrieve("name \"quoted\"\n").ToString(), "a\"b\\c\n");
    config->Store("volume", Variant(40.0));
    EXPECT_EQ(config->GetDouble("volume"), 40);
}

// Observers are called synchronously inside the write. Attaching the same one twice registers it
// twice, so one Store gives two updates.
TEST_F(ConfigTest, ObserversAreToldAtOnceOfEveryWrite)
{
    Listener listener;
    config->AttachObserver(&listener, "volume");
    config->AttachObserver(&listener, "volume");
    config->Store("volume", Variant(10.0));
    EXPECT_EQ(listener.seen.size(), 2u);
    // Detaching removes one of the two registrations, so the Lua write of 11 adds a single update,
    // three in all.
    config->DetachObserver(&listener, "volume");
    Run("Config.volume = 11");
    EXPECT_EQ(listener.seen.size(), 3u);
    EXPECT_EQ(listener.lastValue.GetNumber(), 11);
    Run("Config_Data.volume = 12");  // bypasses the observers
    EXPECT_EQ(listener.seen.size(), 3u);

    // The update carries the constant when a key has both.
    Listener constantListener;
    Run("Config.speed = 'data'");
    config->AttachObserver(&constantListener, "speed");
    Run("LoadConstConfig({ speed = 'constant' })");
    // After the constant is loaded and ApplyMetadata runs, exactly one update has arrived, and it
    // carries the constant rather than 'data'.
    config->ApplyMetadata();
    ASSERT_EQ(constantListener.seen.size(), 1u);
    EXPECT_EQ(constantListener.lastValue.GetString(), "constant");

    // ForgetObserver drops a listener from every key; once both are forgotten, the volume entry in
    // Config_Metadata has no observers list left.
    config->ForgetObserver(&listener);
    config->ForgetObserver(&constantListener);
    EXPECT_TRUE(state.GetGlobal("Config_Metadata")["volume"]["observers"].IsNil());
    // Detaching an observer that was never attached raises an error in Lua instead of passing
    // silently.
    Run("local ok = pcall(Config_DetachObserver, 'x', 'never') assert(not ok)");
}

TEST_F(ConfigTest, WriteThenReadBackRestoresEveryValue)
{
    Run("Config.music_volume = 40 Config.full_screen = true");
    std::filesystem::path path = dir / "WoppleQuest.cfg";
    config->Write(path.string());
    // Write emits one LoadConfig call with keys in sorted order and four-space indents, so
    // full_screen comes before music_volume.
    EXPECT_EQ(Read(path), "LoadConfig {\n    full_screen = true,\n    music_volume = 40,\n}\n");

    // A string holding quotes and a call, a key that needs brackets, a fraction and a false value
    // must all come back exactly, with the string kept as text and never run as code.
    Run("Config.player = 'x\", os.execute(\"y\"), \"' Config['odd key'] = 0.1 Config.off = false");
    config->Write(path.string());
    // The Lua state, the Config and the class registry are torn down and rebuilt, so after the
    // reload the values can only have come from the file.
    VelkLuaState::Destroy();
    config.reset();
    ClassManager::DestroyInstance();
    CoreFixture::SetUp();
    config = std::make_unique<Config>(state);
    // DoFile returns 0 when the file loaded, and also when no file exists; 1 means the file was
    // kept aside as bad.
    EXPECT_EQ(config->DoFile(path.string()), 0);
    EXPECT_EQ(config->Retrieve("player").ToString(), "x\", os.execute(\"y\"), \"");
    EXPECT_EQ(config->Retrieve("odd key").ToDouble(), 0.1);
    EXPECT_FALSE(config->Retrieve("off").ToBool());
    EXPECT_EQ(config->Retrieve("music_volume").ToDouble(), 40);
}

// Values Write cannot save are left out one by one with a warning each, while the savable ones
// still reach the file.
TEST_F(ConfigTest, SettingsThatCannotBeWrittenAreLeftOutAndTheRestAreWritten)
{
    // A thread, a table that holds itself, a table nested 150 levels deep, a table with a thread
    // inside, and a thread used as a key each cannot be written.
    Run("Config.music_volume = 40 Config.name = 'Ann' "
        "Config.task = coroutine.create(function() end) "
        "local loop = {} loop.me = loop Config.loop = loop "
        "local deep = {} for i = 1, 150 do deep = { deep } end Config.deep = deep "
        "Config.inner = { 1, { coroutine.create(function() end) } } "
        "Config[coroutine.create(function() end)] = 1");
    // Cleared after setup so that only the warnings from Write are checked.
    ClearLogCache();
    std::filesystem::path path = dir / "WoppleQuest.cfg";
    config->Write(path.string());
    EXPECT_EQ(Read(path), "LoadConfig {\n    music_volume = 40,\n    name = \"Ann\",\n}\n");

    const std::string log = Logged();
    // Each warning names its key quoted, or says a thread for the key that is itself a thread.
    for (const char* key : {"\"task\"", "\"loop\"", "\"deep\"", "\"inner\"", "a thread"})
        EXPECT_NE(log.find(std::string("WARNING: The setting ") + key + " cannot be saved and was left out: "),
                  std::string::npos)
            << key << "\n" << log;
    // Nesting is checked against 100 levels, so the 150-level table is reported with that reason.
    EXPECT_NE(log.find("Cannot serialize tables nested deeper than 100 levels."), std::string::npos) << log;
    // Still there for the rest of the run.
    EXPECT_TRUE(config->GetLuaValue("task").Type() == LUA_TTHREAD);
}

// An interruption during Write aborts the whole save: the old file stays byte for byte, nothing
// else is left in the folder, and no setting is blamed.
TEST_F(ConfigTest, ASaveBrokenOffLeavesNothingOutAndKeepsTheFileAsItWas)
{
    Run("Config.music_volume = 40 Config.notes = 'a long text'");
    std::filesystem::path path = dir / "WoppleQuest.cfg";
    config->Write(path.string());
    const std::string before = Read(path);
    ClearLogCache();

    // Broken (Ctrl+C in the console) before it could serialise a setting:
    // every step fails from there, which is no setting's fault.
    Run("Config.music_volume = 10");
    // The interruption is attached to this state and started, so the next Lua step fails with the
    // given message.
    ScriptInterruption::Attach(state.GetCState());
    ScriptInterruption::Start("interrupted!");
    const std::string message = FailureOf([&] { config->Write(path.string()); });
    // Detached at once, so the rest of the test and teardown run Lua normally.
    ScriptInterruption::Attach(nullptr);
    EXPECT_NE(message.find("interrupted!"), std::string::npos) << message;
    EXPECT_EQ(Read(path), before);
    // Exactly one entry in the folder: the settings file, with no leftover beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 1);
    const std::string log = Logged();
    // The failure comes from the interruption, so none of the per-setting warnings may appear.
    EXPECT_EQ(log.find("cannot be saved"), std::string::npos) << log;
}

// A file that fails to load is renamed to .bad, the values already in the store stay, and a
// warning is logged.
TEST_F(ConfigTest, AFileThatCannotBeLoadedIsKeptAsideAndDefaultsStay)
{
    Run("LoadConfig({ volume = 3 })");
    std::filesystem::path path = dir / "WoppleQuest.cfg";
    // The os global is not reachable from a loaded file, so this text fails, and nothing in it,
    // not even volume = 9, is applied.
    WriteFile(path, "LoadConfig { volume = 9, name = os.getenv('HOME') }");
    ClearLogCache();
    EXPECT_EQ(config->DoFile(path.string()), 1);
    EXPECT_EQ(config->Retrieve("volume").ToDouble(), 3);
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_TRUE(std::filesystem::exists(dir / "WoppleQuest.cfg.bad"));
    bool warned = false;
    for (const std::string& line : GetCachedLogLines())
        warned = warned || line.rfind("WARNING: ", 0) == 0;
    EXPECT_TRUE(warned);

    // A later write does not touch the kept file.
    config->Write(path.string());
    EXPECT_EQ(Read(dir / "WoppleQuest.cfg.bad"), "LoadConfig { volume = 9, name = os.getenv('HOME') }");
    // A missing file is not an error: DoFile returns 0.
    EXPECT_EQ(config->DoFile((dir / "absent.cfg").string()), 0);
}

// Settings the engine reads back are checked as they load; a bad one is replaced with a usable
// value and warned about once, and whatever is then written loads cleanly.
TEST_F(ConfigTest, SettingsTheEngineReadsBackAreRepairedWithOneWarningEachAndNeverWrittenBackAsTheyWere)
{
    Run("LoadConfig({ full_screen = true, use_3d_acceleration = false, music_volume = 40, sfx_volume = 75 })");
    struct Case
    {
        const char* file;     // the setting as the player's file says it
        const char* key;
        const char* stored;   // what the store holds after the load
        const char* warning;  // the log line, or "" for none
    };
    // Booleans fall back to the default in force. Numbers outside 0 to 100 are clamped, so -50
    // becomes 0 and 100.5 becomes 100. NaN, infinity and strings fall back to the default 40 or
    // 75. A guid that is not a whole positive number is dropped entirely.
    const Case cases[] = {
        {"full_screen = 'yes'", "full_screen", "true",
         "WARNING: The setting full_screen = \"yes\" is not true or false; using true.\n"},
        {"use_3d_acceleration = 1", "use_3d_acceleration", "false",
         "WARNING: The setting use_3d_acceleration = 1 is not true or false; using false.\n"},
        {"music_volume = 0/0", "music_volume", "40",
         "WARNING: The setting music_volume = 0/0 is not a number from 0 to 100; using 40.\n"},
        {"music_volume = -1/0", "music_volume", "40",
         "WARNING: The setting music_volume = -1/0 is not a number from 0 to 100; using 40.\n"},
        {"music_volume = -50", "music_volume", "0",
         "WARNING: The setting music_volume = -50 is outside 0 to 100; using 0.\n"},
        {"sfx_volume = 100.5", "sfx_volume", "100",
         "WARNING: The setting sfx_volume = 100.5 is outside 0 to 100; using 100.\n"},
        {"sfx_volume = '60'", "sfx_volume", "75",
         "WARNING: The setting sfx_volume = \"60\" is not a number from 0 to 100; using 75.\n"},
        {"current_player_1_guid = 12.5", "current_player_1_guid", "nil",
         "WARNING: The setting current_player_1_guid = 12.5 is not a whole number from 1 to 2147483647; it was "
         "left out.\n"},
        {"current_player_1_guid = { 4001 }", "current_player_1_guid", "nil",
         "WARNING: The setting current_player_1_guid = a table is not a whole number from 1 to 2147483647; it "
         "was left out.\n"},
        // Values the engine can use, and settings it does not read back, pass without a word.
        {"music_volume = 0", "music_volume", "0", ""},
        {"sfx_volume = 100", "sfx_volume", "100", ""},
        {"full_screen = false", "full_screen", "false", ""},
        {"current_player_1_guid = 4001", "current_player_1_guid", "4001", ""},
        {"startscreen = 7", "startscreen", "7", ""},
    };
    const std::filesystem::path path = dir / "WoppleQuest.cfg";
    for (const Case& c : cases) {
        // Each case starts from the same defaults, set through Config, so a value repaired in one
        // case cannot carry into the next.
        Run("Config.full_screen = true Config.use_3d_acceleration = false Config.music_volume = 40 "
            "Config.sfx_volume = 75 Config.current_player_1_guid = nil");
        // The case's setting becomes the whole body of one LoadConfig call.
        WriteFile(path, std::string("LoadConfig { ") + c.file + " }");
        ClearLogCache();
        EXPECT_EQ(config->DoFile(path.string()), 0) << c.file;
        const std::string log = Logged();
        EXPECT_EQ(log, c.warning) << c.file;
        // The check runs in Lua through tostring, so nil, booleans and numbers compare as text,
        // such as 'nil' for a dropped guid.
        Run(std::string("assert(tostring(Config['") + c.key + "']) == '" + c.stored + "', tostring(Config['" +
            c.key + "']))");

        // What is written back reads back without a word.
        config->Write(path.string());
        ClearLogCache();
        EXPECT_EQ(config->DoFile(path.string()), 0);
        for (const std::string& line : GetCachedLogLines())
            EXPECT_EQ(line.find("WARNING: "), std::string::npos) << c.file << ": " << line;
    }
}

// With CloseOutputFile removed, Write stops at an assertion that a function is on top of the Lua
// stack, and that assertion's text is the whole failure.
TEST_F(ConfigTest, WriteNeedsItsSupportFunctions)
{
    Run("CloseOutputFile = nil");
    EXPECT_EQ(FailureOf([&] { config->Write((dir / "x.cfg").string()); }),
              "Assertion failed: (m_LuaState->Stack(-1).IsFunction())");
}

// A ConfigDataBinder stores a control's value under its key when it gets a value-change event,
// which notifies observers, and it detaches itself when it is destroyed.
TEST_F(ConfigTest, DataBinderStoresTheControlsValue)
{
    // The binder reaches the config through this global, which TearDown clears again.
    SetConfig(config.get());
    Listener listener;
    config->AttachObserver(&listener, "music_volume");
    {
        // The braces limit the binder's lifetime, so its detach can be checked once it is gone.
        ConfigDataBinder binder("music_volume");
        Object control;
        control.ApplyIntegerProperty("value", 70);
        // The event's data is the control, whose integer value property of 70 is stored as the
        // number 70.
        EXPECT_TRUE(binder.OnEvent(MakeEventRecord(VELK_VALUECHANGE, 0, &control)));
        EXPECT_EQ(binder.Retrieve().ToDouble(), 70);
    }
    EXPECT_EQ(listener.seen.size(), 1u);
    // The binder detached itself: only the listener remains.
    EXPECT_EQ(state.GetGlobal("Config_Metadata")["music_volume"]["observers"].GetN(), 1);
    config->DetachObserver(&listener, "music_volume");
}
