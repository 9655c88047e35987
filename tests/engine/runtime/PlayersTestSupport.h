/*
 * Shared fixtures for player and high-score tests. PlayersFixture installs a Config, loads the
 * player scripts, points PlayerData at a scratch folder of cards and then makes five runtime
 * managers; it can destroy and remake them to mimic a restart. RecordingObserver logs record
 * notices in order, and ScoreList is a concrete top-records list ordered by gameScore that filters
 * on gameType and matches keys by name, prefix or alternate. Helpers evaluate Lua expressions, add
 * score records and count text in the cached log.
 */
#pragma once

#include "engine/core/Config.h"
#include "engine/core/Log.h"
#include "engine/runtime/GameDataIO.h"
#include "engine/runtime/GameRecords.h"
#include "engine/runtime/HighScoreManager.h"
#include "engine/runtime/PlayerManager.h"
#include "engine/runtime/TopRecords.h"
#include "platform/lua/LuaFunction.h"
#include "support/CoreFixture.h"
#include "support/Failure.h"
#include "OsTestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace playertest {

// Records every notice, in order, under the observer's name.
class RecordingObserver : public GameRecordObserver
{
public:
    // Keeps a reference to the log, which must outlive the observer.
    RecordingObserver(std::vector<std::string>& log, std::string name) : m_Log(log), m_Name(std::move(name)) {}
    void OnGameRecordAdded(uint32_t tag, GameRecordGuid guid) override
    {
        // Lines take the form "name added tag/guid", so tests compare plain strings.
        m_Log.push_back(m_Name + " added " + std::to_string(tag) + "/" + std::to_string(guid.value));
    }
    void OnGameRecordRemoved(GameRecordGuid guid) override
    {
        m_Log.push_back(m_Name + " removed " + std::to_string(guid.value));
    }

private:
    std::vector<std::string>& m_Log;
    std::string m_Name;
};

// A score list as the game makes them: best "gameScore" first, a key, and a
// record test on "gameType" ("" takes every type).
class ScoreList : public AbstractTopGameRecordsList
{
public:
    // The base gets a null first argument, ByScore as its order and the filter unchanged.
    ScoreList(std::string key, std::string gameType, Filter filter = nullptr,
              std::vector<std::string> alternateKeys = {})
        : AbstractTopGameRecordsList(nullptr, ByScore, std::move(filter)),
          alternateKeys(std::move(alternateKeys)),
          m_Key(std::move(key)),
          m_GameType(std::move(gameType))
    {
    }

    static bool ByScore(const GameRecord& a, const GameRecord& b)
    {
        // Strictly greater, so higher scores sort first and equal scores count as equivalent.
        return a.GetTable()["gameScore"].GetNumber() > b.GetTable()["gameScore"].GetNumber();
    }

    std::string GetKey() const override { return m_Key; }
    void GetAlternateKeys(std::vector<std::string>& keys) const override
    {
        keys.insert(keys.end(), alternateKeys.begin(), alternateKeys.end());
    }
    // No actors are made, so the list works without any display.
    Actor* CreateTitleActor() override { return nullptr; }
    Actor* CreateRowActor(int) override { return nullptr; }
    bool IsSkippable() const override { return false; }
    bool MatchesKey(const std::string& key) const override
    {
        // rfind at position 0 is a starts-with test; an empty prefix matches nothing rather than
        // everything.
        if (key == m_Key || (!matchPrefix.empty() && key.rfind(matchPrefix, 0) == 0))
            return true;
        for (const std::string& alternate : alternateKeys)
            if (key == alternate)
                return true;
        return false;
    }
    bool AcceptsRecord(uint32_t, const RecordFields& record) const override
    {
        const LuaObject& table = record.GetTable();
        // With a type set, a record whose gameType is missing or not a string is refused.
        return m_GameType.empty() || (table["gameType"].IsString() && table["gameType"].GetString() == m_GameType);
    }

    // Scores of the entries, best first.
    std::vector<double> Scores() const
    {
        std::vector<double> scores;
        for (const GameRecord& entry : m_Entries)
            scores.push_back(entry.GetTable()["gameScore"].GetNumber());
        return scores;
    }

