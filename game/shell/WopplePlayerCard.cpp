// The one place where a player card just read is brought into what the game
// can use. A card is the player's file: anything in it may be of the wrong
// kind, out of range or about a level the quest does not have. Nothing here
// stops the game; each repair is one "WARNING: " line saying what was found
// and what is used instead, so that nothing changes without a word.

#include "game/shell/WopplePlayer.h"

#include "engine/core/Config.h"
#include "engine/core/Exception.h"
#include "engine/core/Log.h"
#include "engine/core/LuaSerializer.h"
#include "platform/lua/LuaFunction.h"

#include <boost/format.hpp>

#include <algorithm>
#include <climits>
#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace {

// Where a value sits on the card, as Lua would name it.
std::string Place(const std::string& owner, const LuaObject& key)
{
    // A string key that is a plain Lua name gives owner.key; any other string is quoted and
    // escaped inside brackets; a key of another kind, such as a level number, goes in brackets as
    // SettingValueText writes it.
    if (key.IsString() && IsPlainLuaName(key.GetString()))
        return owner + "." + key.GetString();
    if (key.IsString())
        return owner + "[\"" + EscapeLuaString(key.GetString()) + "\"]";
    return owner + "[" + SettingValueText(key) + "]";
}

std::string Place(const std::string& owner, const char* key)
{
    // An empty owner is how TableOrNil names the card's own top-level tables, so Achievements and
    // Awards are reported by their bare names.
    if (owner.empty())
        return key;
    if (IsPlainLuaName(key))
        return owner + "." + key;
    return owner + "[\"" + EscapeLuaString(key) + "\"]";
}

// A value as the card says it; a table on one line, so that what is left out
// can be copied back from the log.
std::string CardValueText(const LuaObject& value)
{
    // Values other than tables are written as SettingValueText gives them; a table is serialized
    // with sorted keys, and one that fails to serialize is reported only as "a table".
    if (!value.IsTable())
        return SettingValueText(value);
    std::string text;
    try {
        SerializeLuaObjectToString(value, text, SERIALIZE_SORTED, value.GetState());
    } catch (const Exception&) {
        return "a table";
    }
    // Strings are written escaped: every line break is the layout's.
    std::string line;
    // Each line break, with the spaces that indent the next line, becomes one space, and a final
    // break is dropped: "{\n  a = 1,\n}" becomes "{ a = 1, }".
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n') {
            line += text[i];
            continue;
        }
        while (i + 1 < text.size() && text[i + 1] == ' ')
            ++i;
        if (i + 1 < text.size())
            line += ' ';
    }
    return line;
}

bool IsWhole(const LuaObject& value, double low, double high)
{
    if (!value.IsNumber())
        return false;
    const double n = value.GetNumber();
    // A whole number is finite, has no fraction and lies within low to high inclusive, so
    // IsWhole(v, 0, 0) accepts only zero.
    return std::isfinite(n) && std::floor(n) == n && n >= low && n <= high;
}

class CardRepair
{
public:
    // The quest levels are the whole-number keys of WoppleQuestLevels, kept sorted. For keys 1 to
    // 12, m_LevelRange becomes "a quest level from 1 to 12", naming only the ends, not any gaps.
    // With no keys it stays "a quest level", and currentLevel falls back to 1.
    CardRepair(LuaObject card, int index) : m_Card(card), m_State(card.GetState()), m_Index(index)
    {
        int level = 0;
        for (LuaTableIterator it(m_State.GetGlobal("WoppleQuestLevels")); it; ++it)
            if (ReadWholeInt(it.GetKey(), level))
                m_Levels.insert(level);
        if (!m_Levels.empty())
            m_LevelRange =
                (boost::format("a quest level from %1% to %2%") % *m_Levels.begin() % *m_Levels.rbegin()).str();
    }

    // The four repairs touch separate parts of the card; all of them use the level set made by the
    // constructor.
    void Run()
    {
        RepairOptions();
        RepairGameModes();
        RepairAchievements();
        RepairAwards();
    }

private:
    // Every repair with a replacement or removal goes through this one sentence form, naming the
    // place, the value found, what was expected and what is used now.
    void Warn(const std::string& place, const LuaObject& found, const std::string& expected, const std::string& used)
    {
        LogWrite("WARNING: On the card of player %d, %s = %s is not %s; %s.\n", m_Index, place.c_str(),
                 CardValueText(found).c_str(), expected.c_str(), used.c_str());
    }

