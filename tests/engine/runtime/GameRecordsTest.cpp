/*
 * Tests the game record store (records), its observers, and the top record lists held by top.
 * SetUp loads game data and names players 1 and 2. RecordTable builds record tables the way cards
 * hold them. RecordingObserver appends a line to notices for each record added or removed, and
 * tests compare those lines. Other tests check how ScoreList entries are ordered, filtered and
 * found, and how RecordFields reads a record's table.
 */
#include "PlayersTestSupport.h"

#include <gtest/gtest.h>

#include <optional>

using namespace playertest;

namespace {

class GameRecordsTest : public PlayersFixture
{
protected:
    void SetUp() override
    {
        PlayersFixture::SetUp();
        // Game data is loaded before the players are named.
        players->LoadGameData();
        Run("Players[1].Name = 'Ada' Players[2].Name = 'Bo'");
    }

    // A record table as a card holds it.
    LuaObject RecordTable(int guid, int playerGuid)
    {
        LuaObject table;
        table.AssignNewTable(state);
        table.SetInteger("gameRecordGuid", guid);
        table.SetString("gameRecordType", "WoppleScoreRecord");
        table.SetInteger("playerGuid", playerGuid);
        // The score equals the guid, so each record's score is easy to tell apart.
        table.SetNumber("gameScore", guid);
        return table;
    }

    // Lines read "<name> added <n>/<guid>" or "<name> removed <guid>".
    std::vector<std::string> notices;
};

} // namespace

// An observer added twice is told twice, in registration order. Making a record tells no one; only
// NotifyObservers does.
TEST_F(GameRecordsTest, ObserversHearOfRecordsInTheOrderTheyRegistered)
{
    RecordingObserver first(notices, "first");
    RecordingObserver second(notices, "second");
    records->AddObserver(&first);
    records->AddObserver(&second);
    records->AddObserver(&first);

    GameRecord record(9, "WoppleScoreRecord");
    EXPECT_TRUE(notices.empty()) << "nobody is told before NotifyObservers";
    LuaObject table = record.GetTable();
    EXPECT_EQ(table["gameRecordGuid"].GetInteger(), record.GetGuid().value);
    EXPECT_EQ(table["gameRecordType"].GetString(), "WoppleScoreRecord");
    record.NotifyObservers();
    const std::string id = "9/" + std::to_string(record.GetGuid().value);
    // Three notices for one record: first, second, then first again for its second registration.
    EXPECT_EQ(notices, (std::vector<std::string>{"first added " + id, "second added " + id, "first added " + id}));

    // The observers are local objects, so they are removed before they go out of scope.
    records->RemoveObserver(&first);
    records->RemoveObserver(&second);
}

// Each failed lookup or construction stops on an assertion and leaves the store as it was. When
// every guid is taken, making a new record gives up with a message.
TEST_F(GameRecordsTest, FailuresLeaveTheRecordsAsTheyWere)
{
    EXPECT_EQ(FailureOf([&] { records->GetTableWithGuid(GameRecordGuid{123}); }),
              "Assertion failed: (record.IsTable())\nMessage: Invalud guid, record is of type \"nil\"");

    // Guid 123 stays taken for the whole test; the attempt that reuses it must leave player 1's
    // record in place.
    GameRecord kept(RecordTable(123, GuidOf(1)));
    EXPECT_EQ(FailureOf([&] { GameRecord again(RecordTable(123, GuidOf(2))); }),
              "Assertion failed: (m_Records[guidObject].IsNil())\nMessage: A game record with the guid \"123\" already "
              "exists.");
    EXPECT_EQ(records->GetTableWithGuid(GameRecordGuid{123})["playerGuid"].GetInteger(), GuidOf(1));

    LuaObject untyped = RecordTable(124, GuidOf(1));
    untyped.SetNil("gameRecordType");
    EXPECT_EQ(FailureOf([&] { GameRecord record(untyped); }),
              "Assertion failed: (table[\"gameRecordType\"].IsString())\nMessage: Cannot deduce game record's type.");
    LuaObject unnumbered = RecordTable(124, GuidOf(1));
    unnumbered.SetString("gameRecordGuid", "124");
    EXPECT_EQ(FailureOf([&] { GameRecord record(unnumbered); }),
              "Assertion failed: (table[\"gameRecordGuid\"].IsInteger())\nMessage: A game record table must contain a "
              "guid.");
    // Neither rejected table with guid 124 was added.
    EXPECT_FALSE(records->HasRecord(GameRecordGuid{124}));

    // Every guid taken: the search gives up.
    LuaObject empty;
    empty.AssignNewTable(state);
    // Fills every guid from 0 to kMaxValue except 123, which is already taken, so no free guid
    // remains.
    for (int guid = 0; guid <= GameRecordGuid::kMaxValue; ++guid)
        if (guid != 123)
            records->RestoreTable(GameRecordGuid{guid}, empty);
    EXPECT_EQ(FailureOf([&] { GameRecord record(0, "WoppleScoreRecord"); }),
              "Could not generate a game record guid after 100000 tries.");
}

