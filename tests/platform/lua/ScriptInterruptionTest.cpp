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
        ScriptInterruption::Attach(nullptr);
        LuaChunkTest::TearDown();
    }
};

int g_Asked = 0;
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
    ScriptInterruption::Stop();
    EXPECT_FALSE(ScriptInterruption::IsActive());
    EXPECT_EQ(Run("x = 1"), "");
    EXPECT_EQ(lua_gethook(L), nullptr);
}

TEST_F(ScriptInterruptionTest, NothingIsInterruptedInsideAHoldAndTheInterruptionLandsAfterIt)
{
    {
        ScriptInterruption::Hold outer;
        {
            ScriptInterruption::Hold inner;
            EXPECT_EQ(Run("InterruptHere() local s = 0 for i = 1, 10000 do s = s + i end"), "");
        }
        // Still held by the outer one.
        EXPECT_EQ(Run("x = 1"), "");
        EXPECT_TRUE(ScriptInterruption::IsActive());
    }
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
    EXPECT_GT(g_Asked, 10);
    EXPECT_FALSE(ScriptInterruption::IsActive());

    // One that answers: the script running then is interrupted, and so is every step after it.
    g_Asked = 0;
    g_AnswerAt = 3;
    EXPECT_THAT(Run("while true do pcall(function() while true do end end) end"), ::testing::EndsWith("time is up"));
    EXPECT_EQ(g_Asked, 3);
    EXPECT_TRUE(ScriptInterruption::IsActive());
    EXPECT_THAT(Run("x = 1"), ::testing::EndsWith("time is up"));

    ScriptInterruption::Unwatch();
    ScriptInterruption::Stop();
    EXPECT_EQ(Run("local s = 0 for i = 1, 100000 do s = s + i end"), "");
    EXPECT_EQ(lua_gethook(L), nullptr);
}
