/*
 * Tests LoadDataFile, LoadDataText and the output-file writers on a fixture Lua state, covering
 * files that must load as plain data and writes that must replace a file whole or not at all. A
 * load that fails for any reason renames the file to .bad, logs a warning with the reason, and
 * hands nothing to the receiver. It also leaves the state with no hook, its original allocator and
 * an empty stack. Writes go through Serialize or WriteOutputFile; a failed one leaves the old file
 * as it was, nothing extra in the folder, and io.output back on stdout. Some cases run in a forked
 * child or inject write errors through ScopedWriteFault.
 */
#include "engine/core/DataFile.h"

#include "engine/core/LuaSerializer.h"
#include "platform/lua/ScriptInterruption.h"
#include "SerializerFixture.h"
#include "support/ScopedWriteFault.h"

#include <cerrno>
#include <cstring>
#include <functional>
#include <new>
#include <stdexcept>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class DataFileTest : public SerializerFixture
{
protected:
    // True if any cached log line contains the text anywhere.
    bool LogHas(const std::string& text) const
    {
        for (const std::string& line : GetCachedLogLines())
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }

    // The whole cached log as one text, printed when a check fails.
    std::string LogText() const
    {
        std::string text;
        for (const std::string& line : GetCachedLogLines())
            text += line;
        return text;
    }

    // The limits of a load are gone once it ends, however it ended.
    void ExpectStateIntact()
    {
        // A hook left in place or a different allocator would mean a limit set for a load outlived
        // it.
        lua_State* L = state.GetCState();
        EXPECT_EQ(lua_gethook(L), nullptr);
        void* data = nullptr;
        EXPECT_EQ(lua_getallocf(L, &data), allocator);
        // A method call on a string works only if strings still index the string library, which
        // loaded files cannot reach, so this shows the state's normal environment came through.
        EXPECT_EQ(Eval("('ab'):rep(2)").GetString(), "abab");
        EXPECT_EQ(state.GetTop(), 0);
    }

    // True only when io.output is stdout again and no _lastFile is left among the Lua globals.
    bool OutputRestored() { return Eval("io.output() == io.stdout and _lastFile == nil").GetBoolean(); }

    void SetUp() override
    {
        SerializerFixture::SetUp();
        void* data = nullptr;
        // The state's allocator is recorded right after setup, as the baseline for
        // ExpectStateIntact.
        allocator = lua_getallocf(state.GetCState(), &data);
    }

    lua_Alloc allocator = nullptr;
};

// The earlier contents that every failed write must leave untouched.
const char* const kOldSettings = "LoadConfig {\n    old = true,\n}\n";

} // namespace