    static std::string Using(const LuaObject& value) { return "using " + SettingValueText(value); }

    // A nil bound to the card's state; storing it under a key removes that entry.
    LuaObject Nil() const { return LuaObject(m_State); }

    LuaObject Text(const char* text) const
    {
        LuaObject value;
        value.AssignString(m_State, text);
        return value;
    }

    LuaObject Number(double n) const
    {
        LuaObject value;
        value.AssignNumber(m_State, n);
        return value;
    }

    // Keys are copied before a loop clears entries, and LeaveOutStrayMode may add the quest's
    // table to Game_Modes, so no loop walks a table while it changes.
    static std::vector<LuaObject> Keys(const LuaObject& table)
    {
        std::vector<LuaObject> keys;
        for (LuaTableIterator it(table); it; ++it)
            keys.push_back(it.GetKey());
        return keys;
    }

    // The table under the key; anything else there is left out (nil is kept).
    LuaObject TableOrNil(LuaObject owner, const std::string& ownerPlace, const char* key)
    {
        // Nil means the card has no such table, which is kept as it is; the caller gets nil back
        // for a removed value too, so it skips the table's contents.
        LuaObject value = owner[key];
        if (value.IsNil() || value.IsTable())
            return value;
        Warn(Place(ownerPlace, key), value, "a table", "it was left out");
        owner.SetObject(key, Nil());
        return LuaObject();
    }

    bool IsQuestLevel(const LuaObject& key) const
    {
        int level = 0;
        // Only a whole number that is a key of WoppleQuestLevels counts; a level string such as
        // "3" does not.
        return ReadWholeInt(key, level) && m_Levels.count(level) != 0;
    }

    void RepairOptions()
    {
        LuaObject options = m_Card["Options"];
        const LuaObject mode = options["game.mode"];
        // A missing mode is left missing; any other value that is not one of the two mode names
        // becomes the quest's mode.
        if (!mode.IsNil() && !(mode.IsString() && (mode.GetString() == "Classic" || mode.GetString() == "Vevev"))) {
            // The quest's mode: the one every table of the current mode can stand for.
            const LuaObject fallback = Text(WopplePlayer::kQuestMode);
            Warn(Place("Options", "game.mode"), mode, "\"Classic\" or \"Vevev\"", Using(fallback));
            options.SetObject("game.mode", fallback);
        }
        // The main picture is replaced by the default picture name, while a bad custom picture is
        // only removed.
        const LuaObject picture = options["player.picture"];
        if (!picture.IsNil() && !picture.IsString()) {
            const LuaObject fallback = Text("female_hs.jpg");
            Warn(Place("Options", "player.picture"), picture, "the name of a picture", Using(fallback));
            options.SetObject("player.picture", fallback);
        }
        const LuaObject custom = options["player.picture.custom"];
        if (!custom.IsNil() && !custom.IsString()) {
            Warn(Place("Options", "player.picture.custom"), custom, "the name of a picture", "it was left out");
            options.SetObject("player.picture.custom", Nil());
        }
    }

    void RepairGameModes()
    {
        LuaObject modes = m_Card["Game_Modes"];
        std::vector<LuaObject> stray;
        // Only "Classic" and the quest mode are mode tables. Unknown keys are collected and
        // handled after this loop, so a quest table that was not a table is already removed when
        // LeaveOutStrayMode makes a new one in its place.
        for (const LuaObject& key : Keys(modes)) {
            const bool known =
                key.IsString() && (key.GetString() == "Classic" || key.GetString() == WopplePlayer::kQuestMode);
            if (!known) {
                stray.push_back(key);
                continue;
            }
            LuaObject table = modes[key];
            if (!table.IsTable()) {
                Warn(Place("Game_Modes", key), table, "a table", "it was left out");
                modes.RawSetObject(key, Nil());
                continue;
            }
            RepairModeTable(table, Place("Game_Modes", key));
        }
        for (const LuaObject& key : stray)
            LeaveOutStrayMode(modes, key);
    }

