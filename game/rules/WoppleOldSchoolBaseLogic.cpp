/*
 * Runs an old-school round for the modes built on it: it publishes its level fields and a few
 * methods to Lua, builds the named state table that drives a round, and finds the layout's actors
 * in InitControls, where it also registers itself as their listener. Per-participant records hold
 * score, free spins, devil protection and the powerup bar, while board records and the wheel set
 * decide which cell may be matched. Scores are multiplied by the sum of every wheel and board
 * multiplier before they reach the score counters. Stop drops every layout pointer and
 * RemoveListeners undoes each listener link, so after Stop no button or board holds a path back to
 * this logic. Lua methods, developer keys and button help all read this same state.
 */
#include "game/rules/WoppleOldSchoolBaseLogic.h"

#include "engine/core/Exception.h"
#include "engine/core/Log.h"
#include "engine/core/ScriptFunctionRegistration.h"
#include "engine/core/TypeConversion.h"
#include "engine/runtime/DirectMusic.h"
#include "engine/runtime/Utility.h"
#include "engine/ui/Actor.h"
#include "engine/ui/AmbientLoop.h"
#include "engine/ui/Label.h"
#include "engine/ui/ScoreCounter.h"
#include "game/rules/OldSchoolBonusStates.h"
#include "game/rules/OldSchoolEndStates.h"
#include "game/rules/OldSchoolJokerStates.h"
#include "game/rules/OldSchoolMatchStates.h"
#include "game/rules/OldSchoolSpinStates.h"
#include "game/rules/OldSchoolStates.h"
#include "game/rules/WoppleHumanParticipantLogic.h"
#include "game/rules/WoppleTalkingCharacter.h"
#include "game/shell/WoppleScreen.h"
#include "game/views/CocoDropButton.h"
#include "game/views/WoppleAnimation.h"
#include "game/views/WoppleBoardView.h"
#include "game/views/WoppleCellView.h"
#include "game/views/WopplePowerupView.h"
#include "game/views/WoppleVisionLabel.h"
#include "game/views/WoppleWheelSetView.h"
#include "game/views/WoppleWheelView.h"

#include <SDL.h>
#include <boost/format.hpp>

#include <algorithm>
#include <numeric>

namespace {

// What a reel shows: a number, or one of the special items.
constexpr int kWheelNumber = 0;
// Values of GetWheelType compared in the matching rules; a number wheel's value must equal the
// cell's number, while a joker wheel matches any open cell in its column.
constexpr int kWheelJoker = 2;
constexpr int kWheelSuperJoker = 3;

// Message id passed to SayGameMessage when the girl cherub is clicked.
constexpr int kClickGirlCherub = 58;

// Button names that OnButtonClick treats as powerup items; a click on any of them points out that
// powerup's help near the button.
const char* const kPowerupItems[] = {"DevilProtection", "FreeSpin", "AllSpinsFree", "BounceWopples",
                                     "woppleVision",    "BonusFrog", "Multiplier"};

// Where the developer keys may act: a round at rest between spins and
// matches, where nothing animates and no cherub or dialog waits for a reply.
bool IsRestingState(const std::string& state)
{
    // Only these two states count as at rest for the developer keys in OnKeyDown.
    return state == "WaitForSpin" || state == "WaitForMatch";
}

// Feeds every value into boost::format in order with a fold expression, so the count of values
// must match the placeholders or boost::format throws.
template <typename... Values>
std::string Formatted(const char* format, const Values&... values)
{
    boost::format f(format);
    (f % ... % values);
    return f.str();
}

template <typename T>
void Field(Class* c, int type, T WoppleOldSchoolBaseLogic::*member, const char* name)
{
    // One accessor address is registered as both getter and setter, so Lua reads and writes the
    // member under the given name.
    auto address = MemberOf(member);
    c->RegisterPropertyGetter(CreatePropertyAccessor(type, address, name));
    c->RegisterPropertySetter(CreatePropertyAccessor(type, address, name));
}

WoppleOldSchoolBaseLogic* RequireLogic(lua_State* L)
{
    // Argument 1 is the logic itself, as in a Lua method call with a colon.
    return RequireScriptObject<WoppleOldSchoolBaseLogic>(L, 1, "an old-school game logic");
}

Actor* ActorOf(WoppleTalkingCharacter* character)
{
    return character ? character->GetCharacterActor() : nullptr;
}

} // namespace

void WoppleOldSchoolBaseLogicClassHook(Class* c)
{
    using L = WoppleOldSchoolBaseLogic;
    // Each field named here can be read and written from Lua with the same type the level scripts
    // set; a name missing here cannot be seen from Lua at all.
    Field(c, TYPE_BOOL, &L::wheelMultipliers, "wheelMultipliers");
    Field(c, TYPE_BOOL, &L::wheelDevils, "wheelDevils");
    Field(c, TYPE_BOOL, &L::bounceWopples, "bounceWopples");
    Field(c, TYPE_BOOL, &L::wheelDevilProtection, "wheelDevilProtection");
    Field(c, TYPE_BOOL, &L::allSpinsFree, "allSpinsFree");
    Field(c, TYPE_BOOL, &L::wheelWoppleVision, "wheelWoppleVision");
    Field(c, TYPE_BOOL, &L::timeLimitted, "timeLimitted");
    Field(c, TYPE_STRING, &L::levelMusic, "levelMusic");
    Field(c, TYPE_INT32, &L::levelNumber, "levelNumber");
    Field(c, TYPE_INT32, &L::fullBoardScore, "fullBoardScore");
    Field(c, TYPE_INT32, &L::timePerTurn, "timePerTurn");
    RegisterScriptMethod(c, "GetBoardView", L::Script_GetBoardView);
    RegisterScriptMethod(c, "GetNumBoards", L::Script_GetNumBoards);
    RegisterScriptMethod(c, "StartScoreFlash", L::Script_StartScoreFlash);
    RegisterScriptMethod(c, "IsCellAvailableForMatching", L::Script_IsCellAvailableForMatching);
    RegisterScriptMethod(c, "SayMessage", L::Script_SayMessage);
    RegisterScriptMethod(c, "GetTreasureBoxManager", L::Script_GetTreasureBoxManager);
}

