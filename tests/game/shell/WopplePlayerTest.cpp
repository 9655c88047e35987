// A player's progress: statistics and their caps, awards and the stamp chain,
// the stars of a quest level, totals and ranks, and the stats log.

#include "ProgressFixture.h"
#include "engine/runtime/GameDataIO.h"
#include "support/Failure.h"

#include <algorithm>

#include <gmock/gmock.h>

using namespace progresstest;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

// Each test starts from the fixture's own setup and then takes player slot 1 as a WopplePlayer
// named Ann; scripts reach the same player as Players[1].
class WopplePlayerTest : public ProgressFixture
{
protected:
    void SetUp() override
    {
        // The base setup comes first, because NamedPlayer, the players registry and the Lua state
        // used below belong to the fixture.
        ProgressFixture::SetUp();
        ann = NamedPlayer(1, "Ann");
        // ASSERT_NE in SetUp ends the test before any body can dereference a null ann.
        ASSERT_NE(ann, nullptr);
    }

    WopplePlayer* ann = nullptr;
};

TEST_F(WopplePlayerTest, PlayersAreMadeAsWopplePlayers)
{
    // A slot's player is checked twice: through C++ RTTI here, and on the next line through the
    // class name that scripts see.
    EXPECT_NE(dynamic_cast<WopplePlayer*>(players->GetDummyPlayer(1)), nullptr);
    EXPECT_EQ(ann->GetClass()->GetName(), "WopplePlayer");
}

// Covers the four ways to change a statistic. The cap of "matches" is 10000000, so a set of
// 20000000 stores 10000000 and earns matchMaker. A second set earns nothing, because the award is
// already held. AddTo accumulates: 999 earns nothing, and the next 1 reaches 1000, which is where
// grandWopple is earned.
TEST_F(WopplePlayerTest, StatisticsStartAtTheirInitialValueAndStopAtTheirCap)
{
    EXPECT_EQ(ann->GetAchievementLevel("wopples"), 0);
    // A statistic that was never written still reads as a number in the card's Achievements table,
    // not as nil.
    EXPECT_TRUE(ann->GetTable()["Achievements"]["wopples"].IsNumber());

    // The returned list names only the awards that this call earned.
    EXPECT_THAT(ann->SetAchievementLevel("matches", 20000000), ElementsAre("matchMaker"));
    EXPECT_EQ(ann->GetAchievementLevel("matches"), 10000000);
    EXPECT_TRUE(ann->HasAward("matchMaker"));
    EXPECT_THAT(ann->SetAchievementLevel("matches", 20000000), IsEmpty());

    // Raising to the same value stores nothing and earns nothing.
    ann->SetAchievementLevel("jokers", 3);
    // Raise stores only a strictly higher value. Raising 3 to 3, or to the lower 2, earns nothing
    // and leaves 3, while 5 earns superJoker.
    EXPECT_THAT(ann->RaiseAchievementLevel("jokers", 3), IsEmpty());
    EXPECT_THAT(ann->RaiseAchievementLevel("jokers", 2), IsEmpty());
    EXPECT_EQ(ann->GetAchievementLevel("jokers"), 3);
    EXPECT_THAT(ann->RaiseAchievementLevel("jokers", 5), ElementsAre("superJoker"));

    EXPECT_THAT(ann->AddToAchievementLevel("wopples", 999), IsEmpty());
    EXPECT_THAT(ann->AddToAchievementLevel("wopples", 1), ElementsAre("grandWopple"));
    EXPECT_EQ(ann->GetAchievementLevel("wopples"), 1000);

    // A name with no statistic description fails an assertion; FailureOf turns that failure into
    // its message text so the test can match it.
    EXPECT_THAT(FailureOf([&] { ann->GetAchievementLevel("noSuchStatistic"); }), HasSubstr("achievementDescription.IsTable()"));
}

