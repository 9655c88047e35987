/*
 * Starts games and reads the quest tables in the Lua global WoppleQuestLevels. A start finds
 * GameScreen and the app and refuses when either is missing or a game is already attached. It then
 * makes a manager, attaches it, has it start Classic or a quest level, and switches to GameScreen.
 * If that start throws or yields no current game, the manager is removed and deleted. A mode's
 * logic comes from a per-mode factory registry, with a built-in fallback. The debug script
 * functions set player 1's mode before starting.
 */
#include "game/shell/WoppleGameStart.h"

#include "engine/core/Class.h"
#include "engine/core/Exception.h"
#include "engine/core/Log.h"
#include "engine/core/ScriptFunctionRegistration.h"
#include "engine/runtime/PlayerManager.h"
#include "engine/ui/ScreenManager.h"
#include "game/rules/WoppleClassicGameLogic.h"
#include "game/rules/WoppleGameLogicManager.h"
#include "game/shell/WoppleApp.h"
#include "game/shell/WoppleGameScreen.h"

#include <map>
#include <memory>

namespace {

std::map<std::string, WoppleGameLogicFactory>& Factories()
{
    // A function-local static exists before its first use, even when that use is a registration
    // made during static initialization in another file.
    static std::map<std::string, WoppleGameLogicFactory> factories;
    return factories;
}

// A Classic game is made directly, never by name; a quest level is made from
// its level table, whose "class" names the mode's logic and whose other keys
// become the logic's properties.
WoppleGameLogic* MakeDefaultLogic(const std::string& mode, int level)
{
    if (mode == "Classic")
        return new WoppleClassicGameLogic();
    ClassManager* classes = ClassManager::GetInstance();
    if (!classes)
        return nullptr;
    // The whole level table goes to InstantiateObject, so its keys other than "class" become the
    // new object's properties.
    const LuaObject params = GetQuestLevel(level);
    const LuaObject className = params.IsTable() ? params["class"] : LuaObject();
    Class* c = className.IsString() ? classes->GetClass(className.GetString(), true) : nullptr;
    if (!c || !c->CanInstantiate())
        return nullptr;
    Object* object = classes->InstantiateObject(params);
    auto* logic = dynamic_cast<WoppleGameLogic*>(object);
    // An object of a class that is not a game logic is deleted, so the caller gets null either
    // way.
    if (!logic && object)
        delete object;
    return logic;
}

bool StartGame(const std::string& mode, int level, std::string* refusal)
{
    // It writes the reason only when the caller passed a pointer, and it always yields false.
    auto refuse = [&](const char* why) {
        if (refusal)
            *refusal = why;
        return false;
    };
    ScreenManager* screens = ScreenManager::GetInstance();
    auto* screen = screens ? dynamic_cast<WoppleGameScreen*>(screens->GetScreen("GameScreen")) : nullptr;
    auto* app = dynamic_cast<WoppleApp*>(Application::GetInstance());
    if (!screen || !app) {
        LogWrite("WARNING: No game screen to start a %s game on.\n", mode.c_str());
        return refuse("there is no game screen to play it on.");
    }
    // Only one game runs at a time: a manager on the app or a logic on the screen refuses the
    // start.
    if (app->GetGameLogicManager() || screen->GetGameLogic()) {
        LogWrite("WARNING: A %s game was started while another game is on.\n", mode.c_str());
        return refuse("another game is still running.");
    }
    WoppleGameLogicManager* manager = app->CreateGameLogicManager();
    screen->SetGameLogic(manager);
    // A start that fails leaves no manager behind, so the next start can run.
    auto drop = [&]() {
        screen->SetGameLogic(nullptr);
        app->ForgetGameLogicManager(manager);
        delete manager;
    };
    // On an exception the manager is dropped before rethrowing, so the caller sees the original
    // exception and no manager remains.
    try {
        if (mode == "Classic")
            manager->StartClassicGame();
        else
            manager->StartGameAtSpecificLevel(level);
    } catch (...) {
        drop();
        throw;
    }
    if (!manager->GetCurrentGame()) {
        LogWrite("WARNING: No game logic for the mode \"%s\" in this build.\n", mode.c_str());
        drop();
        return refuse("its rules are missing from this copy of the game.");
    }
    // The switch makes the screen's entry handler create the root actor and start the logic.
    screens->SwitchToScreen("GameScreen");
    return true;
}

int LengthOf(const LuaObject& list)
{
    return list.IsTable() ? list.GetTableCount() : 0;
}

// The integer-keyed table entries of the level's box specifics.
template <typename F>
int SumOverBoxes(int level, F count)
{
    // For example, two boxes with "columns" lists of 3 and 2 entries make CountTreasureBoxColumns
    // return 5.
    int sum = 0;
    const LuaObject specifics = GetTreasureBoxSpecifics(level);
    if (!specifics.IsTable())
        return 0;
    // Only integer keys with table values count; string-keyed entries and non-table values are
    // skipped.
    for (LuaTableIterator it(specifics); it; ++it)
        if (it.GetKey().IsInteger() && it.GetValue().IsTable())
            sum += count(it.GetValue());
    return sum;
}

// As the menu does before a start: the end of the round, the end-level dialog
// and the map read the records of the player's chosen mode.
void ChooseGameMode(const char* mode)
{
    // Only player 1 is set, and nothing is written without a manager or a player.
    PlayerManager* players = PlayerManager::GetInstance();
    if (Player* player = players ? players->GetCurrentPlayer(1) : nullptr)
        player->GetOptionsTable().SetString("game.mode", mode);
}

int Script_Debug_StartClassicGame(lua_State* L)
{
    return CallBoundMember(L, []() -> int {
        ChooseGameMode("Classic");
        StartClassicGame();
        return 0;
    });
}

int Script_Debug_StartQuestGame(lua_State* L)
{
    return CallBoundMember(L, [L]() -> int {
        ChooseGameMode("Vevev");
        // Only a real integer picks the level; "5" is no level.
        int level = 0;
        // 5 and 5.0 pick level 5, while 5.5 leaves 0. Level 0 then means the player's current
        // quest level.
        if (lua_gettop(L) >= 1 && lua_type(L, 1) == LUA_TNUMBER) {
            const lua_Number n = lua_tonumber(L, 1);
            if (n == static_cast<lua_Number>(static_cast<int>(n)))
                level = static_cast<int>(n);
        }
        StartQuestGameAtLevel(level ? level : GetCurrentQuestLevel());
        return 0;
    });
}

ScriptFunctionRegistration s_StartClassic(Script_Debug_StartClassicGame, "Debug_StartClassicGame");
ScriptFunctionRegistration s_StartQuest(Script_Debug_StartQuestGame, "Debug_StartQuestGame");

} // namespace

