// Saves that fail in the real program: a folder of cards that cannot be
// written, or a full disk, costs a warning a save and one notice to the
// player, and a quest round started from the map is played to its end.

#include "ProgramFixture.h"

namespace {

class SaveFailureTest : public ProgramTest
{
protected:
    fs::path Cards() const { return Documents() / "Player Cards"; }

    // A first run that leaves a named player on the cards, and the settings.
    void MakeCards()
    {
        std::string output;
        ASSERT_EQ(RunToEnd({"--console", "-w"}, "Players[1].Name = 'Robo'\nSaveData()\nAppQuit()\n", output), 0)
            << output;
        for (int i = 1; i <= 4; ++i)
            cards.push_back(ReadFile(Cards() / ("Player" + std::to_string(i) + ".card")));
        ASSERT_NE(cards[0].find("Name = \"Robo\""), std::string::npos) << cards[0];
    }

    // From the map's Play button through a round of level 1 and back to the map.
    int PlayFromTheMap(std::string& output)
    {
        const std::string console =
            "SetCurrentPlayerFromIndex(1, 1)\n"
            "Players[1].Options['game.mode'] = 'Vevev'\n"
            "SwitchToScreen('MapScreen')\n"
            "Debug_AutoPlay(3, { startButton = 'playButton', rounds = 1, quitWhenOver = true, fastClock = true, "
            "stallPasses = 900, maxPasses = 30000 })\n";
        return RunToEnd({"--console", "-w", "--log3"}, console, output);
    }

    static int Count(const std::string& text, const std::string& part)
    {
        int n = 0;
        for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++n;
        return n;
    }

    void ExpectCardsAsTheyWere()
    {
        for (int i = 1; i <= 4; ++i)
            EXPECT_EQ(ReadFile(Cards() / ("Player" + std::to_string(i) + ".card")), cards[static_cast<std::size_t>(i) - 1])
                << i;
    }

    std::vector<std::string> cards;
};

} // namespace

TEST_F(SaveFailureTest, AQuestRoundIsPlayedToItsEndWithCardsThatCannotBeWritten)
{
    MakeCards();
    for (const char* error : {"EROFS", "ENOSPC"}) {
        SCOPED_TRACE(error);
        environment = {{"VELK_WRITE_FAULT", std::string(error) + ":" + Cards().string()}};
        std::string output;
        ASSERT_EQ(PlayFromTheMap(output), 0) << output;
        ExpectInOrder(output, {"AutoPlay: OkayButton (WoppleSaveFailedDialog)\n", "AutoPlay: playButton\n",
                               "OnScreenTransition -> WoppleGameScreen\n", "SetState: ProcessEndGame\n",
                               "AutoPlay: QuitToMapButton (ProcessEndGame)\n", "AutoPlay: back on the map"});
        // Every save failed, each with one warning of its own: on the map, at Play, at the round's end, at the end.
        const int saves = Count(output, "Saving All Player Data...\n");
        EXPECT_GE(saves, 4) << output;
        EXPECT_EQ(Count(output, "WARNING: "), saves) << output;
        EXPECT_EQ(Count(output, "WARNING: Could not save player #1 to path \"" + (Cards() / "Player1.card").string() +
                                    "\": "),
                  saves)
            << output;
        EXPECT_EQ(Count(output, "; players #2, #3 and #4 were not saved either\n"), saves) << output;
        EXPECT_EQ(Count(output, "DIALOG START: screen=MapScreen ; dialog=WoppleSaveFailedDialog\n"), 1) << output;
        EXPECT_EQ(Count(output, "dialog=WoppleSaveFailedDialog"), 2) << output;  // its start and its end
        // The start-up's own findings (the display falling back) come before the play.
        const std::size_t playing = output.find("AutoPlay: playing");
        for (const char* failure : {"Assertion failed", "Exception Thrown", "AutoPlay: stuck", "AutoPlay: stopped after"})
            EXPECT_EQ(output.find(failure, playing), std::string::npos) << failure;
        ExpectCardsAsTheyWere();
        EXPECT_FALSE(fs::exists(Cards() / "Player1.card.tmp"));
    }
}

TEST_F(SaveFailureTest, AFullDiskUnderTheSettingsAndTheCardsEndsTheRunWellAndTellsThePlayerOnce)
{
    MakeCards();
    const std::string settings = ReadFile(ConfigFile());
    environment = {{"VELK_WRITE_FAULT", "ENOSPC:" + root.string()}};
    std::string output;
    ASSERT_EQ(PlayFromTheMap(output), 0) << output;
    ExpectInOrder(output, {"AutoPlay: OkayButton (WoppleSaveFailedDialog)\n", "AutoPlay: back on the map",
                           "WARNING: Could not save the settings to \"" + ConfigFile().string() +
                               "\": Could not write \"" + ConfigFile().string() + "\": No space left on device\n"});
    EXPECT_EQ(Count(output, "DIALOG START: screen=MapScreen ; dialog=WoppleSaveFailedDialog\n"), 1) << output;
    EXPECT_EQ(Count(output, "WARNING: "),
              Count(output, "Saving All Player Data...\n") + Count(output, "writing cfg to: "))
        << output;
    ExpectCardsAsTheyWere();
    EXPECT_EQ(ReadFile(ConfigFile()), settings);
}