// Abstract: the modes make it.
VELK_REGISTER_CLASS(WoppleOldSchoolBaseLogic, "WoppleGameLogic", WoppleOldSchoolBaseLogicClassHook, nullptr);

WoppleOldSchoolBaseLogic::WoppleOldSchoolBaseLogic() : m_Messages(std::make_unique<WoppleGameMessages>(*this))
{
    // This class's own, not a mode's: the mode is not built yet.
    m_OutputLogic.reset(WoppleOldSchoolBaseLogic::CreateOutputLogic());
}

WoppleOldSchoolBaseLogic::~WoppleOldSchoolBaseLogic()
{
    // Stop and ReleaseTables each sit in their own try, so a throw from Stop still lets the tables
    // go, and no exception leaves the destructor.
    try {
        Stop();
    } catch (...) {
        LogWrite("WARNING: WoppleOldSchoolBaseLogic::~WoppleOldSchoolBaseLogic: %s\n",
                 CurrentExceptionMessage().c_str());
    }
    try {
        // The states hold this logic: they go while it is whole.
        ReleaseTables();
    } catch (...) {
        LogWrite("WARNING: WoppleOldSchoolBaseLogic::~WoppleOldSchoolBaseLogic: %s\n",
                 CurrentExceptionMessage().c_str());
    }
}

void WoppleOldSchoolBaseLogic::Destroy()
{
    // A second Destroy returns at once, so observers are not detached twice and the output logic
    // is not destroyed twice.
    if (IsBeingDestroyed())
        return;
    // Board slot 0 is never a board; every board loop in this file starts at 1.
    for (std::size_t i = 1; i < m_BoardViews.size(); ++i)
        if (WoppleBoardView* board = m_BoardViews[i])
            for (int event : {WOPPLE_CELLLEAVE, WOPPLE_CELLENTER, WOPPLE_CELLCLICK})
                board->DetachObserver(event, this);
    Object::Destroy();
    // The deletion phase has it from here.
    if (m_OutputLogic)
        m_OutputLogic.release()->Destroy();
}

Object* WoppleOldSchoolBaseLogic::GetCurrentParticipantLogic() const
{
    // kNoParticipant asks GetParticipantLogic for the current participant.
    return GetParticipantLogic(kNoParticipant);
}

WoppleParticipantLogic* WoppleOldSchoolBaseLogic::GetParticipantLogic(std::uint32_t index) const
{
    // kNoParticipant maps to the current participant; if that is also unset, or the index is past
    // the list, the result is nullptr.
    if (index == kNoParticipant)
        index = m_CurrentParticipant;
    if (index == kNoParticipant || index >= m_ParticipantLogics.size())
        return nullptr;
    return m_ParticipantLogics[index].get();
}

WoppleParticipantLogic* WoppleOldSchoolBaseLogic::CreateParticipantLogic(int /*index*/)
{
    return new WoppleHumanParticipantLogic();
}

// ---------------------------------------------------------------- life of a round

void WoppleOldSchoolBaseLogic::Start()
{
    // Every round begins in "InitialState"; the ambient loop starts with it when the layout has
    // one.
    SetState("InitialState");
    if (m_AmbientLoop)
        m_AmbientLoop->SetPlaying(true);
}

void WoppleOldSchoolBaseLogic::Stop()
{
    // Notes and listeners are only touched while the root actor still exists, since the actors
    // they refer to belong to it.
    if (auto* screen = dynamic_cast<WoppleScreen*>(m_TargetScreen); screen && GetRootActor())
        screen->HideNotes();
    // Each participant logic leaves its unique_ptr before Destroy, so the deletion phase, not the
    // pointer, ends it.
    for (auto& participant : m_ParticipantLogics)
        if (participant)
            participant.release()->Destroy();
    m_ParticipantLogics.clear();
    // The countdown timer is freed only if it was running, then cleared so a second Stop does
    // nothing more.
    if (m_CountdownRunning) {
        if (TimerManager* timers = TimerManager::GetInstance())
            timers->FreeTimer(m_CountdownTimer);
        m_CountdownTimer = 0;
        m_CountdownRunning = false;
    }
    if (GetRootActor()) {
        if (m_AmbientLoop)
            m_AmbientLoop->SetPlaying(false);
        RemoveListeners();
    }
    WoppleGameLogic::Stop();
    // The layout's actors go with the root actor.
    std::fill(m_BoardViews.begin(), m_BoardViews.end(), nullptr);
    // Slot 0 stays so the 1-based board indexing keeps working on an empty layout.
    m_BoardViews.resize(1);
    m_WheelsView = nullptr;
    m_SpinButton = m_CherubGirl = m_CherubBucketGuy = m_BonusTimer = nullptr;
    m_TimerLabel = m_SpinCountLabel = m_PatternNameLabel = nullptr;
    m_CocoDropButton = nullptr;
    m_TreasureBoxManager = m_ButterflyBox = nullptr;
    m_TreasureBoxAnimation.reset();
    m_AmbientLoop = nullptr;
    m_ChosenCell = nullptr;
    m_ActiveCellJoker = nullptr;
    // Scores and free spins stay; only the view pointers into the layout are cleared.
    for (ParticipantRecord& record : m_Participants)
        record.scoreCounter = nullptr, record.powerupView = nullptr;
    m_Messages->SetCharacters(nullptr, nullptr);
}

// The buttons keep their receivers as plain pointers and the layout goes
// only in the deletion phase: a click meanwhile must not find us.
void WoppleOldSchoolBaseLogic::RemoveListeners()
{
    // Mirrors every AddToGroup in InitControls; a button missed here keeps a plain pointer back to
    // this logic.
    for (Actor* actor : {m_SpinButton, m_CherubGirl, m_CherubBucketGuy, static_cast<Actor*>(m_CocoDropButton)})
        if (actor)
            actor->RemoveFromGroup(this);
    if (m_WheelsView) {
        m_WheelsView->DetachObserver(WOPPLE_WHEELANIMATIONUPDATE, this);
        for (int i = 1; i <= m_WheelsView->GetNumWheels(); ++i)
            if (WoppleWheelView* wheel = m_WheelsView->GetWheelView(i))
                if (Actor* button = wheel->GetWheelButton())
                    button->RemoveFromGroup(this);
    }
    // Only participant 0's bar is unhooked, matching InitControls, which hooks only
    // "wopplePowerupView_0".
    if (!m_Participants.empty() && m_Participants[0].powerupView)
        for (int i = 1; i <= WopplePowerupView::kNumItems; ++i)
            if (Actor* item = m_Participants[0].powerupView->GetItem(i))
                item->RemoveFromGroup(this);
    for (std::size_t i = 1; i < m_BoardViews.size(); ++i)
        if (WoppleBoardView* board = m_BoardViews[i])
            for (int event : {WOPPLE_CELLLEAVE, WOPPLE_CELLENTER, WOPPLE_CELLCLICK})
                board->DetachObserver(event, this);
}

