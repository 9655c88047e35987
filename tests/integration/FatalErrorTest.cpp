// The end of a run: a round that cannot be recorded ends like any other, a
// failure that ends the program keeps the settings and cards that are sound and
// tells the player, where a desktop can show it, what happened and where the
// log is, and a start with nothing to show the game on ends at once.

#include "ProgramFixture.h"
#include "support/VirtualDisplay.h"

#include <cstdlib>

namespace {

class FatalErrorTest : public ProgramTest
{
protected:
    // A copy of the program in a folder of its own, beside its package, with
    // the start-up script given.
    fs::path ProgramWithStartup(const std::string& startup)
    {
        fs::path work = root / "work";
        fs::create_directories(work);
        fs::copy_file(WOPPLE2_PATH, work / "Wopple2", fs::copy_options::overwrite_existing);
        if (!fs::exists(fs::symlink_status(work / "WoppleQuest.qil")))
            fs::create_symlink(fs::path(WOPPLE2_PATH).parent_path() / "WoppleQuest.qil", work / "WoppleQuest.qil");
        std::ofstream(work / "VelkStartup.lua") << startup;
        return work / "Wopple2";
    }

    // The run fails as the main loop starts, after the session changed a setting.
    fs::path FailingProgram()
    {
        return ProgramWithStartup("GlobalApp.onRun = function() Config.music_volume = 0.25 "
                                  "error('the forced failure') end\n");
    }

    int RunProgram(const fs::path& program, std::string& output)
    {
        Running r = StartProgram(program.string(), {"-w"});
        return Finish(r, output);
    }

    // A run where a display is at hand: the game in a real window on it.
    static std::vector<std::pair<std::string, std::string>> OnDisplay(const VirtualDisplay& display,
                                                                       const std::string& path)
    {
        // No leak check: as for the other runs in a real window.
        return {{"PATH", path},
                {"DISPLAY", display.Name()},
                {"SDL_VIDEODRIVER", ""},
                {"ASAN_OPTIONS", "detect_leaks=0"}};
    }
};

} // namespace

TEST_F(FatalErrorTest, ARoundForASlotWithoutAPlayerEndsAndTheRunGoesOn)
{
    std::string output;
    // The first run: slot 1's player has no name.
    const std::string console = "SetCurrentPlayerFromIndex(1, 1)\n"
                                "Config.music_volume = 0.25\n"
                                "Debug_StartQuestGame(1)\n"
                                "Debug_AutoPlay(3, { rounds = 1, quitWhenOver = true, fastClock = true, "
                                "stallPasses = 900, maxPasses = 30000 })\n";
    ASSERT_EQ(RunToEnd({"--console", "-w", "--log3"}, console, output), 0) << output;
    ExpectInOrder(output, {"SetState: ProcessEndGame\n",
                           "WARNING: A round ended for player slot 1, which has no player; nothing was recorded.\n",
                           "AutoPlay: back on the ", "writing cfg to: "});
    EXPECT_EQ(output.find("Cannot find a list with key"), std::string::npos) << output;
    EXPECT_NE(ReadFile(ConfigFile()).find("music_volume = 0.25"), std::string::npos) << ReadFile(ConfigFile());
}

TEST_F(FatalErrorTest, AFailureThatEndsTheRunKeepsTheSettingsAndCards)
{
    std::string output;
    EXPECT_EQ(RunProgram(FailingProgram(), output), 1) << output;
    ExpectInOrder(output, {"the forced failure", "writing cfg to: "});
    EXPECT_NE(ReadFile(ConfigFile()).find("music_volume = 0.25"), std::string::npos) << output;
    for (int i = 1; i <= 4; ++i)
        EXPECT_TRUE(fs::exists(CardPath(i))) << i;

    // A failure before the settings were read leaves the file as it was.
    const std::string settings = ReadFile(ConfigFile());
    output.clear();
    EXPECT_EQ(RunProgram(ProgramWithStartup("error('too early')\n"), output), 1) << output;
    EXPECT_NE(output.find("too early"), std::string::npos) << output;
    EXPECT_NE(output.find("The settings were not read in whole; the settings file is left as it is.\n"),
              std::string::npos)
        << output;
    EXPECT_EQ(ReadFile(ConfigFile()), settings);
}

TEST_F(FatalErrorTest, AFailureThatEndsTheRunIsShownWhereADisplayIsAtHand)
{
    InstallDialogStandIn("zenity");
    const fs::path program = FailingProgram();
    const std::string path = (root / "bin").string() + ":" + std::getenv("PATH");
    std::string output;

    // Headless, with a display named but the dummy driver: the report goes to
    // the log and standard error only.
    environment = {{"PATH", path}, {"DISPLAY", ":97"}};
    EXPECT_EQ(RunProgram(program, output), 1) << output;
    EXPECT_FALSE(fs::exists(ArgsOf("zenity")));

    const VirtualDisplay display;
    if (display.Name().empty())
        GTEST_SKIP() << "Xvfb could not be started";
    environment = OnDisplay(display, path);
    output.clear();
    EXPECT_EQ(RunProgram(program, output), 1) << output;
    EXPECT_NE(output.find("the forced failure"), std::string::npos) << output;
    // Lua shortens the long path of the script in its message.
    const std::string shown = ReadFile(ArgsOf("zenity"));
    const std::string head = "--error\n--no-markup\n--title=Wopple Vevev\n--text=Wopple Vevev ran into an error it "
                             "could not recover from and had to close.\n\n";
    const std::string tail =
        "/VelkStartup.lua:1: the forced failure\n\nThe whole report is in the log:\n" + LogPath().string() + "\n";
    EXPECT_EQ(shown.substr(0, head.size()), head) << shown;
    ASSERT_GE(shown.size(), tail.size()) << shown;
    EXPECT_EQ(shown.substr(shown.size() - tail.size()), tail) << shown;
}

