/*
 * A button with a "cocoDropLever" child whose Lua scripts animate the lever: presenting it,
 * flashing, highlighting, dropping on press, raising on click and pulling up. Scripts are run by
 * name under tags so that later calls can stop whole groups. The flash, plain and highlighted
 * looks share the "flashing" tag and replace one another. A helper actor under the lever reacts to
 * press and click events that name this button. The button observes the lever's finished scripts
 * so that flashing can begin once the present script ends. m_FlashingIsEnabled, set by Present and
 * exposed as a property, decides whether appearance changes restyle the lever.
 */
#include "game/views/CocoDropButton.h"

#include "engine/core/Exception.h"
#include "engine/core/Log.h"
#include "engine/core/Script.h"
#include "engine/core/ScriptFunctionRegistration.h"
#include "engine/core/TypeConversion.h"

namespace {

const char* const kPresent = "PresentCocoDropLever";
const char* const kPullup = "PullupCocoDropLever";
const char* const kDrop = "DropCocoDropLever";
const char* const kRaise = "RaiseCocoDropLever";
const char* const kFlash = "FlashCocoDropLever";
const char* const kPlain = "UsePlainCocoDropLever";
const char* const kHighlighted = "UseHighlightedCocoDropLever";
const char* const kFlashingTag = "flashing";

CocoDropButton* RequireLeverButton(lua_State* L)
{
    // Argument 1 must be a lever button; the text names what was expected.
    return RequireScriptObject<CocoDropButton>(L, 1, "a spin lever");
}

int Script_Present(lua_State* L)
{
    return CallBoundMember(L, [L]() -> int {
        // How truthy argument 2 is chooses whether the lever flashes.
        RequireLeverButton(L)->Present(lua_toboolean(L, 2) != 0);
        return 0;
    });
}

int Script_Pullup(lua_State* L)
{
    return CallBoundMember(L, [L]() -> int {
        RequireLeverButton(L)->Pullup();
        return 0;
    });
}

Object* InstantiateCocoDropButton(const LuaObject& params)
{
    auto button = std::make_unique<CocoDropButton>();
    // Properties go on before OnPostSpawn, which needs the "cocoDropLever" child and asserts that
    // it is there.
    button->ApplyProperties(params);
    button->OnPostSpawn();
    return button.release();
}

} // namespace

void CocoDropButtonClassHook(Class* c)
{
    auto flashing = MemberOf(&CocoDropButton::m_FlashingIsEnabled);
    c->RegisterPropertyGetter(CreatePropertyAccessor(TYPE_BOOL, flashing, "flashingIsEnabled"));
    c->RegisterPropertySetter(CreatePropertyAccessor(TYPE_BOOL, flashing, "flashingIsEnabled"));
}

VELK_REGISTER_CLASS(CocoDropButton, "Button", CocoDropButtonClassHook, InstantiateCocoDropButton);

namespace {

// The rules move the lever themselves; the picture tour shows it presented.
void CocoDropButtonToolHook(Class* c)
{
    RegisterScriptMethod(c, "Present", Script_Present);
    RegisterScriptMethod(c, "Pullup", Script_Pullup);
}

ToolClassHookRegistration s_CocoDropButtonTools("CocoDropButton", CocoDropButtonToolHook);

} // namespace

// ---------------------------------------------------------------- the helper

bool CocoDropAnimationHelper::OnButtonPress(const EventRecord& event)
{
    // Only a press of this button drops the lever; the script runs tagged by its own name.
    if (event.user.data1 == static_cast<Actor*>(&m_Button))
        m_Button.RunLeverScript(kDrop, kDrop);
    return false;
}

bool CocoDropAnimationHelper::OnButtonClick(const EventRecord& event)
{
    if (event.user.data1 == static_cast<Actor*>(&m_Button)) {
        // After a click the lever rises and the button is disabled, so it cannot be pulled again
        // until Present enables it.
        m_Button.RunLeverScript(kRaise, kRaise);
        m_Button.Disable();
    }
    return false;
}

// ---------------------------------------------------------------- the button

CocoDropButton::CocoDropButton() : Button("Button.png") {}

CocoDropButton::~CocoDropButton() = default;

void CocoDropButton::OnPostSpawn()
{
    Button::OnPostSpawn();
    m_Lever = FindChild("cocoDropLever", true);
    VELK_ASSERT(m_Lever != 0);
    // Observing the lever is what lets OnActorScriptFinished see the present script end.
    m_Lever->AttachObserver(VELK_ACTORSCRIPTFINISHED, this);
    auto* helper = new CocoDropAnimationHelper(*m_Lever, *this);
    m_Lever->AddChild(helper);
    AddToGroup(helper);
}