void WoppleOldSchoolBaseLogic::ApplyPause(bool pause)
{
    // Adds nothing to the base behaviour.
    WoppleGameLogic::ApplyPause(pause);
}

void WoppleOldSchoolBaseLogic::ShowHelp()
{
    // The help key is "gameHelp." followed by the mode name, e.g. "gameHelp.Classic" if the mode
    // name is "Classic".
    if (auto* screen = dynamic_cast<WoppleScreen*>(m_TargetScreen))
        screen->ToggleScreenHelp("gameHelp." + GetNameOfGameMode());
}

void WoppleOldSchoolBaseLogic::SetState(const std::string& name)
{
    Log(3, "SetState: %s\n", name.c_str());
    // Each state change is logged at level 3 before it takes effect.
    Object::SetState(name);
}

void WoppleOldSchoolBaseLogic::CreateStates()
{
    using namespace OldSchoolStates;
    // In the order of the table of states; the opening ones are built here.
    const char* const names[] = {
        "AssignNumbers",          "LevelIntroDialog",     "CherubAppearance",        "DeductSpinPoints",
        "DevilAppearance",        "ExplainGame",          "InitialState",            "LostSpin",
        "NextPlayer",             "NextSpin",             "NoMatches",               "ProcessBonusWheels",
        "ProcessDevils",          "ProcessEndGame",       "EndGameTransition",       "ProcessFullBoards",
        "ProcessJokerBonus",      "ProcessMatch",         "ProcessPirateOrTreasure", "ProcessSuperJoker",
        "ProcessSuperJokerMatch", "ProcessCellJokerMatch", "PromptForFreeSpin",      "PromptForBuy",
        "RouteMatch",             "RouteSpin",            "RouteSpinCompletion",     "SpinWheel",
        "StartGame",              "SuperJokerAppearance", "WaitForMatch",            "WaitForSpin",
        "WaitForSuperJokerMatch", "WaitForCellJokerMatch", "WaitForOutputCompletion", "WaitingForGameStart",
    };
    // Adding or removing a state name means changing this count too, or the build fails.
    static_assert(sizeof(names) / sizeof(names[0]) == 36);
    for (const char* name : names) {
        const std::string n = name;
        State* state = nullptr;
        // The opening and end states are built here by name; every other name goes through the
        // bonus, joker, spin and match factories in that order, and the first that returns a state
        // wins.
        if (n == "AssignNumbers")
            state = new AssignNumbers(*this);
        else if (n == "LevelIntroDialog")
            state = new LevelIntroDialog(*this);
        else if (n == "ExplainGame")
            state = new ExplainGame(*this);
        else if (n == "InitialState")
            state = new InitialState(*this);
        else if (n == "StartGame")
            state = new StartGame(*this);
        else if (n == "WaitingForGameStart")
            state = new WaitingForGameStart(*this);
        else if (n == "ProcessEndGame")
            state = new ProcessEndGame(*this);
        else if (n == "ProcessFullBoards")
            state = new ProcessFullBoards(*this);
        else if (n == "EndGameTransition")
            state = new EndGameTransition(*this);
        else if (!(state = CreateBonusState(*this, n)) && !(state = CreateJokerState(*this, n)) &&
                 !(state = CreateSpinState(*this, n)) && !(state = CreateMatchState(*this, n)))
            VELK_ASSERT_MSG(false, Formatted("No state is made for \"%1%\".", n));
        // Each state is added as it is built, so the table holds the names in the order of the
        // list.
        AddState(state, true);
    }
}

// ---------------------------------------------------------------- controls

void WoppleOldSchoolBaseLogic::InitControls()
{
    // Nothing is looked up without a root actor, so a logic with no layout keeps all its view
    // pointers null.
    WoppleGameLogic::InitControls();
    Actor* root = GetRootActor();
    if (!root)
        return;
    // Boards come first: DrawBoardNumbers at the end needs board 1 for its column and row counts.
    InitBoardViews();

    m_WheelsView = dynamic_cast<WoppleWheelSetView*>(root->FindChild("woppleWheels", true));
    if (m_WheelsView) {
        m_WheelsView->AttachObserver(WOPPLE_WHEELANIMATIONUPDATE, this);
        m_WheelsView->AddListenerToWheelButtons(this);
    }
    if ((m_SpinButton = root->FindChild("spinButton", true)))
        m_SpinButton->AddToGroup(this);
    m_TimerLabel = dynamic_cast<Label*>(root->FindChild("timerLabel", true));
    // The timer's parent is hidden on levels without a time limit, so the whole timer panel goes,
    // not just the text.
    if (m_TimerLabel && m_TimerLabel->GetParent())
        m_TimerLabel->GetParent()->SetVisible(timeLimitted);
    m_SpinCountLabel = dynamic_cast<Label*>(root->FindChild("spinCountLabel", true));
    if ((m_CherubGirl = root->FindChild("cherubGirl", true)))
        m_CherubGirl->AddToGroup(this);
    if (RetrieveBoolProperty("enableBonusTimer", false))
        m_BonusTimer = root->FindChild("WoppleBonusTimer", true);

    m_CocoDropButton = dynamic_cast<CocoDropButton*>(root->FindChild("cocoDropButton", true));
    // The lever is required: PullSpinLeverFor and PresentSpinLever drive it.
    VELK_ASSERT(m_CocoDropButton != 0);
    m_CocoDropButton->AddToGroup(this);

    if ((m_CherubBucketGuy = root->FindChild("cherubBucketGuy", true)))
        m_CherubBucketGuy->AddToGroup(this);
    m_PatternNameLabel = dynamic_cast<Label*>(root->FindChild("patternNameLabel", true));
    m_AmbientLoop = dynamic_cast<AmbientLoop*>(root->FindChild("ambientLoop", true));
    // Actors that are not talking characters reach the messages as null, and those speakers are
    // then missing.
    m_Messages->SetCharacters(dynamic_cast<WoppleTalkingCharacter*>(m_CherubGirl),
                              dynamic_cast<WoppleTalkingCharacter*>(m_CherubBucketGuy));

    // Treasure boxes are set up only when the layout has a manager, and only then is a butterfly
    // box required.
    if ((m_TreasureBoxManager = root->FindChild("treasureBoxManager", true))) {
        LuaObject details = RetrieveProperty("treasureBoxManagerDetails");
        if (details.IsTable())
            m_TreasureBoxManager->ApplyProperties(details);
        InitTreasureBoxes();
        m_ButterflyBox = root->FindChild("butterflyBox", true);
        VELK_ASSERT(m_ButterflyBox != 0);
    }

    if (auto* powerups = dynamic_cast<WopplePowerupView*>(root->FindChild("wopplePowerupView_0", true)))
        powerups->AddListenerToItems(this);

    DrawBoardNumbers();
}

