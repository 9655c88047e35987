/*
 * Loads and saves player cards, the Lua data files PlayerN.card in the folder named by
 * Paths.PlayerData. LoadPlayerCard checks a card's table and passes it to the script's global
 * Player function. LoadAllPlayerData then walks each player's and dummy player's Game_Records and
 * files every record, leaving out unusable or duplicate ones with a warning that names where they
 * were. SaveAllPlayerData gathers the records held by the top game-record lists, writes them back
 * into their owners' Game_Records ordered by record guid, and serializes each entry of the global
 * Players table to its card; it does nothing until a load has completed. The last GameDataIO
 * constructed is the instance the script functions LoadData and SaveData use.
 */
#include "engine/runtime/GameDataIO.h"

#include "engine/core/Config.h"
#include "engine/core/DataFile.h"
#include "engine/core/Exception.h"
#include "engine/core/Log.h"
#include "engine/core/LuaSerializer.h"
#include "engine/core/ScriptFunctionRegistration.h"
#include "engine/core/VelkLuaState.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/GameRecords.h"
#include "engine/runtime/PlayerManager.h"
#include "engine/runtime/TopRecords.h"
#include "platform/lua/LuaFunction.h"
#include "platform/lua/ScriptInterruption.h"

#include <climits>
#include <cmath>
#include <map>
#include <vector>