TEST_F(WopplePlayerTest, AwardsHoldOnlyForTheBooleanTrueAndAreSaved)
{
    // Only the boolean true holds an award. The values 1 and 'yes' are truthy in Lua, yet HasAward
    // reports false for them.
    Lua("Players[1].Awards = { classic = 1, fullSpin = 'yes', cardRush = true }");
    EXPECT_FALSE(ann->HasAward("classic"));
    EXPECT_FALSE(ann->HasAward("fullSpin"));
    EXPECT_TRUE(ann->HasAward("cardRush"));

    // Setting an award also writes the player's card to disk, under the fixture's root, as the two
    // lines below check.
    ann->SetAward("classic", true);
    EXPECT_TRUE(ann->HasAward("classic"));
    const std::filesystem::path card = root / "data" / "Wopple Vevev Documents" / "Player Cards" / "Player1.card";
    ASSERT_TRUE(std::filesystem::exists(card));
}

TEST_F(WopplePlayerTest, TheEleventhStampEarnsTheStampCollectorInTheSameCall)
{
    // Ten stamps held; the eleventh comes from a statistic.
    Lua("for _, key in ipairs{ 'ticTacWopples', 'fullSpin', 'classic', 'grandWopple', 'matchMaker', 'superJoker',"
        "  'woppleBonanza', 'cardRush', 'speedDemon', 'tenAtOnce' } do"
        "  Players[1].Awards = Players[1].Awards or {}; Players[1].Awards[key] = true end");
    // ElementsAre is ordered. The score earns tenMillion, which is the eleventh stamp, and
    // stampCollector follows in the same returned list. "stamps" then reads 12: the ten set in
    // Lua, plus tenMillion, plus stampCollector.
    EXPECT_THAT(ann->RaiseAchievementLevel("bestScore", 10000000), ElementsAre("tenMillion", "stampCollector"));
    EXPECT_TRUE(ann->HasAward("stampCollector"));
    EXPECT_EQ(ann->GetAchievementLevel("stamps"), 12);
    // With both awards held, a higher best score earns nothing more.
    EXPECT_THAT(ann->RaiseAchievementLevel("bestScore", 20000000), IsEmpty());
}

TEST_F(WopplePlayerTest, StampsCountOnlyThePlayersOwnAwards)
{
    // Player slot 2 is named here, so its stamp count can be compared with Ann's in the same
    // state.
    WopplePlayer* bo = NamedPlayer(2, "Bo");
    EXPECT_THAT(bo->SetAchievementLevel("jokers", 5), ElementsAre("superJoker"));
    // Bo's superJoker makes his stamp count 1, while Ann's stays at 0.
    EXPECT_EQ(bo->GetAchievementLevel("stamps"), 1);
    EXPECT_EQ(ann->GetAchievementLevel("stamps"), 0);
}