// Each case is text a file could hold that must not run or be accepted; every one ends Bad, with
// its content kept whole under .bad and the reason in the log.
TEST_F(DataFileTest, HostileFilesAreKeptAsBadAndRunNothing)
{
    const std::string marker = PathOf("marker");
    // string.dump gives the binary chunk of a function that would call LoadConfig, so this case
    // checks that binary chunks are refused before anything runs.
    const std::string bytecode = Eval("string.dump(function() LoadConfig { a = 1 } end)").GetString();
    struct Case
    {
        const char* name;
        std::string content;
        const char* reason;
    };
    // The reasons cover library globals, string methods, loops stopped by an instruction limit,
    // memory growth, wrong use of the LoadConfig call, values that are not data, and syntax the
    // scripts' dialect accepts but the data loader's parser rejects.
    const Case cases[] = {
        {"bytecode", bytecode, "a precompiled chunk is not data"},
        {"os.execute", "pwned = true os.execute('touch " + marker + "') LoadConfig {}", "global 'os'"},
        {"os.execute in the table", "LoadConfig { x = os.execute('touch " + marker + "') }", "global 'os'"},
        {"io.open", "LoadConfig { f = io.open('" + marker + "', 'w') }", "global 'io'"},
        {"through _G", "_G.os.execute('touch " + marker + "')", "global '_G'"},
        {"string methods", "LoadConfig { x = ('x'):rep(10) }", "attempt to index a string value"},
        {"string library", "LoadConfig { x = string.rep('a', 1e9) }", "global 'string'"},
        {"setmetatable", "LoadConfig(setmetatable({}, {}))", "global 'setmetatable'"},
        {"endless loop", "while true do end", "instruction limit"},
        {"loop after the call", "LoadConfig { a = 1 } while true do end", "instruction limit"},
        {"growing string", "local s = 'x' while true do s = s .. s end", "not enough memory"},
        {"wrong top-level function", "Player { name = 'Ann' }", "global 'Player'"},
        {"not a table", "LoadConfig 'text'", "LoadConfig expects a table, not a string"},
        {"called twice", "LoadConfig {} LoadConfig {}", "LoadConfig was called more than once"},
        {"no call", "x = 1", "it does not call LoadConfig with its data"},
        {"loader replaced", "LoadConfig = function() end LoadConfig {}", "it does not call LoadConfig"},
        {"runtime error", "LoadConfig { a = nil + 1 }", "attempt to perform arithmetic"},
        {"function in the data", "LoadConfig { f = function() end }", "the data holds a function"},
        {"cycle", "local t = {} t.t = t LoadConfig(t)", "the data holds a table that contains itself"},
        {"too deep", "local t = {} for i = 1, 150 do t = { t } end LoadConfig(t)", "nested deeper than 100"},
        {"the scripts' dialect", "LoadConfig { a = 1 } while false do continue end", "'=' expected near 'end'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearLogCache();
        const std::string path = PathOf("settings.lua");
        WriteFile(path, c.content);
        bool received = false;
        // The receiver only sets a flag, so any case that reached it would show as received.
        DataFileResult result = LoadDataFile(state, path, "LoadConfig", [&](const LuaObject&) { received = true; });

        EXPECT_EQ(result, DataFileResult::Bad);
        EXPECT_FALSE(received);
        // Listing gives the test folder's entries: only the .bad copy remains, and the original
        // name is gone.
        EXPECT_EQ(Listing(), std::vector<std::string>{"settings.lua.bad"});
        EXPECT_EQ(ReadFile(path + ".bad"), c.content);
        EXPECT_TRUE(LogHas("WARNING: Could not load \"" + path + "\" (")) << LogText();
        EXPECT_TRUE(LogHas(c.reason)) << LogText();
        EXPECT_TRUE(LogHas("it was kept as \"" + path + ".bad\".\n"));
        // pwned is assigned before the failing os call in one case, so nil among the state's
        // globals shows the file's assignments never land there.
        EXPECT_TRUE(state.GetGlobal("pwned").IsNil());
        ExpectStateIntact();
        // The .bad copy is removed so the next case again expects a single entry.
        std::filesystem::remove(path + ".bad");
    }
}

// A golden file is cut at every length before its last closing brace; each prefix must be Bad and
// kept whole, while the full file loads.
TEST_F(DataFileTest, EveryTruncationIsBadAndKeptWhole)
{
    const std::string whole = ReadFile(VELK_TEST_DATA_DIR "/engine/core/golden/strings.lua");
    const std::size_t closing = whole.rfind('}');
    ASSERT_NE(closing, std::string::npos);
    // Lengths stop short of the last '}', so every prefix lacks at least that brace; length 0
    // tests an empty file.
    for (std::size_t length = 0; length < closing; ++length) {
        const std::string path = PathOf("cut" + std::to_string(length) + ".lua");
        const std::string cut = whole.substr(0, length);
        WriteFile(path, cut);
        bool received = false;
        ASSERT_EQ(LoadDataFile(state, path, "LoadConfig", [&](const LuaObject&) { received = true; }),
                  DataFileResult::Bad)
            << "cut at " << length;
        EXPECT_FALSE(received);
        EXPECT_FALSE(std::filesystem::exists(path));
        EXPECT_EQ(ReadFile(path + ".bad"), cut);
    }
    // The state is checked once, after all the failed loads.
    ExpectStateIntact();

    const std::string path = PathOf("whole.lua");
    WriteFile(path, whole);
    EXPECT_EQ(LoadDataFile(state, path, "LoadConfig", [](const LuaObject&) {}), DataFileResult::Loaded);
}

TEST_F(DataFileTest, GoodMissingAndRepeatedBadFiles)
{
    const std::string path = PathOf("card.lua");
    // A missing file gives Missing without calling the receiver or creating anything.
    EXPECT_EQ(LoadDataFile(state, path, "Player", [](const LuaObject&) { FAIL(); }), DataFileResult::Missing);
    EXPECT_TRUE(Listing().empty());

    // A Lua receiver, as the player scripts give; the file stays where it is.
    WriteFile(path, "Player {\n    name = \"Ann\",\n    scores = { 10, 20 },\n}\n");
    Run("function receive(t) received = t end");
    // A Lua function can be the receiver, and a file that loads keeps its own name.
    EXPECT_EQ(LoadDataFile(state, path, "Player", state.GetGlobal("receive")), DataFileResult::Loaded);
    EXPECT_EQ(Eval("received.name .. received.scores[2]").GetString(), "Ann20");
    EXPECT_EQ(Listing(), std::vector<std::string>{"card.lua"});
    ExpectStateIntact();

    // A receiver that refuses the data makes the file bad too; an earlier bad copy is never replaced.
    EXPECT_EQ(LoadDataFile(state, path, "Player",
                           [](const LuaObject&) { VELK_THROW(ScriptError, "no such player slot"); }),
              DataFileResult::Bad);
    EXPECT_TRUE(LogHas("no such player slot"));
    WriteFile(path, "Player {");
    EXPECT_EQ(LoadDataFile(state, path, "Player", [](const LuaObject&) {}), DataFileResult::Bad);
    // The second bad copy gets .bad.2 rather than replacing the first .bad.
    EXPECT_EQ(Listing(), (std::vector<std::string>{"card.lua.bad", "card.lua.bad.2"}));
    EXPECT_EQ(ReadFile(path + ".bad.2"), "Player {");
    EXPECT_TRUE(LogHas("it was kept as \"" + path + ".bad.2\""));
}

// A named pipe in a card's place is refused at once, not waited on for a writer.
TEST_F(DataFileTest, ANamedPipeInAFilesPlaceIsBadAtOnce)
{
    const std::string path = PathOf("card.lua");
    // Opening a FIFO for reading blocks until a writer appears, so the load must reject it by file
    // type and rename it to .bad without opening it for data.
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    EXPECT_EQ(LoadDataFile(state, path, "Player", [](const LuaObject&) { FAIL(); }), DataFileResult::Bad);
    EXPECT_TRUE(LogHas("it is a named pipe"));
    EXPECT_EQ(Listing(), std::vector<std::string>{"card.lua.bad"});
    ExpectStateIntact();
}

// Exceptions of any type from the receiver are caught: bad_alloc reports out of memory, a
// std::exception its what() text, and anything else an unknown failure.
TEST_F(DataFileTest, AnythingThrownWhileLoadingKeepsTheFileAside)
{
    struct Case
    {
        const char* name;
        std::function<void()> thrower;
        const char* reason;
    };
    const Case cases[] = {
        {"memory", [] { throw std::bad_alloc(); }, "(out of memory)"},
        {"a standard exception", [] { throw std::runtime_error("disk on fire"); }, "(disk on fire)"},
        {"anything else", [] { throw 7; }, "(an unknown failure)"},
    };
    const std::string path = PathOf("Player1.card");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearLogCache();
        WriteFile(path, "Player { guid = 4001 }");
        EXPECT_EQ(LoadDataFile(state, path, "Player", [&](const LuaObject&) { c.thrower(); }), DataFileResult::Bad);
        EXPECT_EQ(Listing(), std::vector<std::string>{"Player1.card.bad"});
        EXPECT_TRUE(LogHas("WARNING: Could not load \"" + path + "\" " + c.reason)) << LogText();
        ExpectStateIntact();
        std::filesystem::remove(path + ".bad");
    }
}

