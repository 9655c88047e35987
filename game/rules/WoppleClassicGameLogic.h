#pragma once

#include "game/rules/WoppleOldSchoolBaseLogic.h"

#include <string>

// The plain game outside the quest: one 5x5 board ("theBoard" of
// "WoppleClassicScreenLayout"), every turn under a countdown, no level goal.
// The game-logic manager makes it directly, never by name or from a level
// table, so it has no class record of its own: scripts see the old-school
// logic's.
class WoppleClassicGameLogic : public WoppleOldSchoolBaseLogic
{
public:
    // Every turn is timed, whatever a level says.
    WoppleClassicGameLogic();

    std::string GetScreenLayoutName() const override { return "WoppleClassicScreenLayout"; }
    std::string GetNameOfGameMode() const override { return "Classic"; }
    int GetNumBoards() const override { return 1; }
    // The old-school states with the Classic ending.
    void CreateStates() override;
    // "theBoard", board 1, whose cell events come to the logic.
    void CreateBoardViews() override;
    bool IsLevelGoalMet() override { return true; }
};
