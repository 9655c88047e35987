/*
 * The match phase of an old-school spin, as states the logic switches between by name.
 * CreateMatchState builds four of them, and CellWait starts a participant's wait for a cell,
 * forwarding cell and countdown events to the participant logic, whose answers return as actions.
 * WaitForMatch waits for a selectable cell, or moves to NoMatches or WaitForOutputCompletion when
 * none is left. ProcessMatch counts and scores the chosen cell, marks its board's column as used,
 * and one timer pass later moves to ProcessPirateOrTreasure. RouteMatch picks the joker path from
 * the chosen cell, and WaitForOutputCompletion holds until scoring is idle; the logic's
 * matchesThisSpin and chosen cell carry through all of them.
 */
#include "game/rules/OldSchoolMatchStates.h"

#include "engine/core/CoreHost.h"
#include "engine/core/Exception.h"
#include "engine/core/Log.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/PlayerManager.h"
#include "engine/ui/Actor.h"
#include "engine/ui/Dialog.h"
#include "game/rules/OldSchoolSpinStates.h"
#include "game/rules/WoppleCellLookup.h"
#include "game/rules/WoppleGameMessages.h"
#include "game/rules/WoppleOldSchoolBaseLogic.h"
#include <memory>
#include "game/rules/WoppleLevelSetup.h"
#include "game/views/WoppleAnimation.h"
#include "engine/runtime/Image.h"
#include "game/rules/WoppleParticipantLogic.h"
#include "game/shell/WoppleGameScreen.h"
#include "game/shell/WopplePlayer.h"
#include "game/shell/WoppleScreen.h"
#include "game/views/WoppleBoardView.h"
#include "game/views/WoppleBonusTimer.h"
#include "game/views/WoppleCellView.h"
#include "game/views/WopplePowerupView.h"
#include "game/views/WoppleWheelProgressOverlay.h"
#include "game/views/WoppleWheelSetView.h"
#include "game/views/WoppleWheelView.h"

#include <boost/format.hpp>