void WoppleOldSchoolBaseLogic::InitBoardViews()
{
    // Bonus squares are loaded onto the boards just created, and the level setup then connects
    // those boards.
    CreateBoardViews();
    LoadBonusSquares();
}

void WoppleOldSchoolBaseLogic::DrawBoardNumbers()
{
    // A new table replaces the old draw each time, so the round gets fresh numbers.
    m_AssignedNumbers.AssignNewTable(ObjectLuaState());
    WoppleBoardView* first = GetBoardView(1);
    if (!first)
        return;
    const int width = first->GetNumColumns();
    // Each column draws from 15 numbers, so no more than 15 rows can get one.
    const int height = std::min(first->GetNumRows(), 15);
    for (int b = 1; b <= GetNumBoards(); ++b) {
        LuaObject board;
        board.AssignNewTable(ObjectLuaState());
        for (int c = 1; c <= width; ++c) {
            int numbers[15];
            // Column c holds the numbers 15*(c-1)+1 to 15*c, e.g. column 1 gets 1 to 15 and column
            // 3 gets 31 to 45, and each board draws its own shuffle.
            std::iota(numbers, numbers + 15, 15 * (c - 1) + 1);
            for (int i = 0; i < 15; ++i)
                std::swap(numbers[i], numbers[RandomInt(i + 1)]);
            LuaObject column;
            column.AssignNewTable(ObjectLuaState());
            for (int r = 1; r <= height; ++r) {
                LuaObject n;
                n.AssignInteger(ObjectLuaState(), numbers[r - 1]);
                column.SetObject(r, n);
            }
            board.SetObject(c, column);
        }
        m_AssignedNumbers.SetObject(b, board);
    }
}

void WoppleOldSchoolBaseLogic::ResetBoardViews()
{
    // Copies the draw from DrawBoardNumbers into the cells; boards, columns or rows missing from
    // the draw, or cells without a view, keep what they show.
    if (m_AssignedNumbers.IsTable())
        for (int b = 1; b < static_cast<int>(m_BoardViews.size()); ++b) {
            WoppleBoardView* board = m_BoardViews[b];
            LuaObject columns = m_AssignedNumbers[b];
            if (!board || !columns.IsTable())
                continue;
            for (int c = 1; c <= board->GetNumColumns(); ++c) {
                LuaObject rows = columns[c];
                for (int r = 1; rows.IsTable() && r <= board->GetNumRows(); ++r)
                    if (WoppleCellView* cell = board->GetCellView(c, r); cell && rows[r].IsInteger())
                        cell->SetCellNumber(rows[r].GetInteger());
            }
        }
    // Wheel symbols are rebuilt along with the boards so both show the same round.
    if (m_WheelsView)
        for (int i = 1; i <= m_WheelsView->GetNumWheels(); ++i)
            if (WoppleWheelView* wheel = m_WheelsView->GetWheelView(i))
                wheel->BuildSymbolImages();
}

void WoppleOldSchoolBaseLogic::SetLevelName()
{
    WoppleLevelSetup(m_BoardViews, WoppleLevelSetup::ReadProperties(*this)).SetLevelName(*this, m_BoardRecords);
    LuaObject mapName = RetrieveProperty("mapName");
    // Without a "mapName" string the level is named "Classic Mode".
    m_LevelName = mapName.IsString() ? mapName.GetString() : std::string("Classic Mode");
}

void WoppleOldSchoolBaseLogic::LoadBonusSquares()
{
    WoppleLevelSetup setup(m_BoardViews, WoppleLevelSetup::ReadProperties(*this));
    setup.LoadBonusSquares();
    setup.ConnectBoards();
}

void WoppleOldSchoolBaseLogic::ResetLevelCounters()
{
    SetSpinCount(0);
    // A level starts with 20 spins unless a mode changes it afterwards.
    m_SpinsPerLevel = 20;
    SetCountdown(0);
    m_WopplesThisRound = 0;
}

void WoppleOldSchoolBaseLogic::ClearAllWheelSquares()
{
    if (m_WheelsView)
        m_WheelsView->ClearAllSquares();
}

void WoppleOldSchoolBaseLogic::ResetDevilValues()
{
    // Fixed starting limits for each round's devils; the counters go back to zero.
    m_DevilLimit = 4;
    m_DevilTakingLimit = 2;
    m_DevilLimitReached = false;
    m_DevilsSeen = 0;
    m_DevilsThatTookPoints = 0;
}

int WoppleOldSchoolBaseLogic::GetNumWheels() const
{
    // Without a wheel set the count is 5.
    return m_WheelsView ? m_WheelsView->GetNumWheels() : 5;
}

