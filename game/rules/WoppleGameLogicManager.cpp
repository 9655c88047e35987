/*
 * Keeps one mode logic at a time for the game screen and moves the player between Classic games,
 * quest levels and the map. Each start call first requires a target screen, then deletes the old
 * game at once, then makes, configures and lays out the new one through TakeNewGame; Start must be
 * called separately to begin it. Events and updates go to the current game first, unless that game
 * is being destroyed. When a level ends, OnLevelCompleted reads the action word, and
 * AdvanceToNextLevel picks one of four outcomes: the next level, an island's start on the map, the
 * finished quest, or a dialog about a locked bonus level.
 */
#include "game/rules/WoppleGameLogicManager.h"

#include "engine/core/Class.h"
#include "engine/core/Events.h"
#include "engine/core/Exception.h"
#include "engine/core/Log.h"
#include "engine/runtime/GameDataIO.h"
#include "engine/runtime/PlayerManager.h"
#include "engine/runtime/ResourceManager.h"
#include "engine/ui/Actor.h"
#include "engine/ui/ScreenManager.h"
#include "game/rules/WoppleGameEvents.h"
#include "game/shell/WoppleDialogs.h"
#include "game/shell/WoppleMapScreen.h"
#include "game/shell/WoppleGameStart.h"

#include <boost/format.hpp>

VELK_REGISTER_CLASS(WoppleGameLogicManager, "WoppleGameLogic", nullptr, InstantiateObjectOfClass<WoppleGameLogicManager>);

namespace {

std::string TargetScreenMessage(const char* operation)
{
    return (boost::format("m_TargetScreen must be set (via WoppleGameScreen::SetGameLogic) before calling "
                          "WoppleGameLogicManager::%1%.") %
            operation)
        .str();
}

// A global that is missing or is not an integer reads as 0. With BonusLevelsStartAt at 0, the next
// level (at least 1) never equals it and is never below it, so AdvanceToNextLevel always takes the
// later branches.
int GlobalInteger(const char* name)
{
    const LuaObject value = ObjectLuaState().GetGlobal(name);
    return value.IsInteger() ? value.GetInteger() : 0;
}

// A missing or non-table WoppleQuestLevels counts as zero levels, so every next level above the
// bonus start then counts as past the end.
int NumberOfQuestLevels()
{
    const LuaObject levels = ObjectLuaState().GetGlobal("WoppleQuestLevels");
    return levels.IsTable() ? levels.GetTableCount() : 0;
}

// Returns nil when there is no player 1. It also returns nil when the current mode is asked for
// (empty name) and the options hold no string "game.mode". Callers check IsTable before writing.
LuaObject CurrentGameModeTable(const std::string& mode)
{
    PlayerManager* players = PlayerManager::GetInstance();
    Player* player = players ? players->GetCurrentPlayer(1) : nullptr;
    if (!player)
        return LuaObject();
    // A player who never chose a mode has no current mode table to write.
    if (mode.empty() && !player->GetOptionsTable()["game.mode"].IsString())
        return LuaObject();
    return player->GetGameModeTable(mode);
}

} // namespace

WoppleGameLogicManager::WoppleGameLogicManager() = default;

// Any exception from stopping and deleting the game is logged as a warning and swallowed, so none
// leaves the destructor.
WoppleGameLogicManager::~WoppleGameLogicManager()
{
    try {
        DropCurrentGame();
    } catch (...) {
        LogWrite("WARNING: WoppleGameLogicManager::~WoppleGameLogicManager: %s\n", CurrentExceptionMessage().c_str());
    }
}

bool WoppleGameLogicManager::OnEvent(const EventRecord& event)
{
    // Once the manager is being destroyed it takes no event. A game already marked for deletion is
    // skipped. Only what the game leaves unhandled reaches the manager's own handlers, such as
    // OnLevelCompleted.
    if (IsBeingDestroyed())
        return false;
    if (m_CurrentGame && !m_CurrentGame->IsBeingDestroyed() && m_CurrentGame->OnEvent(event))
        return true;
    return WoppleGameLogic::OnEvent(event);
}

void WoppleGameLogicManager::Update()
{
    // TakeNewGame turned off the root actor's own updating, so this call is the one update pass
    // the game gets.
    if (m_CurrentGame && !m_CurrentGame->IsBeingDestroyed())
        m_CurrentGame->Update();
}

void WoppleGameLogicManager::Start()
{
    if (m_CurrentGame)
        m_CurrentGame->Start();
}