    void RepairModeTable(LuaObject mode, const std::string& place)
    {
        // A currentLevel that is not a quest level becomes the first quest level: with levels 1 to
        // 12, a stored 0 or 13 becomes 1.
        const LuaObject current = mode["currentLevel"];
        if (!current.IsNil() && !IsQuestLevel(current)) {
            const LuaObject fallback = Number(m_Levels.empty() ? 1 : *m_Levels.begin());
            Warn(Place(place, "currentLevel"), current, m_LevelRange, Using(fallback));
            mode.SetObject("currentLevel", fallback);
        }
        const LuaObject last = mode["lastPlayedLevel"];
        // Besides a quest level, lastPlayedLevel may be 0, which the message gives as Classic;
        // anything else is set to 0.
        if (!last.IsNil() && !IsQuestLevel(last) && !(IsWhole(last, 0, 0))) {
            Warn(Place(place, "lastPlayedLevel"), last, "0 (Classic) or " + m_LevelRange, Using(Number(0)));
            mode.SetObject("lastPlayedLevel", Number(0));
        }
        LuaObject records = mode["LevelRecords"];
        // A missing LevelRecords stays missing. A value of the wrong kind is replaced by an empty
        // table, unlike other wrong tables, which are removed.
        if (records.IsNil())
            return;
        if (!records.IsTable()) {
            LuaObject empty;
            empty.AssignNewTable(m_State);
            Warn(Place(place, "LevelRecords"), records, "a table", "using an empty table");
            mode.SetObject("LevelRecords", empty);
            return;
        }
        const std::string recordsPlace = Place(place, "LevelRecords");
        for (const LuaObject& key : Keys(records)) {
            const LuaObject record = records[key];
            // A record under a key that is not a quest level is removed. Its whole text goes into
            // the warning so it can be restored by hand.
            if (!IsQuestLevel(key)) {
                // A record no level reads; its text stays in the log.
                LogWrite("WARNING: On the card of player %d, %s is not the record of %s; it was left out: %s\n",
                         m_Index, Place(recordsPlace, key).c_str(), m_LevelRange.c_str(),
                         CardValueText(record).c_str());
                records.RawSetObject(key, Nil());
                continue;
            }
            if (!record.IsTable()) {
                Warn(Place(recordsPlace, key), record, "a table", "it was left out");
                records.RawSetObject(key, Nil());
                continue;
            }
            RepairLevelRecord(record, Place(recordsPlace, key));
        }
    }

    void RepairLevelRecord(LuaObject record, const std::string& place)
    {
        // Each flag must be a boolean and each count a whole number from 0 to INT_MAX; anything
        // else is removed, so SecondsTaken = 12.5 or -1 is dropped rather than rounded.
        for (const char* flag : {"Completed", "SecretFound", "FullCard", "seenIntro"}) {
            const LuaObject value = record[flag];
            if (!value.IsNil() && !value.IsBoolean()) {
                Warn(Place(place, flag), value, "true or false", "it was left out");
                record.SetObject(flag, Nil());
            }
        }
        for (const char* count : {"NumberOfButterflies", "SecondsTaken"}) {
            const LuaObject value = record[count];
            if (!value.IsNil() && !IsWhole(value, 0, INT_MAX)) {
                Warn(Place(place, count), value, "a whole number from 0 to 2147483647", "it was left out");
                record.SetObject(count, Nil());
            }
        }
    }

    // A mode table the game never reads. Older versions marked a quest
    // level's introduction seen in a table named after the level's logic;
    // those marks go beside the level's record in the quest's table.
    void LeaveOutStrayMode(LuaObject modes, const LuaObject& key)
    {
        // Only a record under a quest level whose seenIntro is exactly true is carried over. The
        // quest table, its LevelRecords and the level's record are each made only when missing,
        // the quest table through the Lua function CreateGameModeTable. Nothing else in the stray
        // table is kept except in the log.
        const LuaObject table = modes[key];
        std::vector<int> moved;
        const LuaObject records = table.IsTable() ? table["LevelRecords"] : LuaObject();
        if (records.IsTable()) {
            for (int level : m_Levels) {
                const LuaObject record = records[level];
                if (!record.IsTable() || !record["seenIntro"].IsBoolean() || !record["seenIntro"].GetBoolean())
                    continue;
                // The quest table is looked up again for each level, since the first level moved
                // may have just created it.
                LuaObject quest = modes[WopplePlayer::kQuestMode];
                if (!quest.IsTable()) {
                    quest = LuaFunction<LuaObject>{m_State.GetGlobal("CreateGameModeTable")}();
                    modes.SetObject(WopplePlayer::kQuestMode, quest);
                }
                LuaObject questRecords = quest["LevelRecords"];
                if (!questRecords.IsTable())
                    questRecords = quest.CreateTable("LevelRecords");
                LuaObject questRecord = questRecords[level];
                if (!questRecord.IsTable())
                    questRecord = questRecords.CreateTable(level);
                questRecord.SetBoolean("seenIntro", true);
                moved.push_back(level);
            }
        }
        // For moved levels 3 and 5 the message reads "the introductions it marks seen (levels 3,
        // 5) are kept beside their records in Game_Modes.Vevev, the rest was left out"; the plural
        // "s" is added only for more than one.
        std::string kept = "it was left out";
        if (!moved.empty()) {
            kept = "the introductions it marks seen (level";
            kept += moved.size() > 1 ? "s" : "";
            for (std::size_t i = 0; i < moved.size(); ++i)
                kept += (i == 0 ? " " : ", ") + std::to_string(moved[i]);
            kept += ") are kept beside their records in Game_Modes.Vevev, the rest was left out";
        }
        LogWrite("WARNING: On the card of player %d, %s is no game mode's table; %s: %s\n", m_Index,
                 Place("Game_Modes", key).c_str(), kept.c_str(), CardValueText(table).c_str());
        // The stray entry is removed only after its text has been logged and its marks moved.
        modes.RawSetObject(key, Nil());
    }

