// The game's top-score lists: built and seeded at start, what each takes,
// the ten best kept, the player lists of an empty slot, and the score rows.

#include "ProgressFixture.h"
#include "engine/ui/Label.h"
#include "game/shell/GameRecordRow.h"

#include <gmock/gmock.h>

using namespace progresstest;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

using WoppleScoreRecordsTest = ProgressFixture;

// Builds the ten scores a freshly seeded list is expected to hold, from the top score down in
// steps of a tenth. Each step is the truncated top times m, divided by 10 in integer arithmetic.
// For example, a top of 30000 gives 30000, 27000, 24000 and so on down to 3000.
std::vector<double> Tenths(double top)
{
    std::vector<double> scores;
    for (int m = 10; m >= 1; --m)
        scores.push_back(static_cast<double>(static_cast<std::int64_t>(top) * m / 10));
    return scores;
}

TEST_F(WoppleScoreRecordsTest, StartUpBuildsEveryListAndSeedsThem)
{
    std::vector<TopRecordsList*> all;
    lists->GetLists(all);
    // The number of lists is fixed by start-up, whatever players exist, and it must agree with the
    // count in the log line checked below.
    EXPECT_EQ(all.size(), 310u);

    EXPECT_THAT(Scores("Top Classic Scores"), ElementsAreArray(Tenths(30000)));
    EXPECT_EQ(Scores("High Scores").front(), 120000);   // level 50's top score
    for (int level : {1, 37, 51, 60}) {
        // Each level's expected list comes from that level's topScore in the Lua level table, so
        // the check follows the data. The sampled levels include the first and some beyond level
        // 50.
        const double top = app->GetLuaState().GetGlobal("WoppleQuestLevels")[level]["topScore"].GetNumber();
        EXPECT_THAT(Scores("Top Vevev Scores for Level " + std::to_string(level)), ElementsAreArray(Tenths(top)))
            << level;
    }
    EXPECT_THAT(LogText(), HasSubstr("WoppleApp::CreateTopRecordsLists: 310 top-score lists"));
    // The seeding logs its own count of records, which is separate from the count of lists logged
    // when they are built.
    EXPECT_THAT(LogText(), HasSubstr("WoppleApp::CreateDefaultHighScores: 610 records seeded"));
}

TEST_F(WoppleScoreRecordsTest, ALevelWithoutATopScoreIsSeededFromTheDefault)
{
    LuaState state = app->GetLuaState();
    // Clearing topScore for level 4 makes seeding fall back to its default. That default is the
    // same 30000 that seeds the Classic list.
    state.GetGlobal("WoppleQuestLevels")[4].SetNil("topScore");
    // Every list is emptied before reseeding, so that the records from start-up cannot stand in
    // for the seeded ones. The lambda only collects GetLists' output vector so that it can be
    // looped over in place.
    for (TopRecordsList* list : [&] { std::vector<TopRecordsList*> v; lists->GetLists(v); return v; }())
        list->ClearRecords();
    SeedWoppleDefaultHighScores(*players, state);
    EXPECT_THAT(Scores("Top Vevev Scores for Level 4"), ElementsAreArray(Tenths(30000)));
}

