/*
 * Tests how player cards, one text file per player at CardPath(i), are loaded and saved through
 * io. A typical test writes or edits cards, loads them, changes players through Lua, and saves. It
 * then restarts and loads again to compare, checking files on disk and lines counted in the log.
 * The fixture adds two score lists before each load so that records read from cards get filed into
 * them. The tests cover exact round trips of arbitrary text, cards set aside as .bad, the first
 * run, which records a card keeps, record warnings, saves refused before a load finishes, and
 * failed writes.
 */
#include "PlayersTestSupport.h"

#include "support/ScopedWriteFault.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

using namespace playertest;

namespace {

// Adds the game's two score lists to the PlayersFixture setup, plus helpers that load, or restart
// and load, in the order the lists need.
class PlayerCardsTest : public PlayersFixture
{
protected:
    // The game's lists: every score, and Classic scores only.
    void AddLists()
    {
        // The raw pointers are kept so tests can read a list's scores after it is handed to top.
        overall = new ScoreList("High Scores", "");
        classic = new ScoreList("Top Classic Scores", "Classic");
        top->AddList(overall);
        top->AddList(classic);
    }

    // Passes false for an ordinary load; FirstRunWritesFourFreshCardsOnce shows that only a forced
    // load (true) may run a second time.
    void Load() { io->LoadAllPlayerData(false); }

    // AddLists must come after Restart and before Load, so that new lists exist when the cards'
    // records are filed; overall and classic then point at those new lists.
    void RestartAndLoad()
    {
        Restart();
        AddLists();
        Load();
    }

    ScoreList* overall = nullptr;
    ScoreList* classic = nullptr;
};

// A minimal usable card (guid 4001, name Keeper, empty Options and Game_Modes); tests compare
// files with it byte for byte to show a card was left untouched.
const char* const kGoodCard = "Player {\n    guid = 4001,\n    Name = \"Keeper\",\n    Options = {\n    },\n"
                              "    Game_Modes = {\n    },\n}\n";

} // namespace

// Stores awkward text as names and as Options keys and values, saves, and reloads, expecting every
// byte back and no Lua run from the card.
TEST_F(PlayerCardsTest, HostileTextComesBackAsItWasAndRunsNothing)
{
    // The texts hold quotes, backslashes, line breaks, an embedded NUL (hence the explicit length
    // 8, since a char pointer would stop there), text shaped to close a Lua string and set the
    // global pwned, control bytes, raw high bytes, and the empty string.
    const std::vector<std::string> hostile = {
        "Ann \"the Quick\" O'Hare",
        "back\\slash\\",
        "two\nlines\r\nand a \\n",
        std::string("nul\0byte", 8),
        "]] pwned = true --[[",
        "\" } pwned = true Player { Name = \"",
        "tab\tbell\a del\x7f",
        "\xc3\xa9t\xc3\xa9 \xe2\x98\x85 \xff\xfe",
        "end",
        "",
    };
    Load();
    // Player i takes hostile[i-1] as its name, so player 1 gets the quoted name and player 4 the
    // one with the NUL byte.
    for (int i = 1; i <= 4; ++i) {
        LuaObject player = players->GetPlayer(i)->GetTable();
        player.SetString("Name", hostile[static_cast<std::size_t>(i) - 1]);
        // Text a player types may become keys too.
        LuaObject typed = player["Options"].CreateTable("typed");
        for (const std::string& text : hostile) {
            LuaObject key;
            key.AssignString(state, text);
            LuaObject value;
            value.AssignString(state, text);
            typed.SetObject(key, value);
        }
    }
    io->SaveAllPlayerData();
    // rfind with position 0 matches only at the start, so this checks that the card begins with
    // the Player call.
    EXPECT_EQ(ReadTextFile(CardPath(1)).rfind("Player {\n", 0), 0u);

    RestartAndLoad();
    // The four failures all come from the first load, when no cards existed; the reload adds none,
    // so every saved card parsed.
    EXPECT_EQ(CountInLog("Couldn't load player"), 4) << "only the first run's";
    EXPECT_TRUE(Eval("pwned").IsNil());
    for (int i = 1; i <= 4; ++i) {
        LuaObject player = players->GetPlayer(i)->GetTable();
        EXPECT_EQ(player["Name"].GetString(), hostile[static_cast<std::size_t>(i) - 1]) << i;
        LuaObject typed = player["Options"]["typed"];
        // Ten entries means no two strings, not even the empty one, merged into one key on the way
        // through the card.
        EXPECT_EQ(typed.GetTableCount(), static_cast<int>(hostile.size()));
        for (const std::string& text : hostile) {
            LuaObject key;
            key.AssignString(state, text);
            EXPECT_EQ(typed[key].GetString(), text);
        }
    }
    // Card 1 was read normally, so it was never set aside.
    EXPECT_FALSE(std::filesystem::exists(CardPath(1) + ".bad"));
}

