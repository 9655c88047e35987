// The real program and what lies outside it: a request to end while it waits
// on a program of its own (the picture chooser), an output whose reader goes
// away under play, and a start with its output closed.

#include "ProgramFixture.h"

#include <sys/syscall.h>

#include <chrono>
#include <cstdlib>

namespace {

// A button of the menu screen's dialogs clicked as the auto-player clicks one.
const char* const kClick = "function click(name) local b = Screens.MenuScreen:RecursiveFind(name) "
                           "b:ManuallyPressButton() b:ManuallyReleaseButton() end\n";

class StreamsAndWaitsTest : public ProgramTest
{
protected:
    // Asks the console until the Lua expression gives true: each question is
    // answered in a pass of its own. (The console's echo of a question holds
    // its "\n" as typed, so only the answer ends its line there.)
    static void AskUntilTrue(const Running& r, std::string& seen, const std::string& expression)
    {
        for (int asked = 1; asked <= 200; ++asked) {
            const std::string number = std::to_string(asked);
            Send(r, "logprint('asked " + number + " ' .. tostring(" + expression + ") .. ' answered " + number +
                        "\\n')\n");
            ReadUntil(r, seen, " answered " + number + "\n");
            if (HasFatalFailure())
                return;
            if (seen.find("asked " + number + " true answered " + number + "\n") != std::string::npos)
                return;
        }
        ADD_FAILURE() << "never true: " << expression;
    }

    // The exit code of a program whose output is no longer read; -1 when it
    // still runs after that many seconds (it is killed then).
    static int ExitCodeWithin(Running& r, int seconds)
    {
        if (r.input >= 0)
            close(r.input);
        const int process = static_cast<int>(syscall(SYS_pidfd_open, r.pid, 0));
        pollfd ended = {process, POLLIN, 0};
        const bool done = process >= 0 && poll(&ended, 1, seconds * 1000) == 1;
        if (process >= 0)
            close(process);
        if (!done)
            kill(r.pid, SIGKILL);
        int status = 0;
        waitpid(r.pid, &status, 0);
        if (!done)
            return -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    static bool IsRunning(pid_t pid) { return kill(pid, 0) == 0; }
};

} // namespace

TEST_F(StreamsAndWaitsTest, ARequestToEndWhileThePictureChooserIsOpenEndsItAndQuitsSavingEverything)
{
    // The chooser sends the game SIGTERM as it opens, and notes when; then it
    // stays open, past the test's patience.
    const struct
    {
        const char* chooser;
        const char* start;
    } cases[] = {
        {"stays open", ""},
        {"ignores SIGTERM", "trap '' TERM\n"},
    };
    const fs::path pidFile = root / "chooser.pid";
    const fs::path signalledAt = root / "chooser.signalled";
    int mark = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chooser);
        fs::remove_all(root / "data");
        fs::remove_all(root / "config");
        fs::remove(pidFile);
        fs::create_directories(root / "bin");
        const fs::path chooser = root / "bin" / "zenity";
        std::ofstream(chooser) << "#!/bin/sh\n"
                               << c.start << "echo $$ > '" << pidFile.string() << "'\ndate +%s.%N > '"
                               << signalledAt.string() << "'\nkill -TERM $PPID\nexec /bin/sleep 600\n";
        fs::permissions(chooser, fs::perms::owner_all);
        environment = {{"PATH", (root / "bin").string() + ":" + std::getenv("PATH")}};

        // The wizard a new player meets at the first start: its Next, then its
        // Load, with a setting and the card changed just before.
        Running r = Start({"--console", "-w"});
        std::string seen;
        ReadUntil(r, seen, "dialog=SetupNewPlayerWizard\n");
        Send(r, std::string(kClick) + "click('NextButton')\n");
        AskUntilTrue(r, seen, "Screens.MenuScreen:RecursiveFind('LoadButton').visible");
        const std::string markText = std::to_string(++mark);
        Send(r, "Players[1].Name = 'Robo' Config.signal_mark = " + markText + " Players[1].signal_mark = " + markText +
                    " click('LoadButton')\n");
        ReadUntil(r, seen, "Application::RunPass, SIGTERM received, quitting.\n");
        const double takenAt =
            std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
        std::string rest;
        EXPECT_EQ(Finish(r, rest, 30), 0) << seen << rest;
        const std::string output = seen + rest;
        ExpectInOrder(output, {"Application::RunPass, SIGTERM received, quitting.\n", "writing cfg to: "});
        EXPECT_EQ(output.find("the program is ending"), std::string::npos) << output;

        // Taken within the grace of a script holding the end up: the wait
        // gave way at once, whatever the chooser does.
        EXPECT_LT(takenAt - std::atof(ReadFile(signalledAt).c_str()), 1.5);
        const pid_t chooserPid = std::atoi(ReadFile(pidFile).c_str());
        ASSERT_GT(chooserPid, 0);
        EXPECT_FALSE(IsRunning(chooserPid));
        if (IsRunning(chooserPid))
            kill(chooserPid, SIGKILL);
        ExpectSavedWhole(markText);
    }
}

TEST_F(StreamsAndWaitsTest, AnOutputWhoseReaderWentAwayIsGivenUpAndThePlayGoesOn)
{
    // Its output and error go into one pipe, read until the player is set,
    // then no longer read at all.
    Running r = Start({"--console", "-w"});
    std::string seen;
    Send(r, "Players[1].Name = 'Robo' SetCurrentPlayerFromIndex(1, 1)\nlogprint('player set\\n')\n");
    ReadUntil(r, seen, "player set\n");
    close(r.output);
    r.output = -1;

    // Written to the lost output first, then played on: a setting changed. A
    // script's program still dies of a broken pipe (raw status 13) as from a shell.
    Send(r, "logprint('after the pipe went\\n') io.stdout:write('the console too\\n') "
            "io.stderr:write('and the errors\\n') Config.signal_mark = 6 Players[1].signal_mark = 6\n"
            "logprint('marked, a program ends with ' .. os.execute('kill -PIPE $$') .. '\\n')\nAppQuit()\n");
    EXPECT_EQ(ExitCodeWithin(r, 120), 0);
    const std::string log = ReadFile(LogPath());
    ExpectInOrder(log, {"after the pipe went\n", "marked, a program ends with 13\n", "writing cfg to: "});
    EXPECT_EQ(log.find("ERROR"), std::string::npos) << log;
    ExpectSavedWhole("6");
}

TEST_F(StreamsAndWaitsTest, AStartWithItsOutputClosedKeepsTheLogOutOfItsOtherFiles)
{
    const fs::path lock = root / "run" / "WoppleQuest system-wide mutex";
    std::string output;
    Running r =
        StartProgram("/bin/sh", {"-c", "exec \"$0\" \"$@\" >&-", WOPPLE2_PATH, "--console", "-w"});
    Send(r, "logprint('with no output\\n')\nAppQuit()\n");
    EXPECT_EQ(Finish(r, output, 120), 0) << output;
    ASSERT_TRUE(fs::exists(lock));
    EXPECT_EQ(fs::file_size(lock), 0u) << ReadFile(lock);
    ExpectInOrder(ReadFile(LogPath()), {"Starting main loop.\n", "with no output\n", "writing cfg to: "});
}
