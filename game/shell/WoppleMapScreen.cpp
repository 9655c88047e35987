/*
 * Runs the quest map screen. It builds one button per island from the "Resources.WoppleIslands"
 * Lua table and marks each island as locked, open or completed, with a chart star for each level.
 * It also lists the selected island's levels with the player's stars and records. Named states,
 * registered in the constructor and switched with SetState, decide what happens on entry, on
 * dialog close, on timers and on input; most of them lead back to "Normal", whose entry calls
 * BringUpToDate and may raise a milestone dialog. The selection is held in m_SelectedIsland,
 * m_SelectedIslandButton, m_SelectedLevel and m_SelectedLevelButton, and UpdateIslandSign runs
 * before UpdateLevelStars so that the level button to highlight exists. The chosen level and the
 * shown-once flags are written into the player's Lua tables and saved through GameDataIO.
 */
#include "game/shell/WoppleMapScreen.h"

#include "engine/core/Class.h"
#include "engine/core/Exception.h"
#include "engine/core/Log.h"
#include "engine/core/Script.h"
#include "engine/core/TimerManager.h"
#include "engine/core/VelkLuaState.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/DirectMusic.h"
#include "engine/runtime/GameDataIO.h"
#include "engine/runtime/ImageRenderer.h"
#include "engine/runtime/PlayerManager.h"
#include "engine/runtime/Sound.h"
#include "engine/runtime/Utility.h"
#include "engine/ui/Button.h"
#include "engine/ui/CommonDialogs.h"
#include "engine/ui/Dialog.h"
#include "engine/ui/Label.h"
#include "engine/ui/LinearFader.h"
#include "engine/ui/NoteManager.h"
#include "engine/ui/ScreenManager.h"
#include "game/rules/WoppleOldSchoolBaseLogic.h"
#include "game/rules/WoppleState.h"
#include "game/shell/WoppleDialogs.h"
#include "game/shell/WoppleEndLevelDialog.h"
#include "game/shell/WoppleGameStart.h"
#include "game/shell/WopplePlayer.h"

#include <SDL.h>
#include <boost/format.hpp>

#include <algorithm>