namespace {

// Set by each constructor; a destructor clears it only when it still points at that instance.
GameDataIO* g_GameDataIO = nullptr;

PlayerManager& RequirePlayerManager()
{
    VELK_ASSERT(PlayerManager::GetInstance() != 0);
    return *PlayerManager::GetInstance();
}

// The Name of a player table for the log: escaped, or "nil".
std::string NameForLog(const LuaObject& player)
{
    // Name is read only when the player is a table; anything that is not a string logs as nil.
    LuaObject name = player.IsTable() ? player["Name"] : LuaObject();
    return name.IsString() ? EscapeLuaString(name.GetString()) : std::string("nil");
}

bool IsWholeNumberIn(const LuaObject& value, double low, double high)
{
    if (!value.IsNumber())
        return false;
    double n = value.GetNumber();
    // Rejects NaN, infinities, fractions and out-of-range values: for 1 to INT_MAX, 3.0 passes
    // while 3.5 and 0 fail.
    return std::isfinite(n) && std::floor(n) == n && n >= low && n <= high;
}

// What the rest of the program takes for granted of a player table; a card
// that breaks it is unusable and is kept aside rather than half loaded.
void CheckPlayerCard(const LuaObject& player)
{
    // The first failed check throws a ScriptError naming what is wrong with the card.
    auto fail = [](const char* why) { VELK_THROW(ScriptError, std::string("the card's ") + why); };
    if (!IsWholeNumberIn(player["guid"], 1, INT_MAX))
        fail("guid is not a whole number from 1 to 2147483647");
    if (!player["Name"].IsNil() && !player["Name"].IsString())
        fail("Name is not a text");
    if (!player["Options"].IsTable())
        fail("Options is not a table");
    if (!player["Game_Modes"].IsTable())
        fail("Game_Modes is not a table");
    // These three may be absent, but if present they must be tables.
    for (const char* key : {"Game_Records", "Game_Saves", "Temp_Data"})
        if (!player[key].IsNil() && !player[key].IsTable())
            fail((std::string(key) + " is not a table").c_str());
}

// A record's key in its player's Game_Records, as Lua would write it.
std::string RecordPlace(const LuaObject& key)
{
    // E.g. the key "best" gives Game_Records.best, and "two words", not a plain name, gives
    // Game_Records["two words"].
    if (key.IsString() && IsPlainLuaName(key.GetString()))
        return "Game_Records." + key.GetString();
    if (key.IsString())
        return "Game_Records[\"" + EscapeLuaString(key.GetString()) + "\"]";
    return "Game_Records[" + SettingValueText(key) + "]";
}

// Why the record cannot be filed, or empty when it can.
std::string RecordProblem(const LuaObject& table, GameRecordGuid& guid)
{
    // Checks run in order and the first failure is reported; guid is filled by ReadGameRecordGuid.
    if (!table.IsTable())
        return "is " + SettingValueText(table) + ", not a record table";
    const LuaObject value = table["gameRecordGuid"];
    if (value.IsNil())
        return "has no gameRecordGuid";
    if (!ReadGameRecordGuid(value, guid)) {
        const std::string range =
            (boost::format("not a record guid (a whole number from 0 to %1%)") % GameRecordGuid::kMaxValue).str();
        // A player's guid where the record's belongs is the likely slip of a card written by hand.
        int playerGuid = 0;
        // Only a whole-number value is tried as a player's guid.
        Player* owner = ReadWholeInt(value, playerGuid) ? RequirePlayerManager().GetPlayerObject(playerGuid) : nullptr;
        if (owner)
            return (boost::format("has gameRecordGuid = %1%, which is the guid of player %2%, %3%") %
                    SettingValueText(value) % owner->GetIndex() % range).str();
        return "has gameRecordGuid = " + SettingValueText(value) + ", " + range;
    }
    const LuaObject type = table["gameRecordType"];
    if (type.IsNil())
        return "has no gameRecordType";
    if (!type.IsString())
        return "has gameRecordType = " + SettingValueText(type) + ", not a text";
    return std::string();
}

// Files the records of one player table; a record that cannot be filed, or
// whose guid was filed already, is left out with a warning naming it and why.
int FileRecordsOfPlayer(Player* player, const char* kind, int index, std::map<int, std::string>& filedBy)
{
    GameRecordManager* manager = GameRecordManager::GetInstance();
    VELK_ASSERT(manager != 0);
    // All entries are collected first, so the walk over Game_Records finishes before any record is
    // constructed or its observers are notified.
    std::vector<std::pair<LuaObject, LuaObject>> entries;
    for (LuaTableIterator it(player->GetGameRecordsTable()); it; ++it)
        entries.emplace_back(it.GetKey(), it.GetValue());
    const std::string owner = (boost::format("%1% %2%") % kind % index).str();
    int count = 0;
    for (const auto& [key, table] : entries) {
        GameRecordGuid guid;
        const std::string problem = RecordProblem(table, guid);
        if (!problem.empty()) {
            LogWrite("WARNING: The game record %s of %s %s; it was left out.\n", RecordPlace(key).c_str(),
                     owner.c_str(), problem.c_str());
            continue;
        }
        if (manager->HasRecord(guid)) {
            // The same table reached again is skipped without a warning; only a different table
            // with a guid already filed is reported.
            if (manager->GetTableWithGuid(guid) != table) {
                auto filed = filedBy.find(guid.value);
                // filedBy knows only records filed during this load; any other holder was filed
                // earlier.
                const std::string holder = filed == filedBy.end() ? "a record filed before the cards were read"
                                                                  : "the game record " + filed->second;
                LogWrite("WARNING: The game record %s of %s has gameRecordGuid = %d, which %s already has; it was "
                         "left out.\n",
                         RecordPlace(key).c_str(), owner.c_str(), guid.value, holder.c_str());
            }
            continue;
        }
        GameRecord record(table);
        // Noted before the record's observers run, so a later duplicate can name this place.
        filedBy[guid.value] = RecordPlace(key) + " of " + owner;
        record.NotifyObservers();
        ++count;
    }
    // Counts only records newly filed here, not the skipped ones.
    return count;
}

} // namespace

std::string PlayerCardPath(const std::string& folder, int index)
{
    // A slash is added only when needed: folder "Data" or "Data/" with index 2 both give
    // "Data/Player2.card"; an empty folder gives "Player2.card".
    std::string separator = (!folder.empty() && folder.back() != '/') ? "/" : "";
    return (boost::format("%1%%2%Player%3%.card") % folder % separator % index).str();
}

bool LoadPlayerCard(LuaState state, const std::string& path, std::string& error)
{
    LuaObject player;
    // The callback checks the table and keeps it only if the check passes.
    DataFileResult result = LoadDataFile(state, path, "Player", [&](const LuaObject& table) {
        CheckPlayerCard(table);
        player = table;
    });
    switch (result) {
    case DataFileResult::Missing:
        error = "cannot open " + path;
        return false;
    case DataFileResult::Bad:
        error = path + " could not be loaded and was kept aside";
        return false;
    case DataFileResult::Loaded:
        break;
    }
    // Outside the load: a failure here is the program's, not the card's.
    LuaFunction<void>{state.GetGlobal("Player")}(player);
    return true;
}

// ---------------------------------------------------------------- GameDataIO

