/*
 * Lets scripts point out a spot on screen with one reusable note bubble, held as a child of the
 * manager. Each script method reads (self, text, spot, direction, ...) and calls a PointOut
 * variant. That variant runs ShowNoteBubble to make or refit the bubble, start an optional
 * auto-close timer, refresh its icon and place it, and may then attach a button set made from a
 * template. Key presses and button clicks store a button name in lastButtonPressed and hide the
 * bubble, while the timer destroys it. The bubble is reached only through GetNoteBubble, which
 * treats a bubble being destroyed as absent.
 */
#include "engine/ui/NoteManager.h"

#include "engine/core/Exception.h"
#include "engine/core/Log.h"
#include "engine/core/ScriptFunctionRegistration.h"
#include "engine/core/TimerManager.h"
#include "engine/core/TypeConversion.h"
#include "engine/core/VelkLuaState.h"
#include "engine/runtime/Sound.h"
#include "engine/ui/Button.h"
#include "engine/ui/NoteBubble.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kBubbleZOrder = 100;
constexpr double kDefaultDurationMs = 5000;
const char* const kDefaultColour = "White";
// Lines kept free under a note's text for its row of buttons, so that they
// never cover its last line.
constexpr int kButtonLines = 2;
const char* const kButtonSetName = "NoteBubbleButtonSet";
const char* const kCloseBoxName = "BubbleCloseButton";
// The note's icon, a child of the note: a rebuilt note has lost it, so each
// showing puts it back.
const char* const kNoteIconName = "noteIcon";

NoteManager* RequireManager(lua_State* L)
{
    // Argument 1 must be the manager itself; RequireScriptObject is given the description to use
    // when it is not.
    return RequireScriptObject<NoteManager>(L, 1, "a note manager");
}

// The arguments every PointOut method starts with: (self, text, spot, direction).
struct Note
{
    std::string text;
    Point<int> spot;
    int direction;
};

Note ReadNote(lua_State* L)
{
    LuaState state(L);
    // Arguments 2 to 4; RequireManager reads the manager at argument 1 separately.
    return {ReadStringFromObject(LuaObject(state, 2)), Point<int>(LuaObject(state, 3)),
            ReadIntegerFromObject(LuaObject(state, 4))};
}

// PointOut(self, text, spot, direction, [duration], [colour])
int Script_PointOut(lua_State* L)
{
    return CallBoundMember(L, [L]() -> int {
        NoteManager* manager = RequireManager(L);
        Note note = ReadNote(L);
        LuaState state(L);
        LuaObject duration(state, 5);
        LuaObject colour(state, 6);
        // A missing or mistyped optional argument falls back to 5000 ms or White instead of
        // raising an error. Only this method lets a script choose a duration; the other variants
        // pass 0 and start no timer.
        manager->PointOut(note.text, note.spot, note.direction,
                          duration.IsNumber() ? duration.GetNumber() : kDefaultDurationMs,
                          colour.IsString() ? colour.GetString() : std::string(kDefaultColour));
        return 0;
    });
}

int Script_PointOutNoButton(lua_State* L)
{
    return CallBoundMember(L, [L]() -> int {
        NoteManager* manager = RequireManager(L);
        Note note = ReadNote(L);
        manager->PointOutNoButton(note.text, note.spot, note.direction);
        return 0;
    });
}

int Script_PointOutWithOkay(lua_State* L)
{
    return CallBoundMember(L, [L]() -> int {
        NoteManager* manager = RequireManager(L);
        Note note = ReadNote(L);
        manager->PointOutWithOkay(note.text, note.spot, note.direction);
        return 0;
    });
}

// PointOutWithNext(self, text, spot, direction, mode)
int Script_PointOutWithNext(lua_State* L)
{
    return CallBoundMember(L, [L]() -> int {
        NoteManager* manager = RequireManager(L);
        Note note = ReadNote(L);
        // The mode is read as a plain integer. A value outside ButtonMode goes through
        // AttachButtonSet the same way as BUTTONS_ALL: Next, with Back visible.
        const int mode = ReadIntegerFromObject(LuaObject(LuaState(L), 5));
        manager->PointOutWithNext(note.text, note.spot, note.direction, mode);
        return 0;
    });
}