// Record 11 sits in both player 1's and player 2's tables; player 3 has no name set, and its
// record 13 is never added. Two refreshes still add 11 and 12 only once each.
TEST_F(GameRecordsTest, RefreshingFromPlayersAddsEachRecordOnce)
{
    RecordingObserver observer(notices, "lists");
    records->AddObserver(&observer);
    LuaObject shared = RecordTable(11, GuidOf(1));
    players->GetPlayer(1)->GetGameRecordsTable().SetObject(1, shared);
    players->GetPlayer(1)->GetGameRecordsTable().SetObject(2, RecordTable(12, GuidOf(1)));
    // The same record in a second player's table, and a player slot left empty.
    players->GetPlayer(2)->GetGameRecordsTable().SetObject(1, shared);
    players->GetPlayer(3)->GetGameRecordsTable().SetObject(1, RecordTable(13, GuidOf(3)));

    Run("RefreshRecordsFromPlayers()");
    Run("RefreshRecordsFromPlayers()");
    // Sorted because the test does not fix the order in which records are added.
    std::sort(notices.begin(), notices.end());
    EXPECT_EQ(notices, (std::vector<std::string>{"lists added 0/11", "lists added 0/12"}));
    EXPECT_FALSE(records->HasRecord(GameRecordGuid{13}));
    records->RemoveObserver(&observer);
}

// After player 2 is cleared, resetting keeps Ada's record 21 and drops record 22 with a removal
// notice. It also drops record 23, which has no playerGuid, without a notice.
TEST_F(GameRecordsTest, ResettingDropsRecordsOfPlayersWhoAreGone)
{
    RecordingObserver observer(notices, "lists");
    records->AddObserver(&observer);
    const int ada = GuidOf(1);
    GameRecord kept(RecordTable(21, ada));
    GameRecord orphaned(RecordTable(22, GuidOf(2)));
    LuaObject table = RecordTable(23, 0);
    table.SetNil("playerGuid");
    GameRecord unattached(table);

    players->ClearPlayer(2);
    records->ResetRecords();
    EXPECT_EQ(notices, (std::vector<std::string>{"lists removed 22"}));
    EXPECT_TRUE(records->HasRecord(GameRecordGuid{21}));
    EXPECT_FALSE(records->HasRecord(GameRecordGuid{22}));
    EXPECT_FALSE(records->HasRecord(GameRecordGuid{23}));
    records->RemoveObserver(&observer);
}

// Score records from Lua go into the player's Game_Modes and into HighScores; a record for an
// unknown player guid is left out with a warning.
TEST_F(GameRecordsTest, ScoreRecordsFromScriptsReachTheirPlayerAndTheHighScores)
{
    const int ada = GuidOf(1);
    Run("AddScoreRecords({ { player_guid = " + std::to_string(ada) +
        ", game_guid = 1, game_mode = 'Solitaire', total_score = 99999, percentage = 99 },"
        " { player_guid = 987654, game_guid = 2, game_mode = 'Solitaire', total_score = 88888, percentage = 98 },"
        " 'not a record' })");
    EXPECT_EQ(Eval("Players[1].Game_Modes.Solitaire.Top_Scores[1].total_score").GetInteger(), 99999);
    EXPECT_EQ(Eval("HighScores.SolitaireScores[1].total_score").GetInteger(), 99999);
    // The second place stays at 52000 because the unknown player's 88888 was not added.
    EXPECT_EQ(Eval("HighScores.SolitaireScores[2].total_score").GetInteger(), 52000) << "the unknown player's left out";
    EXPECT_EQ(CountInLog("WARNING: AddScoreRecords: no player has the guid of the record (player_guid = 987654)"), 1);

    Run("AddWordRecords({ { player_guid = " + std::to_string(ada) +
        ", game_guid = 1, game_mode = 'Solitaire', word = 'JACKPOTS', word_score = 120 } })");
    EXPECT_EQ(Eval("Players[1].Game_Modes.Solitaire.Top_Words[1].word").GetString(), "JACKPOTS");
    EXPECT_EQ(Eval("HighScores.WordsByScore[1].word").GetString(), "JACKPOTS");
    // A word record that is not a table stops on an assertion.
    EXPECT_NE(FailureOf([&] { Run("AddWordRecords({ 5 })"); }).find("wordRecord.IsTable()"), std::string::npos);
}

