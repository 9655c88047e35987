/*
 * Builds the main menu from the "WoppleMenuScreen" layout, puts its card and buttons in the
 * screen's group, and runs the screen as a state machine. Each state is a small MenuState subclass
 * that holds a reference back to the screen. Screen transitions move the menu between "Inactive"
 * and "Normal". Entering "Normal" loads the current player's card, the top-score list of their
 * last quest level, the ambient loop and the music. In "Normal", clicks and keys pass through
 * WoppleMenuNormal to the screen's private handlers, which start games, change state or page the
 * score board with StepList. The dialog states open a dialog on entry and act on its stop event.
 */
#include "game/shell/WoppleMenuScreen.h"

#include "engine/core/Exception.h"
#include "engine/core/Log.h"
#include "engine/core/Script.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/DirectMusic.h"
#include "engine/runtime/GameDataIO.h"
#include "engine/runtime/GameRecords.h"
#include "engine/runtime/PlayerManager.h"
#include "engine/runtime/Utility.h"
#include "engine/ui/AmbientLoop.h"
#include "engine/ui/Button.h"
#include "engine/ui/CardView.h"
#include "engine/ui/CommonDialogs.h"
#include "engine/ui/Dialog.h"
#include "engine/ui/Label.h"
#include "engine/ui/NoteBubble.h"
#include "engine/ui/NoteManager.h"
#include "engine/ui/ScreenManager.h"
#include "engine/ui/TopRecordsView.h"
#include "game/rules/WoppleGameLogic.h"
#include "game/shell/SetupNewPlayerWizard.h"
#include "game/shell/WoppleGameStart.h"
#include "game/shell/WopplePlayer.h"
#include "game/shell/WoppleScoreRecords.h"
#include "game/shell/WoppleScreenStates.h"

#include <SDL.h>
#include <boost/format.hpp>

namespace {

// The help tour's section in "WoppleHelp.lua".
const char* const kHelpSection = "MenuScreen";
// The card template the choose-player dialog lays its cards out with.
const char* const kCardTemplate = "DefaultWoppleCardView";

// Returns the player at index 1 from the player manager, or null when there is no manager. Every
// helper below that touches player data goes through it.
Player* CurrentPlayer()
{
    PlayerManager* players = PlayerManager::GetInstance();
    return players ? players->GetCurrentPlayer(1) : nullptr;
}

// Writes every player's data when the data IO singleton exists. It is called after each change to
// names, options or records so that the change persists.
void SaveAllPlayers()
{
    if (GameDataIO* io = GameDataIO::GetInstance())
        io->SaveAllPlayerData();
}

CommonDialogLibrary* Dialogs()
{
    Application* app = Application::GetInstance();
    return app ? app->GetCommonDialogs() : nullptr;
}

// Counts every entry of the global Lua table "WoppleQuestLevels". List levels run from 0, the
// classic list, up to this count.
int QuestLevelCount()
{
    int count = 0;
    for (LuaTableIterator it(ObjectLuaState().GetGlobal("WoppleQuestLevels")); it; ++it)
        ++count;
    return count;
}

// Stores the mode string under "game.mode" in the current player's options. Without a player it
// does nothing.
void SetGameMode(const char* mode)
{
    if (Player* player = CurrentPlayer())
        player->GetOptionsTable().SetString("game.mode", mode);
}

// Base class of the menu states. It keeps the owning screen and a name pointer that must outlive
// the state; each subclass passes a string literal.
class MenuState : public State
{
public:
    MenuState(WoppleMenuScreen& screen, const char* name) : m_Screen(screen), m_Name(name) {}
    std::string GetName() const override { return m_Name; }

protected:
    void StartDialog(Dialog* dialog)
    {
        if (dialog)
            m_Screen.StartDialog(dialog, false);
    }
    // A dialog stop event carries the stopped dialog in data1. This casts it back with no type
    // check, so it must only be called on stop events.
    static Dialog* StoppedDialog(const EventRecord& event) { return static_cast<Dialog*>(event.user.data1); }
    static std::string StoppedName(const EventRecord& event)
    {
        Dialog* dialog = StoppedDialog(event);
        return dialog ? dialog->GetName() : std::string();
    }

