#pragma once

#include "engine/runtime/Application.h"

#include <cstdint>
#include <string>
#include <vector>

class WoppleGameLogic;
class WoppleGameLogicManager;

// The game's application: its names, its window, its configuration files and
// the game's own start-up steps.
class WoppleApp : public Application
{
public:
    // The game's name as the player sees it: window, folders, messages.
    static constexpr const char* kProductName = "Wopple Vevev";

    WoppleApp();

    void InitEngine(int argc, const char* const* argv) override;
    void SetConfigDefaults() override;
    void LoadScripts() override;
    void InitEventDataTypes() override;
    void InitGame() override;
    // A quit taken while the window was in the background ends the loop with
    // the game still on its screen, which goes only after the cards are
    // saved: a round that has ended is written first.
    void ShutdownGame() override;
    // The first failed save of a run is told to the player in the game's own
    // dialog, once: on the current screen, as soon as it shows no dialog and
    // no transition, while the game runs. Later ones are only in the log. A
    // step the player takes as it drops in goes on once it is answered.
    void OnSaveFailed(const std::string& path, const std::string& reason) override;
    void UpdateScreens() override;
    // The presses the notice kept for the screen, given back to the window's
    // queue in the next pass, once the timers have taken up again what the
    // screen paused for the notice (a map still finishing its arrival would
    // let a Play go by). Nothing while the game is ending.
    void GiveBackInput(std::vector<EventRecord> input);

    // The game's top-score lists: overall, per player slot (all games,
    // Classic, each quest level), Classic, and each quest level.
    virtual void CreateTopRecordsLists();
    // Ten records per list from the placeholder players, every start: Classic
    // 3,000 to 30,000, each quest level a tenth of its top score up to all of it.
    virtual void CreateDefaultHighScores();

    // The rules' one game-logic manager, made when a game starts (the menu,
    // the map and the developer functions call it); a second while one lives
    // is an assertion failure. The game screen owns and destroys it.
    WoppleGameLogicManager* CreateGameLogicManager();
    WoppleGameLogicManager* GetGameLogicManager() const { return m_GameLogicManager; }
    // The game screen lets go of it; another logic leaves it be.
    void ForgetGameLogicManager(const WoppleGameLogic* logic);

protected:
    // Constructs the game's screens and hands them to the screen manager, in order.
    virtual void AddScreens();

private:
    WoppleGameLogicManager* m_GameLogicManager = nullptr;
    enum class SaveFailureNotice
    {
        None,
        Pending,
        Shown,
    };
    SaveFailureNotice m_SaveFailureNotice = SaveFailureNotice::None;
    std::string m_SaveFailurePath;
    std::string m_SaveFailureReason;
    std::vector<EventRecord> m_InputToGiveBack;
    std::uint32_t m_InputGivenBackInPass = 0;

    void ShowSaveFailureNotice();

    // The splash screen, when there is one; else the window stays as it is.
    void SwitchToFirstScreen();
};
