/*
 * Makes the game's score records and the lists that rank them. MakeWoppleScoreRecord writes a
 * record's player guid, level, score and game type; SeedWoppleDefaultHighScores posts such records
 * for ten placeholder players; and AddWoppleTopRecordsLists gives the manager one list per view.
 * Each list decides through AcceptsRecord, on fields read once per record, whether a record
 * belongs to it. The lists for player slots look up the slot's player on every call, so their keys
 * and the records they accept follow whoever holds the slot. WoppleScoreRow shows one ranked
 * record per row.
 */
#include "game/shell/WoppleScoreRecords.h"

#include "engine/core/Class.h"
#include "engine/core/Exception.h"
#include "engine/core/Log.h"
#include "engine/core/VelkLuaState.h"
#include "engine/runtime/PlayerManager.h"
#include "engine/ui/Label.h"

#include <boost/format.hpp>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>

// The score is stored as a double, so exact values hold only up to 2^53. Seeding uses level 0 for
// Classic records.
GameRecord MakeWoppleScoreRecord(Player* player, std::int64_t gameScore, const std::string& gameType, int level)
{
    VELK_ASSERT(player != nullptr);
    GameRecord record(0, kWoppleScoreRecordType);
    LuaObject table = record.GetTable();
    table.SetObject("playerGuid", player->GetTable()["guid"]);
    table.SetInteger("level", level);
    table.SetNumber("gameScore", static_cast<double>(gameScore));
    table.SetString("gameType", gameType);
    return record;
}

// The awards script is run before the score row script.
void LoadWoppleProgressScripts(LuaState state)
{
    VelkLuaState::DoResourceFile(state, "WoppleAwards.lua");
    VelkLuaState::DoResourceFile(state, "WoppleScoreRow.lua");
}

namespace {

// Orders by score, highest first.
bool ByGreaterScore(const GameRecord& a, const GameRecord& b)
{
    return a.GetTable()["gameScore"].GetNumber() > b.GetTable()["gameScore"].GetNumber();
}

// Only records with a positive numeric score are ranked; a zero, negative or missing score is kept
// out of every list.
bool HasPositiveScore(const GameRecord& record)
{
    LuaObject score = record.GetTable()["gameScore"];
    return score.IsNumber() && score.GetNumber() > 0;
}

// Levels come in the order the table is walked, not sorted; keys that are not whole numbers are
// skipped.
std::vector<int> QuestLevelKeys(LuaState state)
{
    std::vector<int> levels;
    int level = 0;
    for (LuaTableIterator it(state.GetGlobal("WoppleQuestLevels")); it; ++it)
        if (ReadWholeInt(it.GetKey(), level))
            levels.push_back(level);
    return levels;
}

} // namespace

// With L quest levels there are 1 + 4 × (2 + L) + 1 + L = 10 + 5L lists; 12 levels give 70. Slots
// 1 to 4 are fixed, and each slot list is made visible.
int AddWoppleTopRecordsLists(TopRecordsManager& manager, LuaState state)
{
    Class* row = ClassManager::GetInstance()->GetClass("WoppleScoreRow");
    const std::vector<int> levels = QuestLevelKeys(state);
    int count = 0;
    auto add = [&manager, &count](TopRecordsList* list) {
        manager.AddList(list);
        ++count;
    };
    add(new TopWoppleOverallRecordsList("High Scores", row, ByGreaterScore, HasPositiveScore));
    for (int player = 1; player <= 4; ++player) {
        add(new TopWopplePlayerRecordsList(player, "%1%'s Top Scores", row, ByGreaterScore, HasPositiveScore, false));
        add(new TopWopplePlayerGameTypeRecordsList(player, "Classic", "%1%'s Top %2% Scores", row, ByGreaterScore,
                                                   HasPositiveScore, false));
        for (int level : levels)
            add(new TopWopplePlayerGameTypeLevelRecordsList(level, player, "Vevev",
                                                            "%1%'s Top %2% Scores for Level %3%", row,
                                                            ByGreaterScore, HasPositiveScore, false));
    }
    add(new TopWoppleGameTypeRecordsList("Classic", "Top Classic Scores", row, ByGreaterScore, HasPositiveScore));
    for (int level : levels)
        add(new TopWoppleGameTypeLevelRecordsList(level, "Vevev", "Top %1% Scores for Level %2%", row,
                                                  ByGreaterScore, HasPositiveScore));
    Log(2, "WoppleApp::CreateTopRecordsLists: %d top-score lists\n", count);
    return count;
}

