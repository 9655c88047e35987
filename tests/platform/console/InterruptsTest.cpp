#include "platform/console/Interrupts.h"

#include "support/LuaChunk.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <optional>
#include <string>
#include <thread>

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

TEST_F(InterruptsTest, TheGraceBreaksTheScriptThatRunsInACoroutineMadeBeforeTheRequest)
{
    Interrupts::SetGrace(50);
    // A game's script: a coroutine made before, resumed after the request,
    // catching the errors inside it; it would run on for seconds unbroken.
    ASSERT_EQ(Run("co = coroutine.wrap(function() coroutine.yield() raise(SIGTERM) local t = os.clock() "
                  "while os.clock() - t < 5 do pcall(function() local u = os.clock() while os.clock() - u < 5 do end "
                  "end) end reached = true end) co()"),
              "");
    EXPECT_THAT(Run("co()"), ::testing::EndsWith("the program is ending"));
    EXPECT_TRUE(Interrupts::ScriptBrokenForTheEnd());
    EXPECT_EQ(Interrupts::TakeTerminationRequest(), SIGTERM);
    EXPECT_EQ(Run("assert(reached == nil)"), "");
}

TEST_F(InterruptsTest, OnceTheQuitIsUnderWayARequestBreaksNothing)
{
    Interrupts::SetGrace(50);
    for (bool requestedBefore : {false, true}) {
        SCOPED_TRACE(requestedBefore ? "the request came before the quit" : "the request came in the quit");
        if (requestedBefore)
            ::raise(SIGTERM);
        Interrupts::BeginQuit();
        // A save of the quit, held up well past the grace with the signal inside it.
        EXPECT_EQ(Run("raise(SIGTERM) local t = os.clock() while os.clock() - t < 0.3 do "
                      "pcall(function() for i = 1, 1000 do end end) end"),
                  "");
        EXPECT_FALSE(Interrupts::ScriptBrokenForTheEnd());
        EXPECT_EQ(Interrupts::TakeTerminationRequest(), SIGTERM);
        Interrupts::Uninstall();
        Interrupts::Install(L);
    }

    // A second signal after the grace still ends the process at once.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            Interrupts::SetGrace(0);
            Interrupts::BeginQuit();
            ::raise(SIGTERM);
            ::raise(SIGTERM);
        },
        ::testing::KilledBySignal(SIGTERM), "");
}

TEST_F(InterruptsTest, TheDisplaysLossFromAnotherThreadIsARequestThatBreaksAScriptPastTheGrace)
{
    Interrupts::SetGrace(50);
    // As the display's watch does: from a thread of its own, while a script holds the main thread.
    std::thread watch([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        Interrupts::RequestEndForLostDisplay();
    });
    const std::string broken = Run("local t = os.clock() while os.clock() - t < 5 do "
                                   "pcall(function() local u = os.clock() while os.clock() - u < 5 do end end) end");
    watch.join();
    EXPECT_THAT(broken, ::testing::EndsWith("the program is ending"));
    // A signal after it is the same request, not a second one that ends the process.
    ::raise(SIGHUP);
    EXPECT_EQ(Interrupts::TakeTerminationRequest(), Interrupts::kDisplayLost);
    EXPECT_EQ(Run("x = 1"), "");
}
