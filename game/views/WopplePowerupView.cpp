/*
 * Shows the player's active power-ups as a row of button items and lets scripts drive that row.
 * The bar keeps records of label, type, value and a shown flag, in the order they were added.
 * Every add, update or remove rebuilds the row through Relayout, which hides all items and then
 * gives record j the j-th item collected in OnPostSpawn; before that spawn every record is logged
 * as having no item. Each item picks its look from the type: a picture of its own, a digit row for
 * the multiplier, or a generic picture with the label text. An item bursts through the root
 * screen's particle emitter the first time its record is shown, and again after the record's value
 * changes.
 */
#include "game/views/WopplePowerupView.h"

#include "engine/core/Log.h"
#include "engine/core/ScriptFunctionRegistration.h"
#include "engine/core/TypeConversion.h"
#include "engine/core/VelkLuaState.h"
#include "engine/ui/Label.h"
#include "platform/lua/LuaFunction.h"

#include <boost/format.hpp>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// Child name under which an item keeps its multiplier digit row, so that Show can find the
// previous row and remove it.
const char* const kMultiplierGraphic = "multiplierGraphic";
// Image whose frames are the digits and the marker that CreateDigitRow draws.
const char* const kDigitStrip = "text_numbers.png";
// The digits of the strip overlap a little.
const int kDigitSpacing = -4;

// Pairs a power-up type with the picture that replaces the generic one; Show compares the type
// exactly, so case matters, as in "woppleVision".
struct Face
{
    const char* type;
    const char* image;
};

// Types with a picture of their own; they show no text.
const Face kFaces[] = {
    {"FreeSpin", "freespin.png"},           {"AllSpinsFree", "spins_free.png"},
    {"BounceWopples", "bouncewopple.png"},  {"BonusFrog", "bonusfrog.png"},
    {"woppleVision", "wopplevision.png"},   {"DevilProtection", "devil_prot.png"},
};

// Resolves a stored handle to a live object of type T: null when the handle holds nothing, holds
// an object of another type, or holds one already being destroyed. The bar and its items keep
// handles rather than pointers, so each use goes through here.
template <typename T>
T* Held(const LuaObject& handle)
{
    auto* object = dynamic_cast<T*>(Object::FromLuaObject(handle));
    return object && !object->IsBeingDestroyed() ? object : nullptr;
}

// A number drawn from a digit strip, most significant digit first, followed
// by the strip's marker (the "x"): digit 0 is frame 9, digit d frame d - 1,
// the marker frame 10. One child per frame, the pen moving a frame's width
// plus the spacing; the actor is as large as the row.
Actor* CreateDigitRow(int number, const std::string& strip, int spacing)
{
    // For 12 the loop takes 2, then 1, inserting each at the front, which gives frames {0, 1}; the
    // marker then makes {0, 1, 10}. A number of 0 or below adds no digit and shows the marker
    // alone.
    std::vector<int> frames;
    for (int n = number; n > 0; n /= 10)
        frames.insert(frames.begin(), n % 10 == 0 ? 9 : n % 10 - 1);
    frames.push_back(10);
    auto row = std::make_unique<Actor>();
    int x = 0;
    int height = 0;
    for (int frame : frames) {
        auto digit = std::make_unique<Actor>();
        digit->SetImageFromName(strip);
        digit->SetFrame(frame);
        digit->SetPosition(x, 0);
        x += digit->GetWidth() + spacing;
        height = std::max(height, digit->GetHeight());
        row->AddChild(digit.release());
    }
    // The last step's spacing is taken back off: three frames 20 wide with spacing -4 end with x =
    // 48, so the row is 52 wide.
    row->SetSize(std::max(0, x - spacing), height);
    return row.release();
}

// The leading integer of a text, 0 when it has none.
int LeadingInteger(const std::string& text)
{
    // atoi stops at the first non-digit, so "3x" gives 3 and "x3" gives 0.
    return std::atoi(text.c_str());
}

// ---------------------------------------------------------------- script methods

WopplePowerupView* RequireView(lua_State* L)
{
    // Argument 1 must be the view; the script methods below read their own arguments from index 2
    // on.
    return RequireScriptObject<WopplePowerupView>(L, 1, "a power-up view");
}