int Script_IsNoteBubbleVisible(lua_State* L)
{
    return CallBoundMember(L, [L]() -> int {
        lua_pushboolean(L, RequireManager(L)->IsNoteBubbleVisible());
        return 1;
    });
}

} // namespace

void NoteManagerClassHook(Class* c)
{
    // These are registered against the fields themselves, not the setters in the header.
    RegisterMemberProperty(c, TYPE_INT32, MemberOf(&NoteManager::m_NoteBubbleDirection), "noteBubbleDirection");
    RegisterMemberProperty(c, TYPE_BOOL, MemberOf(&NoteManager::m_ShowCloseBox), "showCloseBox");
    RegisterMemberProperty(c, TYPE_STRING, MemberOf(&NoteManager::m_LastButtonPressed), "lastButtonPressed");
    RegisterMemberProperty(c, TYPE_STRING, MemberOf(&NoteManager::m_NoteBubbleStyle), "noteBubbleStyle");
    RegisterMemberProperty(c, TYPE_RECTALIGNMENT, MemberOf(&NoteManager::m_NoteBubbleAlignment), "noteBubbleAlignment");
    RegisterMemberProperty(c, TYPE_RECTALIGNMENT, MemberOf(&NoteManager::m_NoteBubbleAlignTo), "noteBubbleAlignTo");
    RegisterMemberProperty(c, TYPE_POINT, MemberOf(&NoteManager::m_NoteBubbleAlignmentOffset), "noteBubbleAlignmentOffset");
    RegisterMemberProperty(c, TYPE_STRING, MemberOf(&NoteManager::m_NoteIcon), "noteIcon");
    RegisterMemberProperty(c, TYPE_BOOL, MemberOf(&NoteManager::m_NoteIconOn), "noteIconOn");

    RegisterScriptMethod(c, "PointOut", Script_PointOut);
    RegisterScriptMethod(c, "PointOutNoButton", Script_PointOutNoButton);
    RegisterScriptMethod(c, "PointOutWithOkay", Script_PointOutWithOkay);
    RegisterScriptMethod(c, "PointOutWithNext", Script_PointOutWithNext);
    RegisterScriptMethod(c, "IsNoteBubbleVisible", Script_IsNoteBubbleVisible);
}

VELK_REGISTER_CLASS(NoteManager, "Actor", NoteManagerClassHook, InstantiateObjectOfClass<NoteManager>);

// ---------------------------------------------------------------- life

NoteManager::NoteManager()
{
    // The manager spans the whole 800 by 600 screen, and the bubble is placed in its coordinates.
    SetSize(kWidth, kHeight);
}

NoteManager::~NoteManager()
{
    // Runs during destruction, so any exception is caught and logged instead of leaving the
    // destructor.
    try {
        if (TimerManager* timers = TimerManager::GetInstance()) {
            if (m_AutoCloseTimerSet)
                timers->ResetTimer(m_AutoCloseTimerID);
            timers->FreeTimer(m_AutoCloseTimerID);
        }
        m_AutoCloseTimerSet = false;
        m_AutoCloseTimerID = 0;
    } catch (...) {
        LogWrite("WARNING: NoteManager::~NoteManager: %s\n", CurrentExceptionMessage().c_str());
    }
}

NoteBubble* NoteManager::GetNoteBubble() const
{
    // m_NoteBubble is a script handle. FromLuaObject turns it back into the object, and a bubble
    // that is already being destroyed counts as none.
    auto* bubble = dynamic_cast<NoteBubble*>(Object::FromLuaObject(m_NoteBubble));
    return bubble && !bubble->IsBeingDestroyed() ? bubble : nullptr;
}

// ---------------------------------------------------------------- showing and hiding

