/*
 * Checks that an interruption started from C makes every later step of the attached Lua state fail
 * with its message, even when the script catches errors with pcall or runs inside coroutines,
 * until Stop clears it and leaves no hook on the state. Each test attaches the fixture's state in
 * SetUp and detaches it in TearDown. Holds nest and postpone the failure until the outermost one
 * ends. A watch's check is asked while a script runs, and once it answers a message the script
 * fails as after Start with that message. The last test runs the same coroutine code in the
 * attached state and in a plain Lua state and expects the same answers.
 */
#include "platform/lua/ScriptInterruption.h"

#include "support/LuaChunk.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include <lua.hpp>

namespace {

// What a signal handler does in the middle of a script.
int InterruptHere(lua_State*)
{
    // Started from a C function called in the middle of a running chunk, as a signal handler
    // would; the chunk calling it is then failed with this message.
    ScriptInterruption::Start("stopped here");
    return 0;
}

class ScriptInterruptionTest : public LuaChunkTest
{
protected:
    void SetUp() override
    {
        LuaChunkTest::SetUp();
        lua_register(L, "InterruptHere", InterruptHere);
        ScriptInterruption::Attach(L);
    }
    void TearDown() override
    {
        // Detached before the base class tears down, so the interruption state is not left
        // pointing at a state that is closed.
        ScriptInterruption::Attach(nullptr);
        LuaChunkTest::TearDown();
    }
};

// Counts the calls of CountedCheck; each test that watches resets it to 0.
int g_Asked = 0;
// The call number at which the check first answers: with 3, calls 1 and 2 return nullptr and call
// 3 returns "time is up".
int g_AnswerAt = 0;

const char* CountedCheck()
{
    return ++g_Asked >= g_AnswerAt ? "time is up" : nullptr;
}

} // namespace

TEST_F(ScriptInterruptionTest, AnInterruptionFailsEveryStepUntilItStops)
{
    // Even a script that catches the errors inside it ends.
    EXPECT_THAT(Run("InterruptHere() while true do pcall(function() while true do end end) end"),
                ::testing::EndsWith("stopped here"));
    EXPECT_TRUE(ScriptInterruption::IsActive());
    EXPECT_THAT(Run("x = 1"), ::testing::EndsWith("stopped here"));
    // The interruption outlived the failed chunk and still failed "x = 1"; only Stop ends it.
    ScriptInterruption::Stop();
    EXPECT_FALSE(ScriptInterruption::IsActive());
    EXPECT_EQ(Run("x = 1"), "");
    // Stop takes its hook off the state as well.
    EXPECT_EQ(lua_gethook(L), nullptr);
}

TEST_F(ScriptInterruptionTest, NothingIsInterruptedInsideAHoldAndTheInterruptionLandsAfterIt)
{
    {
        ScriptInterruption::Hold outer;
        {
            ScriptInterruption::Hold inner;
            // Start was called inside the holds, but the chunk still runs to its end without an
            // error.
            EXPECT_EQ(Run("InterruptHere() local s = 0 for i = 1, 10000 do s = s + i end"), "");
        }
        // Still held by the outer one.
        EXPECT_EQ(Run("x = 1"), "");
        EXPECT_TRUE(ScriptInterruption::IsActive());
    }
    // Once the outer hold ends, the pending interruption fails the very next step.
    EXPECT_THAT(Run("x = 1"), ::testing::EndsWith("stopped here"));
    ScriptInterruption::Stop();
    EXPECT_EQ(Run("x = 1"), "");
}

TEST_F(ScriptInterruptionTest, AWatchLetsAScriptRunUntilItsCheckAnswers)
{
    // A check that never answers in time: the script runs to its end, asked on the way.
    g_Asked = 0;
    g_AnswerAt = 1000000;
    ScriptInterruption::Watch(CountedCheck);
    EXPECT_EQ(Run("local s = 0 for i = 1, 100000 do s = s + i end"), "");
    // Over 100000 iterations the check was asked many times, not just once at the start.
    EXPECT_GT(g_Asked, 10);
    EXPECT_FALSE(ScriptInterruption::IsActive());

    // One that answers: the script running then is interrupted, and so is every step after it.
    g_Asked = 0;
    g_AnswerAt = 3;
    EXPECT_THAT(Run("while true do pcall(function() while true do end end) end"), ::testing::EndsWith("time is up"));
    // Exactly 3: once the check has answered, it is not asked again while the interruption stays
    // active.
    EXPECT_EQ(g_Asked, 3);
    EXPECT_TRUE(ScriptInterruption::IsActive());
    EXPECT_THAT(Run("x = 1"), ::testing::EndsWith("time is up"));

    // Unwatched before Stop, because the check would still answer "time is up" and could start the
    // interruption again.
    ScriptInterruption::Unwatch();
    ScriptInterruption::Stop();
    EXPECT_EQ(Run("local s = 0 for i = 1, 100000 do s = s + i end"), "");
    EXPECT_EQ(lua_gethook(L), nullptr);
}