namespace OldSchoolStates {

namespace {

// Set as the match's points before ApplyCellSpecials runs; the score flash reads GetMatchPoints
// back afterwards and adds any active bonus-timer score.
constexpr int kMatchPoints = 200;

void Say(WoppleOldSchoolBaseLogic& logic, const char* message)
{
    logic.SayGameMessage(WoppleGameMessages::GetMessageId(message), nullptr, "", "", "");
}

// Only levels 0 and 1 get the walkthrough pointers and the first-match message.
bool IsWalkthroughLevel(const WoppleOldSchoolBaseLogic& logic)
{
    return logic.levelNumber == 0 || logic.levelNumber == 1;
}

// The board's index among the game's boards, from the cell's board view.
int BoardIndexOf(const WoppleOldSchoolBaseLogic& logic, const WoppleCellView& cell)
{
    // Boards are numbered from 1 to GetNumBoards; 0 means no board view matched the cell's, and
    // callers treat 0 as no board.
    for (int b = 1; b <= logic.GetNumBoards(); ++b)
        if (logic.GetBoardView(b) == cell.boardView)
            return b;
    return 0;
}

} // namespace

// Returns a new state for one of the four match names, or nullptr for any other name.
State* CreateMatchState(WoppleOldSchoolBaseLogic& owner, const std::string& name)
{
    if (name == "WaitForMatch")
        return new WaitForMatch(owner);
    if (name == "ProcessMatch")
        return new ProcessMatch(owner);
    if (name == "RouteMatch")
        return new RouteMatch(owner);
    if (name == "WaitForOutputCompletion")
        return new WaitForOutputCompletion(owner);
    return nullptr;
}

// ---------------------------------------------------------------- CellWait

void CellWait::BeginWaiting(bool quietOnVisionsFirstTurn)
{
    // Asks the participant for the state of this name; OnEvent later asserts that the participant
    // logic's state name matches it.
    m_Owner.RequestOfParticipant(m_Name);
    const int vision = m_Owner.GetWoppleVisionTurns();
    // The vision sound plays only before the spin's first match, and is skipped at exactly 5
    // vision turns when quietOnVisionsFirstTurn is set: WaitForMatch passes true, so 5 turns stays
    // quiet and 4 plays.
    if (vision != 0 && !(quietOnVisionsFirstTurn && vision == 5) && m_Owner.matchesThisSpin == 0) {
        m_Owner.PlayGameSound("ahquick.ogg");
        if (WopplePowerupView* bar = m_Owner.GetPowerupView(-1))
            bar->BurstPowerup("woppleVision");
    }
    // Only participant 0 gets clickable cells; other participants answer through their logic.
    if (m_Owner.GetCurrentParticipant() == 0)
        m_Owner.EnableCellButtons(true);
    m_Owner.PauseBonusTimer(false);
    // A new countdown of timePerTurn starts only when none is running; one paused by OnCellClicked
    // resumes with the time it had left.
    if (m_Owner.timeLimitted) {
        if (!m_Owner.IsCountdownRunning()) {
            m_Owner.SetCountdown(m_Owner.timePerTurn);
            m_Owner.StartCountdown();
        } else {
            m_Owner.ResumeCountdown();
        }
    }
}

bool CellWait::OnEvent(const EventRecord& event)
{
    switch (event.type) {
    // These four events go to the participant logic, which answers through OnParticipantAction;
    // with no participant logic they are left unhandled.
    case WOPPLE_CELLCLICK:
    case WOPPLE_COUNTDOWNFINISHED:
    case WOPPLE_CELLENTER:
    case WOPPLE_CELLLEAVE:
        if (Object* partLogic = m_Owner.GetParticipantLogic()) {
            AssertNamed(partLogic->GetStateName() == m_Name, "partLogic->GetStateName()", m_Name,
                        partLogic->GetStateName());
            // The qualified call runs Object's OnEvent directly, skipping any override in the
            // participant logic's own class.
            return partLogic->Object::OnEvent(event);
        }
        return false;
    default:
        return Base::OnEvent(event);
    }
}

bool CellWait::OnParticipantAction(Event* event)
{
    // The motive must name this state and the action picks the handler; cellSelectionData is read
    // only from a table payload, and the three cell actions require it to be a table.
    const std::string motive = PayloadString(event, "motive");
    const std::string action = PayloadString(event, "action");
    AssertNamed(motive == m_Name, "motive", m_Name);
    const LuaObject cellSelectionData =
        event && event->payload && event->payload->IsTable() ? (*event->payload)["cellSelectionData"] : LuaObject();
    if (action == "cell clicked") {
        VELK_ASSERT(cellSelectionData.IsTable());
        OnCellClicked(cellSelectionData);
    } else if (action == "cell entered") {
        VELK_ASSERT(cellSelectionData.IsTable());
        m_Owner.HiliteWheelForCell(cellSelectionData);
    } else if (action == "cell left") {
        VELK_ASSERT(cellSelectionData.IsTable());
        m_Owner.UnhiliteWheelForCell(cellSelectionData);
    } else if (action == "timer expired") {
        OnTimeRanOut();
    } else {
        // An unknown action fails the assertion, yet the event still counts as handled.
        VELK_ASSERT_MSG(false,
                        (boost::format("Unknown action=\"%1%\", motive=\"%2%\"") % action % motive).str());
    }
    return true;
}

void CellWait::OnCellClicked(const LuaObject& cellData)
{
    // A cell AcceptClickedCell refuses gets a bonk, and the wait and countdown go on untouched.
    WoppleCellView* cell = AcceptClickedCell(m_Owner.GetBoardViews(), cellData);
    if (!cell) {
        m_Owner.PlayGameSound("C_bonk.ogg");
        return;
    }
    m_Owner.SetChosenCell(cell);
    // Pausing keeps the time left, so the next BeginWaiting in this spin resumes rather than
    // restarts it.
    m_Owner.PauseCountdown();
    OnCellChosen();
}

// ---------------------------------------------------------------- WaitForMatch

void WaitForMatch::OnEnterState()
{
    // False means no cell can be chosen on any board.
    if (!m_Owner.UpdateSelectableCells()) {
        m_Owner.StopCountdown();
        // A spin with nothing to match is still a turn of its own: the sign shows
        // its whole time, not what the last turn left over.
        if (m_Owner.timeLimitted && m_Owner.matchesThisSpin == 0)
            m_Owner.SetCountdown(m_Owner.timePerTurn);
        // With no match this spin the turn went unused, so NoMatches; after one or more, the
        // matches still being scored must finish first.
        m_Owner.SetState(m_Owner.matchesThisSpin == 0 ? "NoMatches" : "WaitForOutputCompletion");
        return;
    }
    // True keeps the vision sound quiet when vision turns stand at 5.
    BeginWaiting(true);
    if (WoppleScreen* screen = m_Owner.GetTargetScreen(); screen && IsWalkthroughLevel(m_Owner))
        screen->PointOutNoButtonOneThing("gameWalkthrough", "match");
}

void WaitForMatch::OnExitState()
{
    WoppleScreen* screen = m_Owner.GetTargetScreen();
    // Closes and marks the pointer only while the tip is not yet marked shown.
    if (screen && IsWalkthroughLevel(m_Owner) && !screen->IsTipShown("gameWalkthrough", "match")) {
        screen->ClosePointOut("gameWalkthrough", "match");
        screen->MarkTipShown("gameWalkthrough", "match");
    }
    // The participant returns to idle however the wait ends: a chosen cell, time running out or no
    // cells.
    m_Owner.ReturnParticipantToIdle();
}

void WaitForMatch::OnCellChosen()
{
    // Cells are disabled before the state changes, so no further click reaches the board while the
    // match is processed.
    m_Owner.EnableCellButtons(false);
    m_Owner.SetState("ProcessMatch");
}

void WaitForMatch::OnTimeRanOut()
{
    Say(m_Owner, "TIME_RAN_OUT");
    // Vision is switched off on every board once time runs out.
    for (int b = 1; b <= m_Owner.GetNumBoards(); ++b)
        if (WoppleBoardView* board = m_Owner.GetBoardView(b))
            board->SetWoppleVision(false, false);
    m_Owner.EnableCellButtons(false);
    // The same rule as entering with no selectable cells: NoMatches only when nothing was matched
    // this spin.
    m_Owner.SetState(m_Owner.matchesThisSpin != 0 ? "WaitForOutputCompletion" : "NoMatches");
}

// ---------------------------------------------------------------- ProcessMatch

void ProcessMatch::OnEnterState()
{
    // A timer left from an earlier entry is freed before this match starts its own.
    m_Timer.Free();
    // Counted first, so the checks below see this match: the fifth match on a single five-column
    // board equals the column count and brings the claps.
    ++m_Owner.matchesThisSpin;
    WoppleCellView* cell = m_Owner.GetChosenCell();
    VELK_ASSERT(cell != 0);
    const bool human = m_Owner.GetCurrentParticipant() == 0;
    if (human)
        m_Owner.AchieveForHuman("matches", 1, false, false);

    WoppleBoardView* first = m_Owner.GetBoardView(1);
    if (m_Owner.GetNumBoards() == 1 && first && m_Owner.matchesThisSpin == first->GetNumColumns()) {
        m_Owner.PlayGameSound("claps.ogg");
        Say(m_Owner, "GREAT_TURN");
    }

    m_Owner.SetMatchPoints(kMatchPoints);
    m_Owner.ApplyCellSpecials();
    MarkCellMatched();
    cell->SetCellType("Selected");
    cell->ruleFlag = true;
    m_Owner.UpdateSelectableCells();
    cell->ShowWoppleVisionAura(true, false);

    // The reels achievement counts used columns 1 to 5 in board 1's record, whose index 0 is
    // unused: columns 1, 3 and 4 used give 3. The size guard keeps a short vector from being read
    // past its end.
    if (m_Owner.GetNumBoards() == 1 && first && first->GetNumColumns() == 5 && human &&
        m_Owner.GetBoardRecords().size() > 1) {
        const std::vector<bool>& used = m_Owner.GetBoardRecords()[1].usedColumns;
        int reels = 0;
        for (int i = 1; i <= 5 && i < static_cast<int>(used.size()); ++i)
            reels += used[i] ? 1 : 0;
        m_Owner.AchieveForHuman("matchedReels", reels, true, false);
    }

    std::int64_t bonus = 0;
    // The bonus timer hears of the match; its score joins the flash only while its state is
    // "Active".
    if (Actor* bonusTimer = m_Owner.GetBonusTimer()) {
        SendEvent(bonusTimer, WOPPLE_MAKEMATCH, 0, nullptr, nullptr);
        WoppleBonusTimer* sign = m_Owner.GetBonusTimerView();
        if (sign && sign->GetState() && sign->GetStateName() == "Active")
            bonus = sign->GetScore();
    }
    // Flash and burst start at the cell's centre in global coordinates: a rect at x 100 and width
    // 40 gives x 120.
    const Rect r = cell->GetGlobalRect();
    const int x = r.x + r.w / 2;
    const int y = r.y + r.h / 2;
    m_Owner.ShowScoreFlash(m_Owner.GetMatchPoints() + bonus, x, y, "DefaultScoreFlash");
    if (auto* gameScreen = dynamic_cast<WoppleGameScreen*>(m_Owner.GetTargetScreen()))
        gameScreen->StartParticleEmitter("CellWhiteBurstEffect", x, y);
    m_Owner.OnCellMatched(cell);
    m_Owner.PauseBonusTimer(true);

    WoppleScreen* screen = m_Owner.GetTargetScreen();
    if (screen && IsWalkthroughLevel(m_Owner) && m_Owner.GetSpinCount() == 1 && m_Owner.matchesThisSpin == 1 &&
        !screen->IsTipShown("GameMessage", "GOT_FIRST_ONE")) {
        Say(m_Owner, "GOT_FIRST_ONE");
        screen->MarkTipShown("GameMessage", "GOT_FIRST_ONE");
    }
    if (WopplePowerupView* bar = m_Owner.GetPowerupView(-1))
        bar->SetMultiplier(m_Owner.GetTotalMultiplier());
    // Scoring is queued rather than done here; WaitForOutputCompletion later waits for the queue
    // to empty.
    m_Owner.QueueMatchForScoring(cell);
    // A hidden joker's contents become a new actor with the joker image, released to the cell;
    // more than one board gets the smaller burst effect.
    if (cell->ruleCode == HIDDEN_JOKER) {
        auto joker = std::make_unique<Actor>();
        joker->SetImage(std::make_unique<Image>("cell_sjoker.jpg"), "cell_sjoker.jpg");
        m_Owner.ApplyScaling(joker.get());
        joker->SetAlignment(static_cast<RectAlignment>(3));
        cell->SetContents(joker.release());
        StartCellParticleEmitter(m_Owner.GetNumBoards() == 1 ? "JokerBurstEffect" : "JokerBurstEffectSmall",
                                 CellCenter(*cell));
        m_Owner.PlayGameSound("cellJoker.ogg");
    }
    // A pass later, so that the board shows the match before the next step.
    m_Timer.CreateOrRestart(&m_Owner, 0, 1, TIMER_LIMITED_TO_FRAMERATE);
}

// Fills the board's piece in the progress overlay of the cell's column wheel, then marks the
// column used in that board's record; board 0 or a column past the record's size leaves the record
// untouched.
void ProcessMatch::MarkCellMatched()
{
    WoppleCellView* cell = m_Owner.GetChosenCell();
    const int board = BoardIndexOf(m_Owner, *cell);
    const int column = cell->column;
    if (WoppleWheelSetView* reels = m_Owner.GetWheelsView())
        if (WoppleWheelView* wheel = reels->GetWheelView(column))
            if (WoppleWheelProgressOverlay* overlay = wheel->GetProgressOverlay())
                overlay->FillPiece(board);
    auto& records = m_Owner.GetBoardRecords();
    if (board > 0 && board < static_cast<int>(records.size()) &&
        column < static_cast<int>(records[board].usedColumns.size()))
        records[board].usedColumns[column] = true;
}

// 0 when no cell is chosen or its board is not found.
int ProcessMatch::ChosenBoardIndex() const
{
    const WoppleCellView* cell = m_Owner.GetChosenCell();
    return cell ? BoardIndexOf(m_Owner, *cell) : 0;
}

bool ProcessMatch::OnTimer(const EventRecord& event)
{
    // Only this state's own timer is handled; any other timer passes on.
    if (!m_Timer.IsFrom(event))
        return false;
    m_Timer.Free();
    // Hides the aura ProcessMatch showed on entry, one timer pass later.
    if (WoppleCellView* cell = m_Owner.GetChosenCell())
        cell->ShowWoppleVisionAura(false, false);
    m_Owner.SetState("ProcessPirateOrTreasure");
    return true;
}

void ProcessMatch::OnExitState()
{
    m_Timer.Free();
}

// Only the award dialog's close unpauses the game here; any other dialog is left to other
// handlers.
bool ProcessMatch::OnDialogStopped(const EventRecord& event)
{
    auto* dialog = static_cast<Dialog*>(event.user.data1);
    if (!dialog || dialog->GetName() != "WoppleAwardDialog")
        return false;
    if (Application* app = Application::GetInstance())
        app->PauseGame(false);
    return true;
}

// ---------------------------------------------------------------- RouteMatch

void RouteMatch::OnEnterState()
{
    WoppleCellView* cell = m_Owner.GetChosenCell();
    // A hidden-joker cell goes to WaitForCellJokerMatch; any other cell, or none, goes to
    // ProcessSuperJoker.
    m_Owner.SetState(cell && cell->ruleCode == HIDDEN_JOKER ? "WaitForCellJokerMatch" : "ProcessSuperJoker");
}


// ---------------------------------------------------------------- WaitForOutputCompletion

void WaitForOutputCompletion::OnEnterState()
{
    if (WoppleWheelSetView* reels = m_Owner.GetWheelsView())
        reels->ShowGrayTints();
    // When scoring is already idle the state moves on at once; otherwise OnMatchQueueEmpty moves
    // it on when the queue drains.
    if (m_Owner.IsScoringIdle())
        GoToNextState();
}

bool WaitForOutputCompletion::OnMatchQueueEmpty(Event*)
{
    GoToNextState();
    return true;
}

} // namespace OldSchoolStates