void NoteManager::ShowNoteBubble(const std::string& text, int x, int y, int direction, double durationMs,
                                 const std::string& colour, int buttonLines)
{
    m_NoteBubbleDirection = direction;
    // The previous note's timer stops first, so it cannot close this note early. A duration of
    // zero or less leaves the note up until it is hidden.
    StopAutoCloseTimer();
    if (durationMs > 0) {
        TimerManager* timers = TimerManager::GetInstance();
        VELK_ASSERT(timers != 0);
        // Whole milliseconds, and no more than a timer can count.
        const double period = std::min(std::floor(durationMs), double(std::numeric_limits<std::uint32_t>::max()));
        timers->CreateOrRestartTimer(m_AutoCloseTimerID, this, static_cast<std::uint32_t>(period), 1,
                                     TIMER_LIMITED_TO_FRAMERATE, "default");
        // Tracked so that StopAutoCloseTimer and the destructor reset only a timer that is
        // running.
        m_AutoCloseTimerSet = true;
    }

    NoteBubble* bubble = GetNoteBubble();
    if (!bubble) {
        // Colour and the close-box flag are used only here, at creation; a reused bubble keeps the
        // ones it was built with.
        auto made = std::make_unique<NoteBubble>(text, direction, colour, m_ShowCloseBox, this);
        made->SetButtonLines(buttonLines);
        made->SetZOrder(kBubbleZOrder);
        bubble = made.get();
        // The handle is taken before AddChild hands the bubble over to the manager.
        m_NoteBubble = bubble->GetLuaObject();
        AddChild(made.release());
    } else {
        bubble->SetDirection(direction);
        bubble->SetButtonLines(buttonLines);
        bubble->SetText(text);
        // A bubble that was not built again still has what the last note left:
        // its buttons belong to that note, and its close box was disabled when
        // it was hidden.
        if (Actor* old = bubble->FindChild(kButtonSetName))
            bubble->DestroyChild(old);
        if (auto* close = dynamic_cast<Button*>(bubble->FindChild(kCloseBoxName)))
            close->Enable();
    }
    // Called once the bubble exists, because UpdateNoteIcon does nothing without one.
    UpdateNoteIcon();
    // Follows the manager's own visibility and undoes the SetVisible(false) from HideNoteBubble.
    bubble->SetVisible(IsVisible());
    // Placed last, so the placement reads the bubble's size after its text and button lines are
    // set.
    PlaceNoteBubble(x, y);
}

void NoteManager::SetNoteIcon(const std::string& resource)
{
    m_NoteIcon = resource;
    UpdateNoteIcon();
}

void NoteManager::SetNoteIconOn(bool on)
{
    m_NoteIconOn = on;
    UpdateNoteIcon();
}

Actor* NoteManager::GetNoteIconActor() const
{
    NoteBubble* bubble = GetNoteBubble();
    return bubble ? bubble->FindChild(kNoteIconName) : nullptr;
}

void NoteManager::UpdateNoteIcon()
{
    NoteBubble* bubble = GetNoteBubble();
    if (!bubble)
        return;
    // Made afresh: the icon of the last note may have been another.
    if (Actor* old = bubble->FindChild(kNoteIconName))
        bubble->DestroyChild(old);
    if (!m_NoteIconOn || m_NoteIcon.empty())
        return;
    std::unique_ptr<Object> made(ClassManager::GetInstance()->InstantiateObjectFromResource(m_NoteIcon));
    auto* icon = dynamic_cast<Actor*>(made.get());
    VELK_ASSERT_MSG(icon != 0, (boost::format("The note icon \"%1%\" did not make an Actor.") % m_NoteIcon).str());
    made.release();
    // Placed by its template, from the note's top left corner.
    bubble->AddChild(icon, kNoteIconName);
}

void NoteManager::PlaceNoteBubble(int x, int y)
{
    NoteBubble* bubble = GetNoteBubble();
    if (!bubble)
        return;
    // Searched for among all descendants. The arrow's length moves the anchor away from the spot
    // in the direction of placement; centred and unknown directions get no offset.
    if (Actor* arrow = bubble->FindChild("bubbleArrow", true)) {
        switch (m_NoteBubbleDirection) {
        case PLACE_RIGHT:
            x += arrow->GetWidth();
            break;
        case PLACE_LEFT:
            x -= arrow->GetWidth();
            break;
        case PLACE_ABOVE:
            y -= arrow->GetHeight();
            break;
        case PLACE_BELOW:
            y += arrow->GetHeight();
            break;
        default:
            break;
        }
    }
    const int w = bubble->GetWidth();
    const int h = bubble->GetHeight();
    // Example: PLACE_RIGHT at (100, 200), with a 20-wide arrow and a 150 by 80 bubble, moves the
    // anchor to (120, 200) and the bubble's top left to (120, 160). An unknown direction leaves
    // the position unchanged.
    switch (m_NoteBubbleDirection) {
    case PLACE_CENTERED:
        bubble->SetPosition(x - w / 2, y - h / 2);
        break;
    case PLACE_RIGHT:
        bubble->SetPosition(x, y - h / 2);
        break;
    case PLACE_LEFT:
        bubble->SetPosition(x - w, y - h / 2);
        break;
    case PLACE_ABOVE:
        bubble->SetPosition(x - w / 2, y - h);
        break;
    case PLACE_BELOW:
        bubble->SetPosition(x - w / 2, y);
        break;
    default:
        break;
    }
}

