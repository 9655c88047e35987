// The real program from outside, ended by the system: SIGTERM, SIGHUP and
// Ctrl+C end it as the Quit does at any moment, and so does its X display
// going away; Ctrl+C in the developer console breaks only the line it runs.

#include "ProgramFixture.h"
#include "support/VirtualDisplay.h"

#include <algorithm>
#include <cstdlib>

namespace {

// The first player, named and current, on the menu.
const char* const kPlayer = "Players[1].Name = 'Robo'\n"
                            "SetCurrentPlayerFromIndex(1, 1)\n"
                            "SwitchToScreen('MenuScreen')\n";

// Classic rounds, one after another, until the program ends.
const char* const kRounds = "Debug_AutoPlay(5, { startButton = 'playClassicButton', rounds = 200, fastClock = true, "
                            "stallPasses = 900 })\n";

// The shell command that sends the program the signals (it is the shell's parent).
std::string Kill(const std::vector<int>& signals)
{
    std::string command;
    for (int signal : signals)
        command += (command.empty() ? "" : "; ") + std::string("kill -") + std::to_string(signal) + " $PPID";
    return command;
}

std::string SignalName(int signal)
{
    return signal == SIGINT ? "SIGINT" : signal == SIGTERM ? "SIGTERM" : signal == SIGHUP ? "SIGHUP" : "?";
}

std::string SignalNames(const std::vector<int>& signals)
{
    std::string names;
    for (int signal : signals)
        names += (names.empty() ? "" : " and ") + SignalName(signal);
    return names;
}

class SignalTest : public ProgramTest
{
protected:
    // Nothing of an error: no script failed, no save failed, nothing was thrown.
    static void ExpectNoFailure(const std::string& output)
    {
        for (const char* failure : {"the program is ending", "Exception Thrown: LuaException",
                                    "Exception Thrown: ScriptError", "Could not save", "cannot be saved", "broken off",
                                    "ERROR"})
            ExpectNone(output, failure);
    }

    // The main loop took one of the signals as the request to end (the
    // system delivers the lower number first).
    static bool Took(const std::string& output, const std::vector<int>& signals)
    {
        for (int signal : signals)
            if (output.find("Application::RunPass, " + SignalName(signal) + " received, quitting.\n") !=
                std::string::npos)
                return true;
        return false;
    }

    // The lines around the first place of the text in the output, or its end.
    static std::string Around(const std::string& output, const std::string& text)
    {
        const std::size_t at = std::min(output.find(text), output.size());
        const std::size_t from = at < 2000 ? 0 : at - 2000;
        return output.substr(from, 3000);
    }

    // The text is nowhere in the output; where it is, the lines around it tell.
    static void ExpectNone(const std::string& output, const std::string& text)
    {
        if (output.find(text) != std::string::npos)
            ADD_FAILURE() << "\"" << text << "\" in the output, here:\n" << Around(output, text);
    }

    // The mark of a loop of saves, as the files hold it (the settings' and
    // the first card's, which must agree).
    std::string MarkSaved()
    {
        const std::string settings = ReadFile(ConfigFile());
        const std::size_t at = settings.find("signal_mark = ");
        if (at == std::string::npos)
            return "none";
        return settings.substr(at + 14, settings.find(',', at) - at - 14);
    }

    // A loop of saves in a console line, the settings and the cards with a
    // new mark each time, whose save sends the program the signals in the
    // middle of writing a file (at its fortieth piece). Held, the next piece
    // never returns, so that a break past the grace lands inside the write.
    static std::string SavesSignalling(const std::vector<int>& signals, bool held = false)
    {
        return "local write, n = io.write, 0 io.write = function(...) n = n + 1 if n == 40 then "
               "io.stdout:write('signalling\\n') io.stdout:flush() io.popen('" +
               Kill(signals) + "'):close() end " + (held ? "if n == 41 then while true do end end " : "") +
               "return write(...) end\n"
               "mark = 0 while true do mark = mark + 1 Config.signal_mark = mark Players[1].signal_mark = mark "
               "WriteConfig() SaveData() end\n";
    }
};

} // namespace