    WoppleMenuScreen& m_Screen;
    const char* m_Name;
};

// Opens the choose-player dialog on entry. When that dialog stops, the menu returns to "Normal".
// When the new-player wizard or the name dialog stops, the name is applied and the state stays as
// it is. Any other dialog is left unhandled (false).
class ChoosingPlayer : public MenuState
{
public:
    explicit ChoosingPlayer(WoppleMenuScreen& s) : MenuState(s, "ChoosingPlayer") {}
    void OnEnterState() override
    {
        if (CommonDialogLibrary* dialogs = Dialogs())
            StartDialog(dialogs->CreateChooseActivePlayerDialog(kCardTemplate, 2));
    }
    bool OnDialogStopped(const EventRecord& event) override
    {
        const std::string name = StoppedName(event);
        if (name == "ChooseActivePlayerDialog") {
            m_Screen.SetState("Normal");
            return true;
        }
        if (name == "SetupNewPlayerWizard" || name == "EnterNameDialog") {
            m_Screen.ApplyNewPlayerName(StoppedDialog(event));
            return true;
        }
        return false;
    }
};

// Asks for a new name on entry. Whatever button closed the dialog, the name is applied and the
// menu goes back to "Normal".
class EnteringPlayerName : public MenuState
{
public:
    explicit EnteringPlayerName(WoppleMenuScreen& s) : MenuState(s, "EnteringPlayerName") {}
    void OnEnterState() override
    {
        if (CommonDialogLibrary* dialogs = Dialogs())
            StartDialog(dialogs->CreateEnterNameDialog(""));
    }
    bool OnDialogStopped(const EventRecord& event) override
    {
        m_Screen.ApplyNewPlayerName(StoppedDialog(event));
        m_Screen.SetState("Normal");
        return true;
    }
};

// Entered at construction and when the menu screen is left. It stops the ambient loop and removes
// any note bubble.
class Inactive : public MenuState
{
public:
    explicit Inactive(WoppleMenuScreen& s) : MenuState(s, "Inactive") {}
    void OnEnterState() override
    {
        if (AmbientLoop* loop = m_Screen.GetAmbientLoop())
            loop->SetPlaying(false);
        if (NoteManager* notes = m_Screen.GetNoteManager())
            notes->DestroyNoteBubble();
    }
};

} // namespace

// Declared outside the anonymous namespace because the screen names it as a friend, which lets it
// call the private handlers. Any card click opens the player chooser.
class WoppleMenuNormal : public MenuState
{
public:
    explicit WoppleMenuNormal(WoppleMenuScreen& s) : MenuState(s, "Normal") {}
    void OnEnterState() override { m_Screen.EnterNormal(); }
    bool OnButtonClick(const EventRecord& event) override { return m_Screen.OnNormalButtonClick(event); }
    bool OnCardClick(const EventRecord&) override
    {
        m_Screen.SetState("ChoosingPlayer");
        return true;
    }
    bool OnKeyDown(const EventRecord& event) override { return m_Screen.OnNormalKeyDown(event); }
};

namespace {

class QuittingApp : public MenuState
{
public:
    explicit QuittingApp(WoppleMenuScreen& s) : MenuState(s, "QuittingApp") {}
    void OnEnterState() override
    {
        if (Application* app = Application::GetInstance())
            app->Quit();
    }
};

} // namespace