GameDataIO::GameDataIO() : m_Internal(std::make_unique<Internal>())
{
    // Gives Internal a pointer back to its owner.
    m_Internal->m_Owner = this;
    g_GameDataIO = this;
}

GameDataIO::~GameDataIO()
{
    if (g_GameDataIO == this)
        g_GameDataIO = nullptr;
}

GameDataIO* GameDataIO::GetInstance()
{
    return g_GameDataIO;
}

bool GameDataIO::LoadAllPlayerData(bool force)
{
    // force skips the once-only assertion, allowing a reload.
    if (!force)
        VELK_ASSERT_MSG(m_Internal->m_Loaded == false, "Player data can only be loaded once, for the time being.");
    PlayerManager& players = RequirePlayerManager();
    // Until every card is read and filed: a half-read set is never written over the cards.
    m_Internal->m_Loaded = false;
    players.LoadGameData();

    Log(2, "Loading All Player Data...\n");
    // Record guid -> the player and place it was filed from, for the warning about a second one.
    std::map<int, std::string> filedBy;
    const int count = players.GetPlayerCount();
    // Players and dummy players are numbered from 1; a missing one is skipped.
    for (int i = 1; i <= count; ++i) {
        if (Player* player = players.GetPlayer(i))
            Log(2, "\tLoaded %d records from player %d.\n", FileRecordsOfPlayer(player, "player", i, filedBy), i);
    }
    const int dummies = players.GetDummyPlayerCount();
    for (int i = 1; i <= dummies; ++i) {
        if (Player* player = players.GetDummyPlayer(i))
            Log(2, "\tLoaded %d records from dummy player %d.\n",
                FileRecordsOfPlayer(player, "dummy player", i, filedBy), i);
    }
    // Set only here: if anything throws on the way, it stays false and SaveAllPlayerData leaves
    // the cards as they are.
    m_Internal->m_Loaded = true;
    return true;
}

bool GameDataIO::SaveAllPlayerData()
{
    if (!m_Internal->m_Loaded) {
        Log(1, "Player data was not loaded; the player cards are left as they are.\n");
        // Returns true although nothing was written; the log line is the only sign.
        return true;
    }
    Log(3, "Saving All Player Data...\n");
    PlayerManager& players = RequirePlayerManager();
    LuaState state = VelkLuaState::Get();

    // Player guid -> (record guid -> record table), each record once.
    std::map<int, std::map<int, LuaObject>> marks;
    if (TopRecordsManager* top = TopRecordsManager::GetInstance()) {
        std::vector<TopRecordsList*> lists;
        top->GetLists(lists);
        for (TopRecordsList* list : lists) {
            // Only game-record lists contribute records.
            auto* gameList = dynamic_cast<TopGameRecordsList*>(list);
            if (!gameList)
                continue;
            const int count = gameList->GetNumRecords();
            for (int i = 0; i < count; ++i) {
                GameRecord record = gameList->GetRecord(i);
                LuaObject table = record.GetTable();
                int playerGuid = 0;
                // A record without a whole-number playerGuid is written to no card.
                if (ReadWholeInt(table["playerGuid"], playerGuid))
                    marks[playerGuid][record.GetGuid().value] = table;
            }
            Log(4, "\tMarked %d items from list \"%s\"\n", count, gameList->GetKey().c_str());
        }
    }

    for (const auto& [playerGuid, records] : marks) {
        Player* player = players.GetPlayerObject(playerGuid);
        // Records of a guid that is no known player are not written to any card.
        if (!player) {
            Log(1, "WARNING: Could not find player with guid = %d\n", playerGuid);
            continue;
        }
        LuaObject gameRecords = player->GetTable().CreateTable("Game_Records");
        int position = 0;
        // Positions follow ascending record guid: records 7, 3 and 9 become [1] = 3, [2] = 7, [3]
        // = 9.
        for (const auto& [recordGuid, table] : records)
            gameRecords.SetObject(++position, table);
        Log(3, "\tAssociated %d records with player {guid=%d, name=%s}\n", position, playerGuid,
            NameForLog(player->GetTable()).c_str());
    }

    const std::string folder = PlayerCardFolder(state);
    LuaObject playerTables = state.GetGlobal("Players");
    LuaFunction<void> serialize{state.GetGlobal("Serialize")};
    // The cards share a folder, so one fails as the others do: one line tells of them all.
    std::vector<int> failed;
    std::string firstPath;
    std::string firstReason;
    const int count = players.GetPlayerCount();
    for (int i = 1; i <= count; ++i) {
        std::string path = PlayerCardPath(folder, i);
        // Card i is written from Players[i], for i from 1 to the player count.
        LuaObject table = playerTables[i];
        if (!table.IsTable()) {
            // Written as it is, it would make a card that cannot be read back.
            LogWrite("WARNING: Player #%d is no player table; its card \"%s\" is left as it was.\n", i,
                     path.c_str());
            continue;
        }
        try {
            serialize(table, path, "Player ");
            Log(3, "\tSaved player #%d (\"%s\") to path \"%s\".\n", i, NameForLog(table).c_str(), path.c_str());
        } catch (const Exception& e) {
            // Broken off (see Application::WriteConfig): the cards not yet written stay as they were.
            if (ScriptInterruption::IsActive()) {
                LogWrite("Saving player #%d to \"%s\" was broken off: %s\n", i, path.c_str(), e.GetMessage().c_str());
                throw;
            }
            // Only the first failure's path and reason are kept for the one warning.
            if (failed.empty()) {
                firstPath = path;
                firstReason = e.GetMessage();
            }
            failed.push_back(i);
        }
    }
    if (failed.empty())
        return true;
    // "; players #2, #3 and #4 were not saved either"
    std::string others;
    // For failed players 1, 2, 3 and 4 this builds "#2, #3 and #4" and then "; players #2, #3 and
    // #4 were not saved either"; for 1 and 5 it gives "; player #5 was not saved either".
    for (std::size_t k = 1; k < failed.size(); ++k)
        others += (k == 1 ? "#" : k + 1 == failed.size() ? " and #" : ", #") + std::to_string(failed[k]);
    if (!others.empty())
        others = (failed.size() == 2 ? "; player " + others + " was" : "; players " + others + " were") +
                 " not saved either";
    LogWrite("WARNING: Could not save player #%d to path \"%s\": %s%s\n", failed.front(), firstPath.c_str(),
             firstReason.c_str(), others.c_str());
    // The application hears only the first failed path and its reason.
    if (Application* app = Application::GetInstance())
        app->OnSaveFailed(firstPath, firstReason);
    return false;
}