namespace {

// The help tour's section in "WoppleHelp.lua".
const char* const kHelpSection = "MapScreen";
// Tag under which the pulse script runs on the chosen level's chart star, so UpdateLevelStars can
// find it on other stars and stop it.
const char* const kStarBlink = "StarBlink";

// Returns the manager's current player, asked for with 1, cast to WopplePlayer. It is nullptr when
// there is no manager, no player, or a player of another class.
WopplePlayer* CurrentPlayer()
{
    PlayerManager* players = PlayerManager::GetInstance();
    return players ? dynamic_cast<WopplePlayer*>(players->GetCurrentPlayer(1)) : nullptr;
}

// The table of the player's current game mode, which the map keeps on "Vevev".
LuaObject ModeTable()
{
    WopplePlayer* player = CurrentPlayer();
    // Asserts instead of returning an empty object, because every caller goes on to read or write
    // flags in this table.
    VELK_ASSERT_MSG(player != nullptr, "There is no current player.");
    return player->GetGameModeTable("");
}

// Returns parent[key] when it is already a table and otherwise creates one under that key, so
// later SetBoolean calls land in the player's data rather than in a detached value.
LuaObject SubTable(LuaObject parent, const char* key)
{
    LuaObject table = parent[key];
    return table.IsTable() ? table : parent.CreateTable(key);
}

// Only a real boolean true counts: nil, numbers and strings all read as false, so absent flags
// behave like unset ones.
bool IsTrue(const LuaObject& value) { return value.IsBoolean() && value.GetBoolean(); }

// A picture the data lacks leaves the actor as it was, with a warning: the map stays usable.
void ShowPicture(Actor& actor, const std::string& name)
{
    // Only the engine's Exception is caught; any other exception thrown by SetImageFromName still
    // propagates to the caller.
    try {
        actor.SetImageFromName(name);
    } catch (const Exception& e) {
        LogWrite("WARNING: WoppleMapScreen: %s\n", e.GetMessage().c_str());
    }
}

LuaObject Islands()
{
    // Throws when Resources.WoppleIslands is not a table; every island loop and island lookup in
    // this file goes through here, so missing data fails at the first use.
    LuaObject optionalTable = ObjectLuaState().GetGlobal("Resources")["WoppleIslands"];
    if (!optionalTable.IsTable())
        VELK_THROW(Exception, AssertionText("optionalTable"));
    return optionalTable;
}

// Lua sequence length of the island list; islands are numbered 1..n in this order, and their
// buttons are named Island_n.
int IslandCount(const LuaObject& islands) { return islands.GetN(); }

// "islandLevels" of the island as numbers, in list order.
std::vector<int> IslandLevels(const LuaObject& island)
{
    std::vector<int> levels;
    // Entries that are not integers are skipped, so the vector can be shorter than the Lua list. A
    // non-table island or list yields an empty vector.
    const LuaObject list = island.IsTable() ? island["islandLevels"] : LuaObject();
    if (list.IsTable())
        for (int k = 1; k <= list.GetN(); ++k)
            if (list[k].IsInteger())
                levels.push_back(list[k].GetInteger());
    return levels;
}

int BonusLevelOf(const LuaObject& island)
{
    // 0 stands for "no bonus level" in the callers: a non-table island or a non-integer field both
    // give it.
    const LuaObject bonus = island.IsTable() ? island["bonusLevel"] : LuaObject();
    return bonus.IsInteger() ? bonus.GetInteger() : 0;
}

int QuestLevelCount()
{
    int count = 0;
    // Counts the entries by iterating the table, not by sequence length, so every key of
    // WoppleQuestLevels adds one.
    for (LuaTableIterator it(ObjectLuaState().GetGlobal("WoppleQuestLevels")); it; ++it)
        ++count;
    return count;
}

// A level is five-star only when each of the kNumStars stars is set for the player; without a
// player it never is.
bool HasFiveStars(int level)
{
    WopplePlayer* player = CurrentPlayer();
    if (!player)
        return false;
    for (int star = 0; star < WopplePlayer::kNumStars; ++star)
        if (!player->GetStarStatus(level, star))
            return false;
    return true;
}

// Yields an empty string when the table or field is missing or the field is not a string, so
// callers can pass any island entry unchecked.
std::string StringField(const LuaObject& table, const char* key)
{
    const LuaObject value = table.IsTable() ? table[key] : LuaObject();
    return value.IsString() ? value.GetString() : std::string();
}

std::string QuestLevelName(int level) { return StringField(GetQuestLevel(level), "mapName"); }

// Searches the whole subtree of root. A null root, a missing child, or a child that is not a Label
// is skipped without error.
void SetLabelText(Actor* root, const char* child, const std::string& text)
{
    if (auto* label = dynamic_cast<Label*>(root ? root->FindChild(child, true) : nullptr))
        label->SetText(PlainLabelText(text), true);
}

void SetLabelColor(Actor* root, const char* child, const char* color)
{
    if (auto* label = dynamic_cast<Label*>(root ? root->FindChild(child, true) : nullptr))
        label->SetColor(Colors::ByName(color), true);
}

// A star or mask alone, not its children.
void ShowChild(Actor* root, const std::string& child, bool show)
{
    if (Actor* actor = root ? root->FindChild(child, true) : nullptr)
        actor->SetVisible(show, false);
}

// Toggles children named prefix1, prefix2 and so on up to kNumStars, for example starBlank1
// onward.
void ShowNumbered(Actor* root, const char* prefix, bool show)
{
    for (int i = 1; i <= WopplePlayer::kNumStars; ++i)
        ShowChild(root, prefix + std::to_string(i), show);
}

std::string WithCommas(std::int64_t value)
{
    if (value < 0)
        return "-" + FormatUnsigned64WithCommas(static_cast<std::uint64_t>(-(value + 1)) + 1);
    return FormatUnsigned64WithCommas(static_cast<std::uint64_t>(value));
}

std::string MinutesAndSeconds(int seconds)
{
    // Minutes unpadded, seconds padded to two digits: 75 gives "1:15" and 5 gives "0:05".
    return (boost::format("%|d|:%|02|") % (seconds / 60) % (seconds % 60)).str();
}

// The image of a chart star: five stars, open, or locked.
std::string ChartStarImage(int level, bool large)
{
    // The order of checks matters: a five-star level is also unlocked but must show the complete
    // image. Large images are used for bonus stars.
    const char* size = large ? "lg" : "sm";
    if (HasFiveStars(level))
        return (boost::format("complete_%1%.png") % size).str();
    if (WoppleMapScreen::IsLevelUnlocked(level))
        return (boost::format("unlocked_%1%.png") % size).str();
    return (boost::format("locked_%1%.png") % size).str();
}

Point<int> PairOf(const LuaObject& pair)
{
    // A missing or malformed pair falls back to (0,0) instead of throwing, so bad data only
    // misplaces an actor.
    if (!pair.IsTable() || !pair[1].IsNumber() || !pair[2].IsNumber())
        return Point<int>(0, 0);
    return Point<int>(pair[1].GetInteger(), pair[2].GetInteger());
}

struct IslandLook
{
    bool locked = true;
    bool completed = false;
};

IslandLook LookOf(const LuaObject& island)
{
    IslandLook look;
    const std::vector<int> levels = IslandLevels(island);
    // none_of and all_of are both true on an empty list, so an island without integer levels is
    // both locked and completed; ApplyIslandLook gives locked precedence.
    look.locked = std::none_of(levels.begin(), levels.end(), WoppleMapScreen::IsLevelUnlocked);
    look.completed = std::all_of(levels.begin(), levels.end(), WoppleMapScreen::IsLevelCompleted);
    return look;
}

void ApplyIslandLook(Button& button, const LuaObject& island, const IslandLook& look)
{
    Actor* plate = button.FindChild("IslandNameActor", true);
    // Locked beats completed. Each look picks a pair of island fields; for example, an open but
    // unfinished island uses "unlockedImage" and "islandNameActorUnlocked".
    const char* image = look.locked ? "lockedImage" : look.completed ? "completedImage" : "unlockedImage";
    const char* name = look.locked      ? "islandNameActorLocked"
                       : look.completed ? "islandNameActor"
                                        : "islandNameActorUnlocked";
    ShowPicture(button, StringField(island, image));
    if (plate)
        ShowPicture(*plate, StringField(island, name));
    // A disabled island button is also skipped by MoveSelection, which checks IsEnabled when
    // wrapping with the arrow keys.
    if (look.locked)
        button.Disable();
    else
        button.Enable();
}

// Returns a new actor that nobody owns until the caller adds it as a child. The name
// "Star_<level>" is how UpdateIslandVisibility and UpdateLevelStars find it later.
Actor* MakeChartStar(int level, const Point<int>& at, bool large)
{
    auto* star = new Actor();
    ShowPicture(*star, ChartStarImage(level, large));
    star->SetName((boost::format("Star_%1%") % level).str());
    star->SetPosition(at.x, at.y);
    star->SetShaderType(SHADERTYPE_BLENDCOMBINEDALPHA);
    return star;
}

// Looks only one level below mapArea, where CreateIslands adds the buttons. Returns null when
// mapArea or that island button is absent.
Button* IslandButton(const Actor& screen, int island)
{
    Actor* area = screen.FindChild("mapArea", true);
    return dynamic_cast<Button*>(area ? area->FindChild((boost::format("Island_%1%") % island).str(), false) : nullptr);
}

Button* MakeListButton(const std::string& resource)
{
    ClassManager* classes = ClassManager::GetInstance();
    // Asserts that the resource produced a Button; a resource that builds another class, or a
    // missing ClassManager, trips the assert.
    auto* selectionButton = dynamic_cast<Button*>(classes ? classes->InstantiateObjectFromResource(resource) : nullptr);
    VELK_ASSERT(selectionButton);
    return selectionButton;
}

CommonDialogLibrary* Dialogs()
{
    Application* app = Application::GetInstance();
    return app ? app->GetCommonDialogs() : nullptr;
}

// The closed dialog arrives in data1; states compare its name to tell their own dialog from
// others.
std::string StoppedDialogName(const EventRecord& event)
{
    auto* dialog = static_cast<Actor*>(event.user.data1);
    return dialog ? dialog->GetName() : std::string();
}

// ---------------------------------------------------------------- states

class MapState : public WoppleState
{
public:
    // Base of every map state: keeps the screen to call back into and the name that SetState
    // matches.
    MapState(WoppleMapScreen& screen, const char* name) : m_Screen(screen), m_Name(name) {}
    std::string GetName() const override { return m_Name; }

protected:
    WoppleMapScreen& m_Screen;
    // Not copied: every name passed in is a string literal, so the pointer stays valid for the
    // state's lifetime.
    const char* m_Name;
};

// On the first arrival at a selected island other than island 1, shows a one-time "New Island!"
// dialog and records it in IslandsKnownUnlocked. It then moves on to CheckBonusLevel, at once if
// already known, or when that help dialog closes.
class AdvanceToNewIsland : public MapState
{
public:
    explicit AdvanceToNewIsland(WoppleMapScreen& s) : MapState(s, "AdvanceToNewIsland") {}
    void OnEnterState() override
    {
        // BringUpToDate runs first so that GetSelectedIsland reflects the saved current level
        // before the island is checked.
        m_Screen.BringUpToDate();
        const int island = m_Screen.GetSelectedIsland();
        LuaObject known = SubTable(ModeTable(), "IslandsKnownUnlocked");
        if (island == 1 || IsTrue(known[island])) {
            m_Screen.SetState("CheckBonusLevel");
            return;
        }
        const LuaObject islands = Islands();
        const std::string name = StringField(islands[std::min(island, 10)], "islandName");
        m_Screen.StartDialog(
            new WoppleHelpDialog("New Island!", (boost::format("You've unlocked\n%1%!") % name).str()), true);
        // Set right after starting the dialog, so entering this state again for the same island
        // skips straight to CheckBonusLevel.
        known.SetBoolean(island, true);
    }
    bool OnDialogStopped(const EventRecord& event) override
    {
        // Closing of any other dialog is reported as unhandled and leaves the state unchanged.
        if (StoppedDialogName(event) != "WoppleHelpDialog")
            return false;
        m_Screen.SetState("CheckBonusLevel");
        return true;
    }
};

// Entered when the screen is switched away from; all it does is remove any note bubble still
// showing.
class Inactive : public MapState
{
public:
    explicit Inactive(WoppleMapScreen& s) : MapState(s, "Inactive") {}
    void OnEnterState() override
    {
        if (NoteManager* notes = m_Screen.GetNoteManager())
            notes->DestroyNoteBubble();
    }
};

class ShowingOptions : public MapState
{
public:
    explicit ShowingOptions(WoppleMapScreen& s) : MapState(s, "ShowingOptions") {}
    void OnEnterState() override
    {
        if (CommonDialogLibrary* dialogs = Dialogs())
            if (Dialog* dialog = dialogs->CreateOptionsDialog())
                m_Screen.StartDialog(dialog, true);
    }
    bool OnDialogStopped(const EventRecord& event) override
    {
        // Unlike AdvanceToNewIsland, reports the event as unhandled even after switching to
        // Normal.
        if (StoppedDialogName(event) == "OptionsDialog")
            m_Screen.SetState("Normal");
        return false;
    }
};

class ShowingHelp : public MapState
{
public:
    explicit ShowingHelp(WoppleMapScreen& s) : MapState(s, "ShowingHelp") {}
    // Starts pointing out this screen's help section. Normal returns when the help dialog closes
    // or when the note manager's PointOut script finishes, whichever is handled first.
    void OnEnterState() override { m_Screen.PointOutScreen(kHelpSection); }
    bool OnDialogStopped(const EventRecord& event) override
    {
        if (StoppedDialogName(event) == "WoppleHelpDialog")
            m_Screen.SetState("Normal");
        return false;
    }
    bool OnActorScriptFinished(Event* event) override
    {
        if (!event || !event->payload)
            return false;
        // The payload names the actor and script that finished. Only a script tagged PointOut
        // running on the note manager itself ends the tour.
        Object* actor = Object::FromLuaObject((*event->payload)["actor"]);
        auto* script = dynamic_cast<Script*>(Object::FromLuaObject((*event->payload)["script"]));
        if (actor != m_Screen.GetNoteManager() || !script || !script->HasTag("PointOut"))
            return false;
        m_Screen.SetState("Normal");
        return true;
    }
};

// Shows the big intro dialog once per game mode, keyed by MapStats.seenIntro. It skips straight to
// Normal when already seen or when the screen has no string mapIntroDialog property.
class MapIntroDialog : public MapState
{
public:
    explicit MapIntroDialog(WoppleMapScreen& s) : MapState(s, "MapIntroDialog") {}
    void OnEnterState() override
    {
        LuaObject stats = SubTable(ModeTable(), "MapStats");
        if (IsTrue(stats["seenIntro"])) {
            Finish();
            return;
        }
        const LuaObject text = m_Screen.RetrieveProperty("mapIntroDialog");
        if (!text.IsString()) {
            Finish();
            return;
        }
        m_Screen.BringUpToDate();
        const LuaObject title = m_Screen.RetrieveProperty("mapIntroTitle");
        m_Screen.StartDialog(
            new WoppleBigHelpDialog(title.IsString() ? title.GetString() : "Wopple Vevev Introduction", text.GetString()),
            true);
        // Flagged and saved at once, so the intro is not shown again even if the session ends
        // while it is still open.
        stats.SetBoolean("seenIntro", true);
        if (GameDataIO* io = GameDataIO::GetInstance())
            io->SaveAllPlayerData();
    }
    bool OnDialogStopped(const EventRecord& event) override
    {
        if (StoppedDialogName(event) != "WoppleHelpDialog")
            return false;
        Finish();
        return true;
    }
    // Every way out, whether already seen, without text, or on close of the help dialog, goes
    // through here to Normal.
    virtual void Finish() { m_Screen.SetState("Normal"); }
};

// The end of the quest and the all-stars milestone: their dialog once, then Normal.
class MilestoneState : public MapState
{
public:
    // The key selects which game-complete dialog ShowGameCompleteDialog shows; the two instances
    // differ only in name and key.
    MilestoneState(WoppleMapScreen& s, const char* name, const char* key) : MapState(s, name), m_Key(key) {}
    void OnEnterState() override
    {
        m_Screen.BringUpToDate();
        // On a false result the state goes straight to Normal instead of waiting for
        // WoppleGameCompleteDialog to close.
        if (!m_Screen.ShowGameCompleteDialog(m_Key, false))
            m_Screen.SetState("Normal");
    }
    bool OnDialogStopped(const EventRecord& event) override
    {
        if (StoppedDialogName(event) == "WoppleGameCompleteDialog")
            m_Screen.SetState("Normal");
        return false;
    }

private:
    const char* m_Key;
};

} // namespace