WoppleMenuScreen::WoppleMenuScreen() : WoppleScreen("bg_menu.jpg", "MenuScreen")
{
    ApplyNamedResource("WoppleMenuScreen");
    // The top-records view is required: construction asserts on it, and later methods use
    // m_TopRecords without a check. The card view, the buttons and the ambient loop may be
    // missing.
    m_TopRecords = dynamic_cast<TopRecordsView*>(FindChild("topRecordsView", true));
    VELK_ASSERT_MSG(m_TopRecords != nullptr, "m_TopRecords");
    // Adds kRecordRows containers, each 210 by 19 and 22 pixels apart from y 150. Row 0 sits at
    // 150 and row 9 at 348, leaving 3 pixels between rows.
    for (int i = 0; i < kRecordRows; ++i)
        m_TopRecords->AddRecordContainer(Rect(14, 150 + 22 * i, 210, 19));
    m_ListLevel = 0;
    ShowTopList();

    m_CardView = dynamic_cast<CardView*>(FindChild("cardView", true));
    if (m_CardView)
        m_CardView->AddToGroup(this);
    // Adds each of these children that is found to the screen's group; a name that is not found is
    // skipped.
    for (const char* name : {"changePlayerButton", "optionsButton", "helpButton", "playClassicButton",
                             "playQuestButton", "myStampsButton", "quitButton", "pickLevelButton", "leftArrow",
                             "rightArrow", "changeList"})
        if (Actor* child = FindChild(name, true))
            child->AddToGroup(this);
    // Makes Enter press the quest button and Escape press the quit button.
    if (auto* playQuest = dynamic_cast<Button*>(FindChild("playQuestButton", true)))
        playQuest->SetEnterKey(true);
    if (auto* quit = dynamic_cast<Button*>(FindChild("quitButton", true)))
        quit->SetEscapeKey(true);
    m_AmbientLoop = dynamic_cast<AmbientLoop*>(FindChild("ambientLoop", true));

    // All states are registered before the first SetState. The screen stays "Inactive" until a
    // transition brings it in.
    AddState(new ChoosingPlayer(*this), false);
    AddState(new EnteringPlayerName(*this), false);
    AddState(new Inactive(*this), false);
    AddState(new WoppleMenuNormal(*this), false);
    AddState(new WoppleScreenStates::ShowingOptions(*this), false);
    AddState(new WoppleScreenStates::ShowingHelp(*this, kHelpSection), false);
    AddState(new QuittingApp(*this), false);
    SetState("Inactive");
}

// A key press with only Ctrl and Alt held goes to the current state's handler first. If the state
// does not handle it, or for any other event, the event falls through to WoppleScreen.
bool WoppleMenuScreen::OnEvent(const EventRecord& event)
{
    if (event.type == SDL_KEYDOWN && IsOnlyCtrlAltPressed(event.key.keysym.mod) && GetState() &&
        GetState()->OnEvent(event))
        return true;
    return WoppleScreen::OnEvent(event);
}

bool WoppleMenuScreen::OnScreenTransition(Event* event)
{
    auto* transition = dynamic_cast<ScreenTransitionEvent*>(event);
    // Only transitions of kind 1 change the state: arriving makes the menu "Normal" and leaving
    // makes it "Inactive". Every transition still reaches the base handler.
    if (transition && transition->kind == 1) {
        if (transition->newScreen == this) {
            LogWrite("OnScreenTransition -> WoppleMenuScreen\n");
            SetState("Normal");
        } else if (transition->oldScreen == this) {
            SetState("Inactive");
        }
    }
    return WoppleScreen::OnScreenTransition(event);
}

// The title string passed to ShowList names the list. Level 3 gives "Top Vevev Scores for Level
// 3", and the label takes level 3's "mapName". Level 0 gives "Top Classic Scores" and "Classic
// Mode". The rows are resized after each refresh.
void WoppleMenuScreen::ShowTopList()
{
    auto* label = dynamic_cast<Label*>(m_TopRecords->FindChild("viewLabel", true));
    if (m_ListLevel != 0) {
        m_TopRecords->ShowList((boost::format("Top %1% Scores for Level %2%") % "Vevev" % m_ListLevel).str());
        LuaObject level = ObjectLuaState().GetGlobal("WoppleQuestLevels")[m_ListLevel];
        // If the level entry is not a table, the label keeps its previous text.
        if (label && level.IsTable())
            label->SetText(PlainLabelText(level["mapName"].GetString()), true);
    } else {
        m_TopRecords->ShowList((boost::format("Top %1% Scores") % "Classic").str());
        if (label)
            label->SetText("Classic Mode", true);
    }
    m_TopRecords->Refresh();
    FitRowsToContainers();
}

void WoppleMenuScreen::FitRowsToContainers()
{
    // The rows are made for a wider board: each takes its container's size, so the scores stay on it.
    for (RecordContainer* container : m_TopRecords->GetRecordContainers()) {
        const Rect box = container->GetLocalRect();
        for (Actor* row : container->GetChildren())
            row->SetSize(box.w, box.h);
    }
}

