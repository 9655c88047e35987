/*
 * Keeps quest progress in the player's Lua table: level records under Game_Modes, awards under
 * "Awards", statistics under "Achievements" and a "Rank" string. Level scores come from
 * top-records lists keyed by the player's guid, the quest mode and the level. Stars combine those
 * scores with record flags and with targets from the global "WoppleQuestLevels". Setting a
 * statistic clamps it, then checks every award in "WoppleAwardsList", grants and saves new ones,
 * and keeps the "stamps" statistic equal to the number held. The finders return nil objects for
 * missing data, while the writing paths create tables as needed.
 */
#include "game/shell/WopplePlayer.h"

#include "engine/core/Class.h"
#include "engine/core/Config.h"
#include "engine/core/Exception.h"
#include "engine/core/Log.h"
#include "engine/core/ScriptFunctionRegistration.h"
#include "engine/runtime/GameDataIO.h"
#include "engine/runtime/TopRecords.h"
#include "game/shell/WoppleScoreRecords.h"

#include <boost/format.hpp>

#include <algorithm>
#include <cinttypes>

#include <lua.hpp>

VELK_REGISTER_CLASS(WopplePlayer, "Player", nullptr, InstantiateObjectOfClass<WopplePlayer>);

namespace {

// The number of "rank.N" config entries that UpdateRank scans, rank.1 to rank.8.
constexpr int kNumRanks = 8;

// Any object's Lua state reaches the globals, so one helper serves every member.
LuaObject Global(const LuaObject& anyObject, const char* name)
{
    return anyObject.GetState().GetGlobal(name);
}

// The table under the key, made empty and stored when it is missing.
LuaObject TableIn(LuaObject owner, const char* key)
{
    LuaObject table = owner[key];
    if (table.IsNil())
        table = owner.CreateTable(key);
    return table;
}

bool IsTrue(const LuaObject& value)
{
    return value.IsBoolean() && value.GetBoolean();
}

// Returns the value when it is an integer; anything else, such as nil, gives the fallback.
int WholeOr(const LuaObject& value, int otherwise)
{
    return value.IsInteger() ? value.GetInteger() : otherwise;
}

// Treasure-box lines of a quest level: every column and row of its boxes and
// every diagonal; each needs a butterfly for the butterfly star.
int CountTreasureBoxLines(const LuaObject& levelEntry)
{
    if (!levelEntry.IsTable())
        return 0;
    LuaObject details = levelEntry["treasureBoxManagerDetails"];
    if (!details.IsTable() || !details["boxSpecifics"].IsTable())
        return 0;
    int lines = 0;
    for (LuaTableIterator it(details["boxSpecifics"]); it; ++it) {
        const LuaObject& box = it.GetValue();
        if (!it.GetKey().IsInteger() || !box.IsTable())
            continue;
        if (box["columns"].IsTable())
            lines += box["columns"].GetN();
        if (box["rows"].IsTable())
            lines += box["rows"].GetN();
        if (box["upwardDiagonal"].IsTable())
            ++lines;
        if (box["downwardDiagonal"].IsTable())
            ++lines;
    }
    return lines;
}

// The quest's level numbers, in the table's order.
std::vector<int> QuestLevelNumbers(const LuaObject& anyObject)
{
    std::vector<int> levels;
    int level = 0;
    for (LuaTableIterator it(Global(anyObject, "WoppleQuestLevels")); it; ++it)
        if (ReadWholeInt(it.GetKey(), level))
            levels.push_back(level);
    return levels;
}

// The award keys in name order: one stable order for the lists of earned awards.
std::vector<std::string> AwardKeys(const LuaObject& awards)
{
    std::vector<std::string> keys;
    for (LuaTableIterator it(awards); it; ++it)
        if (it.GetKey().IsString())
            keys.push_back(it.GetKey().GetString());
    std::sort(keys.begin(), keys.end());
    return keys;
}

} // namespace

// ---------------------------------------------------------------- level records