TEST_F(SignalTest, CtrlCBreaksAnEndlessConsoleLineAndTheGameGoesOn)
{
    // Wherever in the line the code runs: a coroutine of its own too.
    for (const char* line : {"logprint('spinning') while true do end\n",
                             "co = coroutine.wrap(function() logprint('spinning') while true do end end) co()\n"}) {
        SCOPED_TRACE(line);
        Running r = Start({"--console", "-w"});
        std::string seen;
        Send(r, line);
        ReadUntil(r, seen, "spinning\n");
        ASSERT_EQ(kill(r.pid, SIGINT), 0);
        ReadUntil(r, seen, "interrupted!");
        EXPECT_NE(seen.find("ERROR: "), std::string::npos) << seen;

        // The game goes on and the console still works.
        Send(r, "logprint('still ' .. 'here')\nAppQuit()\n");
        std::string rest;
        EXPECT_EQ(Finish(r, rest, 60), 0) << seen << rest;
        EXPECT_NE((seen + rest).find("still here\n"), std::string::npos) << seen << rest;
        EXPECT_EQ((seen + rest).find("received, quitting"), std::string::npos) << seen << rest;
    }
}

TEST_F(SignalTest, CtrlCOutsideAConsoleLineAndSigtermEndTheGameTheNormalWay)
{
    const struct
    {
        int signal;
        const char* input;
        const char* runningWhen;
        const char* line;
    } cases[] = {
        {SIGINT, "", "Starting main loop.\n", "Application::RunPass, SIGINT received, quitting.\n"},
        // Even a line that never ends, and catches the errors inside it: it
        // is broken once it has held the end up past the grace.
        {SIGTERM, "logprint('spinning') while true do pcall(function() while true do end end) end\n", "spinning\n",
         "Application::RunPass, SIGTERM received, quitting.\n"},
        // And one that runs in a coroutine of its own.
        {SIGTERM, "co = coroutine.wrap(function() logprint('spinning') while true do end end) co()\n", "spinning\n",
         "Application::RunPass, SIGTERM received, quitting.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        fs::remove(ConfigFile());
        Running r = Start({"--console", "-w"});
        std::string seen;
        Send(r, c.input);
        ReadUntil(r, seen, c.runningWhen);
        ASSERT_EQ(kill(r.pid, c.signal), 0);
        std::string rest;
        EXPECT_EQ(Finish(r, rest, 60), 0) << seen << rest;
        ExpectInOrder(seen + rest, {c.line, "writing cfg to: "});
        EXPECT_EQ(ReadFile(ConfigFile()).rfind("LoadConfig {\n", 0), 0u);
    }
}

TEST_F(SignalTest, ASignalInAGameScriptAtAnyMomentOfARoundEndsTheGameAsTheQuitDoes)
{
    // A script of the game's (an actor's) sends the signals in the middle of
    // its work, and goes on working in the main Lua state (it writes out the
    // first card to a text) before the game's own script runs.
    const struct
    {
        const char* moment;
        const char* script;
        int call;
        std::vector<int> signals;
    } cases[] = {
        {"the round's intro dialog drops in", "DropDialog", 1, {SIGTERM}},
        {"the first spin", "DropCocoDropLever", 1, {SIGTERM, SIGHUP}},
        {"the ninth spin's lever goes up", "RaiseCocoDropLever", 9, {SIGHUP}},
        {"the last spin", "DropCocoDropLever", 20, {SIGINT}},
        {"the round's end dialog drops in", "DropDialog", 2, {SIGTERM, SIGHUP}},
    };
    int mark = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.moment) + ": " + SignalNames(c.signals));
        fs::remove_all(root / "data");
        fs::remove_all(root / "config");
        const std::string markText = std::to_string(++mark);
        const std::string name = c.script;
        const std::string signalling =
            "local f, n = Scripts." + name + ", 0 Scripts." + name + " = function(...) n = n + 1 if n == " +
            std::to_string(c.call) + " then Config.signal_mark = " + markText +
            " Players[1].signal_mark = " + markText + " io.popen('" + Kill(c.signals) +
            "'):close() io.stdout:write('signalled, went on with ', string.len(SerializeToString(Players[1])), "
            "' characters\\n') io.stdout:flush() end return f(...) end\n";
        std::string output;
        Running r = Start({"--console", "-w", "--log3"});
        Send(r, std::string(kPlayer) + signalling + kRounds);
        EXPECT_EQ(Finish(r, output, 240), 0) << output;
        ExpectInOrder(output, {"signalled, went on with ", "Application::RunPass, ", " received, quitting.\n",
                               "writing cfg to: "});
        EXPECT_TRUE(Took(output, c.signals)) << Around(output, " received, quitting.");
        ExpectNoFailure(output);
        ExpectSavedWhole(markText);
    }
}