// The interactive state: entry, clicks and keys are forwarded to the screen's Normal handlers, so
// the logic lives on WoppleMapScreen.
class WoppleMapNormal : public MapState
{
public:
    explicit WoppleMapNormal(WoppleMapScreen& s) : MapState(s, "Normal") {}
    void OnEnterState() override { m_Screen.EnterNormal(); }
    bool OnButtonClick(const EventRecord& event) override { return m_Screen.OnNormalButtonClick(event); }
    bool OnKeyDown(const EventRecord& event) override { return m_Screen.OnNormalKeyDown(event); }
    // Only buttons with an integer islandNumber react: their rollOverHilight child shows while the
    // appearance is Highlighted or Pressed and hides otherwise. The event is always reported as
    // handled.
    bool OnButtonAppearanceChange(Event* event) override
    {
        if (!event || !event->payload)
            return true;
        auto* button = dynamic_cast<Actor*>(Object::FromLuaObject((*event->payload)["button"]));
        const LuaObject state = (*event->payload)["appearanceState"];
        if (button && button->RetrieveProperty("islandNumber").IsInteger()) {
            const std::string look = state.IsString() ? state.GetString() : std::string();
            ShowChild(button, "rollOverHilight", look == "Highlighted" || look == "Pressed");
        }
        return true;
    }
};