    void RepairAchievements()
    {
        // An entry stays only when its key is a string naming a table in WopplePlayerStatistics.
        LuaObject achievements = TableOrNil(m_Card, "", "Achievements");
        if (achievements.IsNil())
            return;
        const LuaObject statistics = m_State.GetGlobal("WopplePlayerStatistics");
        for (const LuaObject& key : Keys(achievements)) {
            const LuaObject value = achievements[key];
            const LuaObject description = statistics.IsTable() && key.IsString() ? statistics[key] : LuaObject();
            const std::string place = Place("Achievements", key);
            if (!description.IsTable()) {
                LogWrite("WARNING: On the card of player %d, %s = %s is no statistic of the game; it was left out.\n",
                         m_Index, place.c_str(), CardValueText(value).c_str());
                achievements.RawSetObject(key, Nil());
                continue;
            }
            // The allowed range runs from initialValue to maximumValue, and a field that is not a
            // number defaults to 0 or 10000000.
            const double low = description["initialValue"].IsNumber() ? description["initialValue"].GetNumber() : 0;
            const double high =
                description["maximumValue"].IsNumber() ? description["maximumValue"].GetNumber() : 10000000;
            const std::string range = (boost::format("a whole number from %1% to %2%") % SettingValueText(Number(low)) %
                                       SettingValueText(Number(high)))
                                          .str();
            if (!value.IsNumber() || !std::isfinite(value.GetNumber())) {
                // Read again, it starts from its initial value.
                Warn(place, value, range, Using(Number(low)));
                achievements.RawSetObject(key, Number(low));
                continue;
            }
            const double n = value.GetNumber();
            // A fraction is cut toward zero and then clamped. With range 0 to 100, 150.7 becomes
            // 100 and -3.2 becomes 0; a value already whole and in range is left without a
            // warning.
            const double fixed = std::clamp(std::trunc(n), low, high);
            if (fixed != n) {
                Warn(place, value, range, Using(Number(fixed)));
                achievements.RawSetObject(key, Number(fixed));
            }
        }
    }

    // An award stays only when its key names a table in WoppleAwardsList and its value is a
    // boolean; false is kept like true.
    void RepairAwards()
    {
        LuaObject awards = TableOrNil(m_Card, "", "Awards");
        if (awards.IsNil())
            return;
        const LuaObject list = m_State.GetGlobal("WoppleAwardsList");
        for (const LuaObject& key : Keys(awards)) {
            const LuaObject value = awards[key];
            const std::string place = Place("Awards", key);
            if (!list.IsTable() || !key.IsString() || !list[key].IsTable()) {
                LogWrite("WARNING: On the card of player %d, %s = %s is no stamp of the game; it was left out.\n",
                         m_Index, place.c_str(), CardValueText(value).c_str());
                awards.RawSetObject(key, Nil());
            } else if (!value.IsBoolean()) {
                Warn(place, value, "true or false", "it was left out");
                awards.RawSetObject(key, Nil());
            }
        }
    }

    // The player's table, repaired in place; m_State is the Lua state in which new values for it
    // are made.
    LuaObject m_Card;
    LuaState m_State;
    // The player's number, used only in the warning lines.
    int m_Index;
    std::set<int> m_Levels;
    std::string m_LevelRange = "a quest level";
};

} // namespace

// Works on the player's own table, so every repair is already in place when this returns.
void WopplePlayer::RepairCard(int index)
{
    CardRepair(GetTable(), index).Run();
}