void WoppleOldSchoolBaseLogic::InitParticipants()
{
    // Every record goes back to defaults, so score and free spins from a previous round are lost.
    m_Participants.assign(m_NumParticipants, ParticipantRecord{});
    for (auto& logic : m_ParticipantLogics)
        if (logic)
            logic.release()->Destroy();
    m_ParticipantLogics.clear();
    // The list is sized before the loop so index i matches the participant even when a logic is
    // not made.
    m_ParticipantLogics.resize(m_NumParticipants);
    Actor* root = GetRootActor();
    for (int i = 0; root && i < m_NumParticipants; ++i) {
        // The score counter is optional; the powerup bar for each index is required.
        if (Actor* container = root->FindChild(Formatted("scoreLabelContainer_%1%", i), true)) {
            m_Participants[i].scoreCounter = dynamic_cast<ScoreCounter*>(container->FindChild("scoreCounter"));
            if (m_Participants[i].scoreCounter)
                m_Participants[i].scoreCounter->MatchTargetSize();
        }
        auto* powerupView = dynamic_cast<WopplePowerupView*>(root->FindChild(Formatted("wopplePowerupView_%1%", i), true));
        VELK_ASSERT(powerupView != 0);
        m_Participants[i].powerupView = powerupView;
        m_ParticipantLogics[i].reset(CreateParticipantLogic(i));
        if (WoppleParticipantLogic* participant = m_ParticipantLogics[i].get()) {
            // A participant logic is given this logic before it starts.
            participant->SetGameLogic(this);
            participant->Start();
        }
    }
    // Participant 0 always goes first.
    SetCurrentParticipant(0);
}

// ---------------------------------------------------------------- the round's data

WoppleBoardView* WoppleOldSchoolBaseLogic::GetBoardView(int index) const
{
    // Slot 0 is not a board, so the count is one less than the vector size.
    const int count = static_cast<int>(m_BoardViews.size()) - 1;
    // A negative index counts from the end: with 3 boards, -1 gives 3 and -3 gives 1, while -4 or
    // 0 give nullptr.
    if (index < 0)
        index = count + index + 1;
    if (index < 1 || index > count)
        return nullptr;
    return m_BoardViews[index];
}

int WoppleOldSchoolBaseLogic::GetSuperJokerColumn(int boardIndex) const
{
    if (!m_WheelsView || boardIndex < 1 || boardIndex >= static_cast<int>(m_BoardRecords.size()))
        return 0;
    int column = 0;
    // The first wheel, from the left, that shows a super joker is the column offered.
    for (int i = 1; i <= m_WheelsView->GetNumWheels() && !column; ++i)
        if (WoppleWheelView* wheel = m_WheelsView->GetWheelView(i); wheel && wheel->GetWheelType(false) == kWheelSuperJoker)
            column = i;
    const BoardRecord& record = m_BoardRecords[boardIndex];
    // No column is offered if the board has already been served a joker (jokerServed == 1) or has
    // used that wheel's column this spin.
    if (!column || record.jokerServed == 1 ||
        (column < static_cast<int>(record.usedColumns.size()) && record.usedColumns[column]))
        return 0;
    WoppleBoardView* board = GetBoardView(boardIndex);
    if (!board)
        return 0;
    bool open = false;
    // The board must still show at least one number. E.g. wheel 3 shows a super joker, board 2 has
    // not used column 3 and has one open cell: the result is 3; with no open cell it is 0.
    for (int c = 1; c <= board->GetNumColumns() && !open; ++c)
        for (int r = 1; r <= board->GetNumRows() && !open; ++r)
            if (WoppleCellView* cell = board->GetCellView(c, r))
                open = cell->isNumberShown;
    return open ? column : 0;
}

bool WoppleOldSchoolBaseLogic::AnyBoardOffersSuperJoker() const
{
    for (int b = 1; b <= GetNumBoards(); ++b)
        if (GetSuperJokerColumn(b))
            return true;
    return false;
}

bool WoppleOldSchoolBaseLogic::IsCellAvailableForMatching(int boardIndex, int column, int row) const
{
    WoppleBoardView* board = GetBoardView(boardIndex);
    if (!board)
        return false;
    // The board's own index, if set, is used for its record rather than the one asked for.
    boardIndex = board->boardIndex > 0 ? board->boardIndex : boardIndex;
    // Negative column or row count from the end, as in GetBoardView: -1 is the last column or row.
    if (column < 0)
        column = board->GetNumColumns() + column + 1;
    if (row < 0)
        row = board->GetNumRows() + row + 1;
    if (column < 1 || column > board->GetNumColumns() || row < 1 || row > board->GetNumRows())
        return false;
    WoppleCellView* cell = board->GetCellView(column, row);
    if (!cell || !cell->isNumberShown)
        return false;
    const BoardRecord* record =
        boardIndex < static_cast<int>(m_BoardRecords.size()) ? &m_BoardRecords[boardIndex] : nullptr;
    // The checks run in order: an open cell is required, a board already served a joker refuses
    // all, and a super joker or active cell joker then allows any open cell.
    if (record && record->jokerServed == 1)
        return false;
    if (GetSuperJokerColumn(boardIndex) || m_ActiveCellJoker)
        return true;
    // Otherwise the cell's column must not be used, and its wheel must be a joker, or a number
    // wheel showing exactly the cell's number; other wheel types refuse.
    if (record && column < static_cast<int>(record->usedColumns.size()) && record->usedColumns[column])
        return false;
    WoppleWheelView* wheel = m_WheelsView ? m_WheelsView->GetWheelView(column) : nullptr;
    if (!wheel)
        return false;
    const int type = wheel->GetWheelType(false);
    if (type == kWheelJoker)
        return true;
    if (type != kWheelNumber)
        return false;
    return wheel->GetWheelNumber() == cell->number;
}

WoppleWheelView* WoppleOldSchoolBaseLogic::GetWheelForCell(const LuaObject& cellData) const
{
    if (!m_WheelsView)
        return nullptr;
    // While any board offers a super joker, every cell belongs to the super joker wheel, whatever
    // its column.
    if (AnyBoardOffersSuperJoker()) {
        for (int i = 1; i <= m_WheelsView->GetNumWheels(); ++i)
            if (WoppleWheelView* wheel = m_WheelsView->GetWheelView(i); wheel && wheel->GetWheelType(false) == kWheelSuperJoker)
                return wheel;
        return nullptr;
    }
    // Otherwise the wheel is the one in the cell's "cellPosition.column"; a missing or
    // out-of-range column gives nullptr.
    LuaObject column = cellData.IsTable() ? cellData["cellPosition"] : LuaObject();
    column = column.IsTable() ? column["column"] : LuaObject();
    if (!column.IsInteger() || column.GetInteger() < 1 || column.GetInteger() > m_WheelsView->GetNumWheels())
        return nullptr;
    return m_WheelsView->GetWheelView(column.GetInteger());
}