TEST_F(DataFileTest, ACardAtTheSizeCapOfPunctuationIsBadWithinBoundedMemory)
{
    // Each byte a token: what costs the most to take apart.
    const std::string path = PathOf("Player1.card");
    {
        std::ofstream out(path, std::ios::binary);
        // The file is written in 1 MiB blocks of '{'; the size check below only passes when the
        // limit is a whole number of blocks.
        const std::string block(1u << 20, '{');
        for (std::size_t written = 0; written < kDataFileMemoryLimit; written += block.size())
            out << block;
    }
    ASSERT_EQ(std::filesystem::file_size(path), kDataFileMemoryLimit);

    // Loaded in a child that may grow its address space by 1 GB at most (added
    // to what it has, which under AddressSanitizer is a huge reservation).
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // In the child, the exit code reports the result: 0 for Bad with a warning, 1 for another
    // result, 2 for no warning, and 3 if the cap could not be set.
    if (child == 0) {
        long pages = 0;
        // The first field of statm is the total program size in pages; 1000 pages of 4096 bytes
        // give a cap of 4096000 plus 1073741824 bytes.
        std::ifstream("/proc/self/statm") >> pages;
        struct rlimit cap;
        ::getrlimit(RLIMIT_AS, &cap);
        cap.rlim_cur = static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + (1ull << 30);
        if (::setrlimit(RLIMIT_AS, &cap) != 0)
            ::_exit(3);
        // The child's copy of the fixture state is used here; the parent's state never loads the
        // file.
        DataFileResult result = LoadDataFile(state, path, "Player", [](const LuaObject&) {});
        ::_exit(result != DataFileResult::Bad ? 1 : LogHas("WARNING: Could not load") ? 0 : 2);
    }
    int status = 0;
    // The parent waits for the child; only a normal exit with code 0 passes, and a kill by signal
    // fails WIFEXITED and prints the signal.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The rename happened in the child, and the parent sees it in the shared folder.
    EXPECT_EQ(Listing(), std::vector<std::string>{"Player1.card.bad"});
}