LuaObject WopplePlayer::FindLevelRecords() const
{
    LuaObject modes = GetTable()["Game_Modes"];
    if (!modes.IsTable() || !modes[kQuestMode].IsTable())
        return LuaObject();
    return modes[kQuestMode]["LevelRecords"];
}

LuaObject WopplePlayer::FindLevelRecord(int level) const
{
    LuaObject records = FindLevelRecords();
    if (!records.IsTable())
        return LuaObject();
    LuaObject record = records[level];
    return record.IsTable() ? record : LuaObject();
}

// Creates LevelRecords and the level's record when either is missing, so callers can set fields on
// the result directly.
LuaObject WopplePlayer::GetLevelRecordForWriting(int level)
{
    LuaObject records = TableIn(GetGameModeTable(kQuestMode), "LevelRecords");
    LuaObject record = records[level];
    if (!record.IsTable())
        record = records.CreateTable(level);
    return record;
}

unsigned WopplePlayer::GetTotalSecretsFound() const
{
    // Over the quest's levels only: a record under any other key is no key found.
    unsigned found = 0;
    for (int level : QuestLevelNumbers(GetTable()))
        if (HasFoundSecret(level))
            ++found;
    return found;
}

// ---------------------------------------------------------------- scores and stars

TopRecordsList* WopplePlayer::FindLevelList(int level) const
{
    TopRecordsManager* manager = TopRecordsManager::GetInstance();
    VELK_ASSERT(manager != 0);
    // The list key combines the player's guid, the quest mode and the level.
    return manager->FindList(PlayerLevelListKey(GetTable()["guid"].GetInteger(), kQuestMode, level));
}

std::int64_t WopplePlayer::GetBestLevelScore(int level) const
{
    TopRecordsList* list = FindLevelList(level);
    if (!list || list->GetNumRecords() == 0)
        return 0;
    // Record 0 counts as the best; its "gameScore" is truncated to 64 bits.
    return TruncateToInt64(list->GetRecord(0).GetTable()["gameScore"].GetNumber());
}

// An unused slot throws. Otherwise the result is the sum of each quest level's best score, with 0
// for an unplayed level.
std::int64_t WopplePlayer::GetTotalScore() const
{
    if (IsUnused())
        VELK_THROW(Exception, AssertionText("IsCardEmpty() == false"));
    std::int64_t total = 0;
    for (int level : QuestLevelNumbers(GetTable()))
        total += GetBestLevelScore(level);
    return total;
}

bool WopplePlayer::IsLevelCompleted(int level) const
{
    LuaObject record = FindLevelRecord(level);
    return record.IsTable() && IsTrue(record["Completed"]);
}

bool WopplePlayer::HasFoundSecret(int level) const
{
    LuaObject record = FindLevelRecord(level);
    return record.IsTable() && IsTrue(record["SecretFound"]);
}

bool WopplePlayer::GetStarStatus(int level, int star) const
{
    // star must lie in 0 to kNumStars - 1.
    if (star < 0 || star >= kNumStars)
        VELK_ASSERT(0);
    // Stars reward a finished level: an unplayed one would otherwise hold the
    // goals it asks nothing for (no butterflies, a target of 0) at once.
    if (!IsLevelCompleted(level))
        return false;
    LuaObject levelEntry = Global(GetTable(), "WoppleQuestLevels")[level];
    LuaObject record = FindLevelRecord(level);
    auto field = [&record](const char* key) { return record[key]; };
    auto levelField = [&levelEntry](const char* key) { return levelEntry.IsTable() ? levelEntry[key] : LuaObject(); };
    switch (star) {
    case STAR_SCORE: {
        // A level's "starScore" overrides DefaultStarScore. With a target of 5000, a best of 5200
        // earns the star.
        const int target = WholeOr(levelField("starScore"), Global(GetTable(), "DefaultStarScore").GetInteger());
        return GetBestLevelScore(level) >= target;
    }
    case STAR_SECRET:
        return IsTrue(field("SecretFound"));
    case STAR_TIME: {
        // A missing time reads as -1 and never earns the star. 95 seconds against a target of 120
        // earns it.
        const int seconds = WholeOr(field("SecondsTaken"), -1);
        const int target = WholeOr(levelField("starTime"), Global(GetTable(), "DefaultStarTime").GetInteger());
        return seconds != -1 && seconds <= target;
    }
    case STAR_BUTTERFLIES:
        // Needs at least one butterfly per treasure-box line: 7 lines need 7 or more.
        return WholeOr(field("NumberOfButterflies"), 0) >= CountTreasureBoxLines(levelEntry);
    case STAR_FULLCARD:
        return IsTrue(field("FullCard"));
    default:
        break;
    }
    return false;
}

