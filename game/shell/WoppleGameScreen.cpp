/*
 * The screen hosts one game logic at a time. It builds a bubble layer and a particle manager as
 * its children, and it gives each event and frame update to the attached logic before its own
 * handling. On a screen switch of kind 1 it starts the logic when entered and tears it down when
 * left. A file-scope pointer serves GetInstance. The quit and options dialogs open at most once
 * each and pause the game, and the quit dialog's OkayButton leaves for the menu or the map.
 */
#include "game/shell/WoppleGameScreen.h"

#include "engine/core/Exception.h"
#include "engine/core/Log.h"
#include "engine/core/ScriptFunctionRegistration.h"
#include "engine/core/TypeConversion.h"
#include "engine/core/VelkLuaState.h"
#include "engine/runtime/Application.h"
#include "engine/ui/CommonDialogs.h"
#include "engine/ui/Dialog.h"
#include "engine/ui/NoteManager.h"
#include "engine/ui/ParticleEmitter.h"
#include "engine/ui/ScreenManager.h"
#include "game/rules/WoppleGameLogicManager.h"
#include "game/shell/WoppleApp.h"

#include <memory>

namespace {

// The constructor sets this, so a later-built screen replaces an earlier one; a destructor clears
// it only while it still points at its own screen.
WoppleGameScreen* s_GameScreen = nullptr;

const char* const kQuitDialog = "QuitDialog";
const char* const kOptionsDialog = "OptionsDialog";

// StartParticleEmitter(screen, template, {x, y}) -> the emitter.
int Script_StartParticleEmitter(lua_State* L)
{
    // Script arguments are the screen (1), the template name (2) and a point table (3); the
    // emitter's Lua object is pushed as the one result.
    return CallBoundMember(L, [L]() -> int {
        auto* screen = RequireScriptObject<WoppleGameScreen>(L, 1, "the game screen");
        LuaState state(L);
        const std::string name = ReadStringFromObject(LuaObject(state, 2));
        Point<int> at(LuaObject(state, 3));
        screen->StartParticleEmitter(name, at.x, at.y)->GetLuaObject().Push(state);
        return 1;
    });
}

// The hook given to VELK_REGISTER_CLASS below; it exposes StartParticleEmitter to scripts as a
// script-function property.
void WoppleGameScreenClassHook(Class* c)
{
    c->RegisterPropertyGetter(
        PropertyAccessor::CreateScriptFunctionGetter("StartParticleEmitter", Script_StartParticleEmitter));
    c->RegisterPropertySetter(PropertyAccessor::CreateScriptFunctionSetter("StartParticleEmitter"));
}

// A linear search by name; with no ScreenManager it answers false, so callers fall back instead of
// dereferencing null.
bool HasScreen(const std::string& name)
{
    ScreenManager* screens = ScreenManager::GetInstance();
    if (!screens)
        return false;
    for (Screen* screen : screens->GetScreens())
        if (screen->GetName() == name)
            return true;
    return false;
}

} // namespace

VELK_REGISTER_CLASS(WoppleGameScreen, "WoppleScreen", WoppleGameScreenClassHook,
                    InstantiateObjectOfClass<WoppleGameScreen>);

// Both children are handed to AddChild by release(), so m_BubbleLayer and m_ParticleManager only
// borrow them; StartParticleEmitter relies on the particle manager made here.
WoppleGameScreen::WoppleGameScreen() : WoppleScreen("", "GameScreen")
{
    auto bubbles = std::make_unique<Actor>();
    bubbles->SetName("BubbleLayer");
    bubbles->SetLayer(kBubbleLayer);
    m_BubbleLayer = bubbles.get();
    AddChild(bubbles.release());
    // The tips come in the narrow notes that fit the columns beside the boards.
    if (NoteManager* notes = GetNoteManager())
        notes->SetNoteBubbleStyle("Narrow");

    auto particles = std::make_unique<ParticleManager>();
    particles->SetName("ParticleManager");
    particles->SetLayer(kParticleLayer);
    m_ParticleManager = particles.get();
    AddChild(particles.release());

    s_GameScreen = this;
}

WoppleGameScreen::~WoppleGameScreen()
{
    // A destructor must not throw, so a failure during teardown is only logged.
    try {
        m_Effects.Clear();
        // A game still attached at shutdown goes with the screen.
        if (m_GameLogic) {
            // The logic is detached before Destroy so it no longer points at a screen being
            // destroyed.
            m_GameLogic->SetTargetScreen(nullptr);
            m_GameLogic->Destroy();
            m_GameLogic = nullptr;
        }
    } catch (...) {
        LogWrite("WARNING: WoppleGameScreen::~WoppleGameScreen: %s\n", CurrentExceptionMessage().c_str());
    }
    if (s_GameScreen == this)
        s_GameScreen = nullptr;
}

WoppleGameScreen* WoppleGameScreen::GetInstance()
{
    return s_GameScreen;
}

void WoppleGameScreen::SetGameLogic(WoppleGameLogic* logic)
{
    m_GameLogic = logic;
    if (logic)
        logic->SetTargetScreen(this);
}

bool WoppleGameScreen::OnEvent(const EventRecord& event)
{
    // A logic that handles the event keeps it from the base screen; a logic already being
    // destroyed is passed over.
    if (m_GameLogic && !m_GameLogic->IsBeingDestroyed() && m_GameLogic->OnEvent(event))
        return true;
    return WoppleScreen::OnEvent(event);
}