// Card 1 is always good while card 2 gets each unusable text in turn; card 2 must be set aside
// unchanged as .bad and replaced on the next save.
TEST_F(PlayerCardsTest, ACardThatCannotBeUsedIsKeptAsideAndTheOthersLoad)
{
    struct Case
    {
        const char* name;
        std::string text;
    };
    // The cases cover a cut-short file, code around the Player call, a call into the program, two
    // or no Player calls, an empty file, and fields of the wrong type or range.
    const Case cases[] = {
        {"cut short", "Player {\n    guid = 4002,\n    Name = \"Bo"},
        {"code", "os.remove('x') Player { guid = 4002, Options = {}, Game_Modes = {} }"},
        {"a function of the program", "Player(CreatePlayer())"},
        {"two players", "Player { guid = 4002, Options = {}, Game_Modes = {} } Player { guid = 4003, Options = {}, "
                        "Game_Modes = {} }"},
        {"no player", "local x = 1"},
        {"empty", ""},
        {"a guid that is no number", "Player { guid = \"4002\", Options = {}, Game_Modes = {} }"},
        {"a guid out of range", "Player { guid = 1e300, Options = {}, Game_Modes = {} }"},
        {"a name that is no text", "Player { guid = 4002, Name = {}, Options = {}, Game_Modes = {} }"},
        {"no options", "Player { guid = 4002, Game_Modes = {} }"},
        {"records that are no table", "Player { guid = 4002, Options = {}, Game_Modes = {}, Game_Records = 3 }"},
    };
    WriteTextFile(CardPath(1), kGoodCard);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing the log first means the counts of 1 below refer to this case alone.
        ClearLogCache();
        WriteTextFile(CardPath(2), c.text);
        RestartAndLoad();

        EXPECT_EQ(players->GetPlayer(1)->GetTable()["Name"].GetString(), "Keeper");
        EXPECT_TRUE(players->GetPlayer(2)->IsUnused());
        // The slot of the failed card still counts among the four players, only unused.
        EXPECT_EQ(players->GetPlayerCount(), 4);
        // The .bad copy holds the card's exact original text.
        EXPECT_EQ(ReadTextFile(CardPath(2) + ".bad"), c.text);
        EXPECT_NE(LogText().find("WARNING: Could not load \"" + CardPath(2) + "\""), std::string::npos);
        EXPECT_EQ(CountInLog("Couldn't load player 2, err=\"" + CardPath(2) + " could not be loaded and was kept aside\""),
                  1);

        // The next save writes a fresh card; the bad one stays as it was.
        io->SaveAllPlayerData();
        // Saving writes a fresh card 2 with a guid and leaves the .bad copy as it was.
        EXPECT_EQ(ReadTextFile(CardPath(2) + ".bad"), c.text);
        EXPECT_NE(ReadTextFile(CardPath(2)).find("guid = "), std::string::npos);
        // Removed so that each case starts with no .bad file from the case before.
        std::filesystem::remove(CardPath(2) + ".bad");
    }
}

// With no cards on disk, loading logs a failure for each of the four players and starts them with
// no records. Saving then writes four cards, and a second save with nothing changed writes the
// same text.
TEST_F(PlayerCardsTest, FirstRunWritesFourFreshCardsOnce)
{
    AddLists();
    Load();
    EXPECT_EQ(CountInLog("Couldn't load player "), 4);
    EXPECT_EQ(records->GetRecordsTable().GetTableCount(), 0);
    // Each of the four players, and ten dummy player entries, logs that it loaded zero records.
    EXPECT_EQ(CountInLog("\tLoaded 0 records from player "), 4);
    EXPECT_EQ(CountInLog("\tLoaded 0 records from dummy player "), 10);

    io->SaveAllPlayerData();
    std::vector<std::string> written;
    for (int i = 1; i <= 4; ++i)
        written.push_back(ReadTextFile(CardPath(i)));
    // Two fresh cards differ only because each player got its own guid.
    EXPECT_NE(written[0], written[1]) << "each has its own guid";
    EXPECT_EQ(CountInLog("\tSaved player #"), 4);

    io->SaveAllPlayerData();
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(ReadTextFile(CardPath(i)), written[static_cast<std::size_t>(i) - 1]);

    // A second plain load, here from Lua, stops on an assertion whose full message is matched.
    EXPECT_NE(FailureOf([&] { Run("LoadData()"); })
                  .find("Assertion failed: (m_Internal->m_Loaded == false)\nMessage: Player data can only be loaded "
                        "once, for the time being."),
              std::string::npos);
    // Forced, it loads again.
    EXPECT_TRUE(io->LoadAllPlayerData(true));
}