void WoppleGameLogicManager::Stop()
{
    if (!m_CurrentGame)
        return;
    // The pointer is cleared before the game's Stop, so nothing reached during stopping sees it as
    // current. Destroy lets it go later, unlike the immediate delete in DropCurrentGame.
    WoppleGameLogic* game = m_CurrentGame;
    m_CurrentGame = nullptr;
    game->Stop();
    game->Destroy();
}

void WoppleGameLogicManager::RecordEndedRound()
{
    if (m_CurrentGame && !m_CurrentGame->IsBeingDestroyed())
        m_CurrentGame->RecordEndedRound();
}

void WoppleGameLogicManager::DropCurrentGame()
{
    if (!m_CurrentGame)
        return;
    WoppleGameLogic* game = m_CurrentGame;
    m_CurrentGame = nullptr;
    game->Stop();
    // The game is deleted at once, so a new game can be taken within the same call.
    delete game;
}

void WoppleGameLogicManager::RequireTargetScreen(const char* operation) const
{
    // This runs before any game is dropped or made, so a call without a screen throws and leaves
    // the current game untouched.
    if (!m_TargetScreen)
        VELK_THROW(Exception, AssertionText("m_TargetScreen != 0", TargetScreenMessage(operation)));
}

void WoppleGameLogicManager::TakeNewGame(WoppleGameLogic* game, int level)
{
    // The level is stored even for a null game, so m_CurrentGame and m_CurrentLevel always change
    // together. A null game is left unconfigured.
    m_CurrentGame = game;
    m_CurrentLevel = level;
    if (!game)
        return;
    // The level is set first, so it is already in place when CreateRootActor builds the states and
    // the layout.
    game->ApplyIntegerProperty("levelNumber", level);
    game->SetTargetScreen(m_TargetScreen);
    game->CreateRootActor();
    // The game updates its own layout from the manager's update, once a pass.
    if (Actor* root = game->GetRootActor())
        root->SetUpdating(false);
}

void WoppleGameLogicManager::StartClassicGame()
{
    RequireTargetScreen("StartClassicGame");
    DropCurrentGame();
    // Level 0 marks a Classic game. RestartCurrentLevel relies on this to choose which start call
    // to repeat.
    TakeNewGame(MakeWoppleGameLogic("Classic", 0), 0);
    // Starting a Classic game resets the quest's lastPlayedLevel to 0, when the player has a
    // "Vevev" mode table.
    LuaObject vevev = CurrentGameModeTable("Vevev");
    if (vevev.IsTable())
        vevev.SetInteger("lastPlayedLevel", 0);
}

void WoppleGameLogicManager::StartGameAtSpecificLevel(int level)
{
    RequireTargetScreen("StartGameAtSpecificLevel");
    DropCurrentGame();
    TakeNewGame(MakeWoppleGameLogic("Vevev", level), level);
    // The empty name writes to whichever mode the player currently has. All player data is then
    // saved.
    LuaObject mode = CurrentGameModeTable("");
    if (mode.IsTable()) {
        mode.SetInteger("currentLevel", level);
        mode.SetInteger("lastPlayedLevel", level);
    }
    if (GameDataIO* io = GameDataIO::GetInstance())
        io->SaveAllPlayerData();
}

void WoppleGameLogicManager::RestartCurrentLevel()
{
    if (!m_CurrentGame)
        VELK_THROW(Exception, AssertionText("m_CurrentGame != 0", "WoppleGameLogicManager::RestartCurrentLevel cannot "
                                                                  "be called as there is no game to restart."));
    RequireTargetScreen("RestartCurrentLevel");
    // Both start calls leave the new game unstarted, hence the Start that follows.
    if (m_CurrentLevel != 0)
        StartGameAtSpecificLevel(m_CurrentLevel);
    else
        StartClassicGame();
    Start();
}

void WoppleGameLogicManager::ShowMap(const std::string& state)
{
    Screen* map = SwitchToMapOrMenu();
    if (map && !state.empty())
        map->SetState(state);
}