void WoppleGameScreen::Update()
{
    // This flag is set by EnterWithLogic and acted on here, a frame later. That frame skips the
    // rest of the update, and without a MenuScreen the flag is still cleared and the screen stays.
    if (m_ReturnToMenu) {
        m_ReturnToMenu = false;
        if (HasScreen("MenuScreen"))
            ScreenManager::GetInstance()->SwitchToScreen("MenuScreen");
        return;
    }
    if (m_GameLogic && !m_GameLogic->IsBeingDestroyed())
        m_GameLogic->Update();
    WoppleScreen::Update();
}

bool WoppleGameScreen::OnScreenTransition(Event* event)
{
    auto* transition = dynamic_cast<ScreenTransitionEvent*>(event);
    // Only transitions of kind 1 start or stop the logic; others go straight to the base.
    if (transition && transition->kind == 1) {
        if (transition->newScreen == this)
            EnterWithLogic();
        else if (transition->oldScreen == this)
            LeaveLogic();
    }
    // The other screens hear of the switch too.
    return WoppleScreen::OnScreenTransition(event);
}

void WoppleGameScreen::EnterWithLogic()
{
    LogWrite("OnScreenTransition -> WoppleGameScreen\n");
    PositionHelpButton();
    if (!m_GameLogic) {
        // Switching from inside a switch would tell the other screens of the two out of order.
        LogWrite("WARNING: The game screen was entered with no game to play; back to the menu.\n");
        m_ReturnToMenu = true;
        return;
    }
    // The root actor is made anew on each entry, before Start.
    m_GameLogic->CreateRootActor();
    // The logic updates its layout itself, once a pass.
    if (Actor* root = m_GameLogic->GetRootActor())
        root->SetUpdating(false);
    m_GameLogic->Start();
}

void WoppleGameScreen::LeaveLogic()
{
    HideNotes();
    m_ReturnToMenu = false;
    if (!m_GameLogic)
        return;
    // The member is cleared first, so Update and OnEvent, which test it, no longer reach a logic
    // in teardown.
    WoppleGameLogic* logic = m_GameLogic;
    m_GameLogic = nullptr;
    // While the round is whole: a quit or a change of screen must not lose one that has ended.
    logic->RecordEndedRound();
    logic->Stop();
    // Once the app forgets the manager, StartGame's one-game check passes for the next start.
    if (auto* app = dynamic_cast<WoppleApp*>(Application::GetInstance()))
        app->ForgetGameLogicManager(logic);
    logic->Destroy();
}

bool WoppleGameScreen::OnDialogStopped(const EventRecord& event)
{
    // The event's data1 is taken as the stopped dialog; any other dialog returns false for other
    // handlers, and the quit dialog unpauses whatever its result.
    auto* dialog = static_cast<Dialog*>(event.user.data1);
    if (!dialog || dialog->GetName() != kQuitDialog)
        return false;
    if (Application* app = Application::GetInstance())
        app->PauseGame(false);
    if (dialog->GetResultButtonName() != "OkayButton")
        return false;
    // A Classic game goes back to the menu, a quest level to its map.
    auto* gameManager = dynamic_cast<WoppleGameLogicManager*>(m_GameLogic);
    // With a manager, level 0 means Classic; otherwise the mode name decides, and no logic at all
    // counts as Classic. A manager at level 3 goes to MapScreen, or to MenuScreen if no MapScreen
    // exists.
    const bool classic = gameManager ? gameManager->GetCurrentLevel() == 0
                                     : !m_GameLogic || m_GameLogic->GetNameOfGameMode() == "Classic";
    WoppleGameLogic::GoToScreen(classic || !HasScreen("MapScreen") ? "MenuScreen" : "MapScreen");
    return true;
}

ParticleEmitter* WoppleGameScreen::StartParticleEmitter(const std::string& templateName, int x, int y)
{
    // The screen owns the emitter as a child, and m_Effects also tracks it until the destructor
    // clears it.
    auto emitter = std::make_unique<IdenticalParticleEmitter>(templateName, m_ParticleManager);
    IdenticalParticleEmitter* raw = emitter.get();
    AddChild(emitter.release());
    m_Effects.AddMember(raw);
    // This centres the emitter on the point: a 40×20 emitter asked for (100, 50) is placed at (80,
    // 40).
    raw->SetPosition(x - raw->GetWidth() / 2, y - raw->GetHeight() / 2);
    raw->Start();
    return raw;
}

void WoppleGameScreen::ShowOptionsDialog()
{
    ShowDialogOnce(kOptionsDialog, false);
}

void WoppleGameScreen::ShowAreYouSureQuitDialog()
{
    ShowDialogOnce(kQuitDialog, true);
}

void WoppleGameScreen::ShowDialogOnce(const std::string& name, bool quit)
{
    // A dialog still in its intro counts, and so does one waiting behind
    // another: a second click must not stack another.
    for (const Actor* open : GetDialogs())
        if (open->GetName() == name)
            return;
    // Without an application or a common dialog library it returns before pausing.
    Application* app = Application::GetInstance();
    CommonDialogLibrary* dialogs = app ? app->GetCommonDialogs() : nullptr;
    if (!dialogs)
        return;
    app->PauseGame(true);
    Dialog* dialog = quit ? dialogs->CreateAreYouSureQuitDialog() : dialogs->CreateOptionsDialog();
    if (dialog)
        StartDialog(dialog, true);
}