// Announces the bonus level of the island before the selected one once it
// opens, then goes on to Normal at the next timer pass.
class WoppleMapCheckBonusLevel : public MapState
{
public:
    explicit WoppleMapCheckBonusLevel(WoppleMapScreen& s) : MapState(s, "CheckBonusLevel") {}
    ~WoppleMapCheckBonusLevel() override
    {
        // The screen may have freed every timer of its own already.
        try {
            FreeTimer();
        } catch (...) {
        }
    }
    void OnEnterState() override
    {
        // The island just before the selected one, never below 1: a selection of 3 checks island
        // 2, and a selection of 1 or 2 (or 0) checks island 1.
        const int island = std::max(m_Screen.GetSelectedIsland() - 1, 1);
        const LuaObject islands = Islands();
        const int bonus = BonusLevelOf(islands[island]);
        LuaObject known = SubTable(ModeTable(), "BonusKnownUnlocked");
        if (!IsTrue(known[island]) && WoppleMapScreen::IsLevelUnlocked(bonus)) {
            // Keyed by island number and set before the dialog starts, so each island's bonus is
            // announced at most once.
            known.SetBoolean(island, true);
            m_Screen.StartDialog(new WoppleHelpDialog("Bonus Unlocked!",
                                                      (boost::format("You've unlocked the bonus level %1% on island %2%!") %
                                                       QuestLevelName(bonus) % StringField(islands[island], "islandName"))
                                                          .str()),
                                 true);
        }
        // The timer is addressed to the screen, which passes timer events to the current state;
        // OnTimer below matches its id and switches to Normal.
        if (TimerManager* timers = TimerManager::GetInstance())
            timers->CreateOrRestartTimer(m_TimerId, &m_Screen, 0, 1, TIMER_LIMITED_TO_FRAMERATE, "default");
    }
    void OnExitState() override { FreeTimer(); }
    bool OnTimer(const EventRecord& event) override
    {
        // Other timers of the screen (the pulsing star's, the notes') are not this state's.
        if (m_TimerId == 0 || TimerIDOfEvent(event) != m_TimerId)
            return false;
        FreeTimer();
        m_Screen.SetState("Normal");
        return true;
    }

private:
    // Zeroes the id even when there is no timer manager, so OnTimer stops matching and later calls
    // to FreeTimer do nothing.
    void FreeTimer()
    {
        if (m_TimerId != 0)
            if (TimerManager* timers = TimerManager::GetInstance())
                timers->FreeTimer(m_TimerId);
        m_TimerId = 0;
    }

    // 0 means the state holds no timer.
    std::uint32_t m_TimerId = 0;
};

// ---------------------------------------------------------------- the screen

WoppleMapScreen::WoppleMapScreen() : WoppleScreen("", "MapScreen")
{
    ApplyNamedResource("WoppleMapScreen");
    if (Actor* mainMenu = FindChild("mainMenuButton", true))
        mainMenu->AddToGroup(this);
    // States are found later by the names their GetName returns; for example,
    // SetState("CheckBonusLevel") reaches WoppleMapCheckBonusLevel.
    AddState(new AdvanceToNewIsland(*this), true);
    AddState(new WoppleMapCheckBonusLevel(*this), true);
    AddState(new Inactive(*this), true);
    AddState(new WoppleMapNormal(*this), true);
    AddState(new ShowingOptions(*this), true);
    AddState(new ShowingHelp(*this), true);
    AddState(new MapIntroDialog(*this), true);
    AddState(new MilestoneState(*this, "FinishedQuest", "finishedQuest"), true);
    AddState(new MilestoneState(*this, "GotAllFiveStars", "gotAllFiveStars"), true);
}

// Frees every timer addressed to this screen, including the one the bonus state may still hold;
// exceptions are swallowed because a destructor must not throw.
WoppleMapScreen::~WoppleMapScreen()
{
    try {
        if (TimerManager* timers = TimerManager::GetInstance())
            timers->FreeTimersOfReceiver(this);
    } catch (...) {
    }
}

bool WoppleMapScreen::OnEvent(const EventRecord& event)
{
    // Key presses with only Ctrl and Alt are offered to the current state first; if it does not
    // handle them, they fall through to WoppleScreen::OnEvent like any other event.
    if (event.type == SDL_KEYDOWN && IsOnlyCtrlAltPressed(event.key.keysym.mod) && GetState() &&
        GetState()->OnEvent(event))
        return true;
    return WoppleScreen::OnEvent(event);
}

bool WoppleMapScreen::OnScreenTransition(Event* event)
{
    auto* transition = dynamic_cast<ScreenTransitionEvent*>(event);
    // Only transitions of kind 1 change state here: arriving at this screen starts with
    // MapIntroDialog, and leaving it enters Inactive. The base class sees every transition, and
    // false is always returned.
    if (transition && transition->kind == 1) {
        if (transition->newScreen == this) {
            LogWrite("OnScreenTransition -> WoppleMapScreen\n");
            SetState("MapIntroDialog");
        } else if (transition->oldScreen == this) {
            SetState("Inactive");
        }
    }
    WoppleScreen::OnScreenTransition(event);
    return false;
}

// ---------------------------------------------------------------- rules

bool WoppleMapScreen::IsLevelCompleted(int level) { return WoppleEndLevelDialog::IsLevelCompleted(level); }

bool WoppleMapScreen::IsLevelUnlocked(int level)
{
    // Levels beyond the number of quest level entries are never unlocked, whatever the end-level
    // rules say.
    if (level > QuestLevelCount())
        return false;
    return WoppleEndLevelDialog::IsLevelUnlocked(level);
}

