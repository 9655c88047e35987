/*
 * Gives a clickable character figure a speech bubble that lives in a separate "BubbleLayer" actor,
 * found by walking up its ancestors. The bubble and the layer are held as Lua handles and resolved
 * through Held, so a destroyed bubble reads as absent and the next Say makes a new one. Say reuses
 * or creates the bubble, arms an optional one-shot close timer, and places the bubble beside the
 * character, clamped to the root actor's size. The SayWith variants fill a named button-set
 * template and attach it after Say. CloseBubble only hides the bubble, while DestroyBubble and the
 * close timer remove it.
 */
#include "game/views/WoppleCharacter.h"

#include "engine/core/Exception.h"
#include "engine/core/Log.h"
#include "engine/core/ScriptFunctionRegistration.h"
#include "engine/core/TimerManager.h"
#include "engine/core/TypeConversion.h"
#include "engine/core/VelkLuaState.h"
#include "engine/runtime/Font.h"
#include "engine/runtime/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/SpeechBubble.h"

#include <boost/format.hpp>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

const char* const kBubbleLayerName = "BubbleLayer";
const char* const kButtonSetName = "BubbleButtonSet";
const char* const kCloseButtonName = "SpeechBubbleCloseButton";
const int kBubbleZOrder = 100;

// Turns a stored handle back into a T; returns nullptr when the handle holds nothing, holds
// another type, or holds an object already being destroyed.
template <typename T>
T* Held(const LuaObject& handle)
{
    auto* object = dynamic_cast<T*>(Object::FromLuaObject(handle));
    return object && !object->IsBeingDestroyed() ? object : nullptr;
}

// ---------------------------------------------------------------- script methods

WoppleCharacter* RequireCharacter(lua_State* L)
{
    // Argument 1 must be a character, as in every binding below.
    return RequireScriptObject<WoppleCharacter>(L, 1, "a character");
}

std::string StringArg(lua_State* L, int index, const std::string& fallback = std::string())
{
    // A missing or nil argument gives fallback; anything else is read as a string.
    if (lua_isnoneornil(L, index))
        return fallback;
    return ReadStringFromObject(LuaObject(LuaState(L), index));
}

double NumberArg(lua_State* L, int index, double fallback)
{
    // Only a real number counts; a numeric string such as "5000" still gives fallback because the
    // type is checked, not converted.
    return lua_type(L, index) == LUA_TNUMBER ? lua_tonumber(L, index) : fallback;
}

// A key given as a letter ("y") or as a key code.
int KeyArg(lua_State* L, int index)
{
    // Numbers are truncated to int, and a string gives its first byte, so "yes" gives 121; an
    // empty string or any other type gives 0.
    if (lua_type(L, index) == LUA_TNUMBER)
        return static_cast<int>(lua_tonumber(L, index));
    if (lua_type(L, index) == LUA_TSTRING) {
        std::size_t length = 0;
        const char* text = lua_tolstring(L, index, &length);
        return length > 0 ? static_cast<unsigned char>(text[0]) : 0;
    }
    return 0;
}

EventReceiver* ReceiverArg(lua_State* L, int index)
{
    // Light userdata is taken as a receiver pointer as it stands; anything else goes through
    // Object::FromLua.
    if (lua_type(L, index) == LUA_TLIGHTUSERDATA)
        return static_cast<EventReceiver*>(lua_touserdata(L, index));
    return Object::FromLua(L, index);
}

// Say(text, [duration], [colour], [font resource])
int Script_Say(lua_State* L)
{
    return CallBoundMember(L, [L]() -> int {
        WoppleCharacter* self = RequireCharacter(L);
        std::unique_ptr<Font> font;
        // A font is made only when argument 5 is a string; otherwise Say gets a null font, and
        // either way ownership passes to Say through release.
        if (lua_type(L, 5) == LUA_TSTRING)
            font = Font::CreateFromTable(lua_tostring(L, 5));
        // Defaults: 5000 for the duration and "White" for the colour, with the close box off.
        self->Say(StringArg(L, 2), NumberArg(L, 3, 5000), StringArg(L, 4, "White"), font.release(), false);
        return 0;
    });
}

