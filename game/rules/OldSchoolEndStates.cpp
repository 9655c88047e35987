/*
 * End-of-round states of the old-school game logic, each driving its owner m_Owner.
 * ProcessFullBoards runs the full-board effect script and score flash, waits for that script's
 * finish event, then advances at once or, if an award results, after the award dialog stops.
 * EndGameTransition announces the result, lights the duel winner's sign, and counts down a timer
 * started with a count of 4 before advancing. ProcessEndGame extracts and records the round's
 * results on entry, then on a one-shot timer opens the end-level dialog, whose result button
 * restarts, advances or leaves for the map. The classic variant adds a top-score dialog and
 * records as level 0.
 */
#include "game/rules/OldSchoolEndStates.h"

#include "engine/core/Log.h"
#include "game/shell/WoppleGameScreen.h"
#include "game/views/CocoDropButton.h"
#include "game/views/WoppleBonusTimer.h"
#include "engine/core/TimerManager.h"
#include "engine/core/Script.h"
#include "engine/core/Exception.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/DirectMusic.h"
#include "engine/runtime/PlayerManager.h"
#include "engine/runtime/TopRecords.h"
#include "engine/ui/Dialog.h"
#include "game/rules/WoppleGameEvents.h"
#include "game/rules/WoppleOldSchoolBaseLogic.h"
#include "game/rules/WoppleTalkingCharacter.h"
#include "game/shell/WoppleAwardDialog.h"
#include "game/shell/WoppleDialogs.h"
#include "game/shell/WoppleEndLevelDialog.h"
#include "game/shell/WoppleGameStart.h"
#include "game/shell/WopplePlayer.h"
#include "game/shell/WoppleScoreRecords.h"
#include "game/shell/WoppleScreen.h"

#include <boost/format.hpp>

#include <memory>
#include <vector>

namespace {

constexpr int kAskAboutPlayingAgain = 4;

Player* CurrentPlayer()
{
    PlayerManager* players = PlayerManager::GetInstance();
    // Player 1 is asked for; without a player manager callers get null and skip player-dependent
    // work.
    return players ? players->GetCurrentPlayer(1) : nullptr;
}

std::int32_t IntegerOr(const LuaObject& value, std::int32_t otherwise)
{
    // Any non-integer, including a missing field, gives the fallback.
    return value.IsInteger() ? value.GetInteger() : otherwise;
}

// The list answering to the key, or null: a missing list counts as empty
// rather than failing the end of the round.
TopRecordsList* FindTopList(const std::string& key)
{
    TopRecordsManager* manager = TopRecordsManager::GetInstance();
    return manager ? manager->FindList(key) : nullptr;
}

// The player's best score of a quest level, 0 without one.
std::int64_t PreviousBestScore(Player& player, int level)
{
    // The key joins the player's guid, quest mode and level, so each player and level has a
    // separate list.
    TopRecordsList* list =
        FindTopList(PlayerLevelListKey(player.GetTable()["guid"].GetInteger(), WopplePlayer::kQuestMode, level));
    // Record 0 is read as the best; a missing or empty list, or a non-numeric gameScore, gives 0.
    if (!list || list->GetNumRecords() < 1)
        return 0;
    const LuaObject score = list->GetRecord(0).GetTable()["gameScore"];
    return score.IsNumber() ? TruncateToInt64(score.GetNumber()) : 0;
}

} // namespace

