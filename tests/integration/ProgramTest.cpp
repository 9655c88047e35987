// The real program, run headless: start-up, the console, instances, failures.

#include "ProgramFixture.h"

// Runs the program windowed at log level 3 with two console lines, checks its start-up and
// shutdown lines in sequence, then checks the files the run left behind.
TEST_F(ProgramTest, ConsoleDrivesTheGameAndStartUpRunsInOrder)
{
    std::string output;
    // RunToEnd feeds the console text as input and returns the exit code, with everything printed
    // placed in output; the last line, AppQuit(), ends the run.
    int code = RunToEnd({"--console", "-w", "--log3"}, "logprint(NameOfEvent(12))\nAppQuit()\n", output);
    EXPECT_EQ(code, 0) << output;
    // Entries without a trailing newline are line prefixes, so the values printed after them, such
    // as parameters, version and paths, are not pinned down.
    ExpectInOrder(output, {
                              "Application::InitEngine, Initializing Velk Engine...\n",
                              "Application::InitEngine, Crash reporting is DISABLED.\n",
                              "Command Line Parameters: ",
                              "Application::InitEngine, App Version: ",
                              "Application::InitEngine, Startup Parameters = ",
                              "Initializing Paths...\n",
                              "\tm_ConfigFile = \"" + ConfigFile().string() + "\"\n",
                              "Created log file at \"",
                              "Application::InitEngine, Current directory: ",
                              "Application::InitEngine, Initializing resource management subsystem...\n",
                              "Application::InitEngine, Initializing config subsystem...\n",
                              "Application::InitEngine, Loading scripts...\n",
                              "Application::InitEngine, Initializing SDL...\n",
                              "Application::InitEngine, Initializing font library...\n",
                              "Application::InitEngine, Initializing timer subsystem...\n",
                              "Application::InitEngine, Creating the Display Manager...\n",
                              "Application::InitEngine, Signalling all Config observers...\n",
                              "Application::Setting Log Level to 3\n",
                              "Application::CreateWindow called.\n",
                              "Starting main loop.\n",
                              "SDL_QUIT\n",
                              "writing cfg to: " + ConfigFile().string() + "\n",
                              "~Application - SAFE_DELETE(m_CommonDialogs)\n",
                              "~Application - SAFE_DELETE(m_GameDataIO)\n",
                              "~Application - SDL_Quit\n",
                              "~Application - SAFE_DELETE(m_Config)\n",
                              "~Application - FINISHED\n",
                          });
    // The library is shut down once.
    EXPECT_EQ(output.find("SAFE_DELETE(m_CommonDialogs)"), output.rfind("SAFE_DELETE(m_CommonDialogs)")) << output;

    // Folders and files the run leaves behind.
    EXPECT_TRUE(fs::is_directory(Documents() / "Player Cards"));
    // The log starts with lines printed before "Created log file at", and "Writing previous log
    // entries to disk." comes after that line, so the file also holds what came before it existed.
    std::string log = ReadFile(Documents() / "Technical Support Files" / "VelkEngine.log");
    ExpectInOrder(log, {"Application::InitEngine, Initializing Velk Engine...\n", "Created log file at \"",
                        "Writing previous log entries to disk.\n", "SDL_QUIT\n", "~Application - FINISHED\n"});
    std::string config = ReadFile(ConfigFile());
    // rfind with position 0 can only match at index 0, so this is a starts-with test.
    EXPECT_EQ(config.rfind("LoadConfig {\n", 0), 0u) << config;
    // The exact text is matched, four-space indent and trailing comma included, so a change in the
    // settings writer's layout fails here.
    EXPECT_NE(config.find("    full_screen = false,\n"), std::string::npos) << config;
    EXPECT_NE(config.find("    music_volume = 40,\n"), std::string::npos) << config;
}

// Builds a screen template as a Lua table, creates it, switches to it and prints the actors; a
// number passed to SwitchToScreen must be refused with the usage text while the run still exits
// with 0.
TEST_F(ProgramTest, TheConsoleSwitchesToAScreenMadeFromATemplate)
{
    std::string output;
    int code = RunToEnd({"--console", "-w", "--log3"},
                        "Resources.ConsoleScreen = { class = 'Screen', name = 'ConsoleScreen',"
                        " children = { Sign = { class = 'Actor', position = { 5, 6 } } } }\n"
                        "Screens.ConsoleScreen = CreateObject(Resources.ConsoleScreen)\n"
                        "SwitchToScreen('ConsoleScreen')\n"
                        "PrintActorInfo()\n"
                        "SwitchToScreen(7)\n"
                        "AppQuit()\n",
                        output);
    EXPECT_EQ(code, 0) << output;
    // The quoted names follow the flush line, so PrintActorInfo runs after the switch and shows
    // the created screen and its child, Sign.
    ExpectInOrder(output, {
                              "ScreenManager::SwitchToScreen: Flushing vidmem.\n",
                              "\"ConsoleScreen\"",
                              "\"Sign\"",
                              "ERROR: Bad parameter(s) to SwitchToScreen.\nUsage: SwitchToScreen(\"name of screen\")\n",
                              "~Application - SAFE_DELETE(m_ScreenManager)\n",
                          });
}

