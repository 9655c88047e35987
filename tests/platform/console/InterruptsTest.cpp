#include "platform/console/Interrupts.h"

#include "support/LuaChunk.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <optional>
#include <string>

#include <lua.hpp>

namespace {

// raise(n): the signal arrives while the script is running.
int Raise(lua_State* L)
{
    ::raise(static_cast<int>(luaL_checkinteger(L, 1)));
    return 0;
}

class InterruptsTest : public LuaChunkTest
{
protected:
    void SetUp() override
    {
        LuaChunkTest::SetUp();
        lua_register(L, "raise", Raise);
        for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
            lua_pushinteger(L, signal);
            lua_setglobal(L, Interrupts::SignalName(signal));
        }
        Interrupts::Install(L);
    }
    void TearDown() override
    {
        Interrupts::Uninstall();
        Interrupts::SetGrace(kGrace);
        LuaChunkTest::TearDown();
    }

    static constexpr int kGrace = 1500;
    // An endless loop, one that catches the errors inside it at that.
    static constexpr const char* kEndless = "while true do pcall(function() while true do end end) end";
};

} // namespace

TEST_F(InterruptsTest, ARequestToEndFailsNoScriptAndWaitsForTheMainLoop)
{
    for (const char* signal : {"SIGTERM", "SIGHUP", "SIGINT"}) {
        SCOPED_TRACE(signal);
        // The script the signal came in runs to its end, and so does the next.
        EXPECT_EQ(Run(std::string("raise(") + signal + ") done = 0 for i = 1, 100000 do done = done + 1 end"), "");
        EXPECT_EQ(Run("x = 1"), "");
        EXPECT_FALSE(Interrupts::ScriptBrokenForTheEnd());
        EXPECT_STREQ(Interrupts::SignalName(Interrupts::TakeTerminationRequest()), signal);
        EXPECT_EQ(Interrupts::TakeTerminationRequest(), 0);
        // Taken, the program is ending: start afresh.
        Interrupts::Uninstall();
        Interrupts::Install(L);
    }
}

TEST_F(InterruptsTest, CtrlCBreaksAConsoleChunkUntilItEnds)
{
    {
        Interrupts::ConsoleChunk chunk;
        EXPECT_THAT(Run(std::string("raise(SIGINT) ") + kEndless), ::testing::EndsWith("interrupted!"));
        EXPECT_THAT(Run("x = 1"), ::testing::EndsWith("interrupted!"));
    }
    EXPECT_EQ(Run("x = 1"), "");
    EXPECT_EQ(Interrupts::TakeTerminationRequest(), 0);
}

TEST_F(InterruptsTest, AScriptThatHoldsUpTheEndPastTheGraceIsBrokenUntilTheRequestIsTaken)
{
    Interrupts::SetGrace(50);
    for (bool inConsoleChunk : {false, true}) {
        SCOPED_TRACE(inConsoleChunk ? "in a console chunk" : "in a script");
        {
            std::optional<Interrupts::ConsoleChunk> chunk;
            if (inConsoleChunk)
                chunk.emplace();
            EXPECT_THAT(Run(std::string("raise(SIGTERM) ") + kEndless), ::testing::EndsWith("the program is ending"));
        }
        // Whatever else runs before the main loop takes it fails too.
        EXPECT_TRUE(Interrupts::ScriptBrokenForTheEnd());
        EXPECT_THAT(Run("x = 1"), ::testing::EndsWith("the program is ending"));
        EXPECT_EQ(Interrupts::TakeTerminationRequest(), SIGTERM);
        EXPECT_FALSE(Interrupts::ScriptBrokenForTheEnd());
        EXPECT_EQ(Run("x = 1"), "");
        Interrupts::Uninstall();
        Interrupts::Install(L);
    }
}

TEST_F(InterruptsTest, ASignalWithinTheGraceIsTheSameRequestAndOneAfterItEndsTheProcess)
{
    // A session's end: SIGTERM, and SIGHUP right after it.
    ::raise(SIGTERM);
    ::raise(SIGHUP);
    EXPECT_EQ(Run("x = 1"), "");
    EXPECT_EQ(Interrupts::TakeTerminationRequest(), SIGTERM);
    ::raise(SIGINT);
    EXPECT_EQ(Run("x = 1"), "");

    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child runs the test up to here: each starts afresh.
    Interrupts::Uninstall();
    Interrupts::Install(L);
    EXPECT_EXIT(
        {
            Interrupts::SetGrace(0);
            ::raise(SIGTERM);
            ::raise(SIGHUP);
        },
        ::testing::KilledBySignal(SIGHUP), "");
    // Taken already and the program ending: after the grace the next one ends it at once too.
    EXPECT_EXIT(
        {
            Interrupts::SetGrace(0);
            ::raise(SIGINT);
            Interrupts::TakeTerminationRequest();
            ::raise(SIGINT);
        },
        ::testing::KilledBySignal(SIGINT), "");
}