TEST_F(FatalErrorTest, AReportTheRunSurvivesIsShownWhereADisplayIsAtHandAndTheRunGoesOn)
{
    InstallDialogStandIn("zenity");
    const fs::path program = ProgramWithStartup("");
    const std::string path = (root / "bin").string() + ":" + std::getenv("PATH");
    // A resource that is not there: reported, and the run goes on to its end.
    const auto run = [&](std::string& output) {
        Running r = StartProgram(program.string(), {"-w", "--console"});
        Send(r, "GlobalApp.resource = 'NoSuchResource'\nlogprint('still running')\nAppQuit()\n");
        return Finish(r, output);
    };
    std::string output;

    environment = {{"PATH", path}};
    EXPECT_EQ(run(output), 0) << output;
    ExpectInOrder(output, {"Exception Thrown: ResourceNotFoundException", "still running"});
    EXPECT_FALSE(fs::exists(ArgsOf("zenity")));

    const VirtualDisplay display;
    if (display.Name().empty())
        GTEST_SKIP() << "Xvfb could not be started";
    environment = OnDisplay(display, path);
    output.clear();
    EXPECT_EQ(run(output), 0) << output;
    ExpectInOrder(output, {"Exception Thrown: ResourceNotFoundException", "still running"});
    const std::string shown = ReadFile(ArgsOf("zenity"));
    // The report itself, in a box with no title of ours.
    const std::string head = "--error\n--no-markup\n--text=Exception Thrown: ResourceNotFoundException\n";
    EXPECT_EQ(shown.substr(0, head.size()), head) << shown;
    EXPECT_NE(shown.find("NoSuchResource"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("--title"), std::string::npos) << shown;
}

TEST_F(FatalErrorTest, WithoutADisplayTheRunEndsAtOnceSayingWhy)
{
    // No X display and no driver asked for. With acceleration asked for,
    // software is tried next and fails alike.
    InstallDialogStandIn("zenity");
    errorFile = root / "errors.txt";
    environment = {{"PATH", (root / "bin").string() + ":" + std::getenv("PATH")},
                   {"SDL_VIDEODRIVER", ""},
                   {"WAYLAND_DISPLAY", ""}};
    for (const char* acceleration : {"--hwaccel", "--nohwaccel"}) {
        std::string output;
        Running r = Start({"-w", acceleration});
        EXPECT_EQ(Finish(r, output, 60), 1) << acceleration << "\n" << output;
        const std::string why = "Could not initialize display.\nSDL_InitSubSystem(SDL_INIT_VIDEO) failed: ";
        const std::string reason = "(no X display is named: DISPLAY is not set)";
        for (const std::string& text : {ReadFile(errorFile), ReadFile(LogPath())}) {
            EXPECT_NE(text.find(why), std::string::npos) << acceleration << "\n" << text;
            EXPECT_NE(text.find(reason), std::string::npos) << acceleration << "\n" << text;
        }
        // Nothing to show a box on.
        EXPECT_FALSE(fs::exists(ArgsOf("zenity"))) << acceleration;
    }
}

TEST_F(FatalErrorTest, ADisplayNamedThatCannotBeOpenedEndsTheRunNamingItAndStartsNoBox)
{
    // A display that is not there, and a value that names none at all, as a
    // stale or mistyped DISPLAY leaves them.
    for (const char* name : {"zenity", "kdialog", "xmessage"})
        InstallDialogStandIn(name);
    errorFile = root / "errors.txt";
    for (const char* display : {":199", "no display here"}) {
        environment = {{"PATH", (root / "bin").string() + ":" + std::getenv("PATH")},
                       {"DISPLAY", display},
                       {"SDL_VIDEODRIVER", ""},
                       {"WAYLAND_DISPLAY", ""}};
        std::string output;
        Running r = Start({"-w"});
        EXPECT_EQ(Finish(r, output, 20), 1) << display << "\n" << output;
        const std::string why = "Could not initialize display.\nSDL_InitSubSystem(SDL_INIT_VIDEO) failed: ";
        const std::string reason = std::string("(the X display \"") + display + "\" cannot be opened)";
        for (const std::string& text : {ReadFile(errorFile), ReadFile(LogPath())}) {
            EXPECT_NE(text.find(why), std::string::npos) << display << "\n" << text;
            EXPECT_NE(text.find(reason), std::string::npos) << display << "\n" << text;
        }
        for (const char* name : {"zenity", "kdialog", "xmessage"})
            EXPECT_FALSE(fs::exists(ArgsOf(name))) << display << ": " << name << " was started";
    }
}