TEST_F(WoppleScoreRecordsTest, EachListTakesItsOwnRecordsAndKeepsTheBestTen)
{
    WopplePlayer* ann = NamedPlayer(1, "Ann");
    WopplePlayer* bo = NamedPlayer(2, "Bo");
    const std::string annLevel3 = PlayerLevelListKey(GuidOf(ann), "Vevev", 3);

    AddScore(ann, 500000, "Vevev", 3);
    AddScore(bo, 400000, "Vevev", 3);
    AddScore(ann, 300000, "Vevev", 0);     // not a level: no level list
    AddScore(ann, 200000, "Classic", 0);
    AddScore(ann, 0, "Classic", 0);        // no score: no list at all
    // A record built like Ann's level 3 score but changed to game type 7. The checks below find it
    // only in "High Scores": it is not in Ann's level list, her own lists, or the level 3 top
    // list.
    GameRecord odd = MakeWoppleScoreRecord(ann, 600000, "Vevev", 3);
    odd.GetTable().SetNumber("gameType", 7);
    odd.NotifyObservers();

    EXPECT_THAT(Scores(annLevel3), ElementsAre(500000));
    EXPECT_THAT(Scores(PlayerLevelListKey(GuidOf(bo), "Vevev", 3)), ElementsAre(400000));
    EXPECT_THAT(Scores("Ann's Top Scores"), ElementsAre(500000, 300000, 200000));
    // A player's list also answers to a key built from the player's guid, and it returns the same
    // records.
    EXPECT_THAT(Scores("'guid=" + std::to_string(GuidOf(ann)) + "''s Top Scores"),
                ElementsAre(500000, 300000, 200000));
    EXPECT_THAT(Scores("Ann's Top Classic Scores"), ElementsAre(200000));
    EXPECT_EQ(Scores("Top Classic Scores").front(), 200000);
    EXPECT_EQ(Scores("High Scores").front(), 600000);
    // The level 3 list already held its ten seeded scores. With 500000 and 400000 added it still
    // holds ten, so its two lowest seeded scores were dropped.
    EXPECT_EQ(Scores("Top Vevev Scores for Level 3").size(), 10u);
    EXPECT_EQ(Scores("Top Vevev Scores for Level 3").front(), 500000);

    // Ten kept: an eleventh that sorts last is dropped, even a new one.
    for (int i = 1; i <= 10; ++i)
        AddScore(ann, 10000 * i, "Classic", 0);
    // Ann's Classic list held 200000 before this; the ten scores from 10000 to 100000 make eleven,
    // so 10000 fell off. This 5 sorts last and is dropped too, which leaves 200000 down to 20000.
    AddScore(ann, 5, "Classic", 0);
    const std::vector<double> classic = Scores("Ann's Top Classic Scores");
    EXPECT_EQ(classic.size(), 10u);
    EXPECT_EQ(classic.front(), 200000);
    EXPECT_EQ(classic.back(), 20000);

    // Removing a record a list does not hold changes nothing.
    lists->GetList(annLevel3)->OnGameRecordRemoved(odd.GetGuid());
    EXPECT_THAT(Scores(annLevel3), ElementsAre(500000));
}

TEST_F(WoppleScoreRecordsTest, PlayerListsOfAnEmptySlotTakeAndAnswerNothing)
{
    std::vector<TopRecordsList*> all;
    lists->GetLists(all);
    // Slot 4's lists: after the overall list and three slots of 62 each.
    TopRecordsList* slot4 = all.at(1 + 3 * 62);
    TopRecordsList* slot4Level = all.at(1 + 3 * 62 + 2);
    EXPECT_TRUE(slot4->IsSkippable());
    // With no name, the key is only the suffix. It still matches nothing, not even its own key or
    // the bare suffix.
    EXPECT_EQ(slot4->GetKey(), "'s Top Scores");
    std::vector<std::string> keys;
    slot4->GetAlternateKeys(keys);
    EXPECT_THAT(keys, IsEmpty());
    EXPECT_FALSE(slot4->MatchesKey("'s Top Scores"));
    EXPECT_FALSE(slot4Level->MatchesKey(slot4Level->GetKey()));

    Player* empty = players->GetPlayer(4);
    ASSERT_NE(empty, nullptr);
    // A score by the empty slot's player is taken by none of that slot's lists.
    AddScore(empty, 70000, "Vevev", 1);
    EXPECT_EQ(slot4->GetNumRecords(), 0);
    EXPECT_EQ(slot4Level->GetNumRecords(), 0);

    // Named, the slot's lists follow its player.
    NamedPlayer(4, "Di");
    EXPECT_FALSE(slot4->IsSkippable());
    EXPECT_EQ(slot4->GetKey(), "Di's Top Scores");
    EXPECT_TRUE(slot4->MatchesKey("Di's Top Scores"));
}

TEST_F(WoppleScoreRecordsTest, RowsShowPlaceNameAndScore)
{
    WopplePlayer* ann = NamedPlayer(1, "A|nn|");
    AddScore(ann, 1234567, "Classic", 0);
    TopRecordsList* list = lists->GetList("Top Classic Scores");
    // The caller owns the actors the list creates, which is why they are held in unique_ptr.
    std::unique_ptr<Actor> title(list->CreateTitleActor());
    EXPECT_EQ(dynamic_cast<Label*>(title.get())->GetText(), "Top Classic Scores");

    std::unique_ptr<Actor> first(list->CreateRowActor(0));
    auto* row = dynamic_cast<WoppleScoreRow*>(first.get());
    ASSERT_NE(row, nullptr);
    // Registered beneath the engine's row class.
    EXPECT_TRUE(GameRecordRow::StaticClass()->IsA("WoppleScoreRow"));
    // The place shown is one-based: row 0 shows "1".
    EXPECT_EQ(row->GetIndexLabel()->GetText(), "1");
    // A name from a card is shown, never run.
    EXPECT_EQ(row->GetPlayerNameLabel()->GetText(), "A||nn||");
    EXPECT_EQ(row->GetGameScoreLabel()->GetText(), "1,234,567");
    // The Classic top list's rows leave the game-type label blank.
    EXPECT_EQ(row->GetGameTypeLabel()->GetText(), "");

    std::unique_ptr<Actor> tenth(list->CreateRowActor(9));
    auto* last = dynamic_cast<WoppleScoreRow*>(tenth.get());
    EXPECT_EQ(last->GetIndexLabel()->GetText(), "10");
    // Seeded with 30000 down to 3000, the list took 1234567 at the top and dropped 3000. That
    // leaves 6000 as the tenth row.
    EXPECT_EQ(last->GetGameScoreLabel()->GetText(), "6,000");
}

