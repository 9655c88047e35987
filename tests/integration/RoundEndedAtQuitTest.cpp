// A round that has ended keeps its result when the game ends a second later,
// in the three seconds before its results come: by the Quit or by SIGTERM, a
// Classic round and a quest level alike. A second start reads the card back.

#include "ProgramFixture.h"

#include <poll.h>

#include <cstdlib>

namespace {

const char* const kPlayer = "Players[1].Name = 'Robo'\n"
                            "SetCurrentPlayerFromIndex(1, 1)\n";

// The automated player cashes out as soon as it may; from the end of the
// round on, the game's clock keeps the real pace.
const char* const kPlayUntilTheEnd =
    "cashOut = true, fastClock = true, realPaceFrom = 'EndGameTransition', stallPasses = 900 })\n";

enum class Ending
{
    Quit,
    Sigterm,
};

class RoundEndedAtQuitTest : public ProgramTest
{
protected:
    // Each plays its round, ends the game a second after the round's end,
    // and has a second start read back what the quit kept.
    void PlayClassicAndReadBack(Ending ending);
    void PlayQuestLevelAndReadBack(Ending ending);

    // Plays the round until it has ended, lets a second go by and ends the
    // game as the ending does.
    void PlayAndEndASecondAfter(const std::string& console, Ending ending)
    {
        Running r = Start({"--console", "-w", "--log3"});
        std::string seen;
        Send(r, console);
        ReadUntil(r, seen, "AutoPlay: real pace from EndGameTransition");
        ReadFor(r, seen, 1000);
        if (ending == Ending::Sigterm)
            kill(r.pid, SIGTERM);
        else
            Send(r, "AppQuit()\n");
        std::string rest;
        EXPECT_EQ(Finish(r, rest, 120), 0) << seen << rest;
        const std::string output = seen + rest;
        // The round had ended, and its results had not come yet.
        ExpectInOrder(output, {"SetState: EndGameTransition\n", "writing cfg to: "});
        EXPECT_EQ(output.find("SetState: ProcessEndGame"), std::string::npos) << output;
        if (ending == Ending::Sigterm) {
            EXPECT_NE(output.find("SIGTERM received, quitting."), std::string::npos) << output;
        }
    }

    // A second start's answer to the console's lines, which end with AppQuit().
    std::string ReadBack(const std::string& console)
    {
        std::string output;
        EXPECT_EQ(RunToEnd({"--console", "-w"}, console + "AppQuit()\n", output), 0) << output;
        return output;
    }

    // The rest of the first line that begins with the text (the console
    // echoes its input too, where the text stands further in).
    static std::string After(const std::string& output, const std::string& text)
    {
        const std::size_t at = output.find("\n" + text);
        if (at == std::string::npos)
            return "(no line \"" + text + "\")";
        const std::size_t from = at + 1 + text.size();
        return output.substr(from, output.find('\n', from) - from);
    }

    // Reads the program's output into seen for that long.
    static void ReadFor(const Running& r, std::string& seen, int milliseconds)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        char buffer[4096];
        for (auto now = std::chrono::steady_clock::now(); now < end; now = std::chrono::steady_clock::now()) {
            pollfd request = {r.output, POLLIN, 0};
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - now).count();
            if (poll(&request, 1, static_cast<int>(left)) == 1) {
                const ssize_t n = read(r.output, buffer, sizeof(buffer));
                ASSERT_GT(n, 0) << seen;
                seen.append(buffer, static_cast<std::size_t>(n));
            }
        }
    }
};

void RoundEndedAtQuitTest::PlayClassicAndReadBack(Ending ending)
{
    PlayAndEndASecondAfter(std::string(kPlayer) + "SwitchToScreen('MenuScreen')\n"
                                                  "Debug_AutoPlay(5, { startButton = 'playClassicButton', " +
                               kPlayUntilTheEnd,
                           ending);
    const std::string output = ReadBack(
        "for _, r in pairs(Players[1].Game_Records or {}) do io.stdout:write(string.format('record %s %d\\n', "
        "r.gameType, r.gameScore)) end\n"
        "io.stdout:write(string.format('classic score award at %d\\n', Players[1].Achievements.classicScore or "
        "-1))\n");
    const std::string record = After(output, "record Classic ");
    ASSERT_GT(std::atoll(record.c_str()), 0) << output;
    EXPECT_EQ(output.find("\nrecord ", output.find("\nrecord Classic ") + 1), std::string::npos) << "one record\n"
                                                                                                 << output;
    EXPECT_EQ(After(output, "classic score award at "), record) << output;
}