bool WoppleMapScreen::IsAllLevelsCompleted()
{
    // With no quest levels the loop never runs and the answer is true.
    const int count = QuestLevelCount();
    for (int level = 1; level <= count; ++level)
        if (!IsLevelCompleted(level))
            return false;
    return true;
}

bool WoppleMapScreen::IsAllLevelsFiveStars()
{
    // Only levels listed in islandLevels count here; bonus levels are checked by
    // IsAllBonusLevelsFiveStars. No islands means true.
    const LuaObject islands = Islands();
    for (int n = 1; n <= IslandCount(islands); ++n)
        for (int level : IslandLevels(islands[n]))
            if (!HasFiveStars(level))
                return false;
    return true;
}

bool WoppleMapScreen::IsAllBonusLevelsFiveStars()
{
    const LuaObject islands = Islands();
    for (int n = 1; n <= IslandCount(islands); ++n) {
        const int bonus = BonusLevelOf(islands[n]);
        // Bonus values below 51, including the 0 of islands without a bonus, are left out of the
        // check.
        if (bonus >= 51 && !HasFiveStars(bonus))
            return false;
    }
    return true;
}

// ---------------------------------------------------------------- the chart

void WoppleMapScreen::CreateIslands()
{
    // Builds the chart: one Button per island, named Island_n under mapArea, with a star for each
    // level as children. BringUpToDate calls it only when Island_1 is missing, since each call
    // adds a fresh set of buttons.
    const LuaObject islands = Islands();
    Actor* area = FindChild("mapArea", true);
    VELK_ASSERT_MSG(area != nullptr, "mapArea");
    for (int n = 1; n <= IslandCount(islands); ++n) {
        const LuaObject island = islands[n];
        auto* button = new Button("Button.png");
        button->SetName((boost::format("Island_%1%") % n).str());
        area->AddChild(button);
        const LuaObject visual = island["islandVisualProperties"];
        if (visual.IsTable())
            button->ApplyProperties(visual);
        ShowPicture(*button, StringField(island, "lockedImage"));
        button->ApplyIntegerProperty("islandNumber", n);
        button->ApplyNamedResource("IslandSelectionButton");
        if (Actor* plate = button->FindChild("IslandNameActor", true)) {
            // The name plate moves by islandNameActorOffset from where the resource placed it; a
            // missing offset gives a shift of (0,0).
            const Point<int> offset = PairOf(island["islandNameActorOffset"]);
            const Point<int> at = plate->GetPosition();
            plate->SetPosition(at.x + offset.x, at.y + offset.y);
        }
        // UpdateLevelButtons and MoveSelection read the island back from the button as islandData
        // instead of indexing Islands again.
        button->StoreProperty("islandData", island);
        ApplyIslandLook(*button, island, LookOf(island));

        const LuaObject stars = island["starPositions"];
        if (stars.IsTable()) {
            const std::vector<int> levels = IslandLevels(island);
            // Stars pair with levels by position and stop at the shorter list: 5 positions and 4
            // levels give 4 stars.
            for (int k = 1; k <= stars.GetN() && k <= static_cast<int>(levels.size()); ++k)
                button->AddChild(MakeChartStar(levels[k - 1], PairOf(stars[k]), false));
        }
        // A bonus star needs both a position table and a non-zero bonus level, and uses the large
        // image.
        if (island["bonusStarPosition"].IsTable() && BonusLevelOf(island) != 0)
            button->AddChild(MakeChartStar(BonusLevelOf(island), PairOf(island["bonusStarPosition"]), true));
    }
    AttachToChildButtons(this);
}

// Refreshes the chart without rebuilding it: island images and enabled state, every star image,
// and the Path_n actor, which shows once island n is no longer locked.
void WoppleMapScreen::UpdateIslandVisibility()
{
    const LuaObject islands = Islands();
    for (int n = 1; n <= IslandCount(islands); ++n) {
        const LuaObject island = islands[n];
        const IslandLook look = LookOf(island);
        if (Button* button = IslandButton(*this, n)) {
            ApplyIslandLook(*button, island, look);
            for (int level : IslandLevels(island)) {
                Actor* star = button->FindChild((boost::format("Star_%1%") % level).str(), false);
                // Stops at the first missing star: stars exist only for the leading levels that
                // had positions.
                if (!star)
                    break;
                ShowPicture(*star, ChartStarImage(level, false));
            }
            const int bonus = BonusLevelOf(island);
            if (Actor* star = bonus ? button->FindChild((boost::format("Star_%1%") % bonus).str(), false) : nullptr)
                ShowPicture(*star, ChartStarImage(bonus, true));
        }
        if (Actor* path = FindChild((boost::format("Path_%1%") % n).str(), true))
            path->SetVisible(!look.locked, false);
    }
}

// Clears selectHilight on every island, then sets it on the selected one; m_SelectedIsland 0
// leaves all cleared.
void WoppleMapScreen::UpdateIslandSelected()
{
    const LuaObject islands = Islands();
    for (int n = 1; n <= IslandCount(islands); ++n)
        ShowChild(IslandButton(*this, n), "selectHilight", false);
    if (m_SelectedIsland != 0)
        ShowChild(IslandButton(*this, m_SelectedIsland), "selectHilight", true);
}

// ---------------------------------------------------------------- the level list

