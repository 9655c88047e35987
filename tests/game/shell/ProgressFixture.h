/*
 * Starts the real game headless for each test, in a scratch folder of its own. SetUp seeds
 * `std::rand`, points the XDG variables into that folder, moves to the data folder's parent,
 * clears the log cache, then starts the engine and then the game, keeping the player and
 * top-records singletons. The helpers name players through Lua, announce finished games so the
 * lists take them in, and read a list's scores back. TearDown destroys the application before it
 * restores the working folder and deletes the scratch folder.
 */
#pragma once

#include "engine/core/Log.h"
#include "engine/core/VelkLuaState.h"
#include "engine/runtime/GameRecords.h"
#include "engine/runtime/PlayerManager.h"
#include "engine/runtime/TopRecords.h"
#include "game/shell/GameTestSupport.h"
#include "game/shell/WoppleApp.h"
#include "game/shell/WopplePlayer.h"
#include "game/shell/WoppleScoreRecords.h"
#include "support/TestFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <memory>
#include <string>

namespace progresstest {

// The game started headless as the program starts it (engine, then game),
// over folders of the test's own.
class ProgressFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fixed seed makes every `std::rand` draw repeat from one run to the next.
        std::srand(20261210);
        root = TestScratchFolder("wopple-progress");
        // Clears what an earlier run left in the same scratch folder.
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
        setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", root.c_str(), 1);
        previous = std::filesystem::current_path();
        // "--nopkg" reads the data folder beside the current folder.
        std::filesystem::current_path(std::filesystem::path(VELK_GAME_DATA_DIR).parent_path());
        // Starts `LogText` empty for this test while no log file is set yet.
        ClearLogCache();
        app = std::make_unique<WoppleApp>();
        const std::string program = (root / "Wopple2").string();
        const char* args[] = {program.c_str(), "--multiapp", "--keepcwd", "--nopkg"};
        // The count must match the four entries of `args`.
        app->InitEngine(4, args);
        app->InitGame();
        players = PlayerManager::GetInstance();
        lists = TopRecordsManager::GetInstance();
    }

    void TearDown() override
    {
        // The application goes first, while its folders and working folder still exist.
        app.reset();
        SetLogFilePath("");
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(root);
    }

    void Lua(const std::string& code) { VelkLuaState::LoadStringA(app->GetLuaState(), code, 0, 0); }

    // The card player of the slot, named so that it is no longer empty.
    WopplePlayer* NamedPlayer(int index, const std::string& name)
    {
        // The name is pasted into Lua source between single quotes, so it must not contain one.
        Lua("Players[" + std::to_string(index) + "].Name = '" + name + "'");
        auto* player = dynamic_cast<WopplePlayer*>(players->GetPlayer(index));
        EXPECT_NE(player, nullptr);
        return player;
    }

    static int GuidOf(Player* player) { return player->GetTable()["guid"].GetInteger(); }

    // A finished game of the player, announced to the lists.
    static GameRecordGuid AddScore(Player* player, std::int64_t score, const std::string& type = "Vevev", int level = 1)
    {
        GameRecord record = MakeWoppleScoreRecord(player, score, type, level);
        // Only this notification puts the game into the lists that `Scores` reads.
        record.NotifyObservers();
        return record.GetGuid();
    }

    // Scores of a list's entries, best first.
    std::vector<double> Scores(const std::string& key)
    {
        std::vector<double> scores;
        TopRecordsList* list = lists->GetList(key);
        for (int i = 0; i < list->GetNumRecords(); ++i)
            scores.push_back(list->GetRecord(i).GetTable()["gameScore"].GetNumber());
        return scores;
    }

    static std::string LogText() { return gametest::LogText(); }

    std::filesystem::path root;
    std::filesystem::path previous;
    std::unique_ptr<WoppleApp> app;
    PlayerManager* players = nullptr;
    TopRecordsManager* lists = nullptr;
};

} // namespace progresstest