// Trace with 3 quest levels: forward from 3 gives 4, which is above the count, so 0; back from 0
// gives -1, so 3. Unplayed levels are then stepped over. If the player has played only level 2,
// forward from 0 goes 1 (skipped) then 2. Without a player, every page but the classic one is
// skipped.
void WoppleMenuScreen::StepList(bool forward)
{
    const int count = QuestLevelCount();
    auto* player = dynamic_cast<WopplePlayer*>(CurrentPlayer());
    auto step = [&] {
        m_ListLevel += forward ? 1 : -1;
        if (m_ListLevel > count)
            m_ListLevel = 0;
        else if (m_ListLevel < 0)
            m_ListLevel = count;
    };
    step();
    // At most one round: the classic list always ends it.
    while (m_ListLevel != 0 && !(player && player->HasPlayedLevel(m_ListLevel)))
        step();
    ShowTopList();
}

// Okay or Play stores the typed name, or "Player N" from the player's index when it is empty, and
// saves. Cancel only writes "Player N" when the player has no non-empty name, and does not save.
// Other buttons change no name. The player-change and high-scores-updated events are posted in
// every case, even without a player or a dialog.
void WoppleMenuScreen::ApplyNewPlayerName(Dialog* dialog)
{
    Player* player = CurrentPlayer();
    const std::string button = dialog ? dialog->GetResultButtonName() : std::string();
    if (player) {
        LuaObject table = player->GetTable();
        const std::string fallback = (boost::format("Player %1%") % player->GetIndex()).str();
        if (button == "OkayButton" || button == "PlayButton") {
            std::string name;
            // Any other dialog type leaves the name empty, so the fallback is stored.
            if (auto* wizard = dynamic_cast<SetupNewPlayerWizard*>(dialog))
                name = wizard->GetText("TextBox");
            else if (auto* entry = dynamic_cast<EnterNameDialog*>(dialog))
                name = entry->GetEnteredName();
            table.SetString("Name", name.empty() ? fallback : name);
            SaveAllPlayers();
        } else if (button == "CancelButton") {
            if (!table["Name"].IsString() || table["Name"].GetString().empty())
                table.SetString("Name", fallback);
        }
    }
    if (Application* app = Application::GetInstance()) {
        app->PostEvent(nullptr, MakeEventRecord(VELK_PLAYERCHANGE));
        app->PostEvent(nullptr, MakeEventRecord(VELK_HIGHSCORESUPDATED));
    }
}

void WoppleMenuScreen::EnterNormal()
{
    Player* player = CurrentPlayer();
    if (m_CardView) {
        m_CardView->SetPlayer(player);
        // An empty card slot switches at once to "EnteringPlayerName". The rest of this method
        // still runs after that switch.
        if (m_CardView->IsEmptySlot())
            SetState("EnteringPlayerName");
    }
    m_ListLevel = 0;
    if (player) {
        // The last played quest level picks the board's page. A value that is not an integer
        // leaves 0; 7 with only 5 quest levels falls back to 0 as well.
        LuaObject last = player->GetGameModeTable(WopplePlayer::kQuestMode)["lastPlayedLevel"];
        if (last.IsInteger())
            m_ListLevel = last.GetInteger();
        // A level the lists do not know would fail the look-up: the classic list then.
        if (m_ListLevel < 0 || m_ListLevel > QuestLevelCount())
            m_ListLevel = 0;
    }
    ShowTopList();
    if (m_AmbientLoop)
        m_AmbientLoop->SetPlaying(true);
    if (DirectMusic* music = DirectMusic::GetInstance())
        music->LoopMidi("Wopple.mid", "Loop");
    // The help button blinks once per player. The first visit sets "seenHelpBlink" under
    // "MenuScreenStats" and saves; later visits skip the blink.
    if (player) {
        LuaObject options = player->GetOptionsTable();
        LuaObject stats = options["MenuScreenStats"];
        if (!stats.IsTable())
            stats = options.CreateTable("MenuScreenStats");
        LuaObject seen = stats["seenHelpBlink"];
        if (!(seen.IsBoolean() && seen.GetBoolean())) {
            if (auto* help = dynamic_cast<Button*>(FindChild("helpButton", true)))
                help->SetBlink(true, Colors::Green);
            stats.SetBoolean("seenHelpBlink", true);
            SaveAllPlayers();
        }
    }
}