// SayWithButtons(text, leftText, leftName, leftKey, rightText, rightName, rightKey, receiver, [duration])
int Script_SayWithButtons(lua_State* L)
{
    return CallBoundMember(L, [L]() -> int {
        // The duration defaults to 0, so no close timer is armed, and the colour is always
        // "White".
        RequireCharacter(L)->SayWithButtons(StringArg(L, 2), StringArg(L, 3), StringArg(L, 4), KeyArg(L, 5),
                                            StringArg(L, 6), StringArg(L, 7), KeyArg(L, 8), ReceiverArg(L, 9),
                                            NumberArg(L, 10, 0), "White");
        return 0;
    });
}

// SayWithOneButton(text, text1, name1, key1, receiver, [duration])
int Script_SayWithOneButton(lua_State* L)
{
    return CallBoundMember(L, [L]() -> int {
        RequireCharacter(L)->SayWithOneButton(StringArg(L, 2), StringArg(L, 3), StringArg(L, 4), KeyArg(L, 5),
                                              ReceiverArg(L, 6), NumberArg(L, 7, 0), "White");
        return 0;
    });
}

// SayWithThreeButtons(text, left text, name, key, center text, name, key, right text, name, key, receiver,
// [duration])
int Script_SayWithThreeButtons(lua_State* L)
{
    return CallBoundMember(L, [L]() -> int {
        RequireCharacter(L)->SayWithThreeButtons(StringArg(L, 2), StringArg(L, 3), StringArg(L, 4), KeyArg(L, 5),
                                                 StringArg(L, 6), StringArg(L, 7), KeyArg(L, 8), StringArg(L, 9),
                                                 StringArg(L, 10), KeyArg(L, 11), ReceiverArg(L, 12),
                                                 NumberArg(L, 13, 0), "White");
        return 0;
    });
}

// SayWithCloseButton(text, receiver, [duration])
int Script_SayWithCloseButton(lua_State* L)
{
    return CallBoundMember(L, [L]() -> int {
        RequireCharacter(L)->SayWithCloseButton(StringArg(L, 2), ReceiverArg(L, 3), NumberArg(L, 4, 0), "White");
        return 0;
    });
}

int Script_IsBubbleVisible(lua_State* L)
{
    return CallBoundMember(L, [L]() -> int {
        lua_pushboolean(L, RequireCharacter(L)->IsBubbleVisible());
        return 1;
    });
}

int Script_CloseBubble(lua_State* L)
{
    return CallBoundMember(L, [L]() -> int {
        RequireCharacter(L)->CloseBubble();
        return 0;
    });
}

} // namespace

void WoppleCharacterClassHook(Class* c)
{
    // Layout fields read by PlaceBubble; a bubblePosition with x of -1 leaves placement to the
    // alignment fields.
    RegisterMemberProperty(c, TYPE_INT32, MemberOf(&WoppleCharacter::m_BubbleType), "bubbleType");
    RegisterMemberProperty(c, TYPE_RECTALIGNMENT, MemberOf(&WoppleCharacter::m_BubbleAlignment), "bubbleAlignment");
    RegisterMemberProperty(c, TYPE_RECTALIGNMENT, MemberOf(&WoppleCharacter::m_BubbleAlignTo), "bubbleAlignTo");
    RegisterMemberProperty(c, TYPE_POINT, MemberOf(&WoppleCharacter::m_BubbleAlignmentOffset), "bubbleAlignmentOffset");
    RegisterMemberProperty(c, TYPE_POINT, MemberOf(&WoppleCharacter::m_BubblePosition), "bubblePosition");
    // The characters' template picks the narrow bubble.
    RegisterMemberProperty(c, TYPE_STRING, MemberOf(&WoppleCharacter::m_BubbleStyle), "bubbleStyle");

    // Only four methods are registered on the class itself; the one-button, three-button and
    // close-button forms come from the tool hook.
    RegisterScriptMethod(c, "SayWithButtons", Script_SayWithButtons);
    RegisterScriptMethod(c, "IsBubbleVisible", Script_IsBubbleVisible);
    // The characters' own scripts talk without buttons and send a speech away early.
    RegisterScriptMethod(c, "Say", Script_Say);
    RegisterScriptMethod(c, "CloseBubble", Script_CloseBubble);
}