// A card keeps the records that still rank in some list, plus records it held that no list ever
// took; a record pushed out of every list is dropped.
TEST_F(PlayerCardsTest, CardsKeepTheRecordsThatStillRank)
{
    AddLists();
    Load();
    const int ada = GuidOf(1);
    const int bo = GuidOf(2);
    const int cy = GuidOf(3);
    Run("Players[1].Name = 'Ada' Players[2].Name = 'Bo' Players[3].Name = 'Cy'");

    // Overall holds 900 to 100 from Bo, Ada's 500 and Ada's 10, eleven scores in all, so the 10
    // falls out. Classic holds exactly the ten Classic scores.
    GameRecordGuid standing = AddScore(ada, 500, "Classic");
    GameRecordGuid dropped = AddScore(ada, 10, "Vevev");
    for (int i = 1; i <= 9; ++i)
        AddScore(bo, 100 * i, "Classic");
    // Cy's only record stands in no list: the card keeps what it had.
    Run("Players[3].Game_Records = { { gameRecordGuid = 32000, gameRecordType = 'WoppleScoreRecord', playerGuid = " +
        std::to_string(cy) + ", gameScore = 1, gameType = 'Vevev' } }");
    // With ten entries, the lowest overall score left is Bo's 100.
    EXPECT_EQ(overall->GetNumRecords(), 10);
    EXPECT_EQ(overall->Scores().back(), 100);

    io->SaveAllPlayerData();
    // Ada's 500 stands in both lists but is written to her card only once.
    EXPECT_EQ(Eval("table.getn(Players[1].Game_Records)").GetInteger(), 1) << "once, though in two lists";
    EXPECT_EQ(Eval("Players[1].Game_Records[1].gameRecordGuid").GetInteger(), standing.value);
    EXPECT_EQ(Eval("table.getn(Players[2].Game_Records)").GetInteger(), 9);
    // Cy's record was set straight into the table and never filed, yet the card still keeps it.
    EXPECT_EQ(Eval("Players[3].Game_Records[1].gameRecordGuid").GetInteger(), 32000);
    EXPECT_NE(LogText().find("\tMarked 10 items from list \"High Scores\"\n"), std::string::npos);
    EXPECT_NE(LogText().find("\tAssociated 1 records with player {guid=" + std::to_string(ada) + ", name=Ada}\n"),
              std::string::npos);
    EXPECT_NE(LogText().find("\tSaved player #3 (\"Cy\") to path \"" + CardPath(3) + "\".\n"), std::string::npos);

    // After the reload, both lists must rebuild from the cards alone with the same scores.
    std::vector<double> before = overall->Scores();
    RestartAndLoad();
    EXPECT_EQ(overall->Scores(), before);
    EXPECT_EQ(classic->GetNumRecords(), 10);
    EXPECT_FALSE(records->HasRecord(dropped));
    EXPECT_TRUE(records->HasRecord(standing));
    EXPECT_TRUE(records->HasRecord(GameRecordGuid{32000}));
    EXPECT_NE(LogText().find("\tLoaded 9 records from player 2.\n"), std::string::npos);
}