// Searches the screen manager's screens by name, one by one. Returns false when there is no
// manager.
bool WoppleMenuScreen::HasScreen(const std::string& name)
{
    ScreenManager* screens = ScreenManager::GetInstance();
    if (!screens)
        return false;
    for (Screen* screen : screens->GetScreens())
        if (screen->GetName() == name)
            return true;
    return false;
}

void WoppleMenuScreen::ShowRefusedStart(Actor* button, const std::string& what, const std::string& why)
{
    // The start has logged its warning; the player reads why here.
    NoteManager* notes = GetNoteManager();
    if (!notes || !button)
        return;
    const Rect box = button->GetGlobalRect();
    // The bubble is centred on the button's top edge with the arrow below it. A button at x 100
    // and 80 wide gives a bubble at x 140.
    notes->ShowNoteBubble(what + " cannot start: " + why, box.x + box.w / 2, box.y, NoteBubble::ARROW_BELOW, 3000,
                          "White");
}

// Picks the action by the clicked actor's name and returns true for each name it knows. Unknown
// names get whatever the base OnButtonClick returns. A refused classic start shows its reason in a
// bubble. The quest button sets the mode and goes to the map screen.
bool WoppleMenuScreen::OnNormalButtonClick(const EventRecord& event)
{
    auto* button = static_cast<Actor*>(event.user.data1);
    const std::string name = button ? button->GetName() : std::string();
    if (name == "changePlayerButton") {
        SetState("ChoosingPlayer");
    } else if (name == "optionsButton") {
        SetState("ShowingOptions");
    } else if (name == "helpButton") {
        ToggleScreenHelp(kHelpSection);
    } else if (name == "playClassicButton") {
        SetGameMode("Classic");
        std::string refusal;
        if (!StartClassicGame(&refusal))
            ShowRefusedStart(button, "The Classic game", refusal);
    } else if (name == "playQuestButton") {
        SetGameMode("Vevev");
        WoppleGameLogic::GoToScreen("MapScreen");
    } else if (name == "quitButton") {
        SetState("QuittingApp");
    } else if (name == "myStampsButton") {
        ScreenManager::GetInstance()->SwitchToScreen("AwardScreen");
    } else if (name == "leftArrow") {
        StepList(false);
    } else if (name == "rightArrow" || name == "changeList") {
        StepList(true);
    } else {
        return OnButtonClick(event);
    }
    return true;
}

bool WoppleMenuScreen::OnNormalKeyDown(const EventRecord& event)
{
    const int modifiers = event.key.keysym.mod;
    const int key = event.key.keysym.sym;
    if (key == SDLK_s) {
        // A developer key: only with Ctrl+Alt and nothing else, so a plain "s" stays the stamps' shortcut.
        if (!IsOnlyCtrlAltPressed(modifiers))
            return false;
        MakeCheaterRecord();
        return true;
    }
    // Space, unless pressed with only Ctrl and Alt, sets quest mode and starts the quest at the
    // current quest level.
    if (key == SDLK_SPACE && !IsOnlyCtrlAltPressed(modifiers)) {
        SetGameMode("Vevev");
        StartQuestGameAtLevel(GetCurrentQuestLevel());
        return false;
    }
    return false;
}

// Adds a record with a score from RandomInt(1000) and the name "Cheater" for the current player.
// It notifies the record's observers, refreshes and refits the board, and saves. Without a player
// it does nothing.
void WoppleMenuScreen::MakeCheaterRecord()
{
    Player* player = CurrentPlayer();
    if (!player)
        return;
    MakeWoppleScoreRecord(player, RandomInt(1000), "Cheater", 0).NotifyObservers();
    m_TopRecords->Refresh();
    FitRowsToContainers();
    SaveAllPlayers();
}