void WoppleGameLogicManager::AdvanceToNextLevel()
{
    if (!m_CurrentGame)
        VELK_THROW(Exception, AssertionText("m_CurrentGame != 0", "WoppleGameLogicManager::AdvanceToNextLevel cannot "
                                                                  "be called as there is no level to advance from."));
    RequireTargetScreen("AdvanceToNextLevel");
    // Example: with BonusLevelsStartAt at 31, finishing level 30 gives next = 31 and the map's
    // "FinishedQuest" state. Levels below 31 take the regular branch; levels above it take the
    // bonus branch.
    const int next = m_CurrentLevel + 1;
    const int bonusStart = GlobalInteger("BonusLevelsStartAt");
    if (next == bonusStart) {
        ShowMap("FinishedQuest");
        return;
    }
    // The island table is required; without it this throws.
    const LuaObject* optionalTable = TableResource::GetTableFromResource("WoppleIslands", true);
    if (!optionalTable || !optionalTable->IsTable())
        VELK_THROW(Exception, AssertionText("optionalTable"));
    const LuaObject islands = *optionalTable;

    auto startNext = [this, next]() {
        StartGameAtSpecificLevel(next);
        Start();
    };
    // Example: if island 2's islandLevels are {6, 7, 8}, finishing level 5 gives next = 6, the map
    // with island 2's sign and stars, and the "AdvanceToNewIsland" state. A regular level that
    // starts no island starts at once.
    if (next < bonusStart) {
        for (int i = 1; i <= islands.GetN(); ++i) {
            const LuaObject levels = islands[i]["islandLevels"];
            if (levels.IsTable() && levels[1].IsInteger() && levels[1].GetInteger() == next) {
                // A new island: the player starts it from the map, with it selected.
                Screen* map = SwitchToMapOrMenu();
                if (auto* chart = dynamic_cast<WoppleMapScreen*>(map)) {
                    chart->UpdateIslandSign(i);
                    chart->UpdateLevelStars(next);
                }
                if (map)
                    map->SetState("AdvanceToNewIsland");
                return;
            }
        }
        startNext();
        return;
    }
    // Past the last quest level, the map is shown with no state set.
    if (next > NumberOfQuestLevels()) {
        ShowMap("");
        return;
    }
    // An unlocked bonus level starts at once. A locked one goes on to find the island that names
    // it and explain why it is locked.
    if (WoppleMapScreen::IsLevelUnlocked(next)) {
        startNext();
        return;
    }
    // If no island names next as its bonusLevel, nothing happens and the finished game stays
    // current.
    for (int i = 1; i <= islands.GetN(); ++i) {
        const LuaObject bonus = islands[i]["bonusLevel"];
        if (!bonus.IsInteger() || bonus.GetInteger() != next)
            continue;
        const LuaObject name = islands[i]["islandName"];
        Screen* map = SwitchToMapOrMenu();
        if (auto* chart = dynamic_cast<WoppleMapScreen*>(map)) {
            // The island's own levels when it is open, else the last level of the island before it.
            const LuaObject levels = islands[i]["islandLevels"];
            const int first = levels.IsTable() && levels[1].IsInteger() ? levels[1].GetInteger() : 0;
            // When the island's first level is still locked, the map shows the previous island,
            // whose last level must be an integer for its stars to update.
            if (WoppleMapScreen::IsLevelUnlocked(first)) {
                chart->UpdateIslandSign(i);
                chart->UpdateLevelStars(first);
            } else {
                if (i <= 1)
                    VELK_THROW(Exception, AssertionText("islandNumber > 1"));
                const LuaObject before = islands[i - 1]["islandLevels"];
                chart->UpdateIslandSign(i - 1);
                if (before.IsTable() && before[before.GetN()].IsInteger())
                    chart->UpdateLevelStars(before[before.GetN()].GetInteger());
            }
        }
        ScreenManager* screens = ScreenManager::GetInstance();
        // The dialog goes on whatever screen is current after the switch: the map or the menu.
        if (Screen* shown = screens ? screens->GetCurrentScreen() : nullptr)
            shown->StartDialog(
                new WoppleHelpDialog(
                    "Bonus Level Not Unlocked",
                    (boost::format("The bonus level on %1% is still locked because you haven't found all the secret "
                                   "keys on that island.  Find all the secret keys to gain access to the bonus level.") %
                     (name.IsString() ? name.GetString() : std::string()))
                        .str()),
                false);
        return;
    }
}

bool WoppleGameLogicManager::OnLevelCompleted(Event* event)
{
    const LuaObject* data = event ? event->payload.get() : nullptr;
    // A payload that is not a string throws. An unknown word is still reported as handled, so no
    // other handler sees the event.
    if (!data || !data->IsString())
        VELK_THROW(Exception, AssertionText("eventData->GetUserData()->IsString()"));
    const std::string action = data->GetString();
    if (action == "AdvanceToNextLevel")
        AdvanceToNextLevel();
    else if (action == "RestartCurrentLevel")
        RestartCurrentLevel();
    return true;
}