TEST_F(SignalTest, ASignalInsideASaveLetsItFinishAndTheQuitSavesEverything)
{
    for (const std::vector<int>& signals : {std::vector<int>{SIGTERM}, std::vector<int>{SIGTERM, SIGHUP}}) {
        SCOPED_TRACE(SignalNames(signals));
        fs::remove_all(root / "data");
        fs::remove_all(root / "config");
        std::string output;
        Running r = Start({"--console", "-w"});
        Send(r, std::string(kPlayer) + SavesSignalling(signals, true));
        EXPECT_EQ(Finish(r, output, 240), 0) << output;
        // The save went on until it had held the end up past the grace; only
        // then was it broken, inside its write, its file abandoned, and the
        // quit saved the last mark.
        ExpectInOrder(output, {"signalling\n", "was broken off: ", "the program is ending", "Application::RunPass, ",
                               " received, quitting.\n", "writing cfg to: "});
        EXPECT_TRUE(Took(output, signals)) << Around(output, " received, quitting.");
        for (const char* failure : {"Could not save", "cannot be saved", "already open", "Exception Thrown: Lua"})
            ExpectNone(output, failure);
        ExpectSavedWhole(MarkSaved());
    }
}

TEST_F(SignalTest, CtrlCInsideASaveBreaksTheConsoleLineAndAbandonsTheFile)
{
    std::string output;
    Running r = Start({"--console", "-w"});
    Send(r, std::string(kPlayer) + SavesSignalling({SIGINT}) +
                "io.stdout:write('the next line ran\\n')\n"
                "Config.signal_mark = -1 Players[1].signal_mark = -1\n"
                "AppQuit()\n");
    EXPECT_EQ(Finish(r, output, 240), 0) << output;
    // Broken inside the save: the file it wrote was abandoned, once, and the
    // loop stopped there.
    ExpectInOrder(output,
                  {"signalling\n", "was broken off: ", "interrupted!", "the next line ran\n", "writing cfg to: "});
    const std::size_t brokenOff = output.find("was broken off: ");
    EXPECT_EQ(output.find("was broken off: ", brokenOff + 1), std::string::npos) << output;
    for (const char* failure : {"Could not save", "already open", "received, quitting", "Exception Thrown: Lua"})
        ExpectNone(output, failure);
    ExpectSavedWhole("-1");
}

