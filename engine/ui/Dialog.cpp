/*
 * Implements a modal dialog actor: it registers the dialog's script properties and two script
 * functions, builds its title, its row of lower buttons and its particle layer, and runs its intro
 * and exit. StartIntro records the parent screen and runs an intro script tagged "placement", and
 * Update notices when those scripts are done. A closing button click asks the screen to
 * StopDialog; StartExit then runs the exit script or closes and destroys at once. Children are
 * held through Lua handles read back with Held, so a deleted child reads as null. m_Stopping and
 * m_Closed together keep Close from running again from Destroy or CloseAndDestroy.
 */
#include "engine/ui/Dialog.h"

#include "engine/core/ButtonTemplate.h"
#include "engine/core/Config.h"
#include "engine/core/Exception.h"
#include "engine/core/Log.h"
#include "engine/core/ScriptFunctionRegistration.h"
#include "engine/core/TypeConversion.h"
#include "engine/core/VelkLuaState.h"
#include "engine/runtime/Font.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/ParticleEmitter.h"
#include "engine/ui/ScreenManager.h"

#include <SDL.h>

#include <algorithm>
#include <memory>

namespace {

// The dialog's own z-order; the key tip layer's 1005 and the particle manager's 1000 are both
// above it.
constexpr int kDialogZOrder = 255;
constexpr int kKeyTipLayerZOrder = 1005;
constexpr int kParticleManagerZOrder = 1000;
// The y position given to a title when it is added.
constexpr int kTitleTop = 32;
// Horizontal gap in pixels between neighbouring lower buttons.
constexpr int kLowerButtonSpacing = 32;

// The actor a handle holds, or null once it is gone or going.
template <typename T>
T* Held(const LuaObject& handle)
{
    // dynamic_cast gives null when the handle holds something that is not a T.
    auto* object = dynamic_cast<T*>(Object::FromLuaObject(handle));
    return object && !object->IsBeingDestroyed() ? object : nullptr;
}

// Only a numeric (double) setting is used, truncated toward zero, so 27.9 gives 27; a missing
// config or a non-number gives the default.
int ConfiguredInteger(const std::string& key, int defaultValue)
{
    Config* config = GetConfig();
    Variant value = config ? config->Retrieve(key) : Variant();
    return value.IsDouble() ? static_cast<int>(value.ToDouble()) : defaultValue;
}

// The engine's button record of that template name and label.
const ButtonTemplate& FindButtonTemplate(const char* templateName, const char* label)
{
    // Linear search matching both fields; the first matching record wins.
    for (const ButtonTemplate& record : ButtonTemplateRegistration::GetAll())
        if (std::string(record.templateName) == templateName && std::string(record.label) == label)
            return record;
    // No record matched, so this throws rather than returning.
    VELK_THROW(Exception, (boost::format("There is no button template \"%1%\" labelled \"%2%\".") % templateName %
                           label)
                              .str());
}

Dialog* RequireDialog(lua_State* L, int index)
{
    return RequireScriptObject<Dialog>(L, index, "a dialog");
}

// Script function: closes the dialog given as argument 1, which sends VELK_DIALOGSTOPPED and sets
// m_Closed so a later Destroy does not close it again; returns no values.
int Script_PostDialogStopped(lua_State* L)
{
    return CallBoundMember(L, [L]() -> int {
        RequireDialog(L, 1)->Close();
        return 0;
    });
}

// Script function: argument 2 is the particle resource name and argument 3 the point to centre on;
// it pushes the new emitter's Lua object as its one result.
int Script_StartParticleEmitter(lua_State* L)
{
    return CallBoundMember(L, [L]() -> int {
        Dialog* dialog = RequireDialog(L, 1);
        LuaState state(L);
        const std::string resource = ReadStringFromObject(LuaObject(state, 2));
        Point<int> at(LuaObject(state, 3));
        ParticleEmitter* emitter = dialog->StartParticleEmitter(resource, at.x, at.y);
        emitter->GetLuaObject().Push(state);
        return 1;
    });
}

} // namespace