void WoppleOldSchoolBaseLogic::HiliteWheelForCell(const LuaObject& cellData)
{
    // No wheel is hilited while a cell joker is active; unhiliting still works then.
    if (m_ActiveCellJoker)
        return;
    if (WoppleWheelView* wheel = GetWheelForCell(cellData))
        wheel->ShowHilite();
}

void WoppleOldSchoolBaseLogic::UnhiliteWheelForCell(const LuaObject& cellData)
{
    if (WoppleWheelView* wheel = GetWheelForCell(cellData))
        wheel->HideHilite();
}

void WoppleOldSchoolBaseLogic::SetFreeSpins(std::int32_t count, std::uint32_t participant)
{
    // kNoParticipant means the current participant; an index past the records is logged and
    // otherwise ignored.
    if (participant == kNoParticipant)
        participant = m_CurrentParticipant;
    Log(3, "*** SetFreeSpins = %d, participantIndex = %d\n", count, static_cast<int>(participant));
    if (participant < m_Participants.size())
        m_Participants[participant].freeSpins = count;
}

std::int32_t WoppleOldSchoolBaseLogic::GetFreeSpins(std::uint32_t participant)
{
    if (participant == kNoParticipant)
        participant = m_CurrentParticipant;
    // An index past the records reads as 0 free spins.
    const std::int32_t count = participant < m_Participants.size() ? m_Participants[participant].freeSpins : 0;
    Log(3, "*** GetFreeSpins = %d, participantIndex = %d\n", count, static_cast<int>(participant));
    return count;
}

WopplePowerupView* WoppleOldSchoolBaseLogic::GetPowerupView(int participant) const
{
    // -1 means the current participant; any other index outside both the participant count and the
    // records throws.
    if (participant == -1)
        participant = static_cast<int>(m_CurrentParticipant);
    if (participant < 0 || participant >= m_NumParticipants || participant >= static_cast<int>(m_Participants.size()))
        VELK_THROW(Exception, Formatted("A participant does not exist at index=%1%", participant));
    return m_Participants[participant].powerupView;
}

bool WoppleOldSchoolBaseLogic::HasDevilProtection() const
{
    // False when there is no current participant.
    return m_CurrentParticipant < m_Participants.size() && m_Participants[m_CurrentParticipant].devilProtection;
}

std::int64_t WoppleOldSchoolBaseLogic::GetScore(std::uint32_t participant) const
{
    if (participant == kNoParticipant)
        participant = m_CurrentParticipant;
    // Out of range reads as a score of 0.
    return participant < m_Participants.size() ? m_Participants[participant].score : 0;
}

int WoppleOldSchoolBaseLogic::GetTotalMultiplier() const
{
    // Multipliers add; they do not multiply each other.
    int multiplier = m_WheelsView ? m_WheelsView->GetTotalMultiplier() : 0;
    for (std::size_t b = 1; b < m_BoardViews.size(); ++b)
        if (m_BoardViews[b])
            multiplier += m_BoardViews[b]->GetTotalMultiplier();
    // E.g. wheels totalling 2 and one board with 3 give 5, not 6; with no multipliers the sum is
    // 0, returned as 1.
    return std::max(multiplier, 1);
}

void WoppleOldSchoolBaseLogic::AddScore(std::int64_t points)
{
    if (m_CurrentParticipant >= m_Participants.size())
        return;
    ParticipantRecord& record = m_Participants[m_CurrentParticipant];
    // Points are multiplied as they are added: 50 points at a total of 3 add 150.
    record.score += points * GetTotalMultiplier();
    if (record.scoreCounter)
        record.scoreCounter->CountTo(record.score, false);
    for (std::size_t b = 1; b < m_BoardViews.size(); ++b)
        if (m_BoardViews[b])
            m_BoardViews[b]->FlashMultipliers();
    if (m_WheelsView)
        m_WheelsView->FlashMultipliers();
}

void WoppleOldSchoolBaseLogic::SetScore(std::int64_t points)
{
    SetScore(points, kNoParticipant);
}

void WoppleOldSchoolBaseLogic::SetScore(std::int64_t points, std::uint32_t participant)
{
    if (participant == kNoParticipant)
        participant = m_CurrentParticipant;
    if (participant >= m_Participants.size())
        return;
    ParticipantRecord& record = m_Participants[participant];
    record.score = points;
    if (record.scoreCounter)
        record.scoreCounter->CountTo(points, false);
}

void WoppleOldSchoolBaseLogic::ShowScoreFlash(std::int64_t points, int x, int y, const std::string& flashResource)
{
    AddScore(points);
    // AddScore has already multiplied, so the multiplier is read again only to build the text: 50
    // at 3x shows "150 (3x)", at 1x just "50".
    const int multiplier = GetTotalMultiplier();
    const std::string text = multiplier < 2 ? Formatted("%1%", points * multiplier)
                                            : Formatted("%1% (%2%x)", points * multiplier, multiplier);
    if (m_TargetScreen)
        ShowOutlinedFlashText(text, x, y, flashResource, m_TargetScreen, true, 998);
}

void WoppleOldSchoolBaseLogic::SetAllScores(std::int64_t score, bool animate)
{
    for (ParticipantRecord& record : m_Participants) {
        // Every participant gets the same score; with animate false the counters are set at once.
        record.score = score;
        if (record.scoreCounter)
            record.scoreCounter->SetScore(score, !animate);
    }
}

void WoppleOldSchoolBaseLogic::SetSpinCount(int count)
{
    m_SpinCount = count;
    if (m_SpinCountLabel)
        m_SpinCountLabel->SetText(Formatted("%1%", count), true);
}

void WoppleOldSchoolBaseLogic::SetCountdown(int seconds)
{
    m_CountdownSeconds = seconds;
    if (m_TimerLabel)
        m_TimerLabel->SetText(Formatted("%1%", seconds), true);
}

void WoppleOldSchoolBaseLogic::PresentSpinLever(bool flashing)
{
    if (m_CocoDropButton)
        m_CocoDropButton->Present(flashing);
}

