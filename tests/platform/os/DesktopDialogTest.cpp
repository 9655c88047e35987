// A dialog program the game waits on, when the game is asked to end.

#include "platform/os/DesktopDialog.h"

#include "platform/console/Interrupts.h"
#include "support/LuaChunk.h"
#include "tests/engine/runtime/OsTestSupport.h"

#include <pthread.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace {

class DesktopDialogEndTest : public LuaChunkTest
{
protected:
    void SetUp() override
    {
        LuaChunkTest::SetUp();
        mkdir(Bin().c_str(), 0777);
        Interrupts::Install(L);
    }
    void TearDown() override
    {
        Interrupts::Uninstall();
        LuaChunkTest::TearDown();
    }

    std::string Bin() const { return temp / "bin"; }

    void InstallDialog(const std::string& script)
    {
        WriteTextFile(Bin() + "/zenity", "#!/bin/sh\n" + script);
        chmod((Bin() + "/zenity").c_str(), 0755);
    }

    TempFolder temp;
    ScopedEnvironment path{"PATH", temp / "bin"};
};

} // namespace

TEST_F(DesktopDialogEndTest, ARequestToEndEndsTheDialogWhicheverThreadTakesItAndWhateverTheDialogDoes)
{
    // The dialog asks the game to end as it opens, then stays a while; had it
    // stayed to its end, it would say so. The signal goes to another thread
    // than the waiting one, so that the wait's poll is never interrupted.
    const std::string pidFile = temp / "dialog.pid";
    const std::string closed = temp / "closed by itself";
    const struct
    {
        const char* dialog;
        const char* start;
    } cases[] = {
        {"stays open", ""},
        {"ignores SIGTERM", "trap '' TERM\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dialog);
        InstallDialog(std::string(c.start) + "echo $$ > '" + pidFile + "'\nkill -TERM $PPID\n/bin/sleep 20\n: > '" +
                      closed + "'\n");

        DialogRunResult result = DialogRunResult::Accepted;
        std::thread waiter([&result] {
            sigset_t term;
            sigemptyset(&term);
            sigaddset(&term, SIGTERM);
            pthread_sigmask(SIG_BLOCK, &term, nullptr);
            std::string output;
            result = RunDialogProgram({"zenity"}, output);
        });
        waiter.join();

        EXPECT_EQ(result, DialogRunResult::Declined);
        EXPECT_TRUE(Interrupts::EndRequested());
        EXPECT_FALSE(std::filesystem::exists(closed));
        // Ended and collected.
        const pid_t dialog = std::atoi(ReadTextFile(pidFile).c_str());
        ASSERT_GT(dialog, 0);
        EXPECT_NE(kill(dialog, 0), 0);

        Interrupts::Uninstall();
        Interrupts::Install(L);
    }
}

TEST_F(DesktopDialogEndTest, OnceTheGameIsAskedToEndNoDialogIsStarted)
{
    const std::string started = temp / "started";
    InstallDialog(": > '" + started + "'\n");
    std::raise(SIGTERM);
    std::string output;
    EXPECT_EQ(RunDialogProgram({"zenity"}, output), DialogRunResult::Declined);
    EXPECT_FALSE(std::filesystem::exists(started));
}
