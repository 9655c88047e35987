/*
 * A screen that keeps its help button placed for the display mode, puts new images on its
 * background actor and runs the note manager's "PointOut" scripts to show tips that appear once.
 * Each tip is remembered per player by a "section.tip.shown" flag in the current player's options
 * table. The flag is checked before a tip starts and is set either when the tip starts (markShown)
 * or when ClosePointOut runs. Every tip script carries the "PointOut" tag, so HideNotes stops them
 * all at once. ShowGameCompleteDialog applies the same once-only rule with flags in the player's
 * "Vevev" game-mode table, then saves all player data.
 */
#include "game/shell/WoppleScreen.h"

#include "engine/core/Exception.h"
#include "engine/core/Log.h"
#include "engine/core/Script.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/GameDataIO.h"
#include "engine/runtime/Image.h"
#include "engine/runtime/PlayerManager.h"
#include "engine/ui/NoteManager.h"
#include "game/shell/WoppleDialogs.h"

#include <boost/format.hpp>

namespace {

void WoppleScreenClassHook(Class*) {}

const char* const kNoteIcon = "FrogNoteIcon";

// The current player of slot 1. It asserts when there is no manager or no player, so every tip
// check and mark needs one.
Player& CurrentPlayer()
{
    PlayerManager* players = PlayerManager::GetInstance();
    Player* player = players ? players->GetCurrentPlayer(1) : nullptr;
    VELK_ASSERT_MSG(player != nullptr, "The tips need a current player.");
    return *player;
}

// Only a boolean true counts, so a missing flag or one of another type reads as "not shown".
bool IsTrue(const LuaObject& value)
{
    return value.IsBoolean() && value.GetBoolean();
}

} // namespace

VELK_REGISTER_CLASS(WoppleScreen, "Screen", WoppleScreenClassHook, InstantiateObjectOfClass<WoppleScreen>);

WoppleScreen::WoppleScreen() = default;

WoppleScreen::WoppleScreen(const std::string& backgroundResource, const std::string& screenName)
    : Screen(backgroundResource, screenName, nullptr)
{
}

void WoppleScreen::SetImage(std::unique_ptr<Image> image, const std::string& name)
{
    // With a background actor the image goes onto it and ReFlattenBackground runs after the swap;
    // without one the screen takes the image itself.
    Actor* background = GetBackground();
    if (!background) {
        Screen::SetImage(std::move(image), name);
        return;
    }
    background->SetImage(std::move(image), name);
    ReFlattenBackground();
}

void WoppleScreen::PositionHelpButton()
{
    Actor* help = FindChild("helpButton", true);
    if (!help)
        return;
    Application* app = Application::GetInstance();
    // The offset is -5 across, and 25 down in full screen or 5 otherwise; with no application it
    // takes the windowed 5.
    help->SetAlignmentOffset(-5, app && app->IsFullScreen() ? 25 : 5);
}

bool WoppleScreen::OnDisplayChange(const EventRecord&)
{
    PositionHelpButton();
    return false;
}

bool WoppleScreen::OnScreenTransition(Event*)
{
    PositionHelpButton();
    return false;
}

// ---------------------------------------------------------------- notes

Script* WoppleScreen::StartPointOut(const std::string& scriptName)
{
    // Every point-out starts here. The named script runs tagged "PointOut", which HideNotes stops,
    // and the screen observes the note manager's script-finished events; callers then append the
    // script's arguments in the order the script reads them.
    NoteManager* notes = GetNoteManager();
    VELK_ASSERT(notes != nullptr);
    // The game's tips and tours are the frog's.
    notes->SetNoteIcon(kNoteIcon);
    notes->SetNoteIconOn(true);
    Script* script = notes->RunScript(scriptName, "PointOut");
    VELK_ASSERT(script != nullptr);
    notes->AttachObserver(VELK_ACTORSCRIPTFINISHED, this);
    return script;
}

void WoppleScreen::PointOutScreen(const std::string& section)
{
    Script* script = StartPointOut("PointOutScreen");
    // The section is passed first, then the screen itself.
    script->AddArgument(section);
    script->AddArgument(this);
}

