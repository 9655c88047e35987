// The old-school logic's side of a turn: the spin price and the rule for
// another spin, the reels' bookkeeping and the walkthrough's forced results,
// the match rule applied to the boards, the turn countdown, the level music,
// and the two hands the turn is played with: the participant and the scoring.
#include "game/rules/WoppleOldSchoolBaseLogic.h"

#include "engine/core/CoreHost.h"
#include "engine/core/Exception.h"
#include "engine/core/Log.h"
#include "engine/runtime/DirectMusic.h"
#include "engine/runtime/Sound.h"
#include "engine/runtime/Utility.h"
#include "game/rules/WoppleOutputBaseLogic.h"
#include "game/rules/WoppleParticipantLogic.h"
#include "game/shell/WoppleScreen.h"
#include "game/views/WoppleBoardView.h"
#include "game/views/WoppleCellView.h"
#include "game/views/WopplePowerupView.h"
#include "game/views/WoppleWheelProgressOverlay.h"
#include "game/views/WoppleWheelSetView.h"
#include "game/views/WoppleWheelView.h"

#include <boost/format.hpp>

namespace {

// Period of each countdown tick; StartCountdown and the re-arm in OnTimer both use it, so changing
// it changes how long one counted second lasts.
constexpr std::uint32_t kCountdownTickMs = 1000;
// Every level-music segment comes from this one MIDI file, picked by a part name built from
// levelMusic.
constexpr const char* kMusicFile = "Wopple.mid";

} // namespace

// ---------------------------------------------------------------- spins

std::int64_t WoppleOldSchoolBaseLogic::GetMinimumAllowableScoreForSpin() const
{
    // The price grows by ten percent of the score for each spin past the sixteenth. Example: spin
    // 18 gives 20 percent, so a score of 5000 must reach 1000. The assert needs a spin count above
    // 16. HasSpinsLeft calls this only once the count has reached kFirstPaidSpin.
    const std::int64_t percent = (static_cast<std::int64_t>(m_SpinCount) - 16) * 10;
    VELK_ASSERT(percent > 0);
    return GetScore(kNoParticipant) * percent / 100;
}

// The checks run in order and the first one that decides wins. The level's spin cap ends play.
// Spins before kFirstPaidSpin always go ahead. After that come a banked free spin, then a score
// that covers the minimum price, and last the allSpinsFree flag or a pending m_FreeSpin.
bool WoppleOldSchoolBaseLogic::HasSpinsLeft()
{
    if (m_SpinCount >= m_SpinsPerLevel)
        return false;
    if (m_SpinCount < kFirstPaidSpin)
        return true;
    if (GetFreeSpins(kNoParticipant) > 0)
        return true;
    if (GetScore(kNoParticipant) >= GetMinimumAllowableScoreForSpin())
        return true;
    return allSpinsFree || m_FreeSpin;
}

double WoppleOldSchoolBaseLogic::GetMusicTempo() const
{
    // Tempo rises by half a percent per spin and by five percent while WoppleVision turns remain.
    // Example: spin 1 plays at 1.0, spin 21 at 1.1, or 1.15 with vision on.
    return 1.0 + (m_SpinCount - 1) * 0.005 + (m_WoppleVisionTurns != 0 ? 0.05 : 0.0);
}

void WoppleOldSchoolBaseLogic::SpinStart()
{
    // A tempo above 2.0 is not sent, so the master tempo keeps its previous value instead of
    // climbing further.
    if (const double tempo = GetMusicTempo(); tempo <= 2.0)
        MusicManager::SetMasterTempo(static_cast<float>(tempo));
    // Only these spin counts change the looped segment; every other spin keeps the loop already
    // playing. Example: spins 2 to 4 go on with Part 1, and spins 17 to 19 hear the Break until
    // Part 4 returns on spin 20.
    switch (m_SpinCount) {
    case 1: LoopLevelMusic("Part 1"); break;
    case 5: LoopLevelMusic("Part 2"); break;
    case 9: LoopLevelMusic("Part 3"); break;
    case 13: LoopLevelMusic("Part 4"); break;
    case 17: LoopLevelMusic("Break"); break;
    case 20: LoopLevelMusic("Part 4"); break;
    default: break;
    }
    // The previous spin's gray tints and notes are cleared before the wheels turn. The wheel view
    // and the screen may each be missing, and each step is skipped on its own.
    if (m_WheelsView)
        m_WheelsView->ClearGrayTints();
    if (auto* screen = dynamic_cast<WoppleScreen*>(m_TargetScreen))
        screen->HideNotes();
    SetState("SpinWheel");
}