namespace OldSchoolStates {

namespace {

constexpr int kWow = 42;
constexpr int kGreatJob = 21;
constexpr int kDidNotCompleteLevel = 16;
constexpr int kPirateFortuneYouWon = 49;
constexpr int kPirateFortunePirateWon = 50;

void StopGirlSpeaking(WoppleOldSchoolBaseLogic& logic)
{
    if (Actor* girl = logic.GetCherubGirl())
        girl->StopScriptsWithTag("Speaking");
}

// The duel's verdict: the winner's score sign lights up with a burst.
void LightWinnersSign(WoppleOldSchoolBaseLogic& logic, int winner)
{
    Actor* root = logic.GetRootActor();
    if (!root)
        return;
    // Signs are numbered 0 and 1 and the other is 1 - winner, so winner must be 0 or 1; winner 1
    // lights scoreLabelContainer_1 and hides the blink of scoreLabelContainer_0.
    Actor* sign = root->FindChild((boost::format("scoreLabelContainer_%1%") % winner).str(), true);
    Actor* other = root->FindChild((boost::format("scoreLabelContainer_%1%") % (1 - winner)).str(), true);
    if (sign) {
        // The burst needs a WoppleGameScreen and is centred on the sign: a rect at (100, 50) sized
        // 40 by 20 bursts at (120, 60).
        if (auto* screen = dynamic_cast<WoppleGameScreen*>(logic.GetTargetScreen())) {
            const Rect r = sign->GetGlobalRect();
            screen->StartParticleEmitter("RainbowBurstEffect", r.x + r.w / 2, r.y + r.h / 2);
        }
        if (Actor* blink = sign->FindChild("scoreBlink", true))
            blink->SetVisible(true, false);
    }
    // The other sign's blink is hidden even when the winner's sign is missing.
    if (other)
        if (Actor* blink = other->FindChild("scoreBlink", true))
            blink->SetVisible(false, false);
}

} // namespace

// ---------------------------------------------------------------- ProcessFullBoards

std::int64_t ProcessFullBoards::FullBoardBonus(std::int32_t fullBoardScore, std::int32_t spin)
{
    // Each spin under 20 adds a quarter of the full-board score; from 20 spins on only the base is
    // paid. Score 1000 with 12 spins gives 1000 + 250 * 8 = 3000; the quarter is integer division,
    // so 1001 also adds 250 per spin.
    return fullBoardScore + (fullBoardScore / 4) * std::max(0, 20 - spin);
}

void ProcessFullBoards::StartFullBoardsAnimation()
{
    // Entered with no script pending; OnEnterState resets the count first.
    VELK_ASSERT(m_NumScriptsPending == 0);
    if (Actor* root = m_Owner.GetRootActor()) {
        // The tag lets OnExitState stop the effect if the state is left early.
        Script* script = root->RunScript("ShowBoardCompletionFX_Expand", "FullBoardCompletion");
        script->AddArgument(&m_Owner);
        script->AddArgument(m_Owner.GetTargetScreen());
        // The end arrives after the script object is gone: its Lua object tells it.
        m_Script = script->GetLuaObject();
    }
    // The pending count is what OnActorScriptFinished counts down before acting.
    ++m_NumScriptsPending;
}

void ProcessFullBoards::OnEnterState()
{
    m_NumScriptsPending = 0;
    StartFullBoardsAnimation();
    m_Owner.SayGameMessage(kWow, nullptr, "", "", "");
    // Without a target screen the flash is centred in an 800 by 600 rect at the origin.
    Rect r(0, 0, 800, 600);
    if (Screen* screen = m_Owner.GetTargetScreen())
        r = screen->GetGlobalRect();
    // Halves are taken from the rect's size as unsigned values: 800 by 600 at the origin flashes
    // at (400, 300).
    m_Owner.ShowScoreFlash(FullBoardBonus(m_Owner.fullBoardScore, m_Owner.GetSpinCount()),
                           r.x + static_cast<int>(static_cast<unsigned>(r.w) / 2),
                           r.y + static_cast<int>(static_cast<unsigned>(r.h) / 2), "DefaultScoreFlash");
}

void ProcessFullBoards::OnExitState()
{
    if (Actor* root = m_Owner.GetRootActor())
        root->StopScriptsWithTag("FullBoardCompletion");
    // Clearing the count and the Lua object makes a late finish event of the stopped script fail
    // the match in OnActorScriptFinished.
    m_NumScriptsPending = 0;
    m_Script = LuaObject();
}

bool ProcessFullBoards::OnActorScriptFinished(Event* event)
{
    Actor* root = m_Owner.GetRootActor();
    // Only the finish of the script started here counts: the payload must name the root actor and
    // the same Lua script object.
    if (!event || !event->payload || !root || m_Script.IsNil())
        return false;
    const LuaObject& payload = *event->payload;
    if (Object::FromLuaObject(payload["actor"]) != root || !(payload["script"] == m_Script))
        return false;
    // While other scripts are pending the event is still claimed, but nothing else happens.
    if (--m_NumScriptsPending > 0)
        return true;
    m_Script = LuaObject();
    // The margin is 20 minus the spins, so 12 spins report 8. When an award results the state
    // stays until OnDialogStopped sees the award dialog; otherwise it advances now.
    const bool awarded =
        m_Owner.AchieveForHuman("fullCardMargin", 20 - static_cast<std::int64_t>(m_Owner.GetSpinCount()), true, true) > 0;
    if (!awarded)
        GoToNextState();
    return true;
}

bool ProcessFullBoards::OnDialogStopped(const EventRecord& event)
{
    if (!IsDialogNamed(event, "WoppleAwardDialog"))
        return false;
    // The game is unpaused before the state advances.
    if (Application* app = Application::GetInstance())
        app->PauseGame(false);
    GoToNextState();
    return true;
}

// ---------------------------------------------------------------- EndGameTransition

void EndGameTransition::OnEnterState()
{
    if (CocoDropButton* lever = m_Owner.GetCocoDropButton())
        lever->Pullup();
    m_Owner.GetRoundStopwatch().Reset();
    // A bonus timer still running at the end earns the speed award; its dialogs
    // hold the ending music back until one of them closes.
    int awards = 0;
    // The speed award is raised only for a bonus timer that was activated and has not expired.
    if (WoppleBonusTimer* bonusTimer = m_Owner.GetBonusTimerView();
        bonusTimer && bonusTimer->WasActivated() && !bonusTimer->HasExpired()) {
        PlayerManager* players = PlayerManager::GetInstance();
        if (auto* player = players ? dynamic_cast<WopplePlayer*>(players->GetCurrentPlayer(1)) : nullptr)
            for (const std::string& award : player->RaiseAchievementLevel("didSpeedDemon", 1)) {
                WoppleOldSchoolBaseLogic::ShowAwardDialog(m_Owner.GetTargetScreen(), award, false);
                ++awards;
            }
    }
    // With awards shown the ending music waits for OnDialogStopped, which plays it whenever an
    // award dialog stops.
    if (awards == 0)
        m_Owner.PlayLevelMusicOnce("Ending");
    StopGirlSpeaking(m_Owner);
    // A duel is recognised only by the mode's name.
    const bool duel = m_Owner.GetNameOfGameMode() == "Pirate's Fortune";
    if (m_Owner.IsLevelGoalMet()) {
        m_Owner.SayGameMessage(kGreatJob, nullptr, "", "", "");
        if (duel) {
            LightWinnersSign(m_Owner, 0);
            for (const char* sound : {"C_wopple.ogg", "combo.ogg", "claps.ogg"})
                m_Owner.PlayGameSound(sound);
        }
        // Both outcomes start the same count of 4; a met goal uses real time, a missed one is
        // limited to the frame rate.
        m_Timer.CreateOrRestart(&m_Owner, kSignalPeriodMs, 4, TIMER_REAL_TIME);
    } else {
        m_Owner.SayGameMessage(kDidNotCompleteLevel, nullptr, "", "", "");
        if (duel) {
            LightWinnersSign(m_Owner, 1);
            m_Owner.PlayGameSound("C_debit.ogg");
        }
        m_Timer.CreateOrRestart(&m_Owner, kSignalPeriodMs, 4, TIMER_LIMITED_TO_FRAMERATE);
    }
}

bool EndGameTransition::OnTimer(const EventRecord& event)
{
    if (!m_Timer.IsFrom(event))
        return false;
    // The remaining count arrives in data2: at 3 a duel announces its verdict, at 0 the timer is
    // freed and the state advances.
    const auto remaining = static_cast<int>(reinterpret_cast<intptr_t>(event.user.data2));
    if (remaining == 3 && m_Owner.GetNameOfGameMode() == "Pirate's Fortune")
        m_Owner.SayGameMessage(m_Owner.IsLevelGoalMet() ? kPirateFortuneYouWon : kPirateFortunePirateWon, nullptr, "",
                               "", "");
    if (remaining == 0) {
        m_Timer.Free();
        GoToNextState();
        StopGirlSpeaking(m_Owner);
    }
    return true;
}

bool EndGameTransition::OnDialogStopped(const EventRecord& event)
{
    if (!IsDialogNamed(event, "WoppleAwardDialog"))
        return false;
    m_Owner.PlayLevelMusicOnce("Ending");
    return true;
}

// ---------------------------------------------------------------- ProcessEndGame

void ProcessEndGame::OnEnterState()
{
    LogWrite("ProcessEndGame:OnEnterState\n");
    // The clock is reset and the results copied before ExtractData reads m_Results.
    m_Owner.GetRoundStopwatch().Reset();
    MusicManager::SetMasterTempo(1.0f);
    m_Results = m_Owner.GetRoundResults();
    m_Owner.PlayLevelMusicOnce("Loop");
    if (Actor* girl = m_Owner.GetCherubGirl())
        girl->RunScript("GirlIdle", "Girl");
    // ExtractData reads the previous best before RecordData records this round, and fills the
    // secret, butterfly and time fields RecordData passes on.
    ExtractData();
    RecordData();
    // Asked from the timer: the state is fully entered by then.
    m_Timer.CreateOrRestart(&m_Owner, 1, 1, TIMER_LIMITED_TO_FRAMERATE);
    LogWrite("ProcessEndGame:OnEnterState:FINISHED\n");
}

void ProcessEndGame::RecordOnLeaving()
{
    // Records at most once; the flag also changes RecordData's last argument and stops it from
    // showing award dialogs.
    if (m_RecordedOnLeaving)
        return;
    m_RecordedOnLeaving = true;
    LogWrite("ProcessEndGame:RecordOnLeaving\n");
    // As on entry: a round left before the transition stopped the clock ends now.
    m_Owner.GetRoundStopwatch().Reset();
    m_Results = m_Owner.GetRoundResults();
    ExtractData();
    RecordData();
}

void ProcessEndGame::OnExitState()
{
    // The timer is freed even while the owner is being destroyed; only the bubble is left alone
    // then.
    m_Timer.Free();
    if (m_Owner.IsBeingDestroyed())
        return;
    if (auto* girl = dynamic_cast<WoppleTalkingCharacter*>(m_Owner.GetCherubGirl()))
        girl->CloseBubble();
}

bool ProcessEndGame::OnTimer(const EventRecord& event)
{
    // Only its own: another timer of the logic would ask a second time.
    if (!m_Timer.IsFrom(event))
        return false;
    // The timer is freed after asking, so the question is asked once per entry.
    AskUserForNextAction();
    m_Timer.Free();
    return true;
}

void ProcessEndGame::ExtractData()
{
    const int level = m_Owner.levelNumber;
    // Only level 0 returns here; RecordData and AskUserForNextAction stop at any level below 1.
    if (level == 0)
        return;
    LogWrite("ProcessEndGame:ExtractData\n");
    const LuaObject secret = m_Results["secretWasFound"];
    // A missing or non-boolean flag counts as false, and missing counts as 0.
    m_SecretFound = secret.IsBoolean() && secret.GetBoolean();
    m_Butterflies = IntegerOr(m_Results["butterfliesWereFound"], 0);
    m_TimeTaken = IntegerOr(m_Results["timeTaken"], 0);

    LuaState lua = ObjectLuaState();
    const LuaObject entry = GetQuestLevel(level);
    const LuaObject starScore = entry.IsTable() ? entry["starScore"] : LuaObject();
    // The level's own starScore wins, then the Lua global DefaultStarScore, then 0; starTime below
    // follows the same order.
    m_StarScore = starScore.IsInteger() ? starScore.GetInteger() : IntegerOr(lua.GetGlobal("DefaultStarScore"), 0);
    const LuaObject starTime = entry.IsTable() ? entry["starTime"] : LuaObject();
    m_StarTime = starTime.IsInteger() ? starTime.GetInteger() : IntegerOr(lua.GetGlobal("DefaultStarTime"), 0);
    // The treasure box count is the sum of the four line directions.
    m_TreasureBoxCount = CountTreasureBoxColumns(level) + CountTreasureBoxRows(level) +
                         CountTreasureBoxUpwardDiagonals(level) + CountTreasureBoxDownwardDiagonals(level);

    auto* player = dynamic_cast<WopplePlayer*>(CurrentPlayer());
    for (int star = 0; star < kNumStars; ++star)
        m_Stars[star] = player && player->GetStarStatus(level, star);
    m_PreviousBest = player ? PreviousBestScore(*player, level) : 0;
    LogWrite("ProcessEndGame:ExtractData: FINISHED\n");
}

bool ProcessEndGame::IsAnyBoardFull() const
{
    // Boards are numbered from 1 to GetNumBoards inclusive; the first full one ends the search.
    for (int board = 1; board <= m_Owner.GetNumBoards(); ++board)
        if (m_Owner.IsBoardFull(board, true))
            return true;
    return false;
}

void ProcessEndGame::RecordData()
{
    const int level = m_Owner.levelNumber;
    if (level < 1)
        return;
    LogWrite("ProcessEndGame:RecordData\n");
    // A full card is recorded only while participant 0 is current.
    const bool fullCard = IsAnyBoardFull() && m_Owner.GetCurrentParticipant() == 0;
    const LuaObject completed = m_Results["roundCompletedSuccessfully"];
    WoppleOldSchoolBaseLogic::RecordLevelResult(completed.IsBoolean() && completed.GetBoolean(), level,
                                                m_Owner.GetScore(0), m_SecretFound, m_Butterflies, m_TimeTaken,
                                                fullCard, !m_RecordedOnLeaving);
    // The achievement is raised every time, but its dialogs appear only when not recorded on
    // leaving.
    if (auto* player = dynamic_cast<WopplePlayer*>(CurrentPlayer()))
        for (const std::string& award : player->RaiseAchievementLevel("bestScore", m_Owner.GetScore(0)))
            if (!m_RecordedOnLeaving)
                WoppleOldSchoolBaseLogic::ShowAwardDialog(m_Owner.GetTargetScreen(), award, true);
    LogWrite("ProcessEndGame:RecordData: FINISHED\n");
}

void ProcessEndGame::AskUserForNextAction()
{
    LogWrite("ProcessEndGame:AskUserForNextAction\n");
    const int level = m_Owner.levelNumber;
    if (level < 1) {
        // Below level 1 the player is asked by a game message instead of the end-level dialog.
        m_Owner.SayGameMessage(kAskAboutPlayingAgain, &m_Owner, "", "", "");
    } else if (Screen* screen = m_Owner.GetTargetScreen()) {
        const bool fullCard = IsAnyBoardFull();
        const auto& participants = m_Owner.GetParticipants();
        // The second participant's secret counts only when there are at least two participants.
        const bool secondFoundSecret = participants.size() > 1 && participants[1].secretFound;
        const std::uint32_t current = m_Owner.GetCurrentParticipant();
        const LuaObject completed = m_Results["roundCompletedSuccessfully"];
        WoppleEndLevelDialog::StarFlags stars{};
        for (int star = 0; star < kNumStars; ++star)
            stars[star] = m_Stars[star];
        // The full card is credited to participant 0 or 1 by who is current; the stars are copied
        // from those read on entry.
        auto dialog = std::make_unique<WoppleEndLevelDialog>(
            level, (boost::format("%1% Mode") % m_Owner.GetNameOfGameMode()).str(), m_Owner.GetLevelGoalText(),
            m_Owner.GetScore(0), m_StarScore, m_TimeTaken, m_StarTime, m_Butterflies, m_TreasureBoxCount,
            m_SecretFound, secondFoundSecret, fullCard && current == 0, fullCard && current == 1,
            completed.IsBoolean() && completed.GetBoolean(), m_PreviousBest, stars);
        // The pointer is kept because release() leaves the dialog to the screen; its timer starts
        // once the screen has stacked it.
        WoppleEndLevelDialog* shown = dialog.get();
        screen->StartDialog(dialog.release(), false);
        shown->StartTimer();
    }
    LogWrite("ProcessEndGame:AskUserForNextAction: FINISHED\n");
}

bool ProcessEndGame::OnButtonClick(const EventRecord& event)
{
    const std::string name = ButtonName(event);
    // Both replay names restart the level.
    if (name == "TryAgainButton" || name == "ReplayButton") {
        RequestRestart();
        return true;
    }
    if (name == "QuitButton") {
        WoppleGameLogic::GoToScreen("MenuScreen");
        return true;
    }
    return false;
}

bool ProcessEndGame::OnDialogStopped(const EventRecord& event)
{
    // data1 is taken to hold the stopped dialog.
    auto* dialog = static_cast<Dialog*>(event.user.data1);
    if (!dialog)
        return false;
    if (dialog->GetName() == "WoppleAwardDialog") {
        if (Application* app = Application::GetInstance())
            app->PauseGame(false);
        return true;
    }
    if (dialog->GetName() == "WoppleEndLevelDialog") {
        const std::string button = dialog->GetResultButtonName();
        // Any other result button, or none, does nothing.
        if (button == "QuitToMapButton")
            WoppleGameLogic::GoToScreen("MapScreen");
        else if (button == "ReplayButton")
            RequestRestart();
        else if (button == "NextButton")
            RequestAdvance();
    }
    // The end-level dialog's stop is never claimed, even after acting on its button.
    return false;
}

void ProcessEndGame::RequestRestart()
{
    // Restart and advance both go through PostLevelCompleted, differing only in the command name.
    m_Owner.PostLevelCompleted("RestartCurrentLevel");
}

void ProcessEndGame::RequestAdvance()
{
    m_Owner.PostLevelCompleted("AdvanceToNextLevel");
}

} // namespace OldSchoolStates