void WoppleMapScreen::UpdateLevelButtons()
{
    // Needs a selected island. The list is rebuilt from scratch each call, so the level selection
    // is reset at the end.
    if (!m_SelectedIslandButton || m_SelectedIsland == 0)
        return;
    const LuaObject island = m_SelectedIslandButton->RetrieveProperty("islandData");
    const std::vector<int> levels = IslandLevels(island);
    const int count = static_cast<int>(levels.size());
    Actor* list = FindChild("UsableButtonsArea", true);
    VELK_ASSERT_MSG(list != nullptr, "UsableButtonsArea");
    list->DestroyChildren();
    const int height = list->GetHeight();
    // 95% of the list height is shared among the levels, with the rest split as top and bottom
    // margins. For height 400, usable is 380 and margin 10; with 4 levels, button k moves down 10
    // + (k-1)*95: 10, 105, 200, 295.
    const int usable = static_cast<int>(height * 0.95);
    const int margin = (height - usable) / 2;
    WopplePlayer* player = CurrentPlayer();
    auto showStars = [player](Button* button, int level) {
        for (int star = 0; star < WopplePlayer::kNumStars; ++star)
            ShowChild(button, "star" + std::to_string(star + 1), player && player->GetStarStatus(level, star));
    };

    for (int k = 1; k <= count; ++k) {
        const int level = levels[k - 1];
        // The resource is picked by slot k but the button is named by level, so UpdateLevelStars
        // finds "LevelSelectionButton<level>".
        Button* button = MakeListButton((boost::format("LevelSelectionButton%1%") % k).str());
        button->SetName((boost::format("LevelSelectionButton%1%") % level).str());
        SetLabelText(button, "levelLabel", QuestLevelName(level));
        // Locked levels still get a hidden button, so the open levels keep their slot positions.
        button->SetVisible(IsLevelUnlocked(level), false);
        button->SetPosition(button->GetX(), button->GetY() + margin + (k - 1) * usable / count);
        button->ApplyIntegerProperty("levelNumber", level);
        list->AddChild(button);
        showStars(button, level);
    }

    Actor* bonusButtonArea = FindChild("BonusButtonArea", true);
    VELK_ASSERT(bonusButtonArea);
    bonusButtonArea->DestroyChildren();
    const LuaObject bonusValue = island.IsTable() ? island["bonusLevel"] : LuaObject();
    // An island without integer levels gets no bonus button, which also keeps count non-zero for
    // the division below.
    if (bonusValue.IsInteger() && count > 0) {
        const int bonus = bonusValue.GetInteger();
        const bool open = IsLevelUnlocked(bonus);
        Button* button = MakeListButton("BonusLevelSelectionButton");
        button->SetName((boost::format("LevelSelectionButton%1%") % bonus).str());
        SetLabelText(button, "levelLabel", open ? QuestLevelName(bonus) : "BONUS");
        // count*usable/count equals usable, so the bonus sits one slot below the last level; with
        // the numbers above it moves down 10 + 380 = 390.
        button->SetPosition(button->GetX(), button->GetY() + margin + count * usable / count);
        button->ApplyIntegerProperty("levelNumber", bonus);
        list->AddChild(button);
        showStars(button, bonus);
        SetLabelColor(button, "levelLabel", "Black");
        if (open) {
            button->Enable();
            ShowChild(button, "disabledMask", false);
            ShowNumbered(button, "starBlank", true);
        } else {
            button->Disable();
            SetLabelText(button, "levelLabel", "Bonus");
            ShowChild(button, "disabledMask", true);
            ShowNumbered(button, "starBlank", false);
            // Each listed level with a found secret lowers the count: 4 levels with 1 secret found
            // show "Need 3 Keys", and with 3 found show "Need 1 Key".
            int keys = count;
            for (int level : levels)
                if (player && player->HasFoundSecret(level))
                    --keys;
            SetLabelText(button, "disabledLabel",
                         (boost::format(keys == 1 ? "Need %1% Key" : "Need %1% Keys") % keys).str());
        }
    }
    AttachToChildButtons(this);
    // The old selected button was destroyed with the list, so the pointer is dropped here. Callers
    // follow up with UpdateLevelStars to select again.
    m_SelectedLevelButton = nullptr;
    m_SelectedLevel = 0;
}

void WoppleMapScreen::UpdateIslandSign(int island)
{
    // Re-selecting the current island does nothing, which is why FillProgress and BringUpToDate
    // call UpdateLevelButtons themselves.
    if (island == m_SelectedIsland)
        return;
    m_SelectedIsland = island;
    m_SelectedIslandButton = IslandButton(*this, island);
    UpdateIslandSelected();
    const LuaObject table = Islands()[island];
    const std::vector<int> levels = IslandLevels(table);
    SetLabelText(this, "IslandSignLabel", StringField(table, "islandName"));
    UpdateLevelButtons();
    // Choosing an island also chooses its first listed level, which saves currentLevel.
    if (!levels.empty())
        UpdateLevelStars(levels.front());
}

void WoppleMapScreen::UpdateLevelStars(int level)
{
    // Clears the blink only on Star_1 through Star_(count-10): with 60 quest entries that is
    // Star_1 to Star_50. Stars with no StarBlink script are skipped.
    const int standard = QuestLevelCount() - 10;
    for (int i = 1; i <= standard; ++i) {
        Actor* star = FindChild((boost::format("Star_%1%") % i).str(), true);
        if (!star || star->FindScriptsWithTag(kStarBlink, nullptr) == 0)
            continue;
        star->StopScriptsWithTag(kStarBlink);
        // Removing the fader and restoring full alpha undoes whatever state the pulse left
        // mid-fade.
        DestroyLinearFader(star);
        star->SetAlpha(255);
    }
    m_SelectedLevel = level;
    if (m_SelectedLevelButton) {
        m_SelectedLevelButton->ShowHighlightChild(false);
        SetLabelColor(m_SelectedLevelButton, "levelLabel", "Black");
        ShowNumbered(m_SelectedLevelButton, "starBlankBlack", false);
    }
    Actor* list = FindChild("UsableButtonsArea", true);
    m_SelectedLevelButton = dynamic_cast<Button*>(
        list ? list->FindChild((boost::format("LevelSelectionButton%1%") % level).str(), false) : nullptr);
    if (m_SelectedLevelButton) {
        m_SelectedLevelButton->ShowHighlightChild(true);
        SetLabelColor(m_SelectedLevelButton, "levelLabel", "OffWhite");
        ShowNumbered(m_SelectedLevelButton, "starBlankBlack", true);
    }
    UpdateLevelInformation();
    if (Actor* star = FindChild((boost::format("Star_%1%") % level).str(), true))
        star->RunScript("Pulse", kStarBlink);
    // Every selection writes currentLevel and saves all player data, so BringUpToDate returns to
    // it on the next visit.
    ModeTable().SetInteger("currentLevel", level);
    SavePlayers();
}

void WoppleMapScreen::SavePlayers()
{
    // A card that cannot be written keeps its old file; the map goes on.
    if (GameDataIO* io = GameDataIO::GetInstance())
        io->SaveAllPlayerData();
}