TEST_F(DataFileTest, TextsThatMayCallTheLoaderMoreThanOnce)
{
    std::vector<std::string> got;
    auto collect = [&](const LuaObject& table) { got.push_back(table["a"].GetString()); };
    // With AtLeastOnce, each call of Meta reaches the receiver in order, x and then y.
    LoadDataText(state, "Meta { a = 'x' } Meta { a = 'y' }", "=parts", "Meta", collect, DataLoaderCalls::AtLeastOnce);
    EXPECT_EQ(got, (std::vector<std::string>{"x", "y"}));

    // Nothing is handed over when a later call fails, and no call at all is still no data.
    got.clear();
    // The second call holds a function, so the whole text fails and the receiver gets nothing, not
    // even the valid first table; the data is handed over only once every call has passed.
    EXPECT_THROW(LoadDataText(state, "Meta { a = 'x' } Meta { f = function() end }", "=parts", "Meta", collect,
                              DataLoaderCalls::AtLeastOnce),
                 ScriptError);
    // A text with no call throws as well, since at least one call is required.
    EXPECT_THROW(LoadDataText(state, "-- nothing", "=parts", "Meta", collect, DataLoaderCalls::AtLeastOnce),
                 ScriptError);
    EXPECT_TRUE(got.empty());
    ExpectStateIntact();
}