// ---------------------------------------------------------------- registration

void DialogClassHook(Class* c)
{
    // These two names are the ones ApplyClassicProperty and StoreProperties handle by hand.
    for (const char* name : {"title", "titleAlignmentOffset"}) {
        c->RegisterPropertyGetter(MakeNamedProperty(name));
        c->RegisterPropertySetter(MakeNamedProperty(name));
    }
    // The script names are bound straight to the members as strings, so scripts can read and
    // replace them before StartIntro or StartExit runs.
    auto intro = MemberOf(&Dialog::m_IntroScriptName);
    c->RegisterPropertyGetter(CreatePropertyAccessor(TYPE_STRING, intro, "introScriptName"));
    c->RegisterPropertySetter(CreatePropertyAccessor(TYPE_STRING, intro, "introScriptName"));
    auto exit = MemberOf(&Dialog::m_ExitAndDestroyScriptName);
    c->RegisterPropertyGetter(CreatePropertyAccessor(TYPE_STRING, exit, "exitAndDestroyScriptName"));
    c->RegisterPropertySetter(CreatePropertyAccessor(TYPE_STRING, exit, "exitAndDestroyScriptName"));
    c->RegisterPropertyGetter(
        PropertyAccessor::CreateScriptFunctionGetter("PostDialogStopped", Script_PostDialogStopped));
    c->RegisterPropertySetter(PropertyAccessor::CreateScriptFunctionSetter("PostDialogStopped"));
    c->RegisterPropertyGetter(
        PropertyAccessor::CreateScriptFunctionGetter("StartParticleEmitter", Script_StartParticleEmitter));
    c->RegisterPropertySetter(PropertyAccessor::CreateScriptFunctionSetter("StartParticleEmitter"));
}

// Scripts see Dialog as a subclass of "Actor" and make it through InstantiateObjectOfClass.
VELK_REGISTER_CLASS(Dialog, "Actor", DialogClassHook, InstantiateObjectOfClass<Dialog>);

// ---------------------------------------------------------------- life

Dialog::Dialog(std::uint32_t flags) : m_DialogFlags(flags)
{
    Construct();
}

Dialog::Dialog(const std::string& resourceName, std::uint32_t flags) : Actor(resourceName), m_DialogFlags(flags)
{
    Construct();
}

// Shared by both constructors, so both kinds of dialog get the same z-order, pause flag and key
// tip layer.
void Dialog::Construct()
{
    SetZOrder(kDialogZOrder);
    // A dialog answers while the game is paused, and so do its children.
    SetFlags(GetFlags() | ACTORFLAG_UPDATE_WHILE_PAUSED);
    // Safe to reach more than once: the layer is only made while the property is nil.
    EnsureKeyTipLayer();
}

Dialog::~Dialog()
{
    // Errors are caught here because an exception leaving a destructor would end the program.
    try {
        // Nothing of the dialog's own may run on once it is gone.
        StopAllScripts();
        // Cleared after the scripts are stopped so no pointer to a stopped script stays behind.
        m_ExitScript = nullptr;
        m_EmitterGroup.Clear();
        m_LowerButtons.clear();
    } catch (...) {
        LogWrite("WARNING: Dialog::~Dialog: could not stop the dialog's scripts\n");
    }
}

void Dialog::EnsureKeyTipLayer()
{
    // An existing "keyTipLayer" property means the layer was already made.
    if (!RetrieveProperty("keyTipLayer").IsNil())
        return;
    auto layer = std::make_unique<Actor>();
    layer->SetName("DialogKeyTipLayer");
    layer->SetZOrder(kKeyTipLayerZOrder);
    Actor* raw = layer.get();
    // The actor tree owns the layer from here; the raw pointer is only used to store its Lua
    // object.
    AddChild(layer.release());
    StoreProperty("keyTipLayer", raw->GetLuaObject());
}