void RoundEndedAtQuitTest::PlayQuestLevelAndReadBack(Ending ending)
{
    // Level 2 with a pattern of no squares, so that the round is won.
    PlayAndEndASecondAfter(std::string(kPlayer) +
                               "Players[1].Options['game.mode'] = 'Vevev'\n"
                               "SwitchToScreen('MenuScreen')\n"
                               "table.insert(WopplePatterns, { name = 'Open', filledCells = { '     ', '     ', "
                               "'     ', '     ', '     ' } }) "
                               "WoppleQuestLevels[2].patternIndex = table.getn(WopplePatterns)\n"
                               "Debug_StartQuestGame(2)\n"
                               "Debug_AutoPlay(3, { " +
                               kPlayUntilTheEnd,
                           ending);
    const std::string output = ReadBack(
        "SetCurrentPlayerFromIndex(1, 1)\n"
        "vevev = Players[1].Game_Modes.Vevev best = 0 "
        "for _, r in pairs(Players[1].Game_Records or {}) do if r.level == 2 and r.gameScore > best then "
        "best = r.gameScore end end\n"
        "io.stdout:write(string.format('level 2 completed %s\\nnext level %s\\nbest level score %d\\n"
        "best score award at %d\\nstar score at %d\\n', tostring((vevev.LevelRecords[2] or {}).Completed), "
        "tostring(vevev.currentLevel), best, Players[1].Achievements.bestScore or -1, "
        "WoppleQuestLevels[2].starScore))\n"
        "SwitchToScreen('MapScreen')\n"
        "row = Screens.MapScreen:FindChild('LevelSelectionButton2', true) stars = '' for i = 1, 5 do "
        "stars = stars .. (row and row:FindVisibleChild('star' .. i, true) and '*' or '-') end\n"
        "io.stdout:write('level 2 stars ', stars, '\\nlevel 3 ', Screens.MapScreen:FindVisibleChild("
        "'LevelSelectionButton3', true) and 'open' or 'closed', '\\n')\n");
    const std::string best = After(output, "best level score ");
    ASSERT_GT(std::atoll(best.c_str()), 0) << output;
    EXPECT_EQ(After(output, "level 2 completed "), "true") << output;
    EXPECT_EQ(After(output, "next level "), "3") << output;
    EXPECT_EQ(After(output, "best score award at "), best) << output;
    // The map's row of the level: the butterflies' star for a level without
    // boxes, the score's by the best score; and the next level open.
    const std::string stars = After(output, "level 2 stars ");
    ASSERT_EQ(stars.size(), 5u) << output;
    EXPECT_EQ(stars[3], '*') << stars;
    EXPECT_EQ(stars[0] == '*', std::atoll(best.c_str()) >= std::atoll(After(output, "star score at ").c_str()))
        << stars;
    EXPECT_EQ(After(output, "level 3 "), "open") << output;
}

TEST_F(RoundEndedAtQuitTest, AClassicRoundEndedASecondBeforeTheQuitKeepsItsGameRecord)
{
    PlayClassicAndReadBack(Ending::Quit);
}

TEST_F(RoundEndedAtQuitTest, AClassicRoundEndedASecondBeforeSigtermKeepsItsGameRecord)
{
    PlayClassicAndReadBack(Ending::Sigterm);
}

TEST_F(RoundEndedAtQuitTest, AQuestLevelWonASecondBeforeTheQuitKeepsItsStarsBestScoreAndTheNextLevel)
{
    PlayQuestLevelAndReadBack(Ending::Quit);
}

TEST_F(RoundEndedAtQuitTest, AQuestLevelWonASecondBeforeSigtermKeepsItsStarsBestScoreAndTheNextLevel)
{
    PlayQuestLevelAndReadBack(Ending::Sigterm);
}

} // namespace