// Failures at different points of a Serialize write must each leave the old file, no other file,
// and the output restored.
TEST_F(DataFileTest, FailedWritesKeepTheOldFileAndLaterWritesWork)
{
    const std::string path = PathOf("settings.lua");
    WriteFile(path, kOldSettings);
    struct Case
    {
        const char* name;
        std::string call;
        const char* error;
    };
    const std::string target = "'" + path + "'";
    // A thread after other keys fails late, after some text may have been produced; a cycle fails
    // two levels down; a prefix function raises; another prefix closes the output under the
    // writer.
    const Case cases[] = {
        {"a thread late in the table",
         "Serialize({ a = 1, b = { c = 2 }, zz = coroutine.create(function() end) }, " + target + ", 'LoadConfig ')",
         "Cannot serialize a LuaObject of type, \"thread\"."},
        {"a cycle", "local t = { a = 1 } t.z = { back = t } Serialize(t, " + target + ", 'LoadConfig ')",
         "contains itself"},
        {"a failing prefix", "Serialize({ a = 1 }, " + target + ", function() error('no header') end)", "no header"},
        {"the output closed underneath",
         "Serialize({ a = 1 }, " + target + ", function() io.output():close() return 'LoadConfig ' end)",
         "closed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string message = FailureOf([&] { Run(c.call); });
        EXPECT_NE(message.find(c.error), std::string::npos) << message;
        EXPECT_EQ(ReadFile(path), kOldSettings);
        EXPECT_EQ(Listing(), std::vector<std::string>{"settings.lua"});
        EXPECT_TRUE(OutputRestored());
    }

    // The same from C++, for writers that run their own steps between open and close.
    EXPECT_THROW(WriteOutputFile(state, path,
                                 [&] {
                                     Run("io.write('LoadConfig {')");
                                     VELK_THROW(Exception, "stopped half way");
                                 }),
                 Exception);
    EXPECT_EQ(ReadFile(path), kOldSettings);
    EXPECT_TRUE(OutputRestored());

    // Interrupted half way (Ctrl+C in the console): every step fails from
    // there, and the file is still abandoned whole.
    lua_State* L = state.GetCState();
    ScriptInterruption::Attach(L);
    // InterruptHere starts the interruption from inside the prefix function, so it lands in the
    // middle of the write.
    lua_register(L, "InterruptHere", [](lua_State*) {
        ScriptInterruption::Start("interrupted!");
        return 0;
    });
    const std::string message = FailureOf(
        [&] { Run("Serialize({ a = 1 }, " + target + ", function() InterruptHere() return 'LoadConfig ' end)"); });
    EXPECT_NE(message.find("interrupted!"), std::string::npos) << message;
    // The interruption is still active after the write fails, and the state is detached before the
    // checks run more Lua.
    EXPECT_TRUE(ScriptInterruption::IsActive());
    ScriptInterruption::Attach(nullptr);
    EXPECT_EQ(ReadFile(path), kOldSettings);
    EXPECT_EQ(Listing(), std::vector<std::string>{"settings.lua"});
    EXPECT_TRUE(OutputRestored());

    // A plain write after all the failures succeeds, and its output loads back with 40.
    Run("Serialize({ music_volume = 40 }, " + target + ", 'LoadConfig ')");
    EXPECT_EQ(ReadFile(path), "LoadConfig {\n    music_volume = 40,\n}\n");
    EXPECT_EQ(Listing(), std::vector<std::string>{"settings.lua"});
    double volume = 0;
    EXPECT_EQ(LoadDataFile(state, path, "LoadConfig",
                           [&](const LuaObject& t) { volume = t["music_volume"].GetNumber(); }),
              DataFileResult::Loaded);
    EXPECT_EQ(volume, 40);
}

// ScopedWriteFault makes writes under one folder fail with a chosen errno: a read-only error must
// fail at opening, a no-space error at writing, and both keep the old file.
TEST_F(DataFileTest, AFolderThatCannotBeWrittenOrAFullDiskFailsTheWriteAndKeepsTheOldFile)
{
    const std::filesystem::path folder = dir / "cards";
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "settings.lua").string();
    const std::string elsewhere = PathOf("elsewhere.lua");
    WriteFile(path, kOldSettings);
    const struct
    {
        int error;
        const char* failure;
    } cases[] = {
        // A read-only folder refuses the temporary file; a full disk takes it and fails its data.
        {EROFS, "Could not open output file \""},
        {ENOSPC, "Could not write \""},
    };
    ScopedWriteFault fault(state);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        // The fault is limited to paths under the folder, trailing slash included, so
        // elsewhere.lua one level up still writes normally.
        fault.Set(folder.string() + "/", c.error);
        const std::string message =
            FailureOf([&] { Run("Serialize({ music_volume = 40 }, '" + path + "', 'LoadConfig ')"); });
        // The message names the target path followed by ': ' and then the strerror text of the
        // injected errno.
        EXPECT_NE(message.find(c.failure + path + "\": "), std::string::npos) << message;
        EXPECT_NE(message.find(std::strerror(c.error)), std::string::npos) << message;
        EXPECT_EQ(ReadFile(path), kOldSettings);
        std::vector<std::string> inFolder;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            inFolder.push_back(entry.path().filename().string());
        EXPECT_EQ(inFolder, std::vector<std::string>{"settings.lua"});
        EXPECT_TRUE(OutputRestored());
        // Another folder is not touched by it.
        Run("Serialize({ a = 1 }, '" + elsewhere + "', 'LoadConfig ')");
        EXPECT_EQ(ReadFile(elsewhere), "LoadConfig {\n    a = 1,\n}\n");
    }
    // An empty prefix and errno 0 clear the fault, so the same write then goes through.
    SetWriteFault("", 0);
    Run("Serialize({ music_volume = 40 }, '" + path + "', 'LoadConfig ')");
    EXPECT_EQ(ReadFile(path), "LoadConfig {\n    music_volume = 40,\n}\n");
}