// Card 1 holds one good record and seven unusable ones; card 2 repeats the good record and adds
// one under a non-numeric key. Each unusable record is left out with its own warning, and only the
// first survives.
TEST_F(PlayerCardsTest, ARecordThatCannotBeFiledIsLeftOutWithAWarningNamingItAndWhy)
{
    const std::string record = "{ gameRecordGuid = 77, gameRecordType = 'WoppleScoreRecord', playerGuid = 40001, "
                               "gameScore = 50, gameType = 'Classic' }";
    // Player guids lie far above the records' 0 to 32767.
    WriteTextFile(CardPath(1), "Player { guid = 40001, Name = 'A', Options = {}, Game_Modes = {}, Game_Records = { " +
                                   record +
                                   ", { gameRecordType = 'WoppleScoreRecord' }"
                                   ", { gameRecordGuid = 40002, gameRecordType = 'WoppleScoreRecord' }"
                                   ", { gameRecordGuid = 40000.5, gameRecordType = 'WoppleScoreRecord' }"
                                   ", { gameRecordGuid = 78 }"
                                   ", { gameRecordGuid = 79, gameRecordType = 5 }"
                                   ", 'a record'"
                                   ", { gameRecordGuid = 77, gameRecordType = 'WoppleScoreRecord' } } }");
    // The same record on a second card, as when a card was copied.
    WriteTextFile(CardPath(2), "Player { guid = 40002, Name = 'B', Options = {}, Game_Modes = {}, Game_Records = { " +
                                   record + ", late = { gameRecordType = 'WoppleScoreRecord' } } }");
    AddLists();
    Load();
    // Only guid 77 from card 1 reaches the overall list.
    EXPECT_EQ(overall->GetNumRecords(), 1);
    const std::string leftOut = "; it was left out.\n";
    // These are fragments of the exact warning texts.
    const std::string range = ", not a record guid (a whole number from 0 to 32767)";
    const std::vector<std::string> warnings = {
        "The game record Game_Records[2] of player 1 has no gameRecordGuid",
        "The game record Game_Records[3] of player 1 has gameRecordGuid = 40002, which is the guid of player 2" + range,
        "The game record Game_Records[4] of player 1 has gameRecordGuid = 40000.5" + range,
        "The game record Game_Records[5] of player 1 has no gameRecordType",
        "The game record Game_Records[6] of player 1 has gameRecordType = 5, not a text",
        "The game record Game_Records[7] of player 1 is \"a record\", not a record table",
        "The game record Game_Records[8] of player 1 has gameRecordGuid = 77, which the game record "
        "Game_Records[1] of player 1 already has",
        "The game record Game_Records[1] of player 2 has gameRecordGuid = 77, which the game record "
        "Game_Records[1] of player 1 already has",
        "The game record Game_Records.late of player 2 has no gameRecordGuid",
    };
    for (const std::string& warning : warnings)
        EXPECT_EQ(CountInLog("WARNING: " + warning + leftOut), 1) << warning << "\n" << LogText();
    // Exactly nine warnings, one for each listed case, and none besides.
    EXPECT_EQ(CountInLog("WARNING: "), static_cast<int>(warnings.size())) << LogText();
    EXPECT_NE(LogText().find("\tLoaded 1 records from player 1.\n"), std::string::npos);
    EXPECT_NE(LogText().find("\tLoaded 0 records from player 2.\n"), std::string::npos);
}

// A save before any load, or after a load that stopped part way, must leave every card file as it
// is; once a full load runs, saving writes cards again.
TEST_F(PlayerCardsTest, NothingIsWrittenUntilLoadingHasFinished)
{
    const std::string stopper = "Player { guid = 4002, Name = 'Stop', Options = {}, Game_Modes = {} }";
    WriteTextFile(CardPath(1), kGoodCard);
    WriteTextFile(CardPath(2), stopper);

    // Before any load, as when start-up failed before the cards were read.
    io->SaveAllPlayerData();
    // A load that fails half way, with the first card read.
    Run("original = Player function Player(p) if p.Name == 'Stop' then error('stopped') end original(p) end");
    EXPECT_NE(FailureOf([&] { Load(); }).find("stopped"), std::string::npos);
    // Only card 1 was read before the error.
    ASSERT_EQ(players->GetPlayerCount(), 1);
    io->SaveAllPlayerData();

    EXPECT_EQ(ReadTextFile(CardPath(1)), kGoodCard);
    EXPECT_EQ(ReadTextFile(CardPath(2)), stopper);
    EXPECT_FALSE(std::filesystem::exists(CardPath(3)));
    // Both refused saves, the one before the load and the one after the failed load, log this
    // line.
    EXPECT_EQ(CountInLog("Player data was not loaded; the player cards are left as they are.\n"), 2);

    // Once a load finishes, saving works again.
    Run("Player = original");
    RestartAndLoad();
    io->SaveAllPlayerData();
    // A card for player 4 appears only if this save really wrote every card.
    EXPECT_TRUE(std::filesystem::exists(CardPath(4)));
}