// Fills the information panel for m_SelectedLevel from the player's level record and the level's
// quest entry. The label helper throws an Exception carrying its second argument when the Label is
// missing.
void WoppleMapScreen::UpdateLevelInformation()
{
    const int level = m_SelectedLevel;
    WopplePlayer* player = CurrentPlayer();
    VELK_ASSERT_MSG(player != nullptr, "There is no current player.");
    const LuaObject entry = GetQuestLevel(level);
    auto label = [this](const char* name, const char* assertion) {
        auto* found = dynamic_cast<Label*>(FindChild(name, true));
        if (!found)
            VELK_THROW(Exception, AssertionText(assertion));
        return found;
    };
    // Uses the entry's own integer goal when present, else the global default; for example, a
    // level without starScore shows DefaultStarScore.
    auto entryInteger = [&entry](const char* key, const char* global) {
        const LuaObject value = entry.IsTable() ? entry[key] : LuaObject();
        return value.IsInteger() ? value.GetInteger() : ObjectLuaState().GetGlobal(global).GetInteger();
    };

    const std::int64_t best = player->GetBestLevelScore(level);
    const int starScore = entryInteger("starScore", "DefaultStarScore");
    // The stars are the player's own: none on a level never completed.
    auto showStar = [this, player, level](const char* name, int star) {
        ShowChild(this, name, player->GetStarStatus(level, star));
    };
    showStar("scoreStar", WopplePlayer::STAR_SCORE);
    label("scoreReachedLabel", "scoreLabel")->SetText(WithCommas(best), true);
    SetLabelText(this, "scoreRequiredLabel", (boost::format("Best Score(%1%)") % WithCommas(starScore)).str());

    const LuaObject record = player->GetLevelRecordForWriting(level);
    const bool secret = IsTrue(record["SecretFound"]);
    label("secretFoundLabel", "secretFoundLabel")->SetText(secret ? "Yes" : "No", true);
    showStar("secretFoundStar", WopplePlayer::STAR_SECRET);

    const LuaObject butterfliesValue = record["NumberOfButterflies"];
    const int butterflies = butterfliesValue.IsInteger() ? butterfliesValue.GetInteger() : 0;
    // The butterfly goal is the sum of the four treasure-box line counts for the level.
    const int boxes = CountTreasureBoxColumns(level) + CountTreasureBoxRows(level) +
                      CountTreasureBoxUpwardDiagonals(level) + CountTreasureBoxDownwardDiagonals(level);
    label("butterfliesLabel", "butterfliesLabel")->SetText(std::to_string(butterflies), true);
    label("butterfliesRequiredLabel", "butterfliesRequiredLabel")
        ->SetText((boost::format("Butterfly Wopples(%1%)") % boxes).str(), true);
    showStar("butterfliesStar", WopplePlayer::STAR_BUTTERFLIES);

    const LuaObject secondsValue = record["SecondsTaken"];
    // -1 marks a level with no recorded time and is shown as "N/A".
    const int seconds = secondsValue.IsInteger() ? secondsValue.GetInteger() : -1;
    const int starTime = entryInteger("starTime", "DefaultStarTime");
    label("timeTakenLabel", "timeTakenLabel")->SetText(seconds == -1 ? "N/A" : MinutesAndSeconds(seconds), true);
    label("timeNeededLabel", "timeNeededLabel")->SetText("Fastest Time(" + MinutesAndSeconds(starTime) + ")", true);
    showStar("timeTakenStar", WopplePlayer::STAR_TIME);

    const bool fullCard = IsTrue(record["FullCard"]);
    label("fullCardLabel", "wholeBoardLabel")->SetText(fullCard ? "Yes" : "No", true);
    showStar("fullCardStar", WopplePlayer::STAR_FULLCARD);
}

// Builds the chart if needed, refreshes it and forces quest mode. It then finds the island whose
// standard or bonus levels include the saved currentLevel; a level found on no island falls back
// to island 1 and level 1.
void WoppleMapScreen::BringUpToDate()
{
    const LuaObject islands = Islands();
    if (!IslandButton(*this, 1))
        CreateIslands();
    UpdateIslandVisibility();
    if (WopplePlayer* player = CurrentPlayer())
        player->GetOptionsTable().SetString("game.mode", WopplePlayer::kQuestMode);
    const LuaObject current = ModeTable()["currentLevel"];
    int level = current.IsInteger() ? current.GetInteger() : 1;
    int island = 0;
    for (int n = 1; n <= IslandCount(islands) && island == 0; ++n) {
        const std::vector<int> levels = IslandLevels(islands[n]);
        if (std::find(levels.begin(), levels.end(), level) != levels.end() || BonusLevelOf(islands[n]) == level)
            island = n;
    }
    if (island == 0) {
        island = 1;
        level = 1;
    }
    // Runs before UpdateIslandSign so the list is rebuilt even when the island is unchanged and
    // UpdateIslandSign returns early.
    UpdateLevelButtons();
    UpdateIslandSign(island);
    // Runs last so the saved level, not the island's first level chosen by UpdateIslandSign, ends
    // up selected.
    UpdateLevelStars(level);
}

// ---------------------------------------------------------------- Normal

void WoppleMapScreen::EnterNormal()
{
    // Starts the map music loop after the refresh. Without a current player nothing more happens.
    BringUpToDate();
    if (DirectMusic* music = DirectMusic::GetInstance())
        music->LoopMidi("Wopple.mid", "Loop");
    WopplePlayer* player = CurrentPlayer();
    if (!player)
        return;
    LuaObject stats = SubTable(player->GetOptionsTable(), "MapScreenStats");
    // The first entry into Normal only blinks the help button and saves; milestone checks wait for
    // a later entry.
    if (!IsTrue(stats["seenHelpBlink"])) {
        if (auto* help = dynamic_cast<Button*>(FindChild("helpButton", true)))
            help->SetBlink(true, Colors::Green);
        stats.SetBoolean("seenHelpBlink", true);
        SavePlayers();
        return;
    }
    const bool standard = IsAllLevelsFiveStars();
    const bool bonus = IsAllBonusLevelsFiveStars();
    // One key by priority: both sets five-star, then standard only, then bonus only, then every
    // level completed; otherwise no dialog.
    const char* key = standard && bonus ? "gotAllFiveStars"
                      : standard        ? "gotAllStandardFiveStars"
                      : bonus           ? "gotAllBonusFiveStars"
                      : IsAllLevelsCompleted() ? "completedAllLevels"
                                               : nullptr;
    if (key)
        ShowGameCompleteDialog(key, false);
}