VELK_REGISTER_CLASS(WoppleCharacter, "Button", WoppleCharacterClassHook, InstantiateObjectOfClass<WoppleCharacter>);

namespace {

// The rules ask with one or three replies, or with the close box, themselves;
// the picture tour shows those bubbles.
void WoppleCharacterToolHook(Class* c)
{
    RegisterScriptMethod(c, "SayWithOneButton", Script_SayWithOneButton);
    RegisterScriptMethod(c, "SayWithThreeButtons", Script_SayWithThreeButtons);
    RegisterScriptMethod(c, "SayWithCloseButton", Script_SayWithCloseButton);
}

ToolClassHookRegistration s_WoppleCharacterTools("WoppleCharacter", WoppleCharacterToolHook);

} // namespace

WoppleCharacter::WoppleCharacter() : Button("Button.png")
{
    // Pressed, the figure moves; its frames are its animations'.
    SetUseFrames(false);
    // The figure is its template's picture or its layers, never a plain button.
    SetImage(nullptr, "");
}

WoppleCharacter::~WoppleCharacter()
{
    // Removes a live bubble from its layer and frees the close timer; exceptions are swallowed so
    // the destructor never throws.
    try {
        if (GetBubble())
            DestroyBubble();
        if (m_CloseTimerID != 0)
            if (TimerManager* timers = TimerManager::GetInstance())
                timers->FreeTimer(m_CloseTimerID);
    } catch (...) {
    }
}

SpeechBubble* WoppleCharacter::GetBubble() const
{
    // Null once the bubble is destroyed, even while m_Bubble still holds its handle.
    return Held<SpeechBubble>(m_Bubble);
}

Actor* WoppleCharacter::GetBubbleLayer()
{
    // After the first search the layer is cached as a handle, and searched for again only once
    // that object is gone.
    if (Actor* cached = Held<Actor>(m_BubbleLayer))
        return cached;
    // The search starts at the parent and goes up, so the nearest ancestor with a BubbleLayer
    // child wins; with none, nullptr.
    for (Actor* a = GetParent(); a; a = a->GetParent())
        if (Actor* layer = a->FindChild(kBubbleLayerName)) {
            m_BubbleLayer = layer->GetLuaObject();
            return layer;
        }
    return nullptr;
}

void WoppleCharacter::SetVisible(bool visible, bool recursive)
{
    // The bubble sits in the layer, not under the character, so showing or hiding the character
    // must reach it here.
    Button::SetVisible(visible, recursive);
    if (SpeechBubble* bubble = GetBubble())
        bubble->SetVisible(visible, true);
}

bool WoppleCharacter::OnTimer(const EventRecord& event)
{
    // Only the close timer is handled here; with no timer, or for any other timer, the event goes
    // to Button.
    if (m_CloseTimerID == 0 || TimerIDOfEvent(event) != m_CloseTimerID)
        return Button::OnTimer(event);
    // Cleared before DestroyBubble so its CancelCloseTimer does not reset the timer that just
    // fired.
    m_CloseTimerActive = false;
    DestroyBubble();
    return true;
}

void WoppleCharacter::CancelCloseTimer()
{
    // Resets only a timer still counting; the ID is kept so Say can recreate the same timer.
    if (m_CloseTimerActive && m_CloseTimerID != 0)
        if (TimerManager* timers = TimerManager::GetInstance())
            timers->ResetTimer(m_CloseTimerID);
    m_CloseTimerActive = false;
}