// Records reach each list whose type matches and whose filter accepts them, sorted high to low and
// cut at ten.
TEST_F(GameRecordsTest, RecordsReachTheTopTenListsInOrderThroughTheirFilters)
{
    auto* overall = new ScoreList("High Scores", "");
    auto* classic = new ScoreList("Top Classic Scores", "Classic");
    // The game's filter: only scores above 0.
    auto* vevev = new ScoreList("Top Vevev Scores", "Vevev",
                                [](const GameRecord& record) { return record.GetTable()["gameScore"].GetNumber() > 0; });
    top->AddList(overall);
    top->AddList(classic);
    top->AddList(vevev);
    const int ada = GuidOf(1);

    // The Vevev 0 fails the filter, so Vevev lists only 30. Overall takes both 30s and drops the 0
    // and the 10 to stay at ten.
    AddScore(ada, 0, "Vevev");
    AddScore(ada, 30, "Vevev");
    for (int score : {50, 70, 10, 90, 30, 100, 20, 80, 60, 40})
        AddScore(ada, score, "Classic");
    EXPECT_EQ(classic->Scores(), (std::vector<double>{100, 90, 80, 70, 60, 50, 40, 30, 20, 10}));
    EXPECT_EQ(vevev->Scores(), (std::vector<double>{30}));
    EXPECT_EQ(overall->Scores(), (std::vector<double>{100, 90, 80, 70, 60, 50, 40, 30, 30, 20}));

    // An eleventh that sorts last goes, even though it is the new one; a tie
    // stays behind the entries it ties with.
    GameRecordGuid low = AddScore(ada, 5, "Classic");
    // The new 5 sorts last, so it is the entry cut, and the 10 stays at the end.
    EXPECT_EQ(classic->GetNumRecords(), 10);
    EXPECT_EQ(classic->Scores().back(), 10);
    GameRecordGuid tie = AddScore(ada, 100, "Classic");
    // GetRecord(1) is the second entry: the new 100 sits behind the older 100, and the 10 is
    // pushed out, leaving 20 last.
    EXPECT_EQ(classic->GetRecord(1).GetGuid(), tie);
    EXPECT_EQ(classic->Scores().back(), 20);

    // A record whose type is no text reaches only the list that takes every type.
    GameRecord odd(0, "WoppleScoreRecord");
    odd.GetTable().SetNumber("gameScore", 1000);
    odd.GetTable().SetInteger("gameType", 3);
    odd.NotifyObservers();
    // Overall, with an empty type, takes the 1000; Classic does not.
    EXPECT_EQ(overall->Scores().front(), 1000);
    EXPECT_EQ(classic->Scores().front(), 100);

    // Announced twice, a record is listed once; removing one a list lacks changes nothing.
    odd.NotifyObservers();
    // 100 is still second, so the second notice did not add the 1000 again.
    EXPECT_EQ(overall->Scores()[1], 100);
    // low was already cut from Classic, so removing it leaves ten entries.
    top->OnGameRecordRemoved(low);
    EXPECT_EQ(classic->GetNumRecords(), 10);
    top->OnGameRecordRemoved(tie);
    EXPECT_EQ(classic->Scores(), (std::vector<double>{100, 90, 80, 70, 60, 50, 40, 30, 20}));
}