    // Keys starting with this match too (empty: none).
    std::string matchPrefix;
    std::vector<std::string> alternateKeys;

private:
    std::string m_Key;
    std::string m_GameType;
};

// The player and score managers as the application makes them, over a
// folder of player cards of the test's own.
class PlayersFixture : public CoreFixture
{
protected:
    void SetUp() override
    {
        // The base fixture comes first, and the log cache is cleared so each test sees only its
        // own lines.
        CoreFixture::SetUp();
        // A fixed seed makes any rand-based choice repeat from run to run.
        std::srand(20240611);
        ClearLogCache();
        // The config is installed before any script runs; TearDown uninstalls it before freeing
        // it.
        config = std::make_unique<Config>(state);
        SetConfig(config.get());
        cards = folder / "Player Cards/";
        std::filesystem::create_directories(cards);
        // The defaults load before Player.lua, and PlayerData is set before the managers are made,
        // so they see the test's cards folder.
        VelkLuaState::DoResourceFile(state, "PlayerDefaults.lua");
        VelkLuaState::DoResourceFile(state, "Player.lua");
        state.GetGlobals().CreateTable("Paths").SetString("PlayerData", cards);
        MakeManagers();
    }

    void TearDown() override
    {
        // The managers go first, then the config is uninstalled and freed, then the base fixture.
        DestroyManagers();
        SetConfig(nullptr);
        config.reset();
        CoreFixture::TearDown();
    }

    // In the application's order of creation; destroyed in its order of deletion.
    void MakeManagers()
    {
        records = std::make_unique<GameRecordManager>();
        scores = std::make_unique<HighScoreManager>();
        players = std::make_unique<PlayerManager>();
        top = std::make_unique<TopRecordsManager>();
        io = std::make_unique<GameDataIO>();
    }

    void DestroyManagers()
    {
        // Deletion order differs from creation: io first, top last.
        io.reset();
        scores.reset();
        records.reset();
        players.reset();
        top.reset();
    }

    // A restart of the program over the same cards and settings.
    void Restart()
    {
        DestroyManagers();
        // Items still queued from the first run are dropped, so the new managers start with an
        // empty queue.
        host.queue.Clear();
        // The old run's Players and DummyPlayers tables are cleared, so the new managers do not
        // find them.
        state.GetGlobals().SetNil("Players");
        state.GetGlobals().SetNil("DummyPlayers");
        MakeManagers();
    }

    LuaObject Eval(const std::string& expression)
    {
        // One result is pushed, copied into a LuaObject and popped, which leaves the stack as it
        // was.
        VelkLuaState::LoadStringA(state, "return " + expression, 0, 1);
        LuaObject value(state, -1);
        state.Pop();
        return value;
    }

    std::string CardPath(int index) const { return PlayerCardPath(cards, index); }

    // A new score record of the player, announced to every observer.
    GameRecordGuid AddScore(int playerGuid, double score, const std::string& type = "Classic", int level = 0)
    {
        GameRecord record(0, "WoppleScoreRecord");
        LuaObject table = record.GetTable();
        table.SetInteger("playerGuid", playerGuid);
        table.SetNumber("gameScore", score);
        table.SetString("gameType", type);
        table.SetInteger("level", level);
        // Every observer is told before the record leaves scope; its guid is returned for later
        // lookups.
        record.NotifyObservers();
        return record.GetGuid();
    }

    int GuidOf(int index) { return Eval("Players[" + std::to_string(index) + "].guid").GetInteger(); }

    static std::string LogText()
    {
        std::string text;
        for (const std::string& line : GetCachedLogLines())
            text += line;
        return text;
    }

    static int CountInLog(const std::string& text)
    {
        const std::string log = LogText();
        int count = 0;
        // Searching again from at + 1 counts overlapping matches too.
        for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
            ++count;
        return count;
    }

    TempFolder folder;
    std::string cards;
    std::unique_ptr<Config> config;
    std::unique_ptr<GameRecordManager> records;
    std::unique_ptr<HighScoreManager> scores;
    std::unique_ptr<PlayerManager> players;
    std::unique_ptr<TopRecordsManager> top;
    std::unique_ptr<GameDataIO> io;
};

} // namespace playertest