bool CocoDropButton::ContainsGlobalPoint(int x, int y) const
{
    // Clicks on the lever count as clicks on the button, but only while the lever is visible.
    if (Button::ContainsGlobalPoint(x, y))
        return true;
    return m_Lever && m_Lever->IsVisible() && m_Lever->ContainsGlobalPoint(x, y);
}

void CocoDropButton::RunLeverScript(const std::string& script, const std::string& tag)
{
    if (!m_Lever)
        return;
    // The script name is added as a second tag, so a flash started under "flashing" is still found
    // by IsLeverScriptRunning(kFlash). Only the present script's Lua object is kept, for
    // OnActorScriptFinished to match.
    Script* started = m_Lever->RunScript(script, tag);
    if (started) {
        started->AddTag(script);
        if (script == kPresent)
            m_PresentScript = started->GetLuaObject();
    }
}

bool CocoDropButton::IsLeverScriptRunning(const std::string& script) const
{
    return m_Lever && m_Lever->FindScriptsWithTag(script, nullptr) > 0;
}

void CocoDropButton::Present(bool flashing)
{
    m_FlashingIsEnabled = flashing;
    if (!m_Lever)
        return;
    // A hidden lever slides in: any present or pullup script is stopped, then the present script
    // runs and the button is shown and enabled. Flashing waits until OnActorScriptFinished sees
    // the present script end and calls back here with the lever visible.
    if (!m_Lever->IsVisible()) {
        m_Lever->StopScriptsWithTag(kPresent);
        m_Lever->StopScriptsWithTag(kPullup);
        RunLeverScript(kPresent, kPresent);
        SetVisible(true);
        Enable();
        return;
    }
    m_Lever->StopScriptsWithTag(kFlashingTag);
    if (flashing) {
        RunLeverScript(kFlash, kFlashingTag);
        Enable();
    } else {
        // The plain look leaves the enabled state as it is.
        RunLeverScript(kPlain, kFlashingTag);
    }
    // This applies the look for the current state at once, so a highlighted button gets the
    // highlighted look right away.
    AdjustForAppearance(GetStateName());
}

void CocoDropButton::Pullup()
{
    if (!m_Lever)
        return;
    // A hidden lever only has its scripts stopped; the pull-up and the disabling happen only while
    // it is visible.
    m_Lever->StopScriptsWithTag(kFlashingTag);
    m_Lever->StopScriptsWithTag(kPresent);
    if (m_Lever->IsVisible()) {
        RunLeverScript(kPullup, kPullup);
        Disable();
    }
}

void CocoDropButton::SetVisible(bool visible, bool recursive)
{
    Button::SetVisible(visible, recursive);
    if (visible)
        return;
    if (m_Lever) {
        m_Lever->StopScriptsWithTag(kPresent);
        // Flash looks carry the kFlash tag that RunLeverScript adds. Clearing the flag makes the
        // next Present decide flashing again.
        m_Lever->StopScriptsWithTag(kFlash);
    }
    m_FlashingIsEnabled = false;
}

void CocoDropButton::OnAppearanceStateChanged(const std::string& name)
{
    Button::OnAppearanceStateChanged(name);
    AdjustForAppearance(name);
}

void CocoDropButton::AdjustForAppearance(const std::string& stateName)
{
    Log(3, "%s: %s\n", "CocoDropButton::AdjustForAppearance", stateName.c_str());
    // With flashing off, appearance changes leave the lever alone.
    if (!m_FlashingIsEnabled || !m_Lever)
        return;
    if (stateName == "Highlighted") {
        m_Lever->StopScriptsWithTag(kFlashingTag);
        RunLeverScript(kHighlighted, kFlashingTag);
    } else if ((stateName == "Active" || stateName == "Pressed") && !IsLeverScriptRunning(kFlash)) {
        m_Lever->StopScriptsWithTag(kFlashingTag);
        RunLeverScript(kFlash, kFlashingTag);
    }
}

bool CocoDropButton::OnActorScriptFinished(Event* event)
{
    if (!event || !event->payload || !m_Lever)
        return false;
    const LuaObject& payload = *event->payload;
    // Only the end of the stored present script counts; every other finish falls through with
    // false.
    if (Object::FromLuaObject(payload["actor"]) != m_Lever || m_PresentScript.IsNil() ||
        !(payload["script"] == m_PresentScript))
        return false;
    // Clearing it first means a later finish cannot match again.
    m_PresentScript = LuaObject();
    // Hidden while it slid in: there is nothing left to flash.
    if (!IsVisible())
        return true;
    if (m_FlashingIsEnabled)
        Present(true);
    return true;
}