std::string StringArg(lua_State* L, int index)
{
    return ReadStringFromObject(LuaObject(LuaState(L), index));
}

int IntegerArg(lua_State* L, int index)
{
    // Non-numbers read as 0 and fractions are cut toward zero, so 2.9 gives 2.
    return lua_isnumber(L, index) ? static_cast<int>(lua_tonumber(L, index)) : 0;
}

int Script_AddPowerup(lua_State* L)
{
    // The lambda returns how many values it leaves on the Lua stack as results: 0 here, 1 for
    // HasPowerup and GetItem.
    return CallBoundMember(L, [L]() -> int {
        RequireView(L)->AddPowerup(StringArg(L, 2), StringArg(L, 3), IntegerArg(L, 4));
        return 0;
    });
}

int Script_UpdatePowerup(lua_State* L)
{
    return CallBoundMember(L, [L]() -> int {
        RequireView(L)->UpdatePowerup(StringArg(L, 2), StringArg(L, 3), IntegerArg(L, 4));
        return 0;
    });
}

int Script_RemovePowerup(lua_State* L)
{
    return CallBoundMember(L, [L]() -> int {
        RequireView(L)->RemovePowerup(StringArg(L, 2));
        return 0;
    });
}

int Script_HasPowerup(lua_State* L)
{
    return CallBoundMember(L, [L]() -> int {
        lua_pushboolean(L, RequireView(L)->HasPowerup(StringArg(L, 2)));
        return 1;
    });
}

int Script_SetMultiplier(lua_State* L)
{
    return CallBoundMember(L, [L]() -> int {
        RequireView(L)->SetMultiplier(IntegerArg(L, 2));
        return 0;
    });
}

int Script_GetItem(lua_State* L)
{
    return CallBoundMember(L, [L]() -> int {
        // An index outside 1 to the item count, or an item that has gone, gives the script nil.
        WopplePowerupViewItem* item = RequireView(L)->GetItem(IntegerArg(L, 2));
        if (item)
            item->GetLuaObject().Push(LuaState(L));
        else
            lua_pushnil(L);
        return 1;
    });
}

} // namespace

void WopplePowerupViewItemClassHook(Class* c)
{
    // Exposes m_PowerupType to templates and scripts as the read-write property powerupType.
    auto type = MemberOf(&WopplePowerupViewItem::m_PowerupType);
    c->RegisterPropertyGetter(CreatePropertyAccessor(TYPE_STRING, type, "powerupType"));
    c->RegisterPropertySetter(CreatePropertyAccessor(TYPE_STRING, type, "powerupType"));
}

VELK_REGISTER_CLASS(WopplePowerupViewItem, "Button", WopplePowerupViewItemClassHook,
                    InstantiateObjectOfClass<WopplePowerupViewItem>);
VELK_REGISTER_CLASS(WopplePowerupView, "Actor", nullptr, InstantiateObjectOfClass<WopplePowerupView>);

namespace {

// The rules fill the bar themselves; the picture tour and the tests script it.
void WopplePowerupViewToolHook(Class* c)
{
    RegisterScriptMethod(c, "AddPowerup", Script_AddPowerup);
    RegisterScriptMethod(c, "UpdatePowerup", Script_UpdatePowerup);
    RegisterScriptMethod(c, "RemovePowerup", Script_RemovePowerup);
    RegisterScriptMethod(c, "HasPowerup", Script_HasPowerup);
    RegisterScriptMethod(c, "SetMultiplier", Script_SetMultiplier);
    RegisterScriptMethod(c, "GetItem", Script_GetItem);
}

ToolClassHookRegistration s_WopplePowerupViewTools("WopplePowerupView", WopplePowerupViewToolHook);

} // namespace

// ---------------------------------------------------------------- item

WopplePowerupViewItem::WopplePowerupViewItem() : Button("Button.png")
{
    ApplyNamedResource("WopplePowerupViewItem");
}

WopplePowerupViewItem::~WopplePowerupViewItem() = default;

void WopplePowerupViewItem::OnPostSpawn()
{
    Button::OnPostSpawn();
    // The label is looked up once after spawning and kept as a handle; an item without it still
    // shows pictures and digit rows.
    if (Actor* label = FindChild("powerup_Label", true))
        m_Label = label->GetLuaObject();
    // Pressed, the item moves; its picture has one frame.
    SetUseFrames(false);
}