TEST_F(WopplePlayerTest, StarsOfAQuestLevel)
{
    // Level 1 takes the defaults; levels 2 and 3 have their own.
    Lua("WoppleQuestLevels[1].starScore = nil; WoppleQuestLevels[1].starTime = nil;"
        "WoppleQuestLevels[2].starScore = 50000; WoppleQuestLevels[2].starTime = 90;"
        "WoppleQuestLevels[3].treasureBoxManagerDetails = { boxSpecifics = {"
        "  [1] = { columns = { 1, 3 } }, [2] = { rows = { 2 }, upwardDiagonal = {} } } }");
    using S = WopplePlayer;

    // One star question: record is a Lua table literal stored as the level's record, and held is
    // the answer that GetStarStatus must give.
    struct Case
    {
        const char* record;
        int level;
        int star;
        bool held;
    };
    // Time stars hold at or under the limit: level 1 uses the default of 120, so 120 holds and 121
    // does not, and level 2 uses its own 90. On level 3, 3 butterflies fall short of the box
    // layout set above, and 4 are enough.
    const Case cases[] = {
        {"{ Completed = true, SecretFound = true }", 1, S::STAR_SECRET, true},
        {"{ Completed = true, SecretFound = 1 }", 1, S::STAR_SECRET, false},
        {"{ Completed = true, FullCard = true }", 1, S::STAR_FULLCARD, true},
        {"{ Completed = true, SecondsTaken = 120 }", 1, S::STAR_TIME, true},   // DefaultStarTime
        {"{ Completed = true, SecondsTaken = 121 }", 1, S::STAR_TIME, false},
        {"{ Completed = true, SecondsTaken = 90 }", 2, S::STAR_TIME, true},    // the level's own
        {"{ Completed = true, SecondsTaken = 91 }", 2, S::STAR_TIME, false},
        {"{ Completed = true }", 2, S::STAR_TIME, false},                      // never timed
        {"{ Completed = true, NumberOfButterflies = 3 }", 3, S::STAR_BUTTERFLIES, false},
        {"{ Completed = true, NumberOfButterflies = 4 }", 3, S::STAR_BUTTERFLIES, true},
        // A level without treasure boxes gives its butterflies once completed, not before.
        {"{ Completed = true }", 1, S::STAR_BUTTERFLIES, true},
        {"{ }", 1, S::STAR_BUTTERFLIES, false},
        {"{ Completed = 'yes' }", 1, S::STAR_BUTTERFLIES, false},
        // Goals reached in tries that never completed the level hold no star.
        {"{ Completed = false, SecretFound = true, FullCard = true, SecondsTaken = 10 }", 1, S::STAR_SECRET, false},
        {"{ Completed = false, SecretFound = true, FullCard = true, SecondsTaken = 10 }", 1, S::STAR_FULLCARD, false},
        {"{ Completed = false, SecretFound = true, FullCard = true, SecondsTaken = 10 }", 1, S::STAR_TIME, false},
    };
    for (const Case& c : cases) {
        // Each case replaces the whole Vevev mode table, so no record from an earlier case can
        // carry over.
        Lua("Players[1].Game_Modes.Vevev = { LevelRecords = { [" + std::to_string(c.level) + "] = " + c.record + " } }");
        // On failure the message names the record and the star that went wrong.
        EXPECT_EQ(ann->GetStarStatus(c.level, c.star), c.held) << c.record << " star " << c.star;
    }

    // The score star: the player's best on the level against its target, once completed.
    Lua("Players[1].Game_Modes.Vevev = { LevelRecords = { [2] = { Completed = true } } }");
    // Level 1 now has 30000 on the default target, but only level 2 has a record, so no score star
    // is given.
    AddScore(ann, 30000, "Vevev", 1);
    EXPECT_FALSE(ann->GetStarStatus(1, S::STAR_SCORE)) << "a score on a level never completed";
    Lua("Players[1].Game_Modes.Vevev.LevelRecords[1] = { Completed = true }");
    // Once level 1 is completed, the same 30000 meets the default target.
    EXPECT_TRUE(ann->GetStarStatus(1, S::STAR_SCORE));
    AddScore(ann, 49999, "Vevev", 2);
    // 49999 falls one short of level 2's own target of 50000, even though the level is completed.
    EXPECT_FALSE(ann->GetStarStatus(2, S::STAR_SCORE));
    // A target of 0 or less is no gift either: it too waits for the level's completion.
    Lua("WoppleQuestLevels[4].starScore = 0; WoppleQuestLevels[5].starScore = -1");
    // With no score and no completion, targets of 0 and -1 still give no star.
    EXPECT_FALSE(ann->GetStarStatus(4, S::STAR_SCORE));
    EXPECT_FALSE(ann->GetStarStatus(5, S::STAR_SCORE));
    Lua("Players[1].Game_Modes.Vevev.LevelRecords[5] = { Completed = true }");
    // Completion alone is enough on a target of -1, with no score at all.
    EXPECT_TRUE(ann->GetStarStatus(5, S::STAR_SCORE));

    // Star 5 and star -1 are outside the star kinds and fail an assertion, on level 1 as on level
    // 9.
    EXPECT_THAT(FailureOf([&] { ann->GetStarStatus(1, 5); }), HasSubstr("Assertion failed: (0)"));
    EXPECT_THAT(FailureOf([&] { ann->GetStarStatus(9, -1); }), HasSubstr("Assertion failed: (0)"));
}

