/*
 * The opening of an old-school round, from InitialState to StartGame, each state handing on
 * through GoToNextState to the name it was built with. LevelIntroDialog shows a level's
 * introduction once: a screen tip flag for level 0, a seenIntro flag in the player's level record
 * otherwise. AssignNumbers runs the DisplayLevelActors script on the root actor and waits for it
 * to finish, ExplainGame has the cherub sum up the level's features, and WaitingForGameStart waits
 * for the lever. Several states move on at once when their screen, text or cherub is missing.
 */
#include "game/rules/OldSchoolStates.h"

#include "engine/core/Log.h"
#include "engine/core/Script.h"
#include "engine/runtime/DirectMusic.h"
#include "engine/runtime/GameDataIO.h"
#include "engine/runtime/PlayerManager.h"
#include "engine/runtime/Sound.h"
#include "engine/ui/Actor.h"
#include "engine/ui/Dialog.h"
#include "game/rules/WoppleOldSchoolBaseLogic.h"
#include "game/shell/WoppleDialogs.h"
#include "game/shell/WopplePlayer.h"
#include "game/shell/WoppleScreen.h"
#include "game/views/CocoDropButton.h"
#include "game/views/WoppleCharacter.h"
#include "game/views/WopplePowerupView.h"

#include <boost/format.hpp>