void NoteManager::HideNoteBubble()
{
    // The bubble is kept, so the next note reuses it instead of building a new one.
    if (NoteBubble* bubble = GetNoteBubble()) {
        bubble->SetVisible(false);
        // Hidden buttons would still take their keys.
        if (Actor* set = bubble->FindChild(kButtonSetName))
            bubble->DestroyChild(set);
        if (auto* close = dynamic_cast<Button*>(bubble->FindChild(kCloseBoxName)))
            close->Disable();
    }
    StopAutoCloseTimer();
}

void NoteManager::DestroyNoteBubble()
{
    Log(3, "NoteManager::DestroyNoteBubble()\n");
    if (NoteBubble* bubble = GetNoteBubble()) {
        // Scripts tagged PointOut are stopped first. The bubble is then removed and the handle
        // cleared, so GetNoteBubble returns null.
        StopScriptsWithTag("PointOut");
        DestroyChild(bubble);
        m_NoteBubble = LuaObject();
    }
    StopAutoCloseTimer();
}

void NoteManager::StopAutoCloseTimer()
{
    // The ID stays set, and the next ShowNoteBubble passes it back to CreateOrRestartTimer.
    if (!m_AutoCloseTimerSet)
        return;
    if (TimerManager* timers = TimerManager::GetInstance())
        timers->ResetTimer(m_AutoCloseTimerID);
    m_AutoCloseTimerSet = false;
}

bool NoteManager::IsNoteBubbleVisible() const
{
    NoteBubble* bubble = GetNoteBubble();
    return bubble && bubble->IsVisible();
}

void NoteManager::SetVisible(bool visible, bool recursive)
{
    // Applied to the bubble first, then to the manager itself.
    if (NoteBubble* bubble = GetNoteBubble())
        bubble->SetVisible(visible, recursive);
    Actor::SetVisible(visible, recursive);
}

// ---------------------------------------------------------------- the script methods

void NoteManager::PointOut(const std::string& text, const Point<int>& spot, int direction, double durationMs,
                           const std::string& colour)
{
    // The only variant with a caller-chosen duration and colour. It attaches no buttons, so
    // ShowNoteBubble removes any set left by an earlier note.
    ShowNoteBubble(text, spot.x, spot.y, direction, durationMs, colour);
}

void NoteManager::PointOutNoButton(const std::string& text, const Point<int>& spot, int direction)
{
    // A duration of 0 starts no timer, and no lines are kept free under the text.
    ShowNoteBubble(text, spot.x, spot.y, direction, 0, m_NoteBubbleStyle);
    AttachButtonSet("NoteBubbleButtonSet0");
}

void NoteManager::PointOutWithOkay(const std::string& text, const Point<int>& spot, int direction)
{
    ShowNoteBubble(text, spot.x, spot.y, direction, 0, m_NoteBubbleStyle, kButtonLines);
    AttachButtonSet("NoteBubbleButtonSet1");
}

void NoteManager::PointOutWithNext(const std::string& text, const Point<int>& spot, int direction, int mode)
{
    // Stored before ShowNoteBubble, because AttachButtonSet and OnKeyDown read it. The other
    // PointOut variants leave the last mode in place.
    m_ButtonMode = mode;
    // BUTTONS_NONE keeps no room for buttons and attaches no set.
    ShowNoteBubble(text, spot.x, spot.y, direction, 0, m_NoteBubbleStyle, mode == BUTTONS_NONE ? 0 : kButtonLines);
    if (mode == BUTTONS_NONE)
        return;
    AttachButtonSet("NoteBubbleButtonSet");
}