void WoppleCharacter::Say(const std::string& text, double durationMs, const std::string& colourName, Font* font,
                          bool closeBox)
{
    // The font is owned from here: it goes to the bubble, or is freed on return.
    std::unique_ptr<Font> ownedFont(font);
    // A pending close from an earlier speech is cancelled before the new one is armed.
    CancelCloseTimer();
    // A duration of 0 or less leaves the bubble open until closed. The period is floored, so
    // 2500.7 gives 2500; the timer is created once and recreated on later calls.
    if (durationMs > 0) {
        TimerManager* timers = TimerManager::GetInstance();
        const auto period = static_cast<std::uint32_t>(std::floor(durationMs));
        if (m_CloseTimerID == 0)
            m_CloseTimerID = timers->CreateTimer(this, period, 1, TIMER_LIMITED_TO_FRAMERATE, "default");
        else
            timers->RecreateTimer(m_CloseTimerID, this, period, 1, TIMER_LIMITED_TO_FRAMERATE, "default");
        m_CloseTimerActive = true;
    }

    SpeechBubble* bubble = GetBubble();
    // An existing bubble is reused with the new text, font and close-box setting.
    if (bubble) {
        bubble->SetText(text);
        bubble->SetFont(ownedFont.release());
        bubble->SetShowCloseBox(closeBox);
    } else {
        Actor* layer = GetBubbleLayer();
        VELK_ASSERT_MSG(layer != 0, "A character speaks only below an actor with a \"BubbleLayer\" child.");
        // A non-empty bubbleStyle overrides the colour name passed in.
        const std::string& style = m_BubbleStyle.empty() ? colourName : m_BubbleStyle;
        auto made = std::make_unique<SpeechBubble>(text, m_BubbleType, style, closeBox, this);
        // The new bubble joins the character's parent as a group, gets Z order 100 and is handed
        // to the layer; its handle is kept, not the raw pointer.
        if (Actor* parent = GetParent())
            made->AddToGroup(parent);
        made->SetFont(ownedFont.release());
        made->SetZOrder(kBubbleZOrder);
        bubble = made.get();
        layer->AddChild(made.release(), "");
        m_Bubble = bubble->GetLuaObject();
    }
    // A bubble closed before keeps its close box disabled; this is a new speech.
    if (auto* close = dynamic_cast<Button*>(bubble->FindChild(kCloseButtonName)))
        close->Enable();

    // The bubble follows the character's visibility and is placed again on every Say, after its
    // text is set.
    bubble->SetVisible(IsVisible(), true);
    PlaceBubble(*bubble);
}

void WoppleCharacter::PlaceBubble(SpeechBubble& bubble)
{
    Actor* layer = bubble.GetParent();
    // A bubble outside any layer is left where it is.
    if (!layer)
        return;
    // A set position is used as it stands, with no alignment or clamping.
    if (m_BubblePosition.x != -1) {
        bubble.SetPosition(m_BubblePosition.x, m_BubblePosition.y);
        return;
    }
    auto anchor = Rect::GetAnchorFunction(m_BubbleAlignTo);
    auto align = Rect::GetAlignmentFunction(m_BubbleAlignment);
    // Either lookup can fail for an unknown alignment value, and then the bubble is not moved.
    if (!anchor || !align)
        return;
    // The anchor comes from the character's global rect, moved into layer space and shifted by the
    // offset; the bubble's rect is then aligned to it.
    Point<int> at = layer->GlobalToLocal(anchor(GetGlobalRect()));
    at.x += m_BubbleAlignmentOffset.x;
    at.y += m_BubbleAlignmentOffset.y;
    Rect r(0, 0, bubble.GetWidth(), bubble.GetHeight());
    align(r, at);
    // A long speech would otherwise grow past the screen's edge, where its
    // text and its buttons can be neither read nor clicked.
    const Actor* screen = layer;
    // Walks to the root actor, whose size stands for the screen.
    while (screen->GetParent())
        screen = screen->GetParent();
    // Clamping is skipped while the root has no size.
    if (screen->GetWidth() > 0 && screen->GetHeight() > 0) {
        // corner is where the global origin lies in layer space. Example: a root 800 wide,
        // corner.x 0 and a bubble 300 wide at x 600 give min(600, 500) = 500; a bubble wider than
        // the root stops at corner.x.
        const Point<int> corner = layer->GlobalToLocal(Point<int>(0, 0));
        r.x = static_cast<std::int16_t>(std::max(corner.x, std::min<int>(r.x, corner.x + screen->GetWidth() - r.w)));
        r.y = static_cast<std::int16_t>(std::max(corner.y, std::min<int>(r.y, corner.y + screen->GetHeight() - r.h)));
    }
    bubble.SetPosition(r.x, r.y);
}