bool WoppleMapScreen::OnNormalButtonClick(const EventRecord& event)
{
    // data1 carries the clicked actor. Named buttons are tested first, then island buttons by
    // islandNumber, then level buttons by levelNumber, and play last.
    auto* button = static_cast<Actor*>(event.user.data1);
    const std::string name = button ? button->GetName() : std::string();
    Log(3, "WoppleMapScreen::Normal::OnButtonClick.  Clicked button %s\n", name.c_str());
    if (name == "mainMenuButton") {
        ScreenManager::GetInstance()->SwitchToScreen("MenuScreen");
        return true;
    }
    if (name == "optionsButton") {
        SetState("ShowingOptions");
        return true;
    }
    if (name == "helpButton") {
        ToggleScreenHelp(kHelpSection);
        return true;
    }
    if (!button)
        return false;
    const LuaObject island = button->RetrieveProperty("islandNumber");
    if (island.IsInteger()) {
        UpdateIslandSign(island.GetInteger());
        return true;
    }
    const LuaObject level = button->RetrieveProperty("levelNumber");
    if (level.IsInteger()) {
        UpdateLevelStars(level.GetInteger());
        return true;
    }
    // Starts the quest at m_SelectedLevel, yet still reports the click as unhandled.
    if (name == "playButton")
        StartQuestGameAtLevel(m_SelectedLevel);
    return false;
}

bool WoppleMapScreen::OnNormalKeyDown(const EventRecord& event)
{
    const int modifiers = event.key.keysym.mod;
    const int key = event.key.keysym.sym;
    // Ctrl+Alt combinations go to the developer fills; the rest reach the arrow handling only
    // without Ctrl alone.
    if (IsOnlyCtrlAltPressed(modifiers))
        return FillProgress(key);
    if (IsOnlyCtrlPressed(modifiers) || key < SDLK_UP || key > SDLK_LEFT)
        return false;
    Islands();
    Sound::Play("Click6.ogg");
    MoveSelection(key);
    return true;
}

// Arrow-key navigation. Right and left change the island and fall back to island 1 when no enabled
// neighbor is found; up and down step through the selected island's levels and its bonus.
void WoppleMapScreen::MoveSelection(int key)
{
    auto usable = [this](int n) {
        Button* button = IslandButton(*this, n);
        return button && button->IsEnabled();
    };
    if (key == SDLK_RIGHT) {
        // Right goes to the next island if its button exists and is enabled; otherwise it goes
        // back to island 1.
        const int next = usable(m_SelectedIsland + 1) ? m_SelectedIsland + 1 : 1;
        UpdateIslandSign(next);
        return;
    }
    if (key == SDLK_LEFT) {
        // Left steps back one island. From island 1 it goes to the last of the enabled islands
        // that follow one another from island 2: with 2 and 3 enabled and 4 locked, it lands on 3.
        int next = m_SelectedIsland - 1;
        if (next == 0) {
            next = 1;
            while (usable(next + 1))
                ++next;
        }
        UpdateIslandSign(next);
        return;
    }
    if (!m_SelectedIslandButton)
        return;
    const LuaObject island = m_SelectedIslandButton->RetrieveProperty("islandData");
    const std::vector<int> levels = IslandLevels(island);
    if (levels.empty())
        return;
    const int bonus = BonusLevelOf(island);
    const int first = levels.front();
    const int last = levels.back();
    int target = 0;
    // Up from the bonus goes to the last level. Below the first it takes the open bonus, else the
    // last of the leading unlocked levels: with levels 5..8, only 5 and 6 open and the bonus
    // locked, up from 5 gives 6.
    if (key == SDLK_UP) {
        target = m_SelectedLevel == bonus ? last : m_SelectedLevel - 1;
        if (target < first) {
            if (bonus && IsLevelUnlocked(bonus)) {
                target = bonus;
            } else {
                target = first;
                for (int level : levels) {
                    if (!IsLevelUnlocked(level))
                        break;
                    target = level;
                }
            }
        }
    } else {
        // Down takes the next number, or the first level when that is locked. Level last+1, when
        // unlocked, becomes the open bonus or the first level, and any number above the bonus goes
        // back to the first level.
        target = m_SelectedLevel + 1;
        if (!IsLevelUnlocked(target))
            target = first;
        if (target == last + 1)
            target = bonus && IsLevelUnlocked(bonus) ? bonus : first;
        if (target > bonus)
            target = first;
    }
    UpdateLevelStars(target);
}

// ---------------------------------------------------------------- developer keys

bool WoppleMapScreen::FillProgress(int key)
{
    // Ctrl+Alt developer fills: each key records results for a range of levels. b covers the ten
    // levels from BonusLevelsStartAt, i covers 1..4, and l, u and v cover every level before the
    // bonus start; unknown keys return false.
    struct Fill
    {
        int key;
        int from;
        int to;
    };
    const int bonusStart = ObjectLuaState().GetGlobal("BonusLevelsStartAt").GetInteger();
    const Fill fills[] = {
        {SDLK_b, bonusStart, bonusStart + 9}, {SDLK_i, 1, 4}, {SDLK_l, 1, bonusStart - 1},
        {SDLK_u, 1, bonusStart - 1},          {SDLK_v, 1, bonusStart - 1},
    };
    const Fill* fill = nullptr;
    for (const Fill& f : fills)
        if (f.key == key)
            fill = &f;
    if (!fill)
        return false;

    for (int level = fill->from; level <= fill->to; ++level) {
        if (key == SDLK_u) {
            const bool fullCard = RandomInt(2) == 1;
            const int seconds = RandomInt(60);
            const int butterflies = RandomInt(9);
            const bool secret = RandomInt(2) == 1;
            // u records random values. v records zero score, no secret, no butterflies, 10000
            // seconds and no full card. Every other key records 2000000, a secret, 20 butterflies,
            // 60 seconds and a full card.
            const std::int64_t score = static_cast<std::int64_t>(RandomInt(100000)) * 10;
            WoppleOldSchoolBaseLogic::RecordLevelResult(true, level, score, secret, butterflies, seconds, fullCard);
        } else if (key == SDLK_v) {
            WoppleOldSchoolBaseLogic::RecordLevelResult(true, level, 0, false, 0, 10000, false);
        } else {
            WoppleOldSchoolBaseLogic::RecordLevelResult(true, level, 2000000, true, 20, 60, true);
        }
    }
    if (key == SDLK_u || key == SDLK_v) {
        // The map asks by island number; one per island, so no bonus is announced afterwards.
        LuaObject known = SubTable(ModeTable(), "BonusKnownUnlocked");
        for (int n = 1; n <= IslandCount(Islands()); ++n)
            known.SetBoolean(n, true);
    }
    // Kept aside because UpdateLevelButtons resets m_SelectedLevel to 0 before the final
    // reselection.
    const int selected = m_SelectedLevel;
    UpdateIslandVisibility();
    UpdateIslandSign(m_SelectedIsland);
    UpdateLevelButtons();
    UpdateLevelStars(selected);
    return true;
}