void WoppleScreen::ToggleScreenHelp(const std::string& section)
{
    // A second press closes a visible bubble instead of starting another tour. With no note
    // manager it goes on to PointOutScreen, which asserts that one exists.
    NoteManager* notes = GetNoteManager();
    if (notes && notes->IsNoteBubbleVisible())
        notes->DestroyNoteBubble();
    else
        PointOutScreen(section);
}

void WoppleScreen::HideNotes()
{
    if (NoteManager* notes = GetNoteManager()) {
        notes->StopScriptsWithTag("PointOut");
        notes->HideNoteBubble();
    }
}

std::string WoppleScreen::TipKey(const std::string& section, const std::string& tip)
{
    // For example, section "board" and tip "lever" give "board.lever.shown".
    return (boost::format("%1%.%2%.shown") % section % tip).str();
}

bool WoppleScreen::IsTipShown(const std::string& section, const std::string& tip) const
{
    LuaObject options = CurrentPlayer().GetOptionsTable();
    // A player without an options table counts every tip as not shown.
    return options.IsTable() && IsTrue(options[TipKey(section, tip).c_str()]);
}

void WoppleScreen::MarkTipShown(const std::string& section, const std::string& tip)
{
    LuaObject options = CurrentPlayer().GetOptionsTable();
    // Unlike IsTipShown, marking requires the table to exist.
    VELK_ASSERT(options.IsTable());
    options.SetBoolean(TipKey(section, tip).c_str(), true);
}

void WoppleScreen::PointOutOneThing(const std::string& section, const std::string& tip, int x, int y, bool markShown)
{
    // A flagged tip never shows again; any open bubble is destroyed first so only one tip is up at
    // a time.
    if (IsTipShown(section, tip))
        return;
    GetNoteManager()->DestroyNoteBubble();
    Script* script = StartPointOut("PointOutOneThing");
    script->AddArgument(section);
    script->AddArgument(tip);
    script->AddArgument(x);
    script->AddArgument(y);
    // With markShown false the tip stays unflagged until ClosePointOut, so it comes back if it is
    // never closed.
    if (markShown)
        MarkTipShown(section, tip);
}

void WoppleScreen::PointOutFormatted(const std::string& section, const std::string& tip, int x, int y,
                                     const std::string& argument, bool markShown)
{
    if (IsTipShown(section, tip))
        return;
    GetNoteManager()->DestroyNoteBubble();
    Script* script = StartPointOut("PointOutFormatted");
    script->AddArgument(section);
    script->AddArgument(tip);
    script->AddArgument(x);
    script->AddArgument(y);
    script->AddArgument(argument);
    if (markShown)
        MarkTipShown(section, tip);
}

void WoppleScreen::PointOutNoButtonOneThing(const std::string& section, const std::string& tip)
{
    // This variant leaves the current bubble in place and never flags the tip; only ClosePointOut
    // does.
    if (IsTipShown(section, tip))
        return;
    Script* script = StartPointOut("PointOutNoButtonOneThing");
    script->AddArgument(section);
    script->AddArgument(tip);
}

void WoppleScreen::ClosePointOut(const std::string& section, const std::string& tip)
{
    MarkTipShown(section, tip);
    HideNotes();
}

// ---------------------------------------------------------------- milestones

bool WoppleScreen::ShowGameCompleteDialog(const std::string& key, bool force)
{
    // The dialog is once-only per key: for key "quest", the flag is "quest.shown" in the Vevev
    // mode table. force shows it regardless. Without the table nothing can be read or set, so the
    // dialog shows every time. Returns true only when the dialog was started.
    LuaObject mode = CurrentPlayer().GetGameModeTable("Vevev");
    const std::string flag = key + ".shown";
    if (!force && mode.IsTable() && IsTrue(mode[flag.c_str()]))
        return false;
    StartDialog(new WoppleGameCompleteDialog(key), true);
    if (Application* app = Application::GetInstance())
        app->PauseGame(false);
    if (mode.IsTable())
        mode.SetBoolean(flag.c_str(), true);
    // Saving right away keeps the flag across sessions.
    if (GameDataIO* io = GameDataIO::GetInstance())
        io->SaveAllPlayerData();
    return true;
}