Actor* Dialog::GetKeyTipLayer() const
{
    // Null when the property is missing or does not hold an actor.
    return dynamic_cast<Actor*>(Object::FromLuaObject(const_cast<Dialog*>(this)->RetrieveProperty("keyTipLayer")));
}

// ---------------------------------------------------------------- events

bool Dialog::OnEvent(const EventRecord& event)
{
    // Children get the event first; the switch then only decides what the dialog reports back.
    const bool handled = Actor::OnEvent(event);
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_JOYAXISMOTION:
    case SDL_JOYBALLMOTION:
        // Key, mouse and joystick axis and ball events are reported handled whatever the children
        // did.
        return true;
    default:
        return handled;
    }
}

bool Dialog::OnButtonClick(const EventRecord& event)
{
    // data1 carries the clicked actor; a click from anything that is not a direct child returns
    // false so others may take it.
    auto* button = static_cast<Actor*>(event.user.data1);
    if (!button || button->GetParent() != this)
        return false;
    // Stopped already: the answer the owner will read is the one that stopped it.
    if (m_Stopping)
        return true;
    // Only a Button becomes the result; another actor with buttonClosesDialog can still close the
    // dialog without changing it.
    if (auto* asButton = dynamic_cast<Button*>(button))
        m_ResultButton = asButton->GetLuaObject();
    const LuaObject closes = button->RetrieveProperty("buttonClosesDialog");
    // The property must be the boolean true; AddChild sets it on every lower button.
    if (closes.IsBoolean() && closes.GetBoolean()) {
        auto* screen = dynamic_cast<Screen*>(GetParent());
        // A closing click needs the parent to be a Screen, else this throws.
        if (!screen)
            VELK_THROW(Exception, AssertionText("dynamic_cast<_leftT>(var) != 0"));
        screen->StopDialog(this);
    }
    return true;
}

bool Dialog::OnScreenTransition(Event* event)
{
    auto* transition = dynamic_cast<ScreenTransitionEvent*>(event);
    // A dialog half way out of a screen that is left would wait there for the
    // player's return, its owner unanswered and the game perhaps paused: it
    // finishes leaving now.
    if (transition && m_Stopping && !m_Closed && transition->oldScreen && transition->oldScreen != transition->newScreen &&
        transition->oldScreen == GetScreen() && !IsBeingDestroyed()) {
        // Placement and exit scripts are stopped first so neither acts on the dialog once it is
        // closed and destroyed.
        StopScriptsWithTag("placement");
        if (m_ExitScript)
            StopScript(m_ExitScript);
        m_ExitScript = nullptr;
        CloseAndDestroy();
    }
    // Every child of every screen hears of the switch.
    return false;
}

// ---------------------------------------------------------------- intro and exit

void Dialog::StartIntro()
{
    // The screen is recorded here; GetScreen reads it through Held, so it turns null once that
    // screen is destroyed.
    if (auto* screen = dynamic_cast<Screen*>(GetParent()))
        m_Screen = screen->GetLuaObject();
    // Without a named intro script the dialog stays visible and m_Introducing stays false, so
    // Update requests no rollover reset.
    if (!Script::IsANamedScript(m_IntroScriptName))
        return;
    SetVisible(false);
    RunScript(m_IntroScriptName, "placement");
    // Set after RunScript so that Update checks for leftover "placement" scripts from now on.
    m_Introducing = true;
}

void Dialog::StartExit()
{
    // Only the first call goes on; later ones return here.
    if (m_Stopping)
        return;
    m_Stopping = true;
    if (!Script::IsANamedScript(m_ExitAndDestroyScriptName)) {
        CloseAndDestroy();
        return;
    }
    // Intro scripts are stopped so they stop moving the dialog while it leaves.
    StopScriptsWithTag("placement");
    // An empty tag keeps the exit script out of StopScriptsWithTag("placement"); it is stopped by
    // this pointer instead.
    m_ExitScript = RunScript(m_ExitAndDestroyScriptName, std::string());
}