void WoppleCharacter::SayWithSet(const std::string& setName, const std::string& text, const ReplyButton* buttons,
                                 int numButtons, EventReceiver* receiver, double durationMs,
                                 const std::string& colourName)
{
    // The set is built from the named template; each reply fills the child of that name, and a
    // missing child is skipped.
    Actor* set = Actor::Create(setName);
    for (int i = 0; i < numButtons; ++i) {
        const ReplyButton& reply = buttons[i];
        auto* button = dynamic_cast<Button*>(set->FindChild(reply.child));
        if (!button)
            continue;
        // The label's width limit is 5 less than the button's width.
        if (Label* label = button->GetLabel())
            label->SetWidthLimit(button->GetWidth() - 5);
        button->SetText(reply.text);
        button->SetName(reply.name);
        button->SetShortcutKey(reply.key);
        // With a receiver each button joins its group; without one no group is set.
        if (receiver)
            button->AddToGroup(receiver);
        // The first reply also answers Backspace.
        if (i == 0)
            button->SetBackspaceKey(true);
    }
    // Say runs with no font and no close box, and arms a close timer only for a positive duration;
    // any earlier set named BubbleButtonSet is then removed before the new one is added.
    Say(text, durationMs, colourName, nullptr, false);
    // Say has just made or reused the bubble, so it is present here.
    SpeechBubble* bubble = GetBubble();
    if (Actor* old = bubble->FindChild(kButtonSetName))
        bubble->DestroyChild(old);
    bubble->AddChild(set, "");
    set->UpdateAlignment();
}

void WoppleCharacter::SayWithOneButton(const std::string& text, const std::string& text1, const std::string& name1,
                                       int key1, EventReceiver* receiver, double durationMs,
                                       const std::string& colourName)
{
    // The single reply fills the centre button, which also takes Backspace.
    const ReplyButton buttons[] = {{"centerButton", text1, name1, key1}};
    SayWithSet("BubbleButtonSet1", text, buttons, 1, receiver, durationMs, colourName);
}

void WoppleCharacter::SayWithButtons(const std::string& text, const std::string& leftText,
                                     const std::string& leftName, int leftKey, const std::string& rightText,
                                     const std::string& rightName, int rightKey, EventReceiver* receiver,
                                     double durationMs, const std::string& colourName)
{
    // The left reply comes first, so Backspace answers the left button.
    const ReplyButton buttons[] = {{"leftButton", leftText, leftName, leftKey},
                                   {"rightButton", rightText, rightName, rightKey}};
    SayWithSet("BubbleButtonSet", text, buttons, 2, receiver, durationMs, colourName);
}