// RecordFields copies fields at construction. Integers come only from whole numbers, and text only
// from strings. Keys reachable only through a metatable are not read, and a non-table gives no
// fields.
TEST_F(GameRecordsTest, RecordFieldsReadIntegersAndTextsRawAndOnce)
{
    LuaObject table = RecordTable(7, 3);
    table.SetNumber("half", 2.5);
    table.SetString("digits", "12");
    table.SetString("gameType", "Classic");
    state.GetGlobals().SetObject("recordProbe", table);
    Run("setmetatable(recordProbe, { __index = { inherited = 'from the metatable' } })");
    const RecordFields record(table);

    struct Case
    {
        const char* key;
        std::optional<double> integer;
        const char* text;
    };
    // 3 reads as an integer, while 2.5 does not. "12" is text but never a number, and missing and
    // inherited keys give nothing.
    for (const Case& c : {Case{"playerGuid", 3.0, nullptr}, Case{"half", std::nullopt, nullptr},
                          Case{"digits", std::nullopt, "12"}, Case{"gameType", std::nullopt, "Classic"},
                          Case{"missing", std::nullopt, nullptr}, Case{"inherited", std::nullopt, nullptr}}) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(record.GetInteger(c.key), c.integer);
        const std::string* text = record.GetString(c.key);
        ASSERT_EQ(text != nullptr, c.text != nullptr);
        if (text) {
            EXPECT_EQ(*text, c.text);
        }
    }

    // Read once: a later change to the table is not seen by this record's lists.
    table.SetInteger("playerGuid", 4);
    // Still 3: the value was read when the record was made.
    EXPECT_EQ(record.GetInteger("playerGuid"), 3.0);

    // A record whose table is not a table has no fields.
    LuaObject number;
    number.AssignNumber(state, 5);
    EXPECT_EQ(RecordFields(number).GetInteger("playerGuid"), std::nullopt);
    EXPECT_EQ(RecordFields(number).GetString("gameType"), nullptr);
}

// GetList matches a list's name, any of its alternate keys, or its matchPrefix. Among prefix
// matches the first list added wins, and the list found stays cached while it still matches.
TEST_F(GameRecordsTest, ListsAreFoundByKey)
{
    auto* first = new ScoreList("First", "", nullptr, {"'guid=1'"});
    auto* second = new ScoreList("Second", "");
    first->matchPrefix = "Any";
    second->matchPrefix = "Any";
    top->AddList(first);
    top->AddList(second);

    EXPECT_EQ(top->GetList("First"), first);
    EXPECT_EQ(top->GetList("'guid=1'"), first);
    EXPECT_EQ(top->GetList("Second"), second);
    // Both answer: the first added wins, and stays while it answers.
    EXPECT_EQ(top->GetList("Any list"), first);
    first->matchPrefix = "";
    EXPECT_EQ(top->GetList("Any list"), second);
    first->matchPrefix = "Any";
    // first matches again, but the cached second is still returned.
    EXPECT_EQ(top->GetList("Any list"), second) << "cached";

    // An unknown key and a null list both stop on assertions.
    EXPECT_EQ(FailureOf([&] { top->GetList("Nobody's"); }),
              "Assertion failed: (false)\nMessage: Cannot find a list with key \"Nobody's\"");
    EXPECT_EQ(FailureOf([&] { top->AddList(nullptr); }),
              "Assertion failed: (list != 0)\nMessage: A top-records list cannot be null.");

    // Keys filed again after players changed.
    first->alternateKeys = {"'guid=2'"};
    // Resetting files keys again, so the new alternate key is found.
    top->ResetLists();
    EXPECT_EQ(top->GetList("'guid=2'"), first);
    std::vector<TopRecordsList*> lists;
    top->GetLists(lists);
    // GetLists gives the lists in the order they were added.
    EXPECT_EQ(lists, (std::vector<TopRecordsList*>{first, second}));
}

// Resetting the lists after player 2 is cleared drops that player's score of 20 and keeps player
// 1's 10.
TEST_F(GameRecordsTest, ResettingTheListsDropsTheRecordsOfAClearedPlayer)
{
    auto* overall = new ScoreList("High Scores", "");
    top->AddList(overall);
    AddScore(GuidOf(1), 10);
    AddScore(GuidOf(2), 20);
    players->ClearPlayer(2);
    top->ResetLists();
    EXPECT_EQ(overall->Scores(), (std::vector<double>{10}));
}