void Dialog::CloseAndDestroy()
{
    // Close comes first, so the owner hears VELK_DIALOGSTOPPED before the screen hears
    // VELK_DIALOGDELETE, and m_Closed keeps Destroy from closing again.
    Close();
    Destroy();
}

void Dialog::Close()
{
    m_Closed = true;
    // A null target and the dialog itself as the event's data.
    SendEvent(nullptr, VELK_DIALOGSTOPPED, 0, static_cast<Actor*>(this), nullptr);
}

void Dialog::Destroy()
{
    // Repeated calls do nothing once destruction has begun.
    if (IsBeingDestroyed())
        return;
    // Its screen is taking it down while the exit script runs: the owner still
    // hears the answer, once.
    if (m_Stopping && !m_Closed)
        Close();
    // Both are captured before Actor::Destroy runs, so the event target is known whatever that
    // call changes.
    Actor* parent = GetParent();
    Screen* screen = GetScreen();
    Actor::Destroy();
    // A screen that destroys its children has already let go of this one; a
    // dialog that was never shown has no screen to tell.
    if (Actor* told = parent ? parent : screen)
        SendEvent(told, VELK_DIALOGDELETE, 0, static_cast<Actor*>(this), nullptr);
}

Screen* Dialog::GetScreen() const
{
    return Held<Screen>(m_Screen);
}

// ---------------------------------------------------------------- update

void Dialog::Update()
{
    // The manager and emitters were made with updating off, so they advance only here, once a
    // pass, before the actor's own update.
    if (ParticleManager* particles = GetParticleManager())
        particles->Update();
    m_EmitterGroup.UpdateMembers();
    Actor::Update();
    // At rest its buttons may have come under a pointer that has not moved.
    if (m_Introducing && FindScriptsWithTag("placement", nullptr) == 0) {
        // Cleared at once so the rollover reset is requested only once per intro.
        m_Introducing = false;
        RequestRolloverReset();
    }
}

// ---------------------------------------------------------------- properties

void Dialog::ApplyClassicProperty(const std::string& name, const LuaObject& value)
{
    if (name == "title") {
        // -1 selects the configured title font size.
        CreateTitle(ReadStringFromObject(value), -1);
        // Applied after AddChild has centred the new title, so the offset is relative to that
        // centred place.
        MoveTitleBy(m_TitleAlignmentOffset);
    } else if (name == "titleAlignmentOffset") {
        m_TitleAlignmentOffset = Point<int>(value);
        // Moves the current title by the new offset; a title made later gets it in the "title"
        // branch above.
        MoveTitleBy(m_TitleAlignmentOffset);
    } else {
        Actor::ApplyClassicProperty(name, value);
    }
}

void Dialog::StoreProperties(LuaObject& table)
{
    Actor::StoreProperties(table);
    // The title is saved only while a live title is still a child; the offset is always saved.
    if (Label* title = GetTitle())
        table.SetString("title", title->GetText());
    LuaObject offset;
    m_TitleAlignmentOffset.StoreAsLuaObject(offset, table.GetState());
    table.SetObject("titleAlignmentOffset", offset);
}

void Dialog::MoveTitleBy(const Point<int>& offset)
{
    if (Label* title = GetTitle())
        title->SetPosition(title->GetX() + offset.x, title->GetY() + offset.y);
}

// ---------------------------------------------------------------- children