void WoppleCharacter::SayWithThreeButtons(const std::string& text, const std::string& leftText,
                                          const std::string& leftName, int leftKey, const std::string& centerText,
                                          const std::string& centerName, int centerKey,
                                          const std::string& rightText, const std::string& rightName, int rightKey,
                                          EventReceiver* receiver, double durationMs,
                                          const std::string& colourName)
{
    // The order is left, right, centre, so the left button takes Backspace.
    const ReplyButton buttons[] = {{"leftButton", leftText, leftName, leftKey},
                                   {"rightButton", rightText, rightName, rightKey},
                                   {"centerButton", centerText, centerName, centerKey}};
    SayWithSet("BubbleButtonSet3", text, buttons, 3, receiver, durationMs, colourName);
}

void WoppleCharacter::SayWithCloseButton(const std::string& text, EventReceiver* receiver, double durationMs,
                                         const std::string& colourName)
{
    // The text gets a leading newline, and the bubble shows its close box.
    Say((boost::format("\n%1%") % text).str(), durationMs, colourName, nullptr, true);
    // The close button is looked for anywhere under the layer, and the receiver joins its group
    // only when one is given.
    if (Actor* layer = GetBubbleLayer())
        if (auto* close = dynamic_cast<Button*>(layer->FindChild(kCloseButtonName, true)))
            if (receiver)
                close->AddToGroup(receiver);
}

void WoppleCharacter::CloseBubble()
{
    // Hides rather than destroys: the button set is removed and the close button disabled until
    // the next Say enables it again.
    if (SpeechBubble* bubble = GetBubble()) {
        bubble->SetVisible(false, true);
        if (Actor* set = bubble->FindChild(kButtonSetName))
            bubble->DestroyChild(set);
        if (auto* close = dynamic_cast<Button*>(bubble->FindChild(kCloseButtonName)))
            close->Disable();
    }
    CancelCloseTimer();
}

void WoppleCharacter::DestroyBubble()
{
    Log(3, "WoppleCharacter::DestroyBubble()\n");
    // Destroyed through its layer when it has one, otherwise on its own; with no bubble, only a
    // message is logged.
    if (SpeechBubble* bubble = GetBubble()) {
        if (Actor* layer = bubble->GetParent())
            layer->DestroyChild(bubble);
        else
            bubble->Destroy();
    } else {
        Log(1, "WoppleCharacter::DestroyBubble() m_Bubble already is NULL\n");
    }
    // In both cases the handle is cleared and any close timer cancelled.
    m_Bubble = LuaObject();
    CancelCloseTimer();
}

bool WoppleCharacter::IsBubbleVisible() const
{
    SpeechBubble* bubble = GetBubble();
    // False when there is no bubble.
    return bubble && bubble->IsVisible();
}

void WoppleCharacter::Say(const std::string& text, double durationMs, const std::string& colourName, int,
                          unsigned char)
{
    // The rules' font 0 and layout are the bubble's own.
    Say(text, durationMs, colourName, nullptr, false);
}

void WoppleCharacter::SayWithButtons(const std::string& text, const std::string& firstText,
                                     const std::string& firstName, char firstKey, const std::string& secondText,
                                     const std::string& secondName, char secondKey, Object* listener,
                                     double durationMs, const std::string& colourName)
{
    // Keys are widened from char to int, and the listener is cast to EventReceiver as it stands.
    SayWithButtons(text, firstText, firstName, int(firstKey), secondText, secondName, int(secondKey),
                   static_cast<EventReceiver*>(listener), durationMs, colourName);
}

void WoppleCharacter::SayWithThreeButtons(const std::string& text, const std::string& firstText,
                                          const std::string& firstName, char firstKey, const std::string& secondText,
                                          const std::string& secondName, char secondKey, const std::string& thirdText,
                                          const std::string& thirdName, char thirdKey, Object* listener,
                                          double durationMs, const std::string& colourName)
{
    // The same widening and cast, for three replies.
    SayWithThreeButtons(text, firstText, firstName, int(firstKey), secondText, secondName, int(secondKey), thirdText,
                        thirdName, int(thirdKey), static_cast<EventReceiver*>(listener), durationMs, colourName);
}