// Each of the ten placeholders m gets a Classic score of 30000 × m / 10 (3000 to 30000) at level
// 0. It also gets, for each array entry n of WoppleQuestLevels, a Vevev score of best × m / 10, so
// a topScore of 50000 gives placeholder 3 the score 15000. The count is 10 × (1 + numLevels).
int SeedWoppleDefaultHighScores(PlayerManager& players, LuaState state)
{
    LuaObject levels = state.GetGlobal("WoppleQuestLevels");
    const int numLevels = levels.IsTable() ? levels.GetN() : 0;
    LuaObject defaultTop = state.GetGlobal("DefaultTopScore");
    int count = 0;
    for (int m = 1; m <= 10; ++m) {
        Player* dummy = players.GetDummyPlayer(m);
        VELK_ASSERT_MSG(dummy != nullptr, "The placeholder players must be loaded before the default high scores.");
        MakeWoppleScoreRecord(dummy, 30000LL * m / 10, "Classic", 0).NotifyObservers();
        ++count;
        for (int n = 1; n <= numLevels; ++n) {
            LuaObject entry = levels[n];
            LuaObject top = entry.IsTable() ? entry["topScore"] : LuaObject();
            // The level's topScore is used only when it is an integer; otherwise DefaultTopScore
            // is used.
            const std::int64_t best = TruncateToInt64((top.IsInteger() ? top : defaultTop).GetNumber());
            MakeWoppleScoreRecord(dummy, best * m / 10, "Vevev", n).NotifyObservers();
            ++count;
        }
    }
    Log(2, "WoppleApp::CreateDefaultHighScores: %d records seeded, Classic from %d down to %d\n", count, 30000,
        3000);
    return count;
}

// NaN gives 0, values at or beyond ±2^63 give the nearest limit, and the rest are cut toward zero,
// so 2.9 gives 2 and -2.9 gives -2.
std::int64_t TruncateToInt64(double value)
{
    if (std::isnan(value))
        return 0;
    // 2^63 itself does not fit; doubles below it do.
    if (value >= 9223372036854775808.0)
        return std::numeric_limits<std::int64_t>::max();
    if (value <= -9223372036854775808.0)
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(value);
}

// For -1234567 the digits are "1234567"; commas go before positions 1 and 4, where the digits left
// over are a multiple of three, giving "-1,234,567".
std::string FormatInt64WithCommas(std::int64_t value)
{
    // Through the unsigned magnitude, so that the smallest value has one too.
    std::uint64_t magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    std::string digits = std::to_string(magnitude);
    std::string text;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            text += ',';
        text += digits[i];
    }
    return value < 0 ? "-" + text : text;
}

// The guid as text, such as "'guid=7'", put in the place of a player's name to make a key that
// does not change when the player is renamed.
std::string PlayerFilterText(int playerGuid)
{
    return (boost::format("'guid=%1%'") % playerGuid).str();
}

// Gives the same text as a slot's level list key: guid 7, "Vevev", level 3 give "'guid=7''s Top
// Vevev Scores for Level 3".
std::string PlayerLevelListKey(int playerGuid, const std::string& gameType, int level)
{
    return (boost::format("%1%'s Top %2% Scores for Level %3%") % PlayerFilterText(playerGuid) % gameType % level).str();
}