void Dialog::AddChild(Actor* child, const std::string& name)
{
    // "lowerbutton" is a role, not a name: the button keeps its own, which is
    // what owners read.
    Actor::AddChild(child, name == "lowerbutton" ? std::string() : name);
    // Each lower button is made to close the dialog, remembered by handle, and the whole row is
    // laid out again.
    if (name == "lowerbutton") {
        LuaObject yes;
        yes.AssignBoolean(ObjectLuaState(), true);
        child->ApplyProperty("buttonClosesDialog", yes);
        m_LowerButtons.push_back(child->GetLuaObject());
        LayOutLowerButtons();
    } else if (name == "title") {
        // A previous title is destroyed unless it is the same actor being added again.
        if (Label* old = GetTitle(); old && old != child)
            DestroyChild(old);
        m_Title = child->GetLuaObject();
        // Centred by halves: a 400-wide dialog and a 120-wide title give x = 200 - 60 = 140.
        const int x = (GetWidth() >> 1) - (child->GetWidth() >> 1);
        child->SetPosition(x, kTitleTop);
    }
}

Label* Dialog::GetTitle() const
{
    auto* title = Held<Label>(m_Title);
    // A title moved to another parent no longer counts.
    return title && title->GetParent() == this ? title : nullptr;
}

std::vector<Button*> Dialog::GetLowerButtons() const
{
    // Skips handles of deleted buttons and buttons now under another parent; order is the order of
    // addition.
    std::vector<Button*> buttons;
    for (const LuaObject& handle : m_LowerButtons)
        if (auto* button = Held<Button>(handle); button && button->GetParent() == this)
            buttons.push_back(button);
    return buttons;
}

void Dialog::ForgetLowerButton(const Actor* button)
{
    // Drops every handle to that actor, compared by pointer.
    m_LowerButtons.erase(std::remove_if(m_LowerButtons.begin(), m_LowerButtons.end(),
                                        [&](const LuaObject& handle) {
                                            return Object::FromLuaObject(handle) == button;
                                        }),
                         m_LowerButtons.end());
}

void Dialog::LayOutLowerButtons()
{
    const std::vector<Button*> buttons = GetLowerButtons();
    if (buttons.empty())
        return;
    // Every button is taken to be as large as the first.
    const int w = buttons.front()->GetWidth();
    const int h = buttons.front()->GetHeight();
    const int n = static_cast<int>(buttons.size());
    // Two buttons 100 wide: 2*100 + 1*32 = 232, so in a 400-wide dialog x starts at 200 - 116 = 84
    // and the second sits at 216, leaving 84 on each side.
    const auto rowWidth = static_cast<std::uint16_t>(n * w + (n - 1) * kLowerButtonSpacing);
    int x = GetWidth() / 2 - rowWidth / 2;
    // Bottom edges sit on the dialog's bottom edge, shifted by the "DialogButtonOffset" setting
    // (default 0).
    const int y = GetHeight() - h + ConfiguredInteger("DialogButtonOffset", 0);
    for (Button* button : buttons) {
        button->SetPosition(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y));
        x += w + kLowerButtonSpacing;
    }
}

Button* Dialog::GetButton(const std::string& childName) const
{
    return dynamic_cast<Button*>(FindChild(childName, false));
}

Button* Dialog::GetResultButton() const
{
    // Null when no button was clicked or the handle no longer holds a Button.
    return dynamic_cast<Button*>(Object::FromLuaObject(m_ResultButton));
}

std::string Dialog::GetResultButtonName() const
{
    Button* button = GetResultButton();
    return button ? button->GetName() : std::string();
}

// ---------------------------------------------------------------- title and buttons

void Dialog::CreateTitle(const std::string& text, int fontSize)
{
    // -1 selects the "DialogTitleFontSize" setting, 28 when unset.
    if (fontSize == -1)
        fontSize = ConfiguredInteger("DialogTitleFontSize", 28);
    // Ownership of the font passes to the label through release.
    auto font = std::make_unique<Font>(ConfiguredFontFace("DialogTitleFont"), fontSize, 0);
    auto title = std::make_unique<Label>(text, font.release(), Colors::Black, TEXTALIGN_CENTER);
    title->SetName("title");
    Label* raw = title.get();
    // Named "title", so AddChild replaces any old title and centres this one before the template
    // is applied.
    AddChild(title.release(), "title");
    raw->ApplyNamedResource("OptionsTitleLabel");
    // Its size now, in the template's font, wherever the template placed it.
    raw->Render();
}