// Level 2 still prints the log-level line, but not the destructor trace lines expected under
// --log3.
TEST_F(ProgramTest, DestructorLinesAppearOnlyFromLevelThree)
{
    std::string output;
    EXPECT_EQ(RunToEnd({"--console", "-w", "--log2"}, "AppQuit()\n", output), 0) << output;
    EXPECT_EQ(output.find("~Application - FINISHED"), std::string::npos);
    EXPECT_NE(output.find("Application::Setting Log Level to 2\n"), std::string::npos);
}

TEST_F(ProgramTest, ASecondInstanceExitsWhileTheFirstRuns)
{
    // Start leaves the program running; its output is read through first.output while it runs.
    Running first = Start({"--console", "-w", "--log3"});
    // Wait until the first instance runs its loop.
    Send(first, "logprint('first is up')\n");
    std::string seen;
    char buffer[4096];
    // Reads in 4096-byte pieces until the marker appears; a read of 0 or less means the output
    // closed or failed, and the assertion ends the test instead of looping forever.
    while (seen.find("first is up\n") == std::string::npos) {
        ssize_t n = read(first.output, buffer, sizeof(buffer));
        ASSERT_GT(n, 0) << seen;
        seen.append(buffer, n);
    }

    std::string second;
    // The second instance has no console input and must exit with code 1 while the first is still
    // running.
    EXPECT_EQ(RunToEnd({"-w"}, "", second), 1) << second;

    Send(first, "AppQuit()\n");
    std::string rest;
    EXPECT_EQ(Finish(first, rest), 0) << rest;
    // The notice may come before or after the second run ends, so it is looked for in both parts
    // of the first instance's output.
    EXPECT_NE((seen + rest).find("another instance was started"), std::string::npos) << seen + rest;

    // "--multiapp" skips the check altogether.
    Running again = Start({"--console", "-w"});
    std::string multi;
    // With --multiapp the second console run completes and exits 0 while "again" runs; "again" is
    // then quit as usual.
    EXPECT_EQ(RunToEnd({"--multiapp", "--console", "-w"}, "AppQuit()\n", multi), 0) << multi;
    Send(again, "AppQuit()\n");
    std::string done;
    EXPECT_EQ(Finish(again, done), 0) << done;
}

TEST_F(ProgramTest, FailuresEndTheRunWithANonZeroCode)
{
    std::string output;
    // Windowed and fullscreen together must exit nonzero with the conflict message.
    EXPECT_NE(RunToEnd({"-w", "-f"}, "", output), 0);
    EXPECT_NE(output.find("Both fullscreen and windowed modes were specified on the command line."),
              std::string::npos)
        << output;
    // Cleared so the next search cannot match text from the failed run.
    output.clear();
    // Only "--help" itself answers: a longer switch is an unknown one, and the game starts.
    EXPECT_EQ(RunToEnd({"--console", "-w", "--bogus", "--helpful"}, "AppQuit()\n", output), 0) << output;
    // Each unknown switch gets a warning line of its own.
    EXPECT_NE(output.find("WARNING: Unknown command line switch ignored: --bogus"), std::string::npos);
    EXPECT_NE(output.find("WARNING: Unknown command line switch ignored: --helpful"), std::string::npos);
    EXPECT_NE(output.find("Starting main loop.\n"), std::string::npos) << output;
}