std::string PlayerCardFolder(LuaState state)
{
    LuaObject folder = state.GetGlobal("Paths")["PlayerData"];
    // An empty or missing path is an assertion, not a fallback to the current folder.
    VELK_ASSERT_MSG(folder.IsString() && !folder.GetString().empty(),
                    "Paths.PlayerData must name the folder of player cards.");
    return folder.GetString();
}

// ---------------------------------------------------------------- script functions

namespace {

GameDataIO& RequireGameDataIO()
{
    VELK_ASSERT(GameDataIO::GetInstance() != 0);
    return *GameDataIO::GetInstance();
}

// Do_LoadFile(path) -> true, or false and the reason: the card loader behind
// the player script's LoadFile.
int Script_Do_LoadFile(lua_State* L)
{
    // A path that is not a string throws a ScriptError instead of returning false.
    if (lua_type(L, 1) != LUA_TSTRING)
        VELK_THROW(ScriptError, "Do_LoadFile(path): the path must be a string.");
    LuaState state(L);
    std::string error;
    // One result on success; on failure two, false and the reason.
    if (LoadPlayerCard(state, state.Stack(1).GetString(), error)) {
        lua_pushboolean(L, 1);
        return 1;
    }
    lua_pushboolean(L, 0);
    state.PushString(error);
    return 2;
}

int Script_LoadData(lua_State*)
{
    // Called without force, so a second LoadData from a script hits the once-only assertion.
    RequireGameDataIO().LoadAllPlayerData(false);
    return 0;
}

int Script_SaveData(lua_State*)
{
    // The result is dropped; the script gets no value back and learns of a failure only from the
    // log and OnSaveFailed.
    RequireGameDataIO().SaveAllPlayerData();
    return 0;
}

// These namespace-scope objects register the three functions under the names scripts call them by.
ScriptFunctionRegistration s_Do_LoadFile(Script_Do_LoadFile, "Do_LoadFile");
ScriptFunctionRegistration s_LoadData(Script_LoadData, "LoadData");
ScriptFunctionRegistration s_SaveData(Script_SaveData, "SaveData");

} // namespace