namespace ClassicStates {

std::string ProcessEndGame::TopScoreHeading(std::int64_t score)
{
    // Only the first ten records are read: record 0 sets the top, and the tenth sets the threshold
    // only when ten are read. With ten records topped by 5000 and a tenth of 800, 6000 gives "High
    // Score", 900 "Top Ten Score", and 800 nothing, since ties do not qualify.
    std::int64_t top = 0;
    std::int64_t threshold = 0;
    TopRecordsList* list = FindTopList((boost::format("Top %1% Scores") % "Classic").str());
    const int n = list ? std::min(list->GetNumRecords(), 10) : 0;
    LogWrite("Current classic high score table:\n");
    for (int i = 0; i < n; ++i) {
        const LuaObject entry = list->GetRecord(i).GetTable();
        const std::int64_t entryScore = entry["gameScore"].IsNumber() ? TruncateToInt64(entry["gameScore"].GetNumber()) : 0;
        LogWrite("%d: %lld, from %d\n", i, static_cast<long long>(entryScore),
                 entry["playerGuid"].IsInteger() ? entry["playerGuid"].GetInteger() : 0);
        if (i == 0)
            top = entryScore;
        // Until the list holds ten, any score above 0 gets a place in it.
        if (n == 10 && i == n - 1)
            threshold = entryScore;
    }
    if (score > top)
        return "High Score";
    if (score > threshold)
        return "Top Ten Score";
    return "";
}

std::string ProcessEndGame::TopScoreText(const std::string& heading)
{
    // Any heading other than "High Score" gets the top-ten text; OnEnterState calls it only with a
    // non-empty heading.
    return heading == "High Score" ? "You've gained the top score for classic mode!"
                                   : "You've gained a score in the top ten for classic mode!";
}

void ProcessEndGame::OnEnterState()
{
    const std::int64_t score = m_Owner.GetScore(m_Owner.GetCurrentParticipant());
    const std::string heading = TopScoreHeading(score);
    // The heading uses the current participant's score, and the dialog is started before the
    // old-school entry runs.
    if (!heading.empty())
        if (Screen* screen = m_Owner.GetTargetScreen())
            screen->StartDialog(new WoppleHelpDialog(heading, TopScoreText(heading)), false);
    OldSchoolStates::ProcessEndGame::OnEnterState();
}

void ProcessEndGame::RecordData()
{
    // Classic rounds record as level 0, always completed, with the current participant's score and
    // no secret, butterflies, time or full card.
    WoppleOldSchoolBaseLogic::RecordLevelResult(true, 0, m_Owner.GetScore(m_Owner.GetCurrentParticipant()), false, 0,
                                                0, false, !m_RecordedOnLeaving);
}

} // namespace ClassicStates