TEST_F(ProgramTest, HelpAndVersionAnswerWithoutStartingAnything)
{
    // Compared whole, so a --version run may print nothing else, not even with --log4.
    const std::string version = "Wopple Vevev 0.0.0.104\n";
    const struct
    {
        std::vector<std::string> args;
        // True where --help is among the arguments, even after --version; then the usage text is
        // expected instead of the version.
        bool help;
    } cases[] = {
        {{"--help"}, true},
        {{"--version"}, false},
        {{"-w", "--version", "--log4"}, false},
        {{"--version", "--help"}, true},
    };
    for (const auto& c : cases) {
        // The first argument labels failures, so two cases share the label "--version".
        SCOPED_TRACE(c.args.front());
        std::string output;
        EXPECT_EQ(RunToEnd(c.args, "", output), 0) << output;
        if (c.help) {
            EXPECT_EQ(output.rfind("Usage: Wopple2 [switch...]\n\nSwitches:\n", 0), 0u) << output;
            // One line for each switch, the rare ones too.
            for (const char* line : {"\n  -w, --windowed ", "\n  -f, --fullscreen ", "\n  --nohwaccel ",
                                     "\n  --log0 ... --log4 ", "\n  --noprecache ", "\n  --disableCrashRpt ",
                                     "\n  --version "})
                EXPECT_NE(output.find(line), std::string::npos) << line << "\n" << output;
        } else {
            EXPECT_EQ(output, version);
        }
        // No log, no settings, no folders of the player's.
        EXPECT_FALSE(fs::exists(root / "data")) << output;
        EXPECT_FALSE(fs::exists(root / "config")) << output;
        EXPECT_EQ(output.find("Application::"), std::string::npos) << output;
    }
}

TEST_F(ProgramTest, ThePlayersRunHasNoneOfTheToolsConsoleFunctions)
{
    // The probe prints each global's Lua type, the two classes' types and whether a created object
    // has FillPiece; type() gives "nil" for missing names, so every line prints in each case.
    const std::string probe =
        "for _, name in ipairs{ 'Debug_AutoPlay', 'SaveScreenshot', 'StartHelpDialog', 'StartCommonDialog', "
        "'Debug_StartClassicGame' } do logprint('HAS ' .. name .. ' ' .. type(_G[name]) .. '\\n') end\n"
        "logprint('CLASS ' .. type(Classes.WoppleHelpDialog) .. ' ' .. type(Classes.WoppleClassicGameLogic) .. "
        "'\\n')\n"
        "local o = CreateObject({ class = 'WoppleWheelProgressOverlay' }) "
        "logprint('METHOD ' .. type(o.FillPiece) .. '\\n') o:Destroy()\n"
        "AppQuit()\n";
    // Only the tools' exact request adds them.
    for (const char* value : {"", "0", "yes", "1"}) {
        SCOPED_TRACE(value);
        // Only the exact value "1" counts; the empty string, "0" and "yes" all leave the functions
        // out.
        const bool tools = std::string(value) == "1";
        // The environment is replaced for each run, so one value never carries over to the next.
        environment = {{"VELK_TOOL_FUNCTIONS", value}};
        std::string output;
        ASSERT_EQ(RunToEnd({"--console", "-w"}, probe, output), 0) << output;
        const char* kind = tools ? "function" : "nil";
        for (const char* name : {"Debug_AutoPlay", "SaveScreenshot", "StartHelpDialog", "StartCommonDialog"})
            EXPECT_NE(output.find(std::string("HAS ") + name + " " + kind + "\n"), std::string::npos) << output;
        // Debug_StartClassicGame is a function under every value, unlike the four names above.
        EXPECT_NE(output.find("HAS Debug_StartClassicGame function\n"), std::string::npos) << output;
        // The game's dialogs and the Classic logic are no classes of scripts, whoever asks.
        EXPECT_NE(output.find("CLASS nil nil\n"), std::string::npos) << output;
        // What the views give only the tools comes with their request too.
        EXPECT_NE(output.find(std::string("METHOD ") + kind + "\n"), std::string::npos) << output;
        // The registration notice appears exactly when the value is "1".
        EXPECT_EQ(output.find("The tools' console functions are registered") != std::string::npos, tools);
    }
}

TEST_F(ProgramTest, ScannersAndLoadersAreLoggedInOrder)
{
    std::string output;
    EXPECT_EQ(RunToEnd({"--console", "-w", "--log3"}, "AppQuit()\n", output), 0) << output;
    // Loaders and scanners are added before the first scripts load; Script.lua, Utility.lua, the
    // constants file and ResourceLoader.lua then load in that order.
    ExpectInOrder(output, {"Adding resource loader: SDL_Image image file loader\n",
                           "Adding resource scanner: Windows directory resource scanner for \"Site/\"\n",
                           "Adding resource scanner: Windows application resource scanner\n",
                           "Adding resource scanner: PhysicsFS resource scanner: \"WoppleQuest.qil\"\n",
                           "Loading script file: Script.lua\n", "Loading script file: Utility.lua\n",
                           "Loading script file: WoppleQuest_Const.cfg\n", "Loading script file: ResourceLoader.lua\n"});

    output.clear();
    // Without executable resources and the package, the scanners for scripts/engine/ and
    // scripts/game/ come first, and the PhysicsFS scanner is expected on "data".
    EXPECT_EQ(RunToEnd({"--console", "-w", "--log3", "--noExeResources", "--nopkg"}, "AppQuit()\n", output), 0)
        << output;
    ExpectInOrder(output, {"scripts/engine/\"\n", "scripts/game/\"\n",
                           "Adding resource scanner: PhysicsFS resource scanner: \"data\"\n"});
}