TEST_F(WopplePlayerTest, ANewPlayerHoldsNoStarAnywhere)
{
    // The shipped levels, some without treasure boxes; and one with a target of 0.
    Lua("WoppleQuestLevels[2].starScore = 0");
    // Star kinds run from 0 to kNumStars minus 1, and the quest has levels 1 to 60.
    for (int level = 1; level <= 60; ++level)
        for (int star = 0; star < WopplePlayer::kNumStars; ++star)
            EXPECT_FALSE(ann->GetStarStatus(level, star)) << "level " << level << " star " << star;
    EXPECT_EQ(ann->GetTotalStars(), 0);

    // Every level completed with nothing else reached: only the goals that ask nothing.
    Lua("Players[1].Game_Modes.Vevev = { LevelRecords = {} };"
        "for level = 1, 60 do Players[1].Game_Modes.Vevev.LevelRecords[level] = { Completed = true } end");
    // After completing all 60 levels, only levels without treasure boxes give their butterfly
    // star, so the count shows how many there are.
    int butterflies = 0;
    for (int level = 1; level <= 60; ++level)
        butterflies += ann->GetStarStatus(level, WopplePlayer::STAR_BUTTERFLIES) ? 1 : 0;
    EXPECT_GT(butterflies, 0) << "the quest has levels without butterflies";
    EXPECT_TRUE(ann->GetStarStatus(2, WopplePlayer::STAR_SCORE));
    // The total is those butterfly stars plus level 2's score star (target 0); no secret,
    // full-card or time star comes from completion alone.
    EXPECT_EQ(ann->GetTotalStars(), butterflies + 1);
}

TEST_F(WopplePlayerTest, QuestionsLeaveTheCardAsItWas)
{
    // Read-only questions, whose calls must not create a level record as a side effect.
    ann->GetTotalStars();
    ann->GetTotalSecretsFound();
    ann->HasPlayedLevel(4);
    ann->HasAward("classic");
    const LuaObject modes = ann->GetTable()["Game_Modes"];
    // Either the mode table or its LevelRecords is still absent.
    EXPECT_TRUE(modes["Vevev"].IsNil() || modes["Vevev"]["LevelRecords"].IsNil());
    EXPECT_TRUE(ann->FindLevelRecord(4).IsNil());

    // Writing the results of a level is what makes its record.
    ann->GetLevelRecordForWriting(4).SetBoolean("SecretFound", true);
    EXPECT_TRUE(ann->GetTable()["Game_Modes"]["Vevev"]["LevelRecords"][4].IsTable());
    // The secret counts in the totals as soon as it is written, but its star waits until the level
    // is completed.
    EXPECT_EQ(ann->GetTotalSecretsFound(), 1u);
    EXPECT_TRUE(ann->HasFoundSecret(4));
    EXPECT_FALSE(ann->GetStarStatus(4, WopplePlayer::STAR_SECRET)) << "a key, but no star before completion";
    ann->GetLevelRecordForWriting(4).SetBoolean("Completed", true);
    EXPECT_TRUE(ann->GetStarStatus(4, WopplePlayer::STAR_SECRET));
}