TEST_F(WoppleScoreRecordsTest, ARecordOfAPlayerWhoIsGoneShowsNoName)
{
    WopplePlayer* ann = NamedPlayer(1, "Ann");
    const GameRecordGuid guid = AddScore(ann, 2000000, "Classic", 0);
    // The record's player guid names nobody any more.
    GameRecordManager::GetInstance()->GetTableWithGuid(guid).SetInteger("playerGuid", 987654);
    WoppleScoreRow row;
    row.SetRecord(GameRecord(0, guid));
    // With no player to name, the name is left blank, while the score still shows.
    EXPECT_EQ(row.GetPlayerNameLabel()->GetText(), "");
    EXPECT_EQ(row.GetGameScoreLabel()->GetText(), "2,000,000");
}

TEST(WoppleScoreNumbers, CommasAndTruncation)
{
    EXPECT_EQ(FormatInt64WithCommas(0), "0");
    EXPECT_EQ(FormatInt64WithCommas(999), "999");
    EXPECT_EQ(FormatInt64WithCommas(1000), "1,000");
    EXPECT_EQ(FormatInt64WithCommas(-1234567), "-1,234,567");
    EXPECT_EQ(FormatInt64WithCommas(5000000000LL), "5,000,000,000");
    // INT64_MIN's magnitude cannot be negated within int64, so this checks that the formatter
    // still prints every digit with its commas.
    EXPECT_EQ(FormatInt64WithCommas(INT64_MIN), "-9,223,372,036,854,775,808");
    // Truncation goes toward zero: -2.9 becomes -2, not -3.
    EXPECT_EQ(TruncateToInt64(-2.9), -2);
    // A double far beyond the int64 range is clamped to INT64_MAX.
    EXPECT_EQ(TruncateToInt64(1e30), INT64_MAX);
}

TEST_F(WoppleScoreRecordsTest, ARowsLabelsStayInsideItAndApart)
{
    // The longest name a player can type, against the widest score.
    WopplePlayer* ann = NamedPlayer(1, "WWWWWWWWW");
    // Ten digits formatted with commas gives "9,999,999,999", the widest score the row is checked
    // against.
    AddScore(ann, 9999999999LL, "Classic", 0);
    std::unique_ptr<Actor> actor(lists->GetList("Top Classic Scores")->CreateRowActor(0));
    auto* row = dynamic_cast<WoppleScoreRow*>(actor.get());
    ASSERT_NE(row, nullptr);
    // Where a label sits in the row.
    auto place = [](const Label* label) {
        // Rect takes int16 coordinates and uint16 sizes, so the label's values are narrowed to
        // fit.
        return Rect(static_cast<std::int16_t>(label->GetX()), static_cast<std::int16_t>(label->GetY()),
                    static_cast<std::uint16_t>(label->GetWidth()), static_cast<std::uint16_t>(label->GetHeight()));
    };
    const Rect index = place(row->GetIndexLabel());
    const Rect name = place(row->GetPlayerNameLabel());
    const Rect score = place(row->GetGameScoreLabel());
    // Each label must lie wholly inside the row and have some width.
    for (const Rect& r : {index, name, score}) {
        EXPECT_GE(r.x, 0);
        EXPECT_GE(r.y, 0);
        EXPECT_LE(r.x + r.w, row->GetWidth());
        EXPECT_LE(r.y + r.h, row->GetHeight());
        EXPECT_GT(r.w, 0);
    }
    EXPECT_EQ(name.x, 36);
    // The score is right-aligned 4 pixels in from the row's right edge, and the name starts at a
    // fixed x of 36. Index, name and score must not overlap, in that order.
    EXPECT_EQ(score.x + score.w, row->GetWidth() - 4);
    EXPECT_LE(index.x + index.w, name.x);
    EXPECT_LE(name.x + name.w, score.x);
}

} // namespace