bool WoppleOldSchoolBaseLogic::PullSpinLeverFor(const EventRecord& event)
{
    bool pull = false;
    switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
        // The right mouse button pulls the lever anywhere on the screen.
        pull = event.button.button == SDL_BUTTON_RIGHT;
        break;
    case SDL_KEYDOWN:
        // Alt+Space is the window's, and Ctrl or Alt with a key the developer's;
        // AltGr (KMOD_MODE) is an Alt too, or it would pull where Alt does not.
        pull = event.key.keysym.sym == SDLK_SPACE &&
               !(event.key.keysym.mod & (KMOD_CTRL | KMOD_ALT | KMOD_META | KMOD_MODE));
        break;
    case VELK_BUTTONPRESS:
        // The spin button counts only when the press names it as the sender.
        pull = m_SpinButton && event.user.data1 == static_cast<void*>(m_SpinButton);
        break;
    default:
        break;
    }
    // The game screen offers its logic every event before its dialogs: one in
    // front keeps the lever, as it keeps the mouse and the keys from all behind it.
    if (!pull || (GetTargetScreen() && !GetTargetScreen()->GetDialogs().empty()))
        return false;
    if (m_CocoDropButton) {
        // Pressing and releasing the lever at once makes it act as if clicked.
        m_CocoDropButton->ManuallyPressButton();
        m_CocoDropButton->ManuallyReleaseButton();
    }
    return true;
}

void WoppleOldSchoolBaseLogic::SetWoppleVision(int turns, bool animate)
{
    // Negative turns become 0, which switches vision off.
    m_WoppleVisionTurns = std::max(turns, 0);
    for (std::size_t b = 1; b < m_BoardViews.size(); ++b)
        if (m_BoardViews[b])
            m_BoardViews[b]->SetWoppleVision(m_WoppleVisionTurns > 0, animate);
    // The music tempo follows only when the value is at most 2.0.
    if (const double tempo = GetMusicTempo(); tempo <= 2.0)
        MusicManager::SetMasterTempo(static_cast<float>(tempo));
    if (m_CurrentParticipant >= m_Participants.size())
        return;
    if (WopplePowerupView* bar = m_Participants[m_CurrentParticipant].powerupView) {
        // The bar's vision item is updated if present, added if not, and removed once the turns
        // reach 0.
        if (m_WoppleVisionTurns > 0 && bar->HasPowerup("woppleVision"))
            bar->UpdatePowerup("", "woppleVision", m_WoppleVisionTurns);
        else if (m_WoppleVisionTurns > 0)
            bar->AddPowerup("", "woppleVision", m_WoppleVisionTurns);
        else
            bar->RemovePowerup("woppleVision");
    }
}

// ---------------------------------------------------------------- messages

Actor* WoppleOldSchoolBaseLogic::SayGameMessage(int id, Object* listener, const std::string& text1,
                                                const std::string& text2, const std::string& text3)
{
    // Returns the speaking character's actor, or null when there is no speaker.
    return ActorOf(m_Messages->SayGameMessage(id, listener, text1, text2, text3));
}

Actor* WoppleOldSchoolBaseLogic::SayWithScript(int id, const std::string& script)
{
    WoppleTalkingCharacter* speaker = m_Messages->GetSpeakerForMessage(id);
    Actor* actor = speaker ? speaker->GetCharacterActor() : nullptr;
    // The script runs under the tag "Speaking"; with no speaker nothing runs and null is returned.
    if (actor)
        actor->RunScript(script, "Speaking");
    return actor;
}

void WoppleOldSchoolBaseLogic::KillMessage(int id, Object* listener)
{
    m_Messages->KillMessage(id, listener);
}

void WoppleOldSchoolBaseLogic::CloseCherubSpeech()
{
    WoppleTalkingCharacter* cherub = m_Messages->GetCherub();
    Actor* actor = ActorOf(cherub);
    if (!actor)
        return;
    cherub->CloseBubble();
    // Running the pop-in under the same "Babble" tag lets the next call stop it before starting
    // again.
    actor->StopScriptsWithTag("Babble");
    actor->RunScript("GuyCherubPopIn", "Babble");
}

// ---------------------------------------------------------------- input

bool WoppleOldSchoolBaseLogic::OnButtonClick(const EventRecord& event)
{
    auto* button = static_cast<Actor*>(event.user.data1);
    const std::string name = button ? button->GetName() : std::string();
    auto* screen = dynamic_cast<WoppleScreen*>(m_TargetScreen);
    // Clicks on the bucket guy are taken here and never reach the base class.
    if (name == "cherubBucketGuy")
        return true;
    if (name == "cherubGirl") {
        // The girl cherub stays silent while the round's end is processed.
        if (!m_CurrentState || GetStateName() != "ProcessEndGame")
            SayGameMessage(kClickGirlCherub, nullptr, "", "", "");
    } else if (screen && std::find(std::begin(kPowerupItems), std::end(kPowerupItems), name) != std::end(kPowerupItems)) {
        const Rect r = button->GetGlobalRect();
        // Help is pointed at the button's right edge, 9 pixels in, halfway down.
        const int x = r.x + r.w - 9;
        const int y = r.y + r.h / 2;
        if (name == "Multiplier") {
            screen->PointOutFormatted("powerupHelp", name, x, y, Formatted("%1%", GetTotalMultiplier()), true);
        } else if (name == "woppleVision") {
            // One turn left uses its own singular text; other counts are formatted into the plural
            // one.
            if (m_WoppleVisionTurns == 1)
                screen->PointOutOneThing("powerupHelp", "woppleVisionSingular", x, y, true);
            else
                screen->PointOutFormatted("powerupHelp", name, x, y, Formatted("%1%", m_WoppleVisionTurns), true);
        } else {
            screen->PointOutOneThing("powerupHelp", name, x, y, true);
        }
    } else if (screen && m_WheelsView && name.size() == 12 && name.compare(0, 11, "wheelButton") == 0 &&
               name[11] >= '1' && name[11] <= '7') {
        for (int i = 1; i <= m_WheelsView->GetNumWheels(); ++i) {
            WoppleWheelView* wheel = m_WheelsView->GetWheelView(i);
            // The wheel is found by searching for the clicked button among its children, and only
            // the first match is used.
            if (!wheel || !wheel->FindChild(name, true))
                continue;
            const std::string type = wheel->GetWheelTypeName(false);
            const Rect r = button->GetGlobalRect();
            const int x = r.x + r.w / 2 - 2;
            const int y = r.y + 12;
            if (type == "WheelTypeMultiplier")
                screen->PointOutFormatted("wheelHelp", type, x, y, Formatted("%1%", wheel->GetMultiplier()), true);
            else
                screen->PointOutOneThing("wheelHelp", type, x, y, true);
            break;
        }
    }
    // Every click except the bucket guy's also goes to the base class.
    return WoppleGameLogic::OnButtonClick(event);
}