TEST_F(WopplePlayerTest, TotalsCountTheBestOfEachLevel)
{
    // Levels without treasure boxes, on the default star score.
    Lua("for _, level in ipairs(WoppleQuestLevels) do level.treasureBoxManagerDetails = nil; level.starScore = nil end");
    EXPECT_EQ(ann->GetTotalScore(), 0);
    EXPECT_FALSE(ann->HasPlayedLevel(5));
    // Level 0, which the Classic scores below use, is not a quest level.
    EXPECT_FALSE(ann->HasPlayedLevel(0));
    AddScore(ann, 40000, "Vevev", 5);
    AddScore(ann, 45000, "Vevev", 5);
    // 3000000000 exceeds a 32-bit int, so this exercises 64-bit totals.
    AddScore(ann, 3000000000LL, "Vevev", 60);
    AddScore(ann, 90000, "Classic", 0);
    EXPECT_TRUE(ann->HasPlayedLevel(5));
    // Only each level's best counts, and Classic's score is left out: 45000 (not 40000 + 45000) +
    // 3000000000 = 3000045000.
    EXPECT_EQ(ann->GetTotalScore(), 3000045000LL);
    // Scores alone complete nothing: no star yet.
    EXPECT_EQ(ann->GetTotalStars(), 0);
    // Completed, levels 5 and 60 have their score and butterfly stars, level 7 its butterflies.
    Lua("Players[1].Game_Modes.Vevev = { LevelRecords = { [5] = { Completed = true }, [60] = { Completed = true },"
        " [7] = { Completed = true }, [8] = { Completed = false } } }");
    // Levels 5 and 60 give a score star and a butterfly star each, level 7 gives butterflies only,
    // and level 8 is not completed, so the total is 5.
    EXPECT_EQ(ann->GetTotalStars(), 2 + 2 + 1);

    Player* empty = players->GetPlayer(3);
    ASSERT_NE(empty, nullptr);
    // Slot 3 has no card; GetTotalScore on it fails the IsCardEmpty assertion.
    EXPECT_THAT(FailureOf([&] { dynamic_cast<WopplePlayer*>(empty)->GetTotalScore(); }), HasSubstr("IsCardEmpty() == false"));
}

TEST_F(WopplePlayerTest, EveryOneOfTheEightRanksCanBeReached)
{
    struct Case
    {
        // The wide type lets the largest totals in the table pass without overflow.
        std::int64_t total;
        const char* rank;
    };
    // Ascending: each score is the new best of level 1, so the total.
    const Case cases[] = {
        {1, "Novice"},          {99999, "Novice"},   {100000, "Novice"},   {249999, "Novice"},
        {250000, "Student"},    {500000, "Whiz"},    {1000000, "Expert"},  {2000000, "Pro"},
        {4000000, "Master"},    {5000000, "Champ"},  {7499999, "Champ"},   {7500000, "Legend"},
        {90000000, "Legend"},
    };
    for (const Case& c : cases) {
        // Each total is above the previous one, so it becomes level 1's best, and level 1 is the
        // only level scored.
        AddScore(ann, c.total, "Vevev", 1);
        // ASSERT stops the loop if a score did not become the total, because every later rank
        // would then be judged on the wrong number.
        ASSERT_EQ(ann->GetTotalScore(), c.total);
        // Boundaries are checked on both sides: 249999 is Novice and 250000 is Student, and
        // 7499999 is Champ and 7500000 is Legend.
        EXPECT_EQ(ann->UpdateRank(), c.rank) << c.total;
        // UpdateRank also stores the rank it returns on the card.
        EXPECT_EQ(ann->GetTable()["Rank"].GetString(), c.rank);
    }
}

TEST_F(WopplePlayerTest, PrintPlayerStatsLogsTheWholeTotalAndEmptySlots)
{
    // 5000000000 must appear in the log with all its digits.
    AddScore(ann, 5000000000LL, "Vevev", 7);
    // A secret counts in the log without the level being completed.
    Lua("Players[1].Game_Modes.Vevev = { LevelRecords = { [7] = { SecretFound = true } } }");
    Lua("PrintPlayerStats(1)");
    Lua("PrintPlayerStats(3)");
    // The log lines below are checked only for players 1 and 3.
    Lua("PrintPlayerStats()");
    const std::string log = LogText();
    EXPECT_THAT(log, HasSubstr("Player 1, best score = 5000000000\n"));
    EXPECT_THAT(log, HasSubstr("Player 1, number of secrets = 1\n"));
    EXPECT_THAT(log, HasSubstr("Player 3 is an empty slot\n"));
}

} // namespace

TEST_F(WopplePlayerTest, KeysCountOnlyTheQuestsLevels)
{
    Lua("Players[1].Game_Modes.Vevev = { LevelRecords = {} } local records = Players[1].Game_Modes.Vevev.LevelRecords "
        "for _, key in ipairs({ 0, -1, 61, 1e9, 2^53, 1.5, 'abc', 60 }) do records[key] = { SecretFound = true } end");
    // Of 0, -1, 61, 1e9, 2^53, 1.5, 'abc' and 60, only 60 is a quest level from 1 to 60, so one
    // secret is counted.
    EXPECT_EQ(ann->GetTotalSecretsFound(), 1u);
}