namespace {

// The record's fields come from RecordFields, which reads each once for all
// the lists a record is offered to.
bool IsGameType(const RecordFields& record, const std::string& gameType)
{
    // False when the record has no string game type.
    const std::string* type = record.GetString("gameType");
    return type && *type == gameType;
}

bool IsLevel(const RecordFields& record, int level)
{
    // The level is read as a whole number and compared with the list's level.
    const std::optional<double> value = record.GetInteger("level");
    return value && *value == level;
}

} // namespace

// ---------------------------------------------------------------- shared

Actor* TopWoppleRecordsList::CreateTitleActor()
{
    // The title label shows the list's current key.
    return Label::CreateWithText("TopRecordsTitleLabel", PlainLabelText(GetKey()));
}

// The row is held by the unique_ptr until its type has been checked, then released and returned.
// The index counts from 0.
Actor* TopWoppleRecordsList::CreateRowActor(int index)
{
    VELK_ASSERT(m_RowClass != nullptr);
    LuaObject params;
    params.AssignNewTable(VelkLuaState::Get());
    std::unique_ptr<Object> object(m_RowClass->Instantiate(params));
    auto* row = dynamic_cast<WoppleScoreRow*>(object.get());
    VELK_ASSERT_MSG(row != nullptr, "The row class of a score list must be a WoppleScoreRow.");
    object.release();
    row->SetIndex(index);
    row->SetRecord(GetRecord(index));
    return row;
}

// ---------------------------------------------------------------- overall

TopWoppleOverallRecordsList::TopWoppleOverallRecordsList(std::string title, Class* rowClass, Comparison comparison,
                                                         Filter extraFilter)
    : TopWoppleRecordsList(rowClass, std::move(comparison), std::move(extraFilter)), m_Title(std::move(title))
{
}

// Accepts every record offered, whatever its game type or level.
bool TopWoppleOverallRecordsList::AcceptsRecord(uint32_t, const RecordFields&) const
{
    return true;
}

// ---------------------------------------------------------------- game type

TopWoppleGameTypeRecordsList::TopWoppleGameTypeRecordsList(std::string gameType, std::string title, Class* rowClass,
                                                           Comparison comparison, Filter extraFilter)
    : TopWoppleRecordsList(rowClass, std::move(comparison), std::move(extraFilter)),
      m_GameType(std::move(gameType)),
      m_Title(std::move(title))
{
}

// This list's key is its fixed title.
std::string TopWoppleGameTypeRecordsList::GetKey() const
{
    return m_Title;
}

bool TopWoppleGameTypeRecordsList::AcceptsRecord(uint32_t, const RecordFields& record) const
{
    return IsGameType(record, m_GameType);
}

TopWoppleGameTypeLevelRecordsList::TopWoppleGameTypeLevelRecordsList(int level, std::string gameType,
                                                                     std::string titleFormat, Class* rowClass,
                                                                     Comparison comparison, Filter extraFilter)
    : TopWoppleGameTypeRecordsList(std::move(gameType), std::move(titleFormat), rowClass, std::move(comparison),
                                   std::move(extraFilter)),
      m_Level(level)
{
}

// The title format is filled with the game type and the level: "Top %1% Scores for Level %2%" with
// "Vevev" and 3 gives "Top Vevev Scores for Level 3".
std::string TopWoppleGameTypeLevelRecordsList::GetKey() const
{
    return (boost::format(m_Title) % m_GameType % m_Level).str();
}

// Both the level and the game type must match.
bool TopWoppleGameTypeLevelRecordsList::AcceptsRecord(uint32_t, const RecordFields& record) const
{
    return IsLevel(record, m_Level) && IsGameType(record, m_GameType);
}

// ---------------------------------------------------------------- player

