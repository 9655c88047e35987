/*
 * Extends the scoring state machine for pattern levels. Its constructor adds its own ProcessMatch
 * and a ProcessCompletedPattern state after the base states exist. ProcessMatch branches to the
 * celebration when the current match is a pattern cell and the pattern is complete. The
 * celebration hands control back to ProcessIndividualFullBoard when the completion animation ends.
 */
#include "game/rules/WopplePatternsOutputLogic.h"

#include "engine/ui/Actor.h"
#include "game/rules/WopplePattern.h"
#include "game/rules/WopplePatternsGameLogic.h"
#include "game/shell/WoppleScreen.h"
#include "game/views/WoppleCellView.h"

namespace {

// Message id given to SayGameMessage when a pattern is completed.
constexpr int kPatternCompleted = 30;
// Points per pattern cell. Example: a 12-cell pattern flashes 2400.
constexpr int kPointsPerPatternCell = 200;

} // namespace

VELK_REGISTER_CLASS(WopplePatternsOutputLogic, "WoppleOutputBaseLogic", nullptr, nullptr);

WopplePatternsOutputLogic::WopplePatternsOutputLogic(WopplePatternsGameLogic& logic)
    : WoppleOutputBaseLogic(logic), m_PatternsLogic(logic)
{
    AddState(new PatternsOutputStates::ProcessMatch(*this), true);
    AddState(new PatternsOutputStates::ProcessCompletedPattern(*this), true);
}

namespace PatternsOutputStates {

void ProcessMatch::GoToNextState()
{
    // Only the scored match that completes it: one still queued has not.
    const WoppleCellView* cell = Match();
    // A match that is not a pattern cell never triggers the check, and with no current match the
    // step goes straight to the full-board check.
    if (cell && cell->IsPatternCell() && m_Patterns.GetPatternsLogic().IsPatternComplete(false))
        m_Owner.SetState("ProcessCompletedPattern");
    else
        m_Owner.SetState("ProcessIndividualFullBoard");
}

void ProcessCompletedPattern::OnEnterState()
{
    WopplePatternsGameLogic& logic = m_Patterns.GetPatternsLogic();
    // All three sounds start at once, in this order.
    for (const char* sound : {"C_wopple.ogg", "combo.ogg", "claps.ogg"})
        logic.PlayGameSound(sound);
    const WopplePattern* pattern = logic.GetPattern();
    // A level without a pattern flashes zero points.
    const int cells = pattern ? pattern->GetNumCells() : 0;
    // The flash is centred on the screen's global rectangle. It falls back to 400, 300 when there
    // is no screen or the screen's width is zero.
    int x = 400, y = 300;
    if (WoppleScreen* screen = logic.GetTargetScreen(); screen && screen->GetWidth() > 0) {
        const Rect area = screen->GetGlobalRect();
        x = area.x + area.w / 2;
        y = area.y + area.h / 2;
    }
    logic.ShowScoreFlash(static_cast<std::int64_t>(cells) * kPointsPerPatternCell, x, y, "PinkScoreFlash");
    // The state stays here until the animation's end arrives through
    // OnPatternCompletionAnimationFinished.
    logic.StartPatternCompletionAnimation();
    logic.SayGameMessage(kPatternCompleted, nullptr, "", "", "");
}

bool ProcessCompletedPattern::OnPatternCompletionAnimationFinished(Event*)
{
    m_Owner.SetState("ProcessIndividualFullBoard");
    return true;
}

} // namespace PatternsOutputStates