Label* WopplePowerupViewItem::GetPowerupLabel() const
{
    return Held<Label>(m_Label);
}

void WopplePowerupViewItem::Show(const std::string& text, const std::string& type, bool alreadyShown)
{
    // Show starts by clearing the label and dropping any old digit row, so a change of type leaves
    // no text or digits from the previous look.
    Label* label = GetPowerupLabel();
    if (label)
        label->SetText("", true);
    if (Actor* old = FindChild(kMultiplierGraphic, true)) {
        // Out of the tree now, so that the new one is the only one found.
        if (Actor* parent = old->GetParent())
            parent->RemoveChild(old);
        old->Destroy();
    }

    // Face types take precedence over Multiplier and the generic look; only the generic look
    // writes the label and records m_PowerupType.
    const Face* face = nullptr;
    for (const Face& f : kFaces)
        if (type == f.type) {
            face = &f;
            break;
        }
    if (face) {
        SetImageFromName(face->image);
    } else if (type == "Multiplier") {
        SetImageFromName("multiply_bg.png");
        // Text "3" gives the row for 3, frames {2, 10}, centred on the item.
        Actor* digits = CreateDigitRow(LeadingInteger(text), kDigitStrip, kDigitSpacing);
        digits->SetAlignment(RectAlignment::Center);
        digits->SetAlignTo(RectAlignment::Center);
        AddChild(digits, kMultiplierGraphic);
        digits->UpdateAlignment();
    } else {
        SetImageFromName("powerup.png");
        if (label)
            label->SetText(text, true);
        m_PowerupType = type;
    }

    SetVisible(true);
    SetState("Active");
    // Relayout passes alreadyShown true for records it has shown before, so a record that only
    // moved or was redrawn does not burst again.
    if (!alreadyShown)
        Burst();
    SetName(type);
}

void WopplePowerupViewItem::Burst()
{
    // Counted before the emitter check, so the count includes bursts that were never drawn.
    ++m_BurstCount;
    Actor* screen = this;
    // The emitter is looked up on the root of the actor tree, not on the bar or the item.
    while (screen->GetParent())
        screen = screen->GetParent();
    const Rect r = GetGlobalRect();
    // The game screen offers the effect; anywhere else the item bursts unseen.
    LuaObject method = screen->RetrieveProperty("StartParticleEmitter");
    if (!method.IsFunction()) {
        Log(3, "WopplePowerupViewItem::Burst: no particle emitter on the screen\n");
        return;
    }
    // The screen's method takes the point as one table {x, y}.
    LuaObject at;
    at.AssignNewTable(ObjectLuaState());
    // The centre of the item in screen coordinates: a rect at x 100 and width 40 gives 120.
    at.SetInteger(1, r.x + r.w / 2);
    at.SetInteger(2, r.y + r.h / 2);
    LuaFunction<void> start(method);
    start(screen->GetLuaObject(), std::string("WhiteBurstEffect"), at);
}

// ---------------------------------------------------------------- bar

WopplePowerupView::WopplePowerupView()
{
    ApplyNamedResource("WopplePowerupView");
}

WopplePowerupView::~WopplePowerupView() = default;

void WopplePowerupView::OnPostSpawn()
{
    Actor::OnPostSpawn();
    // Cleared so that a second spawn does not append a second set of items.
    m_Items.clear();
    for (int i = 1; i <= kNumItems; ++i) {
        // Children powerup1 to powerupN are looked up by name; a missing or mistyped child still
        // takes its slot as an empty handle, so slot j stays item j.
        auto* item = dynamic_cast<WopplePowerupViewItem*>(FindChild((boost::format("powerup%1%") % i).str()));
        m_Items.push_back(item ? item->GetLuaObject() : LuaObject());
        if (item)
            item->SetVisible(false);
    }
}

WopplePowerupViewItem* WopplePowerupView::GetItem(int index) const
{
    // Indexes are 1-based, matching the powerupN names.
    if (index < 1 || index > static_cast<int>(m_Items.size())) {
        Log(1, "WARNING: WopplePowerupView::GetItem: there is no item %d\n", index);
        return nullptr;
    }
    return Held<WopplePowerupViewItem>(m_Items[index - 1]);
}