Actor* NoteManager::AttachButtonSet(const std::string& templateName)
{
    NoteBubble* bubble = GetNoteBubble();
    VELK_ASSERT(bubble != 0);
    // Owned by the unique_ptr until the bubble takes it.
    std::unique_ptr<Object> made(ClassManager::GetInstance()->InstantiateObjectFromResource(templateName));
    auto* set = dynamic_cast<Actor*>(made.get());
    VELK_ASSERT_MSG(set != 0, (boost::format("The template \"%1%\" did not make an Actor.") % templateName).str());
    // The template name decides which buttons are set up; NoteBubbleButtonSet0 and any other
    // template are added as they were made.
    if (templateName == "NoteBubbleButtonSet1") {
        SetUpButton(*set, "centerButton", "Okay", "okayButton", 'o');
    } else if (templateName == "NoteBubbleButtonSet") {
        Button* back = SetUpButton(*set, "leftButton", "Back", "backButton", 'b');
        if (m_ButtonMode == BUTTONS_CLOSE_FOR_NEXT)
            SetUpButton(*set, "rightButton", "Close", "closeButton", 'c');
        else
            SetUpButton(*set, "rightButton", "Next", "nextButton", 'n');
        // Made visible on every call, then hidden again only for BUTTONS_NO_BACK.
        back->SetVisible(true);
        if (m_ButtonMode == BUTTONS_NO_BACK)
            back->SetVisible(false);
    }
    made.release();
    // Added under a fixed name, so that the next note and HideNoteBubble can find and remove it.
    bubble->AddChild(set, kButtonSetName);
    return set;
}

Button* NoteManager::SetUpButton(Actor& set, const std::string& childName, const std::string& caption,
                                 const std::string& name, int key)
{
    auto* button = dynamic_cast<Button*>(set.FindChild(childName));
    VELK_ASSERT_MSG(button != 0, (boost::format("The button set has no button \"%1%\".") % childName).str());
    button->SetText(caption);
    button->SetName(name);
    button->SetShortcutKey(key);
    // As a receiver, not a listener: a listener inside the manager's own
    // subtree would be offered again everything the manager passes down.
    button->AddToGroup(this);
    return button;
}

// ---------------------------------------------------------------- events

void NoteManager::CloseWith(const std::string& buttonName)
{
    // Stored before hiding, so a script that sees the bubble gone can read which button closed it.
    m_LastButtonPressed = buttonName;
    HideNoteBubble();
}

bool NoteManager::OnKeyDown(const EventRecord& event)
{
    // Keys are not handled while no note is showing.
    if (!IsNoteBubbleVisible())
        return false;
    const int key = event.key.keysym.sym;
    // Uses the mode last given to PointOutWithNext. Example: with buttons, Right or Space reports
    // nextButton and Left or Backspace reports backButton, while F1 reports closeButton in every
    // mode.
    const bool buttons = m_ButtonMode != BUTTONS_NONE;
    const char* pressed = nullptr;
    if ((key == SDLK_RIGHT || key == SDLK_SPACE) && buttons)
        pressed = "nextButton";
    else if ((key == SDLK_LEFT || key == SDLK_BACKSPACE) && buttons)
        pressed = "backButton";
    else if (key == SDLK_F1)
        pressed = "closeButton";
    if (!pressed)
        return false;
    // Each matched key plays a click and closes the note; unmatched keys return false above.
    Sound::Play("TinyClick.ogg");
    CloseWith(pressed);
    return true;
}

bool NoteManager::OnButtonClick(const EventRecord& event)
{
    // The clicked actor comes in data1; a null pointer is not handled.
    const auto* button = static_cast<const Actor*>(event.user.data1);
    if (!button)
        return false;
    const std::string name = button->GetName();
    if (name == "okayButton" || name == "skipButton" || name == "nextButton" || name == "backButton") {
        CloseWith(name);
        return true;
    }
    // The close box and a Close button both report closeButton, so scripts need to check only one
    // name.
    if (name == "closeButton" || name == kCloseBoxName) {
        CloseWith("closeButton");
        return true;
    }
    return false;
}

bool NoteManager::OnTimer(const EventRecord& event)
{
    // An ID of 0 means no auto-close timer was ever made. Other timers go to the base class.
    if (m_AutoCloseTimerID == 0 || TimerIDOfEvent(event) != m_AutoCloseTimerID)
        return Actor::OnTimer(event);
    // Auto-close destroys the bubble instead of hiding it, and leaves lastButtonPressed unchanged.
    DestroyNoteBubble();
    return true;
}