// Throws on an unused slot. Counts up to kNumStars stars for each quest level.
int WopplePlayer::GetTotalStars() const
{
    if (IsUnused())
        VELK_THROW(Exception, AssertionText("IsCardEmpty() == false"));
    int stars = 0;
    for (int level : QuestLevelNumbers(GetTable()))
        for (int star = 0; star < kNumStars; ++star)
            if (GetStarStatus(level, star))
                ++stars;
    return stars;
}

bool WopplePlayer::HasPlayedLevel(int level) const
{
    // Level 0 never counts as played; for other levels, a level counts as played once its list
    // holds a record.
    if (level == 0)
        return false;
    TopRecordsList* list = FindLevelList(level);
    return list && list->GetNumRecords() > 0;
}

// ---------------------------------------------------------------- awards

bool WopplePlayer::HasAward(const std::string& awardKey) const
{
    LuaObject awards = GetTable()["Awards"];
    return awards.IsTable() && IsTrue(awards[awardKey]);
}

// Saves every player's data on each call.
void WopplePlayer::SetAward(const std::string& awardKey, bool held)
{
    TableIn(GetTable(), "Awards").SetBoolean(awardKey.c_str(), held);
    if (GameDataIO* io = GameDataIO::GetInstance())
        io->SaveAllPlayerData();
}

// requirements and requiredLevels are parallel arrays read from index 1 up to the first
// requirement that is not a string. For example, {"wins"} with {10} is met once "wins" reaches 10.
// An award with no requirements is met at once.
bool WopplePlayer::AreAwardRequirementsMet(const std::string& awardKey)
{
    LuaObject award = Global(GetTable(), "WoppleAwardsList")[awardKey];
    VELK_ASSERT_MSG(award.IsTable(), "No award \"" + awardKey + "\" in WoppleAwardsList.");
    LuaObject requirements = award["requirements"];
    LuaObject requiredLevels = award["requiredLevels"];
    bool met = true;
    for (int i = 1; requirements[i].IsString(); ++i)
        // Every statistic is read, even after a failed one, so all get their initial values.
        if (!(requiredLevels[i].GetNumber() <= static_cast<double>(GetAchievementLevel(requirements[i].GetString()))))
            met = false;
    return met;
}

// ---------------------------------------------------------------- statistics

std::int64_t WopplePlayer::GetAchievementLevel(const std::string& name)
{
    LuaObject achievements = TableIn(GetTable(), "Achievements");
    LuaObject value = achievements[name];
    if (value.IsNumber())
        return TruncateToInt64(value.GetNumber());
    LuaObject achievementDescription = Global(GetTable(), "WopplePlayerStatistics")[name];
    VELK_ASSERT(achievementDescription.IsTable());
    LuaObject initial = achievementDescription["initialValue"];
    achievements.SetObject(name.c_str(), initial);
    return TruncateToInt64(initial.GetNumber());
}