namespace {

// Returns the whole file as one string, used to inspect a saved card.
std::string ReadText(const std::filesystem::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The log lines that begin with "WARNING: ".
std::vector<std::string> Warnings(const std::string& log)
{
    std::vector<std::string> lines;
    std::istringstream in(log);
    // Uses rfind from position 0 as a prefix test on each line.
    for (std::string line; std::getline(in, line);)
        if (line.rfind("WARNING: ", 0) == 0)
            lines.push_back(line);
    return lines;
}

} // namespace

TEST_F(WopplePlayerTest, AnOddCardIsRepairedWithOneWarningPerValueAndWrittenBackWithWhatTheGameCanUse)
{
    const std::filesystem::path cards = root / "data" / "Wopple Vevev Documents" / "Player Cards";
    std::filesystem::create_directories(cards);
    // Player 1's card holds bad values of every kind: wrong types, out-of-range levels, a NaN, an
    // unknown mode, an unknown statistic and an unknown award.
    std::ofstream(cards / "Player1.card")
        << "Player { guid = 4001, Name = 'Ann', Options = { ['game.mode'] = 'NoSuchMode', ['player.picture'] = 7 },\n"
           "  Game_Modes = {\n"
           "    Vevev = { currentLevel = 'abc', lastPlayedLevel = 1e9, LevelRecords = {\n"
           "      [0] = { SecretFound = true }, [-1] = { SecretFound = true }, [61] = { SecretFound = true },\n"
           "      [1e9] = { SecretFound = true }, [2^53] = { SecretFound = true }, [1.5] = { SecretFound = true },\n"
           "      abc = { SecretFound = true }, [4] = 'oops',\n"
           "      [3] = { SecretFound = true, Completed = 'yes', NumberOfButterflies = -2, SecondsTaken = 40 } } },\n"
           "    Patterns = { Rating = 400,\n"
           "      LevelRecords = { [12] = { seenIntro = true }, [70] = { seenIntro = true } } },\n"
           "    Classic = 'oops' },\n"
           "  Achievements = { wopples = 'lots', jokers = 99, matches = 0/0, noSuch = 3, stamps = 2.5,\n"
           "    bestScore = 7 },\n"
           "  Awards = { classic = 1, noSuch = true, cardRush = true } }\n";
    // Player 2's card has whole sections of the wrong type, which are dropped or replaced as a
    // whole.
    std::ofstream(cards / "Player2.card")
        << "Player { guid = 4002, Name = 'Bo', Achievements = 'none', Awards = 5,"
           " Options = { ['game.mode'] = 12, ['player.picture.custom'] = true },"
           " Game_Modes = { Vevev = { LevelRecords = 'oops', currentLevel = 0 } } }\n";
    std::ofstream(cards / "Player3.card")
        << "Player { guid = 4003, Options = {},"
           " Game_Modes = { Vevev = { currentLevel = 1e9, lastPlayedLevel = -5 } } }\n";
    // 61 is out of range for currentLevel, but lastPlayedLevel 60 is valid and must survive;
    // Classic's currentLevel is checked as well.
    std::ofstream(cards / "Player4.card")
        << "Player { guid = 4004, Options = {},"
           " Game_Modes = { Vevev = { currentLevel = 61, lastPlayedLevel = 60 }, Classic = { currentLevel = -5 } } }\n";
    // Only warnings written after this mark belong to this load.
    std::size_t logged = LogText().size();
    Lua("LoadGameData()");

    const std::string head = "WARNING: On the card of player 1, ";
    // Each message names the path, the bad value and the range, then either the value used instead
    // (99 capped to 5, 2.5 cut to 2) or "left out". Patterns' intro for level 12 moves to Vevev,
    // while level 70 is outside 1 to 60 and is dropped.
    const std::vector<std::string> expected = {
        head + "Options[\"game.mode\"] = \"NoSuchMode\" is not \"Classic\" or \"Vevev\"; using \"Vevev\".",
        head + "Options[\"player.picture\"] = 7 is not the name of a picture; using \"female_hs.jpg\".",
        head + "Game_Modes.Vevev.currentLevel = \"abc\" is not a quest level from 1 to 60; using 1.",
        head + "Game_Modes.Vevev.lastPlayedLevel = 1000000000 is not 0 (Classic) or a quest level from 1 to 60; "
               "using 0.",
        head + "Game_Modes.Vevev.LevelRecords[0] is not the record of a quest level from 1 to 60; it was left out: "
               "{ SecretFound = true, }",
        head + "Game_Modes.Vevev.LevelRecords[-1] is not the record of a quest level from 1 to 60; it was left out: "
               "{ SecretFound = true, }",
        head + "Game_Modes.Vevev.LevelRecords[61] is not the record of a quest level from 1 to 60; it was left out: "
               "{ SecretFound = true, }",
        head + "Game_Modes.Vevev.LevelRecords[1000000000] is not the record of a quest level from 1 to 60; it was "
               "left out: { SecretFound = true, }",
        head + "Game_Modes.Vevev.LevelRecords[9007199254740992] is not the record of a quest level from 1 to 60; it "
               "was left out: { SecretFound = true, }",
        head + "Game_Modes.Vevev.LevelRecords[1.5] is not the record of a quest level from 1 to 60; it was left out: "
               "{ SecretFound = true, }",
        head + "Game_Modes.Vevev.LevelRecords.abc is not the record of a quest level from 1 to 60; it was left out: "
               "{ SecretFound = true, }",
        head + "Game_Modes.Vevev.LevelRecords[4] = \"oops\" is not a table; it was left out.",
        head + "Game_Modes.Vevev.LevelRecords[3].Completed = \"yes\" is not true or false; it was left out.",
        head + "Game_Modes.Vevev.LevelRecords[3].NumberOfButterflies = -2 is not a whole number from 0 to "
               "2147483647; it was left out.",
        head + "Game_Modes.Classic = \"oops\" is not a table; it was left out.",
        head + "Game_Modes.Patterns is no game mode's table; the introductions it marks seen (level 12) are kept "
               "beside their records in Game_Modes.Vevev, the rest was left out: { LevelRecords = { [12] = { "
               "seenIntro = true, }, [70] = { seenIntro = true, }, }, Rating = 400, }",
        head + "Achievements.wopples = \"lots\" is not a whole number from 0 to 10000000; using 0.",
        head + "Achievements.jokers = 99 is not a whole number from 0 to 5; using 5.",
        head + "Achievements.matches = 0/0 is not a whole number from 0 to 10000000; using 0.",
        head + "Achievements.noSuch = 3 is no statistic of the game; it was left out.",
        head + "Achievements.stamps = 2.5 is not a whole number from 0 to 12; using 2.",
        head + "Awards.classic = 1 is not true or false; it was left out.",
        head + "Awards.noSuch = true is no stamp of the game; it was left out.",
        "WARNING: On the card of player 2, Options[\"game.mode\"] = 12 is not \"Classic\" or \"Vevev\"; using "
        "\"Vevev\".",
        "WARNING: On the card of player 2, Options[\"player.picture.custom\"] = true is not the name of a picture; it "
        "was left out.",
        "WARNING: On the card of player 2, Achievements = \"none\" is not a table; it was left out.",
        "WARNING: On the card of player 2, Awards = 5 is not a table; it was left out.",
        "WARNING: On the card of player 2, Game_Modes.Vevev.LevelRecords = \"oops\" is not a table; using an empty "
        "table.",
        "WARNING: On the card of player 2, Game_Modes.Vevev.currentLevel = 0 is not a quest level from 1 to 60; using "
        "1.",
        "WARNING: On the card of player 3, Game_Modes.Vevev.currentLevel = 1000000000 is not a quest level from 1 to "
        "60; using 1.",
        "WARNING: On the card of player 3, Game_Modes.Vevev.lastPlayedLevel = -5 is not 0 (Classic) or a quest level "
        "from 1 to 60; using 0.",
        "WARNING: On the card of player 4, Game_Modes.Vevev.currentLevel = 61 is not a quest level from 1 to 60; "
        "using 1.",
        "WARNING: On the card of player 4, Game_Modes.Classic.currentLevel = -5 is not a quest level from 1 to 60; "
        "using 1.",
    };
    const std::vector<std::string> warnings = Warnings(LogText().substr(logged));
    for (const std::string& line : expected)
        EXPECT_EQ(std::count(warnings.begin(), warnings.end(), line), 1) << line << "\n" << LogText();
    EXPECT_EQ(warnings.size(), expected.size()) << LogText();

    auto* player = dynamic_cast<WopplePlayer*>(players->GetPlayer(1));
    ASSERT_NE(player, nullptr);
    const LuaObject card = player->GetTable();
    EXPECT_EQ(card["Options"]["game.mode"].GetString(), "Vevev");
    EXPECT_EQ(card["Options"]["player.picture"].GetString(), "female_hs.jpg");
    const LuaObject modes = card["Game_Modes"];
    EXPECT_TRUE(modes["Classic"].IsNil());
    EXPECT_TRUE(modes["Patterns"].IsNil());
    EXPECT_EQ(modes["Vevev"]["currentLevel"].GetNumber(), 1);
    EXPECT_EQ(modes["Vevev"]["lastPlayedLevel"].GetNumber(), 0);
    std::vector<double> levels;
    for (LuaTableIterator it(modes["Vevev"]["LevelRecords"]); it; ++it)
        levels.push_back(it.GetKey().GetNumber());
    std::sort(levels.begin(), levels.end());
    // Only levels 3 and 12 remain: 3 is the valid record, and 12 holds the intro moved from
    // Patterns.
    EXPECT_EQ(levels, (std::vector<double>{3, 12}));
    EXPECT_TRUE(player->HasFoundSecret(3));
    // Dropping the bad Completed and NumberOfButterflies fields of level 3 keeps its good ones.
    EXPECT_EQ(modes["Vevev"]["LevelRecords"][3]["SecondsTaken"].GetNumber(), 40);
    EXPECT_TRUE(modes["Vevev"]["LevelRecords"][12]["seenIntro"].GetBoolean());
    EXPECT_EQ(player->GetTotalSecretsFound(), 1u);
    EXPECT_EQ(player->GetAchievementLevel("jokers"), 5);
    // A valid value such as bestScore 7 is kept as it was.
    EXPECT_EQ(player->GetAchievementLevel("bestScore"), 7);
    EXPECT_TRUE(player->HasAward("cardRush"));
    const LuaObject bo = players->GetPlayer(2)->GetTable()["Game_Modes"]["Vevev"];
    EXPECT_TRUE(bo["LevelRecords"].IsTable());
    EXPECT_EQ(bo["currentLevel"].GetNumber(), 1);
    // Player 4's valid lastPlayedLevel is untouched, even though its currentLevel was replaced.
    EXPECT_EQ(players->GetPlayer(4)->GetTable()["Game_Modes"]["Vevev"]["lastPlayedLevel"].GetNumber(), 60);

    // Written back, the cards read back without a word.
    GameDataIO::GetInstance()->SaveAllPlayerData();
    const std::string written = ReadText(cards / "Player1.card");
    // No rejected value may reach the saved card; "nan" is checked because 0/0 is a NaN.
    for (const char* gone : {"NoSuchMode", "abc", "oops", "Patterns", "lots", "noSuch", "1000000000", "0/0", "nan"})
        EXPECT_EQ(written.find(gone), std::string::npos) << gone << "\n" << written;
    logged = LogText().size();
    Lua("LoadGameData()");
    // The repaired cards load again with no warning at all.
    EXPECT_TRUE(Warnings(LogText().substr(logged)).empty()) << LogText().substr(logged);
}