void Dialog::CreateButtons(int kind)
{
    for (const char* name : {"CancelButton", "OkayButton"}) {
        // A loop, so every child of that name is removed; each is forgotten as a lower button
        // before it is deleted.
        while (Actor* old = FindChild(name, false)) {
            RemoveChild(old);
            ForgetLowerButton(old);
            delete old;
        }
    }
    struct Made
    {
        const char* templateName;
        const char* label;
        bool enter;
        bool escape;
    };
    std::vector<Made> made;
    // A single button takes both Enter and Escape; in a pair Enter goes to the first and Escape to
    // the second. An unknown kind leaves made empty, so the old buttons are only removed.
    switch (kind) {
    case BUTTONS_OKAY:
        made = {{"OkayButton", "Okay", true, true}};
        break;
    case BUTTONS_OKAY_CANCEL:
        made = {{"OkayButton", "Okay", true, false}, {"CancelButton", "Cancel", false, true}};
        break;
    case BUTTONS_YES:
        made = {{"OkayButton", "Yes", true, true}};
        break;
    case BUTTONS_YES_NO:
        made = {{"OkayButton", "Yes", true, false}, {"CancelButton", "No", false, true}};
        break;
    default:
        break;
    }
    for (const Made& each : made) {
        // FindButtonTemplate throws for an unknown template; the unique_ptr frees the button if a
        // later step throws before release.
        std::unique_ptr<Button> button(Button::MakeFromTemplate(FindButtonTemplate(each.templateName, each.label), this));
        button->SetEnterKey(each.enter);
        button->SetEscapeKey(each.escape);
        // Added as a lower button, so it closes the dialog and the row is laid out again.
        AddChild(button.release(), "lowerbutton");
    }
}

void Dialog::SetButtonText(const std::string& childName, const std::string& text)
{
    if (Button* button = GetButton(childName))
        button->SetText(text);
}

void Dialog::SetButtonFontSize(const std::string& childName, int pointSize)
{
    // Changes the point size of the label's font in place; nothing is laid out again.
    if (Button* button = GetButton(childName))
        if (Font* font = button->GetLabel()->GetFont())
            font->SetPointSize(pointSize);
}

void Dialog::SetButtonShortcutKey(const std::string& childName, int key)
{
    if (Button* button = GetButton(childName))
        button->SetShortcutKey(key);
}

// ---------------------------------------------------------------- particles

ParticleManager* Dialog::GetParticleManager() const
{
    return Held<ParticleManager>(m_ParticleManager);
}

ParticleEmitter* Dialog::StartParticleEmitter(const std::string& resourceName, int x, int y)
{
    ParticleManager* particles = GetParticleManager();
    // The manager is made on first use and found again through its handle; once it is gone, the
    // next call makes a new one.
    if (!particles) {
        auto manager = std::make_unique<ParticleManager>();
        manager->SetZOrder(kParticleManagerZOrder);
        // The dialog updates its particles itself, once a pass.
        manager->SetUpdating(false);
        particles = manager.get();
        AddChild(manager.release());
        m_ParticleManager = particles->GetLuaObject();
    }
    auto emitter = std::make_unique<IdenticalParticleEmitter>(resourceName, particles);
    // Updating is off so the emitter advances only through m_EmitterGroup in Update.
    emitter->SetUpdating(false);
    IdenticalParticleEmitter* raw = emitter.get();
    AddChild(emitter.release());
    m_EmitterGroup.AddMember(raw);
    // Centred on the point: a 64x32 emitter at (100, 100) is placed at (68, 84).
    raw->SetPosition(x - raw->GetWidth() / 2, y - raw->GetHeight() / 2);
    raw->Start();
    return raw;
}