TEST_F(DataFileTest, AFolderWithoutWritePermissionFailsTheWriteAndKeepsTheOldFile)
{
    // Root is not held to folder write permissions, so the test is skipped there.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes where the permissions say no";
    const std::string path = PathOf("settings.lua");
    WriteFile(path, kOldSettings);
    // Removing owner write from the folder makes creating the .tmp file fail. Write permission is
    // given back before any check, so the folder can still be cleaned up if a check fails.
    std::filesystem::permissions(dir, std::filesystem::perms::owner_write, std::filesystem::perm_options::remove);
    const std::string message = FailureOf([&] { Run("Serialize({ a = 1 }, '" + path + "', 'LoadConfig ')"); });
    std::filesystem::permissions(dir, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
    EXPECT_NE(message.find("Could not open output file \"" + path + "\": " + path + ".tmp: Permission denied"),
              std::string::npos)
        << message;
    EXPECT_EQ(ReadFile(path), kOldSettings);
    EXPECT_EQ(Listing(), std::vector<std::string>{"settings.lua"});
    EXPECT_TRUE(OutputRestored());
}

// Opening fails when the folder is absent, the final rename fails when a non-empty directory holds
// the target name, and a second OpenOutputFile fails while one is already open.
TEST_F(DataFileTest, OutputFilesThatCannotBeOpenedOrReplaced)
{
    // No folder to write in: nothing is swapped.
    std::string message = FailureOf([&] { Run("Serialize({}, '" + PathOf("absent/settings.lua") + "', '')"); });
    EXPECT_NE(message.find("Could not open output file \"" + PathOf("absent/settings.lua") + "\""),
              std::string::npos)
        << message;
    EXPECT_TRUE(OutputRestored());

    // A folder in the way of the rename: the text is discarded, not left beside it.
    std::filesystem::create_directories(dir / "inTheWay" / "child");
    // A directory cannot be replaced by renaming a file onto it, so the write fails at the swap
    // and its temporary text is removed.
    message = FailureOf([&] { Run("Serialize({ a = 1 }, '" + PathOf("inTheWay") + "', '')"); });
    EXPECT_NE(message.find("Could not write \"" + PathOf("inTheWay") + "\""), std::string::npos) << message;
    EXPECT_EQ(Listing(), std::vector<std::string>{"inTheWay"});
    EXPECT_TRUE(OutputRestored());

    // Output files do not nest; the one already open still completes.
    const std::string first = PathOf("first.txt");
    Run("OpenOutputFile('" + first + "')");
    // The nested open is refused without disturbing the file already open, which still takes the
    // write and closes normally.
    message = FailureOf([&] { Run("OpenOutputFile('" + PathOf("second.txt") + "')"); });
    EXPECT_NE(message.find("an output file is already open"), std::string::npos) << message;
    Run("io.write('done') CloseOutputFile()");
    EXPECT_EQ(ReadFile(first), "done");
    // Only first.txt and the directory remain: no second.txt and no temporary file from any step.
    EXPECT_EQ(Listing(), (std::vector<std::string>{"first.txt", "inTheWay"}));
    EXPECT_TRUE(OutputRestored());
}