// A card whose write fails keeps its old text and makes the save return false; the other cards are
// still written.
TEST_F(PlayerCardsTest, ACardThatCannotBeWrittenKeepsItsOldFileAndTheOthersAreWritten)
{
    WriteTextFile(CardPath(1), kGoodCard);
    Load();
    players->GetPlayer(1)->GetTable().SetString("Name", "Renamed");
    // Nothing can be made where the card's temporary file goes.
    std::filesystem::create_directories(CardPath(1) + ".tmp");
    EXPECT_FALSE(io->SaveAllPlayerData());
    // The new name never reaches disk; card 1 still holds kGoodCard.
    EXPECT_EQ(ReadTextFile(CardPath(1)), kGoodCard);
    for (int i = 2; i <= 4; ++i)
        EXPECT_TRUE(std::filesystem::exists(CardPath(i))) << i;
    EXPECT_EQ(CountInLog("WARNING: "), 1);
    EXPECT_EQ(CountInLog("WARNING: Could not save player #1 to path \"" + CardPath(1) + "\": Could not open output "
                         "file \"" + CardPath(1) + "\": " + CardPath(1) + ".tmp: Is a directory\n"),
              1)
        << LogText();

    // Without a folder of cards nothing is written anywhere else.
    Run("Paths.PlayerData = nil");
    EXPECT_EQ(FailureOf([&] { io->SaveAllPlayerData(); }),
              "Assertion failed: (folder.IsString() && !folder.GetString().empty())\nMessage: Paths.PlayerData must "
              "name the folder of player cards.");
}

// Saves once so all four cards exist, then makes writes to the card folder fail. Each failure must
// give a single warning naming the first card and the three unsaved ones, leave every card's old
// text, and leave no .tmp file.
TEST_F(PlayerCardsTest, AFolderOfCardsThatCannotBeWrittenIsOneWarningASaveAndTheCardsStayWhole)
{
    Load();
    ASSERT_TRUE(io->SaveAllPlayerData());
    std::vector<std::string> saved;
    for (int i = 1; i <= 4; ++i)
        saved.push_back(ReadTextFile(CardPath(i)));
    ScopedWriteFault fault(state);
    const struct
    {
        int error;
        std::string reason;
    } cases[] = {
        {EROFS, "Could not open output file \"" + CardPath(1) + "\": " + CardPath(1) + ".tmp: Read-only file system"},
        {ENOSPC, "Could not write \"" + CardPath(1) + "\": No space left on device"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        fault.Set(cards, c.error);
        // Cleared so that the count of one warning refers to this save alone.
        ClearLogCache();
        // A changed name makes a lost write show in the card's text.
        players->GetPlayer(1)->GetTable().SetString("Name", "Lost");
        EXPECT_FALSE(io->SaveAllPlayerData());
        EXPECT_EQ(CountInLog("WARNING: "), 1) << LogText();
        EXPECT_EQ(CountInLog("WARNING: Could not save player #1 to path \"" + CardPath(1) + "\": " + c.reason +
                             "; players #2, #3 and #4 were not saved either\n"),
                  1)
            << LogText();
        for (int i = 1; i <= 4; ++i)
            EXPECT_EQ(ReadTextFile(CardPath(i)), saved[static_cast<std::size_t>(i) - 1]) << i;
        EXPECT_FALSE(std::filesystem::exists(CardPath(1) + ".tmp"));
    }
    // With the fault off, the same save succeeds and the name Lost reaches card 1.
    SetWriteFault("", 0);
    EXPECT_TRUE(io->SaveAllPlayerData());
    EXPECT_NE(ReadTextFile(CardPath(1)).find("Name = \"Lost\""), std::string::npos);
}

// When Players[1] is no longer a table, its card keeps its old text and a warning names it, while
// the other cards are written.
TEST_F(PlayerCardsTest, AnEntryOfPlayersThatIsNoTableKeepsItsCard)
{
    // As a failing script can leave it before the program's last save.
    WriteTextFile(CardPath(1), kGoodCard);
    Load();
    Run("Players[1] = 'scribbled over'");
    io->SaveAllPlayerData();
    EXPECT_EQ(ReadTextFile(CardPath(1)), kGoodCard);
    for (int i = 2; i <= 4; ++i)
        EXPECT_TRUE(std::filesystem::exists(CardPath(i))) << i;
    EXPECT_EQ(CountInLog("WARNING: Player #1 is no player table; its card \"" + CardPath(1) + "\" is left as it was.\n"),
              1);
}