TEST_F(ScriptInterruptionTest, AnInterruptionReachesWhateverCoroutineRunsHoweverItIsResumed)
{
    // Each coroutine is made before the interruption and runs on well past it
    // unless broken; "reached" tells that it ran on.
    const char* const kRunsOn = "InterruptHere() local t = os.clock() "
                                "while os.clock() - t < 3 do pcall(function() for i = 1, 1000 do end end) end "
                                "reached = true";
    const struct
    {
        const char* how;
        std::string code;
    } cases[] = {
        {"coroutine.wrap", std::string("local co = coroutine.wrap(function() ") + kRunsOn + " end) co()"},
        {"coroutine.resume", std::string("local co = coroutine.create(function() ") + kRunsOn +
                                 " end) local ok, e = coroutine.resume(co) error(e, 0)"},
        {"one coroutine inside another, resumed again after a yield",
         std::string("local inner = coroutine.wrap(function() coroutine.yield() ") + kRunsOn +
             " end) local outer = coroutine.wrap(function() inner() coroutine.yield() inner() end) outer() outer()"},
        {"from C", "resumeFromC"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        lua_pushnil(L);
        lua_setglobal(L, "reached");
        if (c.code == "resumeFromC") {
            // lua_newthread pushes the new thread onto L, so the lua_pop below balances it.
            lua_State* T = lua_newthread(L);
            ASSERT_EQ(luaL_loadstring(T, kRunsOn), 0);
            // Resume returns non-zero, and the interruption message is left on top of T's stack.
            EXPECT_NE(ScriptInterruption::Resume(T, 0), 0);
            EXPECT_THAT(lua_tostring(T, -1), ::testing::EndsWith("stopped here"));
            lua_pop(L, 1);
        } else {
            EXPECT_THAT(Run(c.code), ::testing::EndsWith("stopped here"));
        }
        lua_getglobal(L, "reached");
        // "reached" stays nil, which shows the loop was broken before it ran out its seconds.
        EXPECT_TRUE(lua_isnil(L, -1));
        lua_pop(L, 1);
        ScriptInterruption::Stop();
        // After Stop, coroutines created and resumed afresh work again.
        EXPECT_EQ(Run("local co = coroutine.wrap(function() return 1 end) co()"), "");
    }
}

TEST_F(ScriptInterruptionTest, AWatchReachesACoroutineMadeBeforeIt)
{
    // The coroutine is created and left suspended before any watch exists.
    ASSERT_EQ(Run("co = coroutine.wrap(function() coroutine.yield() local t = os.clock() "
                  "while os.clock() - t < 3 do end reached = true end) co()"),
              "");
    g_Asked = 0;
    g_AnswerAt = 3;
    ScriptInterruption::Watch(CountedCheck);
    // The watch still reaches the coroutine resumed here and stops it on the third ask.
    EXPECT_THAT(Run("co()"), ::testing::EndsWith("time is up"));
    EXPECT_EQ(g_Asked, 3);
    ScriptInterruption::Unwatch();
    ScriptInterruption::Stop();
    EXPECT_EQ(Run("assert(reached == nil)"), "");
}

TEST_F(ScriptInterruptionTest, TheCoroutineFunctionsAnswerAsLuasOwn)
{
    // A plain state with the standard libraries gives the reference answers.
    lua_State* own = luaL_newstate();
    luaL_openlibs(own);
    const char* const cases[] = {
        "local co = coroutine.create(function(a, b) local c = coroutine.yield(a + b) return c * 2, 'end' end) "
        "local r1 = {coroutine.resume(co, 1, 2)} local r2 = {coroutine.resume(co, 5)} "
        "local r3 = {coroutine.resume(co)} "
        "return table.concat({tostring(r1[1]), r1[2], tostring(r2[1]), r2[2], r2[3], tostring(r3[1]), r3[2]}, ' ')",
        "local co = coroutine.create(function() error('bad') end) local ok, e = coroutine.resume(co) "
        "return tostring(ok) .. ' ' .. e .. ' ' .. coroutine.status(co)",
        "local f = coroutine.wrap(function(x) while true do x = coroutine.yield(x * 10) end end) return f(1) + f(2)",
        // An error inside a wrapped coroutine comes out where the caller called.
        "local f = coroutine.wrap(function() error('inside', 0) end)\nlocal ok, e = pcall(function() f() end) return e",
        "local f = coroutine.wrap(function() error({}) end) local ok, e = pcall(f) return type(e)",
        "local co co = coroutine.create(function() return coroutine.resume(co) end) "
        "local outer = coroutine.wrap(function() return coroutine.resume(co) end) "
        "return table.concat({tostring(select(2, coroutine.resume(co))), tostring(select(2, outer()))}, ' ')",
        "local co = coroutine.create(function() end) coroutine.resume(co) return select(2, coroutine.resume(co))",
        "local ok, e = pcall(coroutine.resume, 1) return e",
        "local ok, e = pcall(coroutine.wrap, print) return e",
    };
    for (const char* code : cases) {
        SCOPED_TRACE(code);
        // Each case must succeed in both states; only the string on top of each stack is compared.
        ASSERT_EQ(luaL_dostring(L, code), 0) << lua_tostring(L, -1);
        ASSERT_EQ(luaL_dostring(own, code), 0) << lua_tostring(own, -1);
        ASSERT_TRUE(lua_isstring(own, -1));
        EXPECT_STREQ(lua_tostring(L, -1), lua_tostring(own, -1));
        lua_settop(L, 0);
        lua_settop(own, 0);
    }
    lua_close(own);
}