TEST_F(ProgramTest, ResourceUsageIsReportedAndAMissingScriptEndsStartUp)
{
    // Run from a folder of our own, with the package beside it.
    fs::path work = root / "work";
    // The binary is copied to a folder of its own, so the files it writes beside itself, such as
    // the usage reports, land in work.
    fs::create_directories(work);
    fs::copy_file(WOPPLE2_PATH, work / "Wopple2");
    // The package is linked, not copied, beside the copy, so that the copy finds its data.
    fs::create_symlink(fs::path(WOPPLE2_PATH).parent_path() / "WoppleQuest.qil", work / "WoppleQuest.qil");
    std::string output;
    // Without the splash's loading ahead, which would load them all.
    Running r = StartProgram((work / "Wopple2").string(), {"--console", "-w", "--noprecache"});
    // LogResourceUsage writes the per-type reports into the working folder and logs its own line.
    Send(r, "LogResourceUsage()\nAppQuit()\n");
    EXPECT_EQ(Finish(r, output), 0) << output;
    // Nothing but the splash was drawn, so the other pictures are not loaded and typed yet.
    std::string images = ReadFile(work / "ResourceUsage-RESOURCE_UNKNOWN.txt");
    EXPECT_EQ(images.rfind("Resource Name\tAcquire Count\n", 0), 0u) << images;
    // Count 0: the dialog image is known to the scanners but was never acquired in this run.
    EXPECT_NE(images.find("dlgSquare.png\t0\n"), std::string::npos) << images;
    EXPECT_NE(output.find("LogResourceUsage: "), std::string::npos);

    // A source tree without "Utility.lua": start-up stops with the missing name.
    fs::path tree = root / "tree";
    fs::create_directories(tree / "scripts" / "engine");
    fs::create_directories(tree / "scripts" / "game");
    fs::copy(fs::path(SOURCE_DIR) / "scripts" / "engine", tree / "scripts" / "engine");
    fs::copy(fs::path(SOURCE_DIR) / "scripts" / "game", tree / "scripts" / "game");
    // The tree is a copy of both script folders with just Utility.lua removed.
    fs::remove(tree / "scripts" / "engine" / "Utility.lua");
    {
        std::ofstream startup(work / "VelkStartup.lua");
        // VelkStartup.lua beside the binary points the engine's source tree at the copy; the
        // trailing slash is part of the path written.
        startup << "GlobalApp.engineSourceTreeBasePath = \"" << tree.string() << "/\"\n";
    }
    output.clear();
    // --noExeResources leaves the scripts to come from the tree, so the missing file stops
    // start-up with a nonzero code naming it.
    Running broken = StartProgram((work / "Wopple2").string(), {"-w", "--noExeResources"});
    EXPECT_NE(Finish(broken, output), 0);
    EXPECT_NE(output.find("Could not find resource info with name = Utility.lua"), std::string::npos) << output;
}

TEST_F(ProgramTest, TheConsolePlaysSoundsAndMusic)
{
    std::string output;
    // A sound and a looped MIDI segment are started from the console before quitting.
    int code = RunToEnd({"--console", "-w", "--log3"},
                        "PlaySound('click.ogg')\nPlayMidi('Wopple.mid', 'Loop', 0)\nAppQuit()\n", output);
    EXPECT_EQ(code, 0) << output;
    // Both sound loaders must be added before the segment plays, and the sound system reports its
    // shutdown after it.
    ExpectInOrder(output, {"Adding resource loader: BASS sound file loader\n",
                           "Adding resource loader: DIRECTMUSIC sound file loader\n", "MusicSegment::Play Wopple.mid",
                           "Sound::Quit Finished"});
    // No warning means click.ogg was found and played.
    EXPECT_EQ(output.find("WARNING: Couldn't play sound"), std::string::npos) << output;
}