void WopplePowerupView::Relayout()
{
    // Every item is hidden first, so an item whose record moved away or was removed stays hidden.
    for (const LuaObject& handle : m_Items)
        if (auto* item = Held<WopplePowerupViewItem>(handle))
            item->SetVisible(false);
    int j = 0;
    for (PowerupRecord& record : m_Records) {
        // j counts every record, including those past the last slot, so record j always goes to
        // item j.
        ++j;
        if (j > static_cast<int>(m_Items.size())) {
            // The bar has nine places; the rest wait until one comes free.
            Log(1, "WARNING: WopplePowerupView: no item for power-up %d (\"%s\")\n", j, record.type.c_str());
            continue;
        }
        auto* item = Held<WopplePowerupViewItem>(m_Items[j - 1]);
        // A vanished item leaves its record unshown, so the record bursts when a later relayout
        // finds an item for it.
        if (!item)
            continue;
        const std::string text =
            record.value != 0 ? (boost::format("%1%%2%") % record.label % record.value).str() : record.label;
        item->Show(text, record.type, record.shown);
        record.shown = true;
    }
}

void WopplePowerupView::AddPowerup(const std::string& label, const std::string& type, std::int32_t value)
{
    // Records of the same type are kept side by side; UpdatePowerup and RemovePowerup act only on
    // the first of them.
    m_Records.push_back(PowerupRecord{value, label, type, false});
    Relayout();
}

void WopplePowerupView::UpdatePowerup(const std::string& label, const std::string& type, std::int32_t value)
{
    for (PowerupRecord& record : m_Records)
        if (record.type == type) {
            // A changed value clears shown, so the next relayout bursts the item again; an
            // unchanged value only swaps the label.
            if (record.value != value)
                record.shown = false;
            record.value = value;
            record.label = label;
            break;
        }
    Relayout();
}

void WopplePowerupView::RemovePowerup(const std::string& type)
{
    for (auto it = m_Records.begin(); it != m_Records.end(); ++it)
        if (it->type == type) {
            // Only the first match goes; the records after it move one item to the left and, being
            // shown already, move without a burst.
            m_Records.erase(it);
            break;
        }
    Relayout();
}

bool WopplePowerupView::HasPowerup(const std::string& type) const
{
    for (const PowerupRecord& record : m_Records)
        if (record.type == type)
            return true;
    return false;
}

void WopplePowerupView::BurstPowerup(const std::string& type)
{
    int j = 0;
    for (const PowerupRecord& record : m_Records) {
        ++j;
        // Every record of the type bursts, not just the first; records past the last item are
        // skipped.
        if (record.type != type || j > static_cast<int>(m_Items.size()))
            continue;
        if (auto* item = Held<WopplePowerupViewItem>(m_Items[j - 1]))
            item->Burst();
    }
}

void WopplePowerupView::AddListenerToItems(EventReceiver* receiver)
{
    for (const LuaObject& handle : m_Items)
        if (auto* item = Held<WopplePowerupViewItem>(handle))
            item->AddToGroup(receiver);
}

void WopplePowerupView::AddFreeSpin()
{
    // FreeSpin has its own picture in kFaces, so Show clears the label and this text is not drawn.
    AddPowerup("free\nspin", "FreeSpin", 0);
}

void WopplePowerupView::RemoveFreeSpin()
{
    RemovePowerup("FreeSpin");
}

void WopplePowerupView::AddDevilProtection()
{
    AddPowerup("devil\nguard", "DevilProtection", 0);
}

void WopplePowerupView::RemoveDevilProtection()
{
    RemovePowerup("DevilProtection");
}

void WopplePowerupView::SetMultiplier(int multiplier)
{
    // Below 2 there is nothing to show: 1 removes the multiplier, while 3 adds it or updates its
    // value, and a changed value makes it burst again.
    if (multiplier < 2)
        RemovePowerup("Multiplier");
    else if (HasPowerup("Multiplier"))
        UpdatePowerup("", "Multiplier", multiplier);
    else
        AddPowerup("", "Multiplier", multiplier);
}