TEST_F(SignalTest, TheDisplayGoingAwayAtAnyMomentSavesEverythingAndEndsWithCodeOne)
{
    for (const char* name : {"zenity", "kdialog", "xmessage"})
        InstallDialogStandIn(name);
    // Settings and a card changed since the start, which are written only at the end.
    const std::string marked = "Config.signal_mark = 7 Players[1].signal_mark = 7\n";
    const struct
    {
        const char* what;
        std::string input;
        const char* runningWhen;
        std::vector<int> signals;
        // Whether a script holds the main loop up past the grace.
        bool held;
    } cases[] = {
        {"under a round, the display alone (the server crashed)", marked + kRounds, "SetState: SpinWheel\n", {}, false},
        {"under a round, with SIGTERM and SIGHUP to the game (a session's end)", marked + kRounds,
         "SetState: SpinWheel\n", {SIGTERM, SIGHUP}, false},
        {"under a console line that never returns", marked + "logprint('spinning') while true do end\n", "spinning\n",
         {}, true},
        {"under a loop of saves", "logprint('spinning') mark = 0 while true do mark = mark + 1 Config.signal_mark = "
                                  "mark Players[1].signal_mark = mark WriteConfig() SaveData() end\n",
         "spinning\n", {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        VirtualDisplay display;
        if (display.Name().empty())
            GTEST_SKIP() << "Xvfb could not be started";
        fs::remove_all(root / "data");
        fs::remove_all(root / "config");
        // No leak check: as for the other runs in a real window.
        environment = {{"PATH", (root / "bin").string() + ":" + std::getenv("PATH")},
                       {"DISPLAY", display.Name()},
                       {"SDL_VIDEODRIVER", ""},
                       {"ASAN_OPTIONS", "detect_leaks=0"}};
        Running r = Start({"--console", "-w", "--log3"});
        std::string seen;
        Send(r, std::string(kPlayer) + c.input);
        ReadUntil(r, seen, c.runningWhen);
        display.End();
        for (int signal : c.signals)
            kill(r.pid, signal);
        std::string rest;
        EXPECT_EQ(Finish(r, rest, 60), 1) << seen << rest;
        const std::string output = seen + rest;
        ExpectInOrder(output, {c.held ? "the program is ending" : "",
                               "Application: the X display went away; the game ends, saving its settings and player "
                               "cards.\n",
                               "writing cfg to: "});
        EXPECT_EQ(output.find("X connection to"), std::string::npos) << output;
        for (const char* name : {"zenity", "kdialog", "xmessage"})
            EXPECT_FALSE(fs::exists(ArgsOf(name))) << name << " was started";
        ExpectSavedWhole(MarkSaved());
    }
}

TEST_F(SignalTest, AGameScriptThatNeverReturnsAfterTheRequestIsBrokenAndTheQuitSavesEverything)
{
    // An actor's script, a coroutine made long before the request, sends
    // SIGTERM and never returns: plain, and catching every error inside it.
    const char* const moments[][2] = {{"DropDialog", "the round's intro dialog drops in"},
                                      {"DropCocoDropLever", "the first spin's lever goes down"}};
    const char* const loops[] = {"while true do end", "while true do pcall(function() while true do end end) end"};
    int mark = 0;
    for (const auto& moment : moments) {
        for (const char* loop : loops) {
            SCOPED_TRACE(std::string(moment[1]) + ": " + loop);
            fs::remove_all(root / "data");
            fs::remove_all(root / "config");
            const std::string markText = std::to_string(++mark);
            const std::string name = moment[0];
            std::string output;
            Running r = Start({"--console", "-w"});
            Send(r, std::string(kPlayer) + "Config.signal_mark = " + markText + " Players[1].signal_mark = " +
                        markText + "\nlocal f = Scripts." + name + " Scripts." + name +
                        " = function(...) io.popen('" + Kill({SIGTERM}) + "'):close() " + loop +
                        " return f(...) end\n" + kRounds);
            EXPECT_EQ(Finish(r, output, 120), 0) << output;
            ExpectInOrder(output, {"the program is ending", "Application::RunPass, SIGTERM received, quitting.\n",
                                   "writing cfg to: "});
            // No save was broken: the script was, before any save ran.
            for (const char* failure : {"Could not save", "cannot be saved", "\" was broken off", "already open"})
                ExpectNone(output, failure);
            ExpectSavedWhole(markText);
        }
    }
}

TEST_F(SignalTest, ASignalWhileTheQuitSavesBreaksNoneOfItsSaves)
{
    // The settings' save at the quit is held up well past the grace, with the
    // signal sent from inside it: waiting outside Lua, and running in it.
    for (const char* stall : {"os.execute('sleep 2')", "local t = os.clock() while os.clock() - t < 2 do end"}) {
        SCOPED_TRACE(stall);
        fs::remove_all(root / "data");
        fs::remove_all(root / "config");
        std::string output;
        Running r = Start({"--console", "-w"});
        Send(r, std::string(kPlayer) + "Config.signal_mark = 5 Players[1].signal_mark = 5\n"
                                       "local write, held = io.write, false io.write = function(...) "
                                       "if not held and string.find(table.concat({...}), 'signal_mark', 1, true) "
                                       "then held = true io.popen('" +
                    Kill({SIGTERM}) + "'):close() " + stall + " end return write(...) end\nAppQuit()\n");
        EXPECT_EQ(Finish(r, output, 60), 0) << output;
        EXPECT_NE(output.find("writing cfg to: "), std::string::npos) << output;
        for (const char* failure : {"the program is ending", "WARNING: ~", "Could not save", "broken off"})
            ExpectNone(output, failure);
        ExpectSavedWhole("5");
    }
}
