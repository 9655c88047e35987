/*
 * Sets up the Classic game: every turn has a time limit, the old-school states gain the Classic
 * ending, and the layout's single board is wired so its cell clicks, enters and leaves reach this
 * logic.
 */
#include "game/rules/WoppleClassicGameLogic.h"

#include "engine/core/Log.h"
#include "engine/ui/Actor.h"
#include "game/rules/OldSchoolEndStates.h"
#include "game/views/WoppleBoardView.h"

WoppleClassicGameLogic::WoppleClassicGameLogic()
{
    ApplyBoolProperty("timeLimitted", true);
}

void WoppleClassicGameLogic::CreateStates()
{
    WoppleOldSchoolBaseLogic::CreateStates();
    AddState(new ClassicStates::ProcessEndGame(*this), true);
}

void WoppleClassicGameLogic::CreateBoardViews()
{
    Actor* root = GetRootActor();
    auto* board = root ? dynamic_cast<WoppleBoardView*>(root->FindChild("theBoard", true)) : nullptr;
    if (!board) {
        LogWrite("WARNING: The Classic layout has no board \"theBoard\"\n");
        return;
    }
    // Board numbers count from 1, as the checked board and cell look-ups expect.
    board->boardIndex = 1;
    for (int event : {WOPPLE_CELLCLICK, WOPPLE_CELLENTER, WOPPLE_CELLLEAVE})
        board->AttachObserver(event, this);
    m_BoardViews.push_back(board);
}