bool WoppleOldSchoolBaseLogic::IsBoardFull(int boardIndex, bool strict) const
{
    // A missing board, or one without rows, counts as full, so AllBoardsFull never waits on a
    // board that cannot be filled.
    WoppleBoardView* board = GetBoardView(boardIndex);
    if (!board || board->GetNumRows() < 1)
        return true;
    // Rows and columns are numbered from 1. An empty slot or an unselected cell makes the board
    // not full. In strict mode a cell whose ruleFlag is still set does too; QueueMatchForScoring
    // clears that flag at once when there is no scoring logic.
    for (int c = 1; c <= board->GetNumColumns(); ++c)
        for (int r = 1; r <= board->GetNumRows(); ++r) {
            const WoppleCellView* cell = board->GetCellView(c, r);
            if (!cell || !cell->isSelected || (strict && cell->ruleFlag))
                return false;
        }
    return true;
}

bool WoppleOldSchoolBaseLogic::AllBoardsFull(bool strict) const
{
    // Stops at the first board that is not full; with no boards at all the answer is true.
    for (int b = 1; b <= GetNumBoards(); ++b)
        if (!IsBoardFull(b, strict))
            return false;
    return true;
}

// ---------------------------------------------------------------- the reels

void WoppleOldSchoolBaseLogic::ResetWheelsForSpin()
{
    // Board and wheel indices start at 1, so slot 0 of m_BoardRecords and of each usedColumns
    // vector is left alone. Both loops also stop at the vector's end, so a short vector is reset
    // only as far as it reaches.
    const int numWheels = GetNumWheels();
    for (int b = 1; b <= GetNumBoards() && b < static_cast<int>(m_BoardRecords.size()); ++b) {
        std::vector<bool>& used = m_BoardRecords[b].usedColumns;
        for (int i = 1; i <= numWheels && i < static_cast<int>(used.size()); ++i)
            used[i] = false;
    }
    // The bookkeeping above is reset even without a wheel view; only the visuals below need one.
    if (!m_WheelsView)
        return;
    m_WheelsView->ClearGrayTints();
    m_WheelsView->ResetProgressOverlays();
    // Each wheel's progress overlay gets one piece per board. Example: with two boards, each wheel
    // shows two pieces to fill this spin.
    for (int i = 1; i <= numWheels; ++i)
        if (WoppleWheelView* wheel = m_WheelsView->GetWheelView(i))
            if (WoppleWheelProgressOverlay* overlay = wheel->GetProgressOverlay())
                overlay->SetNumPieces(GetNumBoards());
}

void WoppleOldSchoolBaseLogic::SetRandomNumberResult(int reel)
{
    // RandomInt(15) is added to the reel's lowest number, 15 * reel - 14. Example: reel 3 has base
    // 31, so an offset of 4 gives 35. Nothing happens without a wheel view or wheel.
    if (WoppleWheelView* wheel = m_WheelsView ? m_WheelsView->GetWheelView(reel) : nullptr)
        wheel->SetResult(WheelTypeNumber, RandomInt(15) + 15 * reel - 14);
}

void WoppleOldSchoolBaseLogic::SetCellNumberResult(int reel, int row)
{
    // The reel is set to the number held by board 1's cell in the reel's own column at the given
    // row, so it shows exactly that cell's number. Other boards are not consulted, and a missing
    // wheel or cell leaves the reel untouched.
    WoppleWheelView* wheel = m_WheelsView ? m_WheelsView->GetWheelView(reel) : nullptr;
    WoppleBoardView* board = GetBoardView(1);
    WoppleCellView* cell = board ? board->GetCellView(reel, row) : nullptr;
    if (wheel && cell)
        wheel->SetResult(WheelTypeNumber, cell->number);
}

void WoppleOldSchoolBaseLogic::SetMissNumberResult(int reel)
{
    WoppleWheelView* wheel = m_WheelsView ? m_WheelsView->GetWheelView(reel) : nullptr;
    if (!wheel)
        return;
    // A number that lies on a board moves the candidate on, and that board's
    // column is scanned again from the top.
    int candidate = 15 * reel - 14;
    // The candidate starts at the reel's lowest number. Each board's column for this reel is
    // scanned over at most five rows, and a board with fewer columns than the reel number is
    // skipped. Example: reel 2 starts at 16; if row 3 holds 16 the candidate becomes 17 and the
    // scan restarts, and if row 1 then holds 17 it becomes 18.
    for (int b = 1; b <= GetNumBoards(); ++b) {
        WoppleBoardView* board = GetBoardView(b);
        if (!board || reel > board->GetNumColumns())
            continue;
        for (int r = 1; r <= 5 && r <= board->GetNumRows(); ++r) {
            const WoppleCellView* cell = board->GetCellView(reel, r);
            if (cell && cell->number == candidate) {
                ++candidate;
                // Set to 0 so that the loop's ++r restarts the scan at row 1 with the new
                // candidate.
                r = 0;
            }
        }
    }
    wheel->SetResult(WheelTypeNumber, candidate);
}