TopWopplePlayerRecordsList::TopWopplePlayerRecordsList(int playerIndex, std::string titleFormat, Class* rowClass,
                                                       Comparison comparison, Filter extraFilter, bool hidden)
    : TopWoppleRecordsList(rowClass, std::move(comparison), std::move(extraFilter)),
      m_PlayerIndex(playerIndex),
      m_TitleFormat(std::move(titleFormat)),
      m_Hidden(hidden)
{
}

// Null when there is no manager, no player at the index, or the slot is unused.
Player* TopWopplePlayerRecordsList::GetSlotPlayer() const
{
    PlayerManager* players = PlayerManager::GetInstance();
    Player* player = players ? players->GetPlayer(m_PlayerIndex) : nullptr;
    return player && !player->IsUnused() ? player : nullptr;
}

std::string TopWopplePlayerRecordsList::FillTitle(const std::string& player) const
{
    return (boost::format(m_TitleFormat) % player).str();
}

// The key is built from the player's name, which is empty for an empty slot or a name that is not
// a string, giving "'s Top Scores".
std::string TopWopplePlayerRecordsList::GetKey() const
{
    Player* player = GetSlotPlayer();
    LuaObject name = player ? player->GetTable()["Name"] : LuaObject();
    return FillTitle(name.IsString() ? name.GetString() : std::string());
}

// Adds the guid form of the key for an occupied slot, and nothing for an empty one.
void TopWopplePlayerRecordsList::GetAlternateKeys(std::vector<std::string>& keys) const
{
    if (Player* player = GetSlotPlayer())
        keys.push_back(FillTitle(PlayerFilterText(player->GetTable()["guid"].GetInteger())));
}

// A list is skipped while hidden or while its slot is empty.
bool TopWopplePlayerRecordsList::IsSkippable() const
{
    return m_Hidden || GetSlotPlayer() == nullptr;
}

// Either form of the key matches, the one built from the name or the one built from the guid; an
// empty slot matches nothing.
bool TopWopplePlayerRecordsList::MatchesKey(const std::string& key) const
{
    Player* player = GetSlotPlayer();
    if (!player)
        return false;
    return key == GetKey() || key == FillTitle(PlayerFilterText(player->GetTable()["guid"].GetInteger()));
}

// A record belongs to the slot when its playerGuid equals the guid of the player holding the slot
// now.
bool TopWopplePlayerRecordsList::IsPlayersRecord(const RecordFields& record) const
{
    Player* player = GetSlotPlayer();
    if (!player)
        return false;
    const std::optional<double> guid = record.GetInteger("playerGuid");
    return guid && *guid == player->GetTable()["guid"].GetNumber();
}

bool TopWopplePlayerRecordsList::AcceptsRecord(uint32_t, const RecordFields& record) const
{
    // A record without a game type is left to the overall list.
    return record.GetString("gameType") != nullptr && IsPlayersRecord(record);
}

TopWopplePlayerGameTypeRecordsList::TopWopplePlayerGameTypeRecordsList(int playerIndex, std::string gameType,
                                                                       std::string titleFormat, Class* rowClass,
                                                                       Comparison comparison, Filter extraFilter,
                                                                       bool hidden)
    : TopWopplePlayerRecordsList(playerIndex, std::move(titleFormat), rowClass, std::move(comparison),
                                 std::move(extraFilter), hidden),
      m_GameType(std::move(gameType))
{
}

// The game type fills %2%, so "%1%'s Top %2% Scores" with "Classic" gives "<name>'s Top Classic
// Scores".
std::string TopWopplePlayerGameTypeRecordsList::FillTitle(const std::string& player) const
{
    return (boost::format(m_TitleFormat) % player % m_GameType).str();
}

bool TopWopplePlayerGameTypeRecordsList::IsGameTypeRecord(const RecordFields& record) const
{
    return IsGameType(record, m_GameType);
}

bool TopWopplePlayerGameTypeRecordsList::AcceptsRecord(uint32_t, const RecordFields& record) const
{
    return IsGameTypeRecord(record) && IsPlayersRecord(record);
}

