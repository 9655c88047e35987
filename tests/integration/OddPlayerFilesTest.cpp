// The real program started on a player card and a settings file it did not
// write: values of the wrong kind, out of range, or about levels the quest does
// not have. It says what it repairs, plays a Classic round or a quest level,
// quits cleanly and writes back only what it can use.

#include "ProgramFixture.h"

namespace {

// Creates any missing parent folders first, since each play removes the data and config trees.
// Opening the stream truncates an existing file, and binary mode writes the text byte for byte.
void WriteText(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A player card written as Lua: an unknown mode, a picture given as a number, a string as the
// current level, and level records keyed 0, -1, 61, 1e9, 2^53, 1.5 and abc. It also holds a "yes"
// flag, a Classic mode that is a string, a NaN from 0/0 and a jokers count far out of range. Its
// guid 4001 is the one the settings give as current_player_1_guid.
const char* const kOddCard =
    "Player { guid = 4001, Name = 'Odd', Options = { ['game.mode'] = 'NoSuchMode', ['player.picture'] = 7 },\n"
    "  Game_Modes = {\n"
    "    Vevev = { currentLevel = 'abc', LevelRecords = {\n"
    "      [0] = { SecretFound = true }, [-1] = { SecretFound = true }, [61] = { SecretFound = true },\n"
    "      [1e9] = { SecretFound = true }, [2^53] = { SecretFound = true }, [1.5] = { SecretFound = true },\n"
    "      abc = { SecretFound = true }, [2] = { SecretFound = true, Completed = 'yes' } } },\n"
    "    Patterns = { LevelRecords = { [1] = { seenIntro = true } } },\n"
    "    Classic = 'oops' },\n"
    "  Achievements = { wopples = 'lots', matches = 0/0, jokers = 1e9 },\n"
    "  Awards = { classic = 1 } }\n";

// The warnings below expect the string booleans replaced by true, the NaN music volume by 40 and
// the -50 effects volume by 0.
const char* const kOddSettings = "LoadConfig { full_screen = 'yes', use_3d_acceleration = 'no', music_volume = 0/0,"
                                 " sfx_volume = -50, current_player_1_guid = 4001 }\n";

// name labels the SCOPED_TRACE, console is the Lua sent on standard input, and steps are log lines
// that must appear in that order.
struct Play
{
    const char* name;
    std::string console;
    std::vector<std::string> steps;
};

} // namespace

// Each play starts from folders holding only the odd files, so the same repairs must be reported
// whichever way the game is then played.
TEST_F(ProgramTest, OddCardsAndSettingsAreRepairedWithAWarningEachPlayedOnAndWrittenBackUsable)
{
    // The shared tail of both Debug_AutoPlay calls, closing their options table. Neither console
    // text calls AppQuit, so ending the run is left to these options.
    const std::string autoPlay = "quitWhenOver = true, fastClock = true, stallPasses = 900, maxPasses = 30000 })\n";
    const Play plays[] = {
        {"Classic",
         "SwitchToScreen('MenuScreen')\n"
         "Debug_AutoPlay(7, { startButton = 'playClassicButton', " + autoPlay,
         {"AutoPlay: playClassicButton\n", "OnScreenTransition -> WoppleGameScreen\n", "SetState: ProcessEndGame\n",
          "AutoPlay: the round is over"}},
        {"quest",
         "SwitchToScreen('MenuScreen')\n"
         "Debug_StartQuestGame(1)\n"
         "Debug_AutoPlay(3, { rounds = 1, " + autoPlay,
         {">>> SetLevelName Sandy Start\n", "SetState: StartGame\n", "SetState: ProcessEndGame\n",
          "AutoPlay: the round is over", "AutoPlay: QuitToMapButton (ProcessEndGame)\n",
          "OnScreenTransition -> WoppleMapScreen\n", "AutoPlay: back on the map"}},
    };
    // Each warning must appear somewhere in the output, in any order. For example jokers = 1e9 is
    // printed as 1000000000 and replaced by 5, and matches = 0/0 by 0. Only record [61] and the
    // Completed flag have a line here; the other odd keys are checked below only by their absence
    // from the written card.
    const std::vector<std::string> warnings = {
        "WARNING: The setting full_screen = \"yes\" is not true or false; using true.\n",
        "WARNING: The setting use_3d_acceleration = \"no\" is not true or false; using true.\n",
        "WARNING: The setting music_volume = 0/0 is not a number from 0 to 100; using 40.\n",
        "WARNING: The setting sfx_volume = -50 is outside 0 to 100; using 0.\n",
        "WARNING: On the card of player 1, Options[\"game.mode\"] = \"NoSuchMode\" is not \"Classic\" or \"Vevev\"; "
        "using \"Vevev\".\n",
        "WARNING: On the card of player 1, Options[\"player.picture\"] = 7 is not the name of a picture; using "
        "\"female_hs.jpg\".\n",
        "WARNING: On the card of player 1, Game_Modes.Vevev.currentLevel = \"abc\" is not a quest level from 1 to 60; "
        "using 1.\n",
        "WARNING: On the card of player 1, Game_Modes.Vevev.LevelRecords[61] is not the record of a quest level from 1 "
        "to 60; it was left out: { SecretFound = true, }\n",
        "WARNING: On the card of player 1, Game_Modes.Vevev.LevelRecords[2].Completed = \"yes\" is not true or false; "
        "it was left out.\n",
        "WARNING: On the card of player 1, Game_Modes.Classic = \"oops\" is not a table; it was left out.\n",
        "WARNING: On the card of player 1, Game_Modes.Patterns is no game mode's table; the introductions it marks "
        "seen (level 1) are kept beside their records in Game_Modes.Vevev, the rest was left out: { LevelRecords = "
        "{ [1] = { seenIntro = true, }, }, }\n",
        "WARNING: On the card of player 1, Achievements.matches = 0/0 is not a whole number from 0 to 10000000; using "
        "0.\n",
        "WARNING: On the card of player 1, Achievements.jokers = 1000000000 is not a whole number from 0 to 5; using "
        "5.\n",
        "WARNING: On the card of player 1, Awards.classic = 1 is not true or false; it was left out.\n",
    };
    for (const Play& play : plays) {
        SCOPED_TRACE(play.name);
        // Clearing both trees keeps the previous play's rewritten card and settings from carrying
        // into this one.
        fs::remove_all(root / "data");
        fs::remove_all(root / "config");
        const fs::path card = Documents() / "Player Cards" / "Player1.card";
        WriteText(card, kOddCard);
        WriteText(ConfigFile(), kOddSettings);

        std::string output;
        ASSERT_EQ(RunToEnd({"--console", "-w", "--log3"}, play.console, output), 0) << output;
        // EXPECT rather than ASSERT, so that every missing warning is reported in one run.
        for (const std::string& warning : warnings)
            EXPECT_NE(output.find(warning), std::string::npos) << warning << output;
        ExpectInOrder(output, play.steps);
        // The failures are searched for only from the point where the automated play begins.
        const std::size_t playing = output.find("AutoPlay: playing");
        for (const char* failure : {"Assertion failed", "Exception thrown in Script", "AutoPlay: stuck"})
            EXPECT_EQ(output.find(failure, playing), std::string::npos) << failure << "\n" << output;
        // The level's introduction was seen (the card kept it in the level logic's own mode table): the round
        // goes on past it before the automated player is there to close a dialog.
        if (std::string(play.name) == "quest") {
            // AssignPattern must be logged before the automated player starts. That happens only
            // if level 1's seenIntro, moved from the Patterns table into Vevev, was honoured.
            EXPECT_LT(output.find("SetState: AssignPattern\n"), playing) << output;
        }

        const std::string settings = ReadFile(ConfigFile());
        // "nan" is listed beside "0/0" because a NaN written back as a plain number would print
        // that way.
        for (const char* odd : {"\"yes\"", "\"no\"", "0/0", "nan", "-50"})
            EXPECT_EQ(settings.find(odd), std::string::npos) << odd << "\n" << settings;
        const std::string written = ReadFile(card);
        // "[0]", "[-1]", "[61]" and "1.5" check that the out-of-range and fractional level keys
        // were dropped. "abc" covers both the current level and the string key, and "Patterns" the
        // stray mode table.
        for (const char* odd : {"NoSuchMode", "abc", "oops", "Patterns", "lots", "0/0", "nan", "[61]", "[0]", "[-1]",
                                "1.5", "\"yes\""})
            EXPECT_EQ(written.find(odd), std::string::npos) << odd << "\n" << written;

        // What it wrote reads back without a word.
        output.clear();
        // A second run, without --log3 and with only AppQuit, reads the files just written.
        // Neither kind of warning may come back, so the rewritten files must themselves be valid
        // input.
        ASSERT_EQ(RunToEnd({"--console", "-w"}, "AppQuit()\n", output), 0) << output;
        EXPECT_EQ(output.find("WARNING: On the card"), std::string::npos) << output;
        EXPECT_EQ(output.find("WARNING: The setting"), std::string::npos) << output;
    }
}