// ---------------------------------------------------------------- matching

bool WoppleOldSchoolBaseLogic::UpdateSelectableCells()
{
    // Tells the caller whether at least one cell on any board is open for matching.
    bool any = false;
    for (int b = 1; b <= GetNumBoards(); ++b) {
        WoppleBoardView* board = GetBoardView(b);
        if (!board)
            continue;
        for (int c = 1; c <= board->GetNumColumns(); ++c)
            for (int r = 1; r <= board->GetNumRows(); ++r) {
                WoppleCellView* cell = board->GetCellView(c, r);
                if (!cell)
                    continue;
                // An available cell becomes selectable and clickable. An unavailable cell that
                // already shows its number drops back to merely clickable. Any other cell keeps
                // its current type.
                if (IsCellAvailableForMatching(b, c, r)) {
                    cell->SetCellType("SelectableAndClickableNumber");
                    any = true;
                } else if (cell->isNumberShown) {
                    cell->SetCellType("ClickableNumber");
                }
            }
    }
    return any;
}

void WoppleOldSchoolBaseLogic::EnableCellButtons(bool enable)
{
    // Missing boards are skipped; every board that exists gets the same flag.
    for (int b = 1; b <= GetNumBoards(); ++b)
        if (WoppleBoardView* board = GetBoardView(b)) {
            if (enable)
                board->EnableCellButtons();
            else
                board->DisableCellButtons();
        }
}

// ---------------------------------------------------------------- the countdown

void WoppleOldSchoolBaseLogic::StartCountdown()
{
    // Without a timer manager the countdown does not start and m_CountdownRunning stays false, so
    // OnTimer passes every event on to the base.
    TimerManager* timers = TimerManager::GetInstance();
    if (!timers)
        return;
    // A running countdown is stopped first, so its old timer is freed before a new one is made and
    // the two never tick together.
    if (m_CountdownRunning)
        StopCountdown();
    // Real seconds, however fast the machine; one signal at a time, so a stalled
    // pass owes one tick only and the next second starts from it.
    m_CountdownTimer = timers->CreateTimer(this, kCountdownTickMs, 1, TIMER_REAL_TIME, "default");
    m_CountdownRunning = true;
}

void WoppleOldSchoolBaseLogic::StopCountdown()
{
    // Does nothing when no countdown runs, so repeated calls leave the state as it is.
    if (!m_CountdownRunning)
        return;
    if (TimerManager* timers = TimerManager::GetInstance(); timers && m_CountdownTimer)
        timers->FreeTimer(m_CountdownTimer);
    // Cleared even when the manager is gone, so a later event carrying the old id no longer
    // matches in OnTimer.
    m_CountdownTimer = 0;
    m_CountdownRunning = false;
}

void WoppleOldSchoolBaseLogic::PauseCountdown()
{
    // Pause and resume act only on a live countdown; they leave m_CountdownRunning as it is, so a
    // paused countdown still counts as running.
    if (TimerManager* timers = TimerManager::GetInstance(); timers && m_CountdownRunning && m_CountdownTimer)
        timers->PauseTimer(m_CountdownTimer);
}

void WoppleOldSchoolBaseLogic::ResumeCountdown()
{
    if (TimerManager* timers = TimerManager::GetInstance(); timers && m_CountdownRunning && m_CountdownTimer)
        timers->ResumeTimer(m_CountdownTimer);
}

const char* WoppleOldSchoolBaseLogic::CountdownBeep(int seconds)
{
    // Maps seconds left to a sound. 1 gets Beep02; 2, 4 and 6 get Beep01; 3 and 5 get beep24.
    // Anything outside 1 to 6 gets the empty string, meaning silence.
    if (seconds == 1)
        return "Beep02.ogg";
    if (seconds < 1 || seconds > 6)
        return "";
    return seconds % 2 == 0 ? "Beep01.ogg" : "beep24.ogg";
}

bool WoppleOldSchoolBaseLogic::OnTimer(const EventRecord& event)
{
    // The timer id arrives in user.data1 as a pointer-sized value. Id 0 never matches, and any
    // timer that is not the countdown's goes to the base handler.
    const auto id = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(event.user.data1));
    if (!m_CountdownRunning || id == 0 || id != m_CountdownTimer)
        return WoppleGameLogic::OnTimer(event);
    // One second comes off per tick. Example: at 3 the tick leaves 2, which beeps Beep01 and
    // re-arms; from 1 the next tick reaches 0 and finishes.
    SetCountdown(m_CountdownSeconds - 1);
    if (m_CountdownSeconds <= 0) {
        // Stopped before posting, so the timer is already freed and m_CountdownRunning is false
        // when the finish event goes out.
        StopCountdown();
        PostNewEvent(WOPPLE_COUNTDOWNFINISHED, this, this, nullptr);
        return true;
    }
    // CountdownBeep returns an empty string for silent seconds, so the first character is checked
    // before playing.
    if (const char* beep = CountdownBeep(m_CountdownSeconds); *beep)
        PlayGameSound(beep);
    // The timer is created for a single firing, so each tick re-arms it under the same id for the
    // next second.
    if (TimerManager* timers = TimerManager::GetInstance())
        timers->RecreateTimer(m_CountdownTimer, this, kCountdownTickMs, 1, TIMER_REAL_TIME, "default");
    return true;
}