TopWopplePlayerGameTypeLevelRecordsList::TopWopplePlayerGameTypeLevelRecordsList(
    int level, int playerIndex, std::string gameType, std::string titleFormat, Class* rowClass, Comparison comparison,
    Filter extraFilter, bool hidden)
    : TopWopplePlayerGameTypeRecordsList(playerIndex, std::move(gameType), std::move(titleFormat), rowClass,
                                         std::move(comparison), std::move(extraFilter), hidden),
      m_Level(level)
{
}

// Unlike the other slot lists, this key uses the guid form, not the name, and matches
// PlayerLevelListKey for the same guid, game type and level.
std::string TopWopplePlayerGameTypeLevelRecordsList::GetKey() const
{
    Player* player = GetSlotPlayer();
    const std::string filter = player ? PlayerFilterText(player->GetTable()["guid"].GetInteger()) : std::string();
    return (boost::format(m_TitleFormat) % filter % m_GameType % m_Level).str();
}

// Only the guid-based key matches, and only while the slot is occupied.
bool TopWopplePlayerGameTypeLevelRecordsList::MatchesKey(const std::string& key) const
{
    return GetSlotPlayer() != nullptr && key == GetKey();
}

// Level, game type and player must all match.
bool TopWopplePlayerGameTypeLevelRecordsList::AcceptsRecord(uint32_t, const RecordFields& record) const
{
    return IsLevel(record, m_Level) && IsGameTypeRecord(record) && IsPlayersRecord(record);
}

// ---------------------------------------------------------------- row

VELK_REGISTER_CLASS(WoppleScoreRow, "GameRecordRow", nullptr, InstantiateObjectOfClass<WoppleScoreRow>);

// Each row is 300 by 30 with four labels, each added under its own name.
WoppleScoreRow::WoppleScoreRow()
{
    SetSize(300, 30);
    m_IndexLabel = Label::Create("TopScores_IndexLabel");
    AddChild(m_IndexLabel, "TopScores_IndexLabel");
    m_PlayerNameLabel = Label::Create("TopScores_PlayerNameLabel");
    AddChild(m_PlayerNameLabel, "TopScores_PlayerNameLabel");
    m_GameScoreLabel = Label::Create("TopScores_GameScoreLabel");
    AddChild(m_GameScoreLabel, "TopScores_GameScoreLabel");
    m_GameTypeLabel = Label::Create("TopScores_GameTypeLabel");
    AddChild(m_GameTypeLabel, "TopScores_GameTypeLabel");
}

WoppleScoreRow::~WoppleScoreRow() = default;

void WoppleScoreRow::SetIndex(int index)
{
    // Shown counting from 1, so the row at index 0 reads "1".
    m_IndexLabel->SetText((boost::format("%1%") % (index + 1)).str(), true);
}

// The name stays empty when the guid is missing or not a whole number, or when no player has that
// guid. A score that is not a number is shown as 0, and any other score is cut to a whole number
// and written with commas.
void WoppleScoreRow::SetRecord(const GameRecord& entry)
{
    LuaObject table = entry.GetTable();
    std::string name;
    int guid = 0;
    PlayerManager* players = PlayerManager::GetInstance();
    // A record can outlive its player (a cleared slot): it shows no name.
    if (players && ReadWholeInt(table["playerGuid"], guid))
        if (Player* player = players->GetPlayerObject(guid)) {
            LuaObject playerName = player->GetTable()["Name"];
            if (playerName.IsString())
                name = playerName.GetString();
        }
    m_PlayerNameLabel->SetText(PlainLabelText(name), true);
    LuaObject score = table["gameScore"];
    m_GameScoreLabel->SetText(FormatInt64WithCommas(score.IsNumber() ? TruncateToInt64(score.GetNumber()) : 0), true);
}