namespace OldSchoolStates {

namespace {

// The game message said when the lever is first presented.
constexpr int kLevelIntroMessage = 27;
// The pause before ExplainGame moves on, restarted each time the cherub is closed.
constexpr std::uint32_t kExplainPauseMs = 500;

// Any of these buttons closes the cherub's speech, in ExplainGame and in WaitingForGameStart.
bool ClosesCherub(const std::string& name)
{
    return name == "cherubOkayButton" || name == "cherubSkipButton" || name == "cherubBucketGuy" ||
           name == "SpeechBubbleCloseButton";
}

// The fallback covers nil or any non-string value.
std::string StringOr(const LuaObject& value, const std::string& otherwise)
{
    return value.IsString() ? value.GetString() : otherwise;
}

bool IsSet(const LuaObject& value)
{
    return !value.IsNil();
}

} // namespace

// An empty next name, the default, keeps the current state; such a state must move on by its own
// SetState.
void Base::GoToNextState()
{
    if (*m_Next)
        m_Owner.SetState(m_Next);
}

// ---------------------------------------------------------------- InitialState

void InitialState::OnEnterState()
{
    m_Owner.SetLevelName();
    if (Actor* girl = m_Owner.GetCherubGirl())
        girl->RunScript("GirlIdle", "Girl");
    GoToNextState();
}

// ---------------------------------------------------------------- LevelIntroDialog

void LevelIntroDialog::OnEnterState()
{
    Log(3, "m_LevelNumber = %d\n", m_Owner.levelNumber);
    if (DirectMusic* music = DirectMusic::GetInstance())
        music->PlayMidi("Wopple.mid", m_Owner.levelMusic + " Intro", false);

    const int level = m_Owner.levelNumber;
    WoppleScreen* screen = m_Owner.GetTargetScreen();
    // Level 0 shows its intro once per screen tip flag, marked before the dialog opens.
    if (level == 0) {
        if (!screen || screen->IsTipShown("ClassicGame", "levelIntroDialog")) {
            GoToNextState();
            return;
        }
        LuaObject table = ObjectLuaState().GetGlobal("WoppleClassicLevel");
        const std::string title =
            table.IsTable() ? StringOr(table["levelIntroTitle"], "Welcome To Classic") : "Welcome To Classic";
        const std::string text = table.IsTable() ? StringOr(table["levelIntroDialog"], "") : "";
        screen->MarkTipShown("ClassicGame", "levelIntroDialog");
        if (!ShowIntro(title, text))
            GoToNextState();
        return;
    }
    // Negative levels have no introduction.
    if (level < 0) {
        GoToNextState();
        return;
    }

    PlayerManager* players = PlayerManager::GetInstance();
    Player* player = players ? players->GetCurrentPlayer(1) : nullptr;
    // Beside the level's record in the player's own mode table (the quest's),
    // not in a table named after this level's logic.
    LuaObject mode;
    // Without a string "game.mode" option the quest mode's table is read; with one,
    // GetGameModeTable gets an empty name.
    if (player)
        mode = player->GetGameModeTable(player->GetOptionsTable()["game.mode"].IsString() ? std::string()
                                                                                          : WopplePlayer::kQuestMode);
    LuaObject record;
    if (mode.IsTable()) {
        // LevelRecords and the level's own entry are created when missing, so seenIntro can be
        // written into them.
        LuaObject records = mode["LevelRecords"];
        if (!records.IsTable())
            records = mode.CreateTable("LevelRecords");
        record = records[level];
        if (!record.IsTable()) {
            record.AssignNewTable(ObjectLuaState());
            records.SetObject(level, record);
        }
    }
    // Only a boolean true seenIntro skips the intro; nil or any other value shows it.
    LuaObject seen = record.IsTable() ? record["seenIntro"] : LuaObject();
    if (seen.IsBoolean() && seen.GetBoolean()) {
        GoToNextState();
        return;
    }
    // A level with no intro text shows nothing and records nothing.
    LuaObject text = m_Owner.RetrieveProperty("levelIntroDialog");
    if (!text.IsString()) {
        GoToNextState();
        return;
    }
    const std::string title = StringOr(m_Owner.RetrieveProperty("levelIntroTitle"), "Level Introduction");
    // The flag is set and saved before the dialog opens, so the intro counts as seen even if the
    // dialog is never closed.
    if (record.IsTable()) {
        record.SetBoolean("seenIntro", true);
        if (GameDataIO* io = GameDataIO::GetInstance())
            io->SaveAllPlayerData();
    }
    if (!ShowIntro(title, text.GetString()))
        GoToNextState();
}

// False with no screen, so the caller moves on itself; otherwise OnDialogStopped moves on when the
// help dialog closes.
bool LevelIntroDialog::ShowIntro(const std::string& title, const std::string& text)
{
    Screen* screen = m_Owner.GetTargetScreen();
    if (!screen)
        return false;
    screen->StartDialog(new WoppleBigHelpDialog(title, text), true);
    return true;
}

bool LevelIntroDialog::OnDialogStopped(const EventRecord& event)
{
    auto* dialog = static_cast<Dialog*>(event.user.data1);
    if (!dialog || dialog->GetName() != "WoppleHelpDialog")
        return false;
    GoToNextState();
    return true;
}

// ---------------------------------------------------------------- AssignNumbers

void AssignNumbers::OnEnterState()
{
    Actor* root = m_Owner.GetRootActor();
    if (CocoDropButton* lever = m_Owner.GetCocoDropButton())
        lever->SetVisible(false);
    if (!root)
        return;
    // The script gets the logic, the assigned numbers and the screen in that order; its Lua object
    // is kept so its end can be recognised.
    Script* script = root->RunScript("DisplayLevelActors", "");
    script->AddArgument(&m_Owner);
    script->AddArgument(m_Owner.GetAssignedNumbers());
    script->AddArgument(m_Owner.GetTargetScreen());
    m_Script = script->GetLuaObject();
}

void AssignNumbers::OnExitState()
{
    // Cleared before the scripts are stopped, so OnActorScriptFinished ignores the end of the
    // script stopped here.
    m_Script = LuaObject();
    if (Actor* root = m_Owner.GetRootActor())
        root->StopScriptsWithTag("DisplayLevelActors");
}

bool AssignNumbers::OnActorScriptFinished(Event* event)
{
    if (!event || !event->payload || m_Script.IsNil())
        return false;
    const LuaObject& payload = *event->payload;
    Actor* root = m_Owner.GetRootActor();
    // Only the end of this script on the root actor moves on.
    if (!root || Object::FromLuaObject(payload["actor"]) != root || !(payload["script"] == m_Script))
        return false;
    m_Owner.SetState("ExplainGame");
    return true;
}

// ---------------------------------------------------------------- ExplainGame

void ExplainGame::OnEnterState()
{
    struct Feature
    {
        const char* page;
        const char* word;
        bool on;
        const char* powerup;
    };
    WoppleOldSchoolBaseLogic& l = m_Owner;
    auto has = [&l](const char* key) { return IsSet(l.RetrieveProperty(key)); };
    // Each feature the level has adds a page and a word to the summary, and some also add a
    // powerup to the current participant's bar.
    const Feature features[] = {
        {"Explain.WheelMultipliers", "ExplainWord.WheelMultipliers", l.wheelMultipliers, nullptr},
        {"Explain.AllowBounceWopples", "ExplainWord.AllowBounceWopples", l.bounceWopples, "BounceWopples"},
        {"Explain.CellMultipliers", "ExplainWord.CellMultipliers", has("cellMultipliers"), nullptr},
        {"Explain.AllSpinsFree", "ExplainWord.AllSpinsFree", l.allSpinsFree, "AllSpinsFree"},
        {"Explain.CellDevilProtection", "ExplainWord.CellDevilProtection",
         has("cellDevilProtection") || l.wheelDevilProtection, nullptr},
        {"Explain.CellCoins", "ExplainWord.CellCoins", has("cellCoins"), nullptr},
        {"Explain.CellJokers", "ExplainWord.CellJokers", has("cellJokers"), nullptr},
        {"Explain.BonusSquares", "ExplainWord.BonusSquares", has("bonusSquares"), "BonusFrog"},
        {"Explain.TimeLimit", "ExplainWord.TimeLimit", l.timeLimitted, nullptr},
        {"Explain.WoppleVision", "ExplainWord.WoppleVision", has("cellWoppleVision") || l.wheelWoppleVision, nullptr},
        {"Explain.CellDevils", "ExplainWord.CellDevils", has("cellDevils") || has("cellDevilCherubs"), nullptr},
        {"Explain.CellFreeSpins", "ExplainWord.CellFreeSpins", has("cellFreeSpins"), nullptr},
    };

    m_Pages.clear();
    m_Explanation = ReadGameText("ExplainWord.Start");
    WopplePowerupView* bar = nullptr;
    // The bar is looked up only when the current participant index is within the participant list.
    if (l.GetCurrentParticipant() < l.GetParticipants().size())
        bar = l.GetParticipants()[l.GetCurrentParticipant()].powerupView;
    for (const Feature& feature : features) {
        if (!feature.on)
            continue;
        m_Pages.push_back(ReadGameText(feature.page));
        // Words are joined with single spaces: start "S" and features "A", "B" give "S A B", and
        // the end text is appended with no space.
        m_Explanation = (boost::format("%1% %2%") % m_Explanation % ReadGameText(feature.word)).str();
        if (feature.powerup && bar)
            bar->AddPowerup("", feature.powerup, 0);
    }
    m_Explanation += ReadGameText("ExplainWord.End");
    // The pages collapse into the one summary; with no feature on the list stays empty and the
    // state moves straight on.
    if (!m_Pages.empty())
        m_Pages.assign(1, m_Explanation);

    if (!ShowNextPage()) {
        GoToNextState();
        return;
    }
    // The pause starts as soon as the page shows; a closing click restarts it.
    StartTimer();
}

void ExplainGame::OnExitState()
{
    m_Timer.Free();
}

void ExplainGame::StartTimer()
{
    m_Timer.CreateOrRestart(&m_Owner, kExplainPauseMs, 1, TIMER_LIMITED_TO_FRAMERATE);
}

// Pages are taken from the back; the last one gets a close button, earlier ones Okay and Skip.
// With no cherub a page is dropped but still counts as shown.
bool ExplainGame::ShowNextPage()
{
    if (m_Pages.empty())
        return false;
    auto* cherub = dynamic_cast<WoppleCharacter*>(m_Owner.GetCherubBucketGuy());
    const std::string page = m_Pages.back();
    m_Pages.pop_back();
    if (!cherub)
        return true;
    if (!cherub->IsVisible())
        cherub->RunScript("GuyCherubPopOut", "Babble");
    if (m_Pages.empty())
        cherub->SayWithCloseButton(page, &m_Owner, 0, "White");
    else
        cherub->SayWithButtons(page, "Okay", "cherubOkayButton", 'o', "Skip", "cherubSkipButton", 's',
                               static_cast<Object*>(&m_Owner), 0.0, "White");
    cherub->RunScript("Babble", "Babble");
    return true;
}

bool ExplainGame::OnButtonClick(const EventRecord& event)
{
    // Closing the speech restarts the pause; the timer, not the click, moves on.
    if (!ClosesCherub(ButtonName(event)))
        return false;
    m_Owner.CloseCherubSpeech();
    StartTimer();
    return true;
}

bool ExplainGame::OnTimer(const EventRecord& event)
{
    if (!m_Timer.IsFrom(event))
        return false;
    m_Timer.Free();
    GoToNextState();
    return true;
}

// ---------------------------------------------------------------- WaitingForGameStart

void WaitingForGameStart::OnEnterState()
{
    m_Owner.PresentSpinLever(true);
    m_Owner.SayGameMessage(kLevelIntroMessage, nullptr, "", "", "");
    WoppleScreen* screen = m_Owner.GetTargetScreen();
    // Walkthrough levels 0 and 1 point out the lever.
    if (screen && (m_Owner.levelNumber == 0 || m_Owner.levelNumber == 1))
        screen->PointOutNoButtonOneThing("gameWalkthrough", "spin");
    Sound::Play("C_takespin.ogg");
}

void WaitingForGameStart::OnExitState()
{
    m_Owner.PresentSpinLever(false);
    if (WoppleScreen* screen = m_Owner.GetTargetScreen())
        screen->ClosePointOut("gameWalkthrough", "spin");
    m_Owner.CloseCherubSpeech();
}

bool WaitingForGameStart::OnButtonClick(const EventRecord& event)
{
    const std::string name = ButtonName(event);
    // The lever's button starts the game directly by name.
    if (name == "cocoDropButton") {
        m_Owner.SetState("StartGame");
        return true;
    }
    if (!ClosesCherub(name))
        return false;
    m_Owner.CloseCherubSpeech();
    return true;
}

bool WaitingForGameStart::OnButtonPress(const EventRecord& event)
{
    // Button presses, key downs and mouse downs all go to PullSpinLeverFor, whose result says
    // whether the event was handled.
    return m_Owner.PullSpinLeverFor(event);
}

bool WaitingForGameStart::OnKeyDown(const EventRecord& event)
{
    return m_Owner.PullSpinLeverFor(event);
}

bool WaitingForGameStart::OnMouseButtonDown(const EventRecord& event)
{
    return m_Owner.PullSpinLeverFor(event);
}

// ---------------------------------------------------------------- StartGame

void StartGame::OnEnterState()
{
    // The round is timed from here, before the first spin.
    m_Owner.GetRoundStopwatch().Start();
    GoToNextState();
}

} // namespace OldSchoolStates