// ---------------------------------------------------------------- music and sounds

void WoppleOldSchoolBaseLogic::PlayLevelMusicOnce(const std::string& segment)
{
    // The part name is levelMusic, a space, then the segment. Example: "Part 1" is looked up as
    // levelMusic followed by " Part 1".
    const std::string part = levelMusic + " " + segment;
    Log(3, "Level music once: %s\n", part.c_str());
    // Without a music instance the request is only logged.
    if (DirectMusic* music = DirectMusic::GetInstance())
        music->PlayMidi(kMusicFile, part, false);
}

void WoppleOldSchoolBaseLogic::LoopLevelMusic(const std::string& segment)
{
    // Uses the same naming as PlayLevelMusicOnce, but loops the segment instead of playing it
    // once.
    const std::string part = levelMusic + " " + segment;
    Log(3, "Level music loop: %s\n", part.c_str());
    if (DirectMusic* music = DirectMusic::GetInstance())
        music->LoopMidi(kMusicFile, part);
}

void WoppleOldSchoolBaseLogic::PlayGameSound(const std::string& name)
{
    Log(3, "Game sound: %s\n", name.c_str());
    Sound::Play(name);
}

// ---------------------------------------------------------------- participant and scoring

void WoppleOldSchoolBaseLogic::RequestOfParticipant(const std::string& request)
{
    // With no participant logic the request is dropped before its name is even checked.
    WoppleParticipantLogic* participant = GetParticipantLogic();
    if (!participant)
        return;
    using Request = void (WoppleParticipantLogic::*)();
    // Each known request name maps to a participant member that takes no arguments; the table is
    // built once.
    static const std::pair<const char*, Request> kRequests[] = {
        {"WaitForSpin", &WoppleParticipantLogic::WaitForSpin},
        {"WaitForMatch", &WoppleParticipantLogic::WaitForMatch},
        {"WaitForSuperJokerMatch", &WoppleParticipantLogic::WaitForSuperJokerMatch},
        {"WaitForCellJokerMatch", &WoppleParticipantLogic::WaitForCellJokerMatch},
        {"PromptForFreeSpin", &WoppleParticipantLogic::PromptForFreeSpin},
        {"PromptForFreeSpinWithCashOut", &WoppleParticipantLogic::PromptForFreeSpinWithCashOut},
        {"PromptForBuyWithCashOut", &WoppleParticipantLogic::PromptForBuyWithCashOut},
        {"PromptForImmediateFreeSpinUsage", &WoppleParticipantLogic::PromptForImmediateFreeSpinUsage},
        {"PassOrKeepPirateOrTreasure", &WoppleParticipantLogic::PassOrKeepPirateOrTreasure},
        {"TellUserAboutCellPirate", &WoppleParticipantLogic::TellUserAboutCellPirate},
        {"TellUserAboutCellTreasure", &WoppleParticipantLogic::TellUserAboutCellTreasure},
    };
    // Names are compared exactly, so a misspelled request falls through to the throw below.
    for (const auto& [name, call] : kRequests)
        if (request == name) {
            (participant->*call)();
            return;
        }
    // An unknown name throws an Exception instead of being ignored.
    VELK_THROW(Exception, AssertionText("false", "Unknown participant request \"" + request + "\""));
}

void WoppleOldSchoolBaseLogic::ReturnParticipantToIdle()
{
    // The participant returns to idle by restarting its logic; nothing happens without one.
    if (WoppleParticipantLogic* participant = GetParticipantLogic())
        participant->Start();
}

void WoppleOldSchoolBaseLogic::QueueMatchForScoring(WoppleCellView* cell)
{
    // With a scoring logic the cell waits in that logic's queue, and its ruleFlag is left for the
    // logic to handle.
    if (WoppleOutputBaseLogic* scoring = GetScoringLogic()) {
        scoring->QueueMatch(cell);
        return;
    }
    // Without a scoring logic the match counts as taken up at once.
    if (cell)
        cell->ruleFlag = false;
}

bool WoppleOldSchoolBaseLogic::IsScoringIdle() const
{
    WoppleOutputBaseLogic* scoring = GetScoringLogic();
    // With no scoring logic nothing can be pending, so this reports idle.
    return !scoring || scoring->IsIdle();
}