bool WoppleOldSchoolBaseLogic::OnKeyDown(const EventRecord& event)
{
    // Only Ctrl+Alt with e, j or s is handled; the handler always returns false, so the key stays
    // available to others.
    if (!IsOnlyCtrlAltPressed(event.key.keysym.mod))
        return false;
    const int key = event.key.keysym.sym;
    if (key != 'e' && key != 'j' && key != 's')
        return false;
    const std::string state = m_CurrentState ? GetStateName() : std::string();
    // Jumping to full boards, or changing the reels or the boards, mid-animation
    // or before the round has started leaves the states waiting for something
    // that never comes.
    if (!IsRestingState(state)) {
        Log(3, "Developer key '%c' ignored in state \"%s\"\n", key, state.c_str());
        return false;
    }
    if (key == 'e') {
        // The participant's request is withdrawn: the round ends here.
        ReturnParticipantToIdle();
        // The round jumps to the full-board end as if the boards were complete.
        SetState("ProcessFullBoards");
    }
    else if (key == 'j')
        m_JokerTest = !m_JokerTest;
    else
        SetWoppleVision(m_WoppleVisionTurns > 0 ? 0 : 30);
    return false;
}

// ---------------------------------------------------------------- scripts

int WoppleOldSchoolBaseLogic::Script_GetBoardView(lua_State* L)
{
    return CallBoundMember(L, [L]() -> int {
        WoppleOldSchoolBaseLogic* logic = RequireLogic(L);
        const int index = static_cast<int>(luaL_checkinteger(L, 2));
        // Index 0 is refused here; negative indexes count from the end as in GetBoardView.
        WoppleBoardView* board = index == 0 ? nullptr : logic->GetBoardView(index);
        if (!board)
            VELK_THROW(Exception, Formatted("There is no board at index=%1%", index));
        board->GetLuaObject().Push(LuaState(L));
        return 1;
    });
}

int WoppleOldSchoolBaseLogic::Script_GetNumBoards(lua_State* L)
{
    return CallBoundMember(L, [L]() -> int {
        lua_pushinteger(L, RequireLogic(L)->GetNumBoards());
        return 1;
    });
}

int WoppleOldSchoolBaseLogic::Script_StartScoreFlash(lua_State* L)
{
    return CallBoundMember(L, [L]() -> int {
        WoppleOldSchoolBaseLogic* logic = RequireLogic(L);
        const std::string text = luaL_checkstring(L, 2);
        Point<int> at;
        // Argument 3 is read as a point; argument 4 chooses the flash, with "DefaultScoreFlash"
        // used when it is not a string.
        TypeConversion::Retrieve(TYPE_POINT, LuaObject(LuaState(L), 3), &at);
        const std::string flash = lua_type(L, 4) == LUA_TSTRING ? lua_tostring(L, 4) : "DefaultScoreFlash";
        // Unlike ShowScoreFlash, this only shows the text and adds no score.
        if (logic->m_TargetScreen)
            ShowOutlinedFlashText(text, at.x, at.y, flash, logic->m_TargetScreen, true, 998);
        return 0;
    });
}

int WoppleOldSchoolBaseLogic::Script_IsCellAvailableForMatching(lua_State* L)
{
    return CallBoundMember(L, [L]() -> int {
        WoppleOldSchoolBaseLogic* logic = RequireLogic(L);
        const int board = static_cast<int>(luaL_checkinteger(L, 2));
        const int column = static_cast<int>(luaL_checkinteger(L, 3));
        const int row = static_cast<int>(luaL_checkinteger(L, 4));
        // A zero board, column or row gives false; negative ones count from the end.
        lua_pushboolean(L, board != 0 && column != 0 && row != 0 &&
                               logic->IsCellAvailableForMatching(board, column, row));
        return 1;
    });
}

int WoppleOldSchoolBaseLogic::Script_SayMessage(lua_State* L)
{
    return CallBoundMember(L, [L]() -> int {
        WoppleOldSchoolBaseLogic* logic = RequireLogic(L);
        const bool nameIsString = lua_type(L, 2) == LUA_TSTRING;
        if (!nameIsString)
            throw Exception(__FILE__, __LINE__, "WoppleOldSchoolBaseLogic::SayMessage", __DATE__, __TIME__,
                            AssertionText("env->Stack(2).IsString()"));
        // The message name is turned into an id; 0 means the name is unknown and throws.
        const int messageID = WoppleGameMessages::GetMessageId(lua_tostring(L, 2));
        if (messageID == 0)
            throw Exception(__FILE__, __LINE__, "WoppleOldSchoolBaseLogic::SayMessage", __DATE__, __TIME__,
                            AssertionText("messageID != 0"));
        Object* listener = Object::FromLua(L, 3);
        // Arguments 4 to 6 that are not strings become empty texts.
        auto text = [L](int index) { return lua_type(L, index) == LUA_TSTRING ? std::string(lua_tostring(L, index)) : std::string(); };
        Actor* speaker = logic->SayGameMessage(messageID, listener, text(4), text(5), text(6));
        // The speaker's actor is returned to Lua, or nil when no one speaks.
        if (speaker)
            speaker->GetLuaObject().Push(LuaState(L));
        else
            lua_pushnil(L);
        return 1;
    });
}

int WoppleOldSchoolBaseLogic::Script_GetTreasureBoxManager(lua_State* L)
{
    return CallBoundMember(L, [L]() -> int {
        WoppleOldSchoolBaseLogic* logic = RequireLogic(L);
        // Nil when the layout has no treasure box manager.
        if (logic->m_TreasureBoxManager)
            logic->m_TreasureBoxManager->GetLuaObject().Push(LuaState(L));
        else
            lua_pushnil(L);
        return 1;
    });
}