LuaObject GetQuestLevel(int level)
{
    return ObjectLuaState().GetGlobal("WoppleQuestLevels")[level];
}

LuaObject GetTreasureBoxSpecifics(int level)
{
    const LuaObject entry = GetQuestLevel(level);
    if (!entry.IsTable())
        return LuaObject();
    const LuaObject details = entry["treasureBoxManagerDetails"];
    if (!details.IsTable())
        return LuaObject();
    return details["boxSpecifics"];
}

int CountTreasureBoxColumns(int level)
{
    return SumOverBoxes(level, [](const LuaObject& box) { return LengthOf(box["columns"]); });
}

int CountTreasureBoxRows(int level)
{
    return SumOverBoxes(level, [](const LuaObject& box) { return LengthOf(box["rows"]); });
}

int CountTreasureBoxUpwardDiagonals(int level)
{
    return SumOverBoxes(level, [](const LuaObject& box) { return box["upwardDiagonal"].IsTable() ? 1 : 0; });
}

int CountTreasureBoxDownwardDiagonals(int level)
{
    return SumOverBoxes(level, [](const LuaObject& box) { return box["downwardDiagonal"].IsTable() ? 1 : 0; });
}

int GetCurrentQuestLevel()
{
    PlayerManager* players = PlayerManager::GetInstance();
    Player* player = players ? players->GetCurrentPlayer(1) : nullptr;
    // A player who never chose a mode has no mode table to ask.
    if (!player || !player->GetOptionsTable()["game.mode"].IsString())
        return 1;
    const LuaObject mode = player->GetGameModeTable("");
    // A missing or non-numeric currentLevel falls back to level 1, like a missing player or mode.
    if (!mode.IsTable() || !mode["currentLevel"].IsNumber())
        return 1;
    return mode["currentLevel"].GetInteger();
}

WoppleGameLogic* MakeWoppleGameLogic(const std::string& mode, int level)
{
    auto it = Factories().find(mode);
    // A registered but empty factory falls through to the default, like a mode never registered.
    if (it != Factories().end() && it->second)
        return it->second(level);
    return MakeDefaultLogic(mode, level);
}

WoppleGameLogicFactory SetWoppleGameLogicFactory(const std::string& mode, WoppleGameLogicFactory factory)
{
    // operator[] inserts an empty entry for a new mode, so the first replacement returns an empty
    // factory.
    WoppleGameLogicFactory old = Factories()[mode];
    Factories()[mode] = std::move(factory);
    return old;
}

bool StartClassicGame(std::string* refusal)
{
    // The level is ignored for Classic, which the manager starts through StartClassicGame.
    return StartGame("Classic", 0, refusal);
}

bool StartQuestGameAtLevel(int level, std::string* refusal)
{
    return StartGame("Vevev", level, refusal);
}