std::vector<std::string> WopplePlayer::SetAchievementLevel(const std::string& name, std::int64_t value)
{
    LuaObject achievements = TableIn(GetTable(), "Achievements");
    LuaObject description = Global(GetTable(), "WopplePlayerStatistics")[name];
    // Only an upper bound is applied: with a maximum of 100, a value of 130 is stored as 100.
    if (description.IsTable() && description["maximumValue"].IsNumber()) {
        const std::int64_t maximum = TruncateToInt64(description["maximumValue"].GetNumber());
        value = std::min(value, maximum);
    }
    achievements.SetNumber(name.c_str(), static_cast<double>(value));

    std::vector<std::string> earned;
    int stamps = 0;
    // Keys are sorted, so the earned list comes back in name order; each grant also saves.
    for (const std::string& key : AwardKeys(Global(GetTable(), "WoppleAwardsList"))) {
        if (AreAwardRequirementsMet(key) && !HasAward(key)) {
            SetAward(key, true);
            earned.push_back(key);
        }
        if (HasAward(key))
            ++stamps;
    }
    // The stamps are a statistic of their own: the stamp collector's award
    // hangs on it, and is earned in the same call as the eleventh stamp.
    if (GetAchievementLevel("stamps") != stamps)
        for (std::string& key : RaiseAchievementLevel("stamps", stamps))
            earned.push_back(std::move(key));
    return earned;
}

std::vector<std::string> WopplePlayer::RaiseAchievementLevel(const std::string& name, std::int64_t value)
{
    // Raises only when the new value is above the stored one; otherwise it returns no awards. The
    // read may first store the initial value.
    if (value > GetAchievementLevel(name))
        return SetAchievementLevel(name, value);
    return {};
}

std::vector<std::string> WopplePlayer::AddToAchievementLevel(const std::string& name, std::int64_t amount)
{
    // A negative amount lowers the statistic; only the maximum is clamped.
    return SetAchievementLevel(name, GetAchievementLevel(name) + amount);
}

// ---------------------------------------------------------------- rank

std::string WopplePlayer::UpdateRank()
{
    // Starts from rank.1's name, then scans rank.1 to rank.8, reading each threshold from
    // "rank.<name>.totalscore". The last rank, in index order, whose threshold the total reaches
    // wins. With thresholds 0, 5000 and 20000, a total of 12000 takes rank.2. An unused slot
    // throws through GetTotalScore.
    Config* config = GetConfig();
    VELK_ASSERT(config != nullptr);
    const std::int64_t total = GetTotalScore();
    std::string rank = config->Retrieve("rank.1").ToString();
    // All eight ranks: the best player is a "Legend", not stuck one below.
    for (int i = 1; i <= kNumRanks; ++i) {
        const std::string name = config->Retrieve((boost::format("rank.%1%") % i).str()).ToString();
        const Variant threshold = config->Retrieve((boost::format("rank.%1%.totalscore") % name).str());
        if (!name.empty() && threshold.IsDouble() && static_cast<double>(total) >= threshold.ToDouble())
            rank = name;
    }
    GetTable().SetString("Rank", rank);
    return rank;
}

// ---------------------------------------------------------------- script functions

namespace {

// The player index comes from the top of the stack when it is a whole number, otherwise 1; an
// argument of 2.5 gives player 1. The function returns no values to Lua.
int Script_PrintPlayerStats(lua_State* L)
{
    int index = 1;
    if (lua_gettop(L) > 0 && lua_isnumber(L, -1)) {
        const lua_Number number = lua_tonumber(L, -1);
        if (number == static_cast<lua_Number>(static_cast<int>(number)))
            index = static_cast<int>(number);
    }
    PlayerManager* players = PlayerManager::GetInstance();
    VELK_ASSERT(players != nullptr);
    auto* player = dynamic_cast<WopplePlayer*>(players->GetPlayer(index));
    if (!player || player->IsUnused()) {
        Log(2, "Player %d is an empty slot\n", index);
        return 0;
    }
    Log(2, "Player %d, best score = %" PRId64 "\n", index, player->GetTotalScore());
    Log(2, "Player %d, number of secrets = %u\n", index, player->GetTotalSecretsFound());
    return 0;
}

// Registers the function with the script layer under the name "PrintPlayerStats".
ScriptFunctionRegistration s_PrintPlayerStats(Script_PrintPlayerStats, "PrintPlayerStats");

} // namespace
