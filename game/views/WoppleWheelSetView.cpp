/*
 * Builds and drives a row of reels. OnPostSpawn makes one WoppleWheelView per reel from a shared
 * description and numbers them from 1. It gives each reel a block of numbers, a stacking order and
 * a multiplier, and keeps them in m_Wheels with slot 0 left empty. StartSpin starts reel 1 at
 * once, and a restartable timer starts the rest one at a time, spread over about 1000 timer units.
 * The remaining methods ask every reel what it shows (a spinning reel counts as WheelTypeSpinning)
 * or switch each reel's gray tint, progress overlay and flash together.
 */
#include "game/views/WoppleWheelSetView.h"

#include "engine/core/Exception.h"
#include "engine/core/Log.h"
#include "engine/core/ScriptFunctionRegistration.h"
#include "engine/core/TimerManager.h"
#include "game/views/WoppleWheelProgressOverlay.h"
#include "game/views/WoppleWheelView.h"

#include <boost/format.hpp>

namespace {

// Argument 1 of every bound call must be the set.
WoppleWheelSetView* RequireSet(lua_State* L)
{
    return RequireScriptObject<WoppleWheelSetView>(L, 1, "a reel set");
}

int Script_GetNumWheels(lua_State* L)
{
    return CallBoundMember(L, [L]() -> int {
        lua_pushnumber(L, RequireSet(L)->GetNumWheels());
        return 1;
    });
}

int Script_GetWheelView(lua_State* L)
{
    return CallBoundMember(L, [L]() -> int {
        WoppleWheelSetView* set = RequireSet(L);
        // A non-number argument gets a warning and nil. A number with no matching reel gets nil,
        // and GetWheelView logs that case itself.
        WoppleWheelView* wheel =
            lua_type(L, 2) == LUA_TNUMBER ? set->GetWheelView(static_cast<int>(lua_tonumber(L, 2))) : nullptr;
        if (!wheel && lua_type(L, 2) != LUA_TNUMBER)
            LogWrite("WARNING: GetWheelView wants the number of a reel\n");
        if (wheel)
            wheel->GetLuaObject().Push(LuaState(L));
        else
            lua_pushnil(L);
        return 1;
    });
}

int Script_StartSpin(lua_State* L)
{
    return CallBoundMember(L, [L]() -> int {
        RequireSet(L)->StartSpin();
        return 0;
    });
}

// Stacking and multipliers by the number of reels: the middle reel on top and worth most.
const int kFiveZOrders[] = {1, 2, 3, 2, 1};
// These tables are indexed by reel number minus one. Reel counts other than 5 and 7 get no z order
// and a multiplier of 1 on every reel.
const int kFiveMultipliers[] = {2, 3, 5, 3, 2};
const int kSevenZOrders[] = {1, 2, 3, 4, 3, 2, 1};
const int kSevenMultipliers[] = {2, 3, 2, 5, 2, 3, 2};

} // namespace

// Only GetNumWheels is open to every script; the rest go through the tool hook.
void WoppleWheelSetViewClassHook(Class* c)
{
    RegisterScriptMethod(c, "GetNumWheels", Script_GetNumWheels);
}

VELK_REGISTER_CLASS(WoppleWheelSetView, "Actor", WoppleWheelSetViewClassHook,
                    InstantiateObjectOfClass<WoppleWheelSetView>);

namespace {

// The rules spin the reels and reach each one themselves; the picture tour
// and the tests script them.
void WoppleWheelSetViewToolHook(Class* c)
{
    RegisterScriptMethod(c, "GetWheelView", Script_GetWheelView);
    RegisterScriptMethod(c, "StartSpin", Script_StartSpin);
}

ToolClassHookRegistration s_WoppleWheelSetViewTools("WoppleWheelSetView", WoppleWheelSetViewToolHook);

} // namespace

WoppleWheelSetView::WoppleWheelSetView() = default;

WoppleWheelSetView::~WoppleWheelSetView()
{
    try {
        // An ID of zero means no timer was ever made. The free is skipped when TimerManager has no
        // instance, and any exception is logged because a destructor must not throw.
        if (m_SpinAnimationTimerID)
            if (TimerManager* timers = TimerManager::GetInstance())
                timers->FreeTimer(m_SpinAnimationTimerID);
    } catch (...) {
        LogWrite("WARNING: WoppleWheelSetView::~WoppleWheelSetView: %s\n", CurrentExceptionMessage().c_str());
    }
}

void WoppleWheelSetView::OnPostSpawn()
{
    Actor::OnPostSpawn();
    // The container is searched recursively and must exist, since every reel is added to it.
    m_WheelContainer = FindChild("wheelContainer", true);
    VELK_ASSERT_MSG(m_WheelContainer != 0, "A reel set needs its child \"wheelContainer\".");
    LuaObject count = RetrieveProperty("numberOfWheels");
    // Defaults to 5 reels when the property is missing or not an integer.
    m_NumberOfWheels = count.IsInteger() ? count.GetInteger() : 5;
    VELK_ASSERT_MSG(m_NumberOfWheels >= 1,
                    (boost::format("A reel set of %1% reels cannot spin.") % m_NumberOfWheels).str());

    LuaObject parameters = RetrieveProperty("wheelViewParameters");
    // Slot 0 stays null so a reel's index equals its number, and every loop runs from 1.
    m_Wheels.assign(m_NumberOfWheels + 1, nullptr);
    for (int i = 1; i <= m_NumberOfWheels; ++i) {
        auto* wheel = dynamic_cast<WoppleWheelView*>(ClassManager::GetInstance()->InstantiateObject(parameters));
        VELK_ASSERT_MSG(wheel != 0, "\"wheelViewParameters\" must make a WoppleWheelView.");
        // wheelNumber goes through the reel's property setter, so the reel's cover picture and
        // button name follow it.
        wheel->ApplyIntegerProperty("wheelNumber", i);
        // Base numbers step by 15: reel 1 starts at 1, reel 2 at 16, reel 3 at 31.
        wheel->ApplyIntegerProperty("baseNumber", 15 * i - 14);
        m_WheelContainer->AddChild(wheel);
        m_Wheels[i] = wheel;
    }
    const int* zorders = nullptr;
    const int* multipliers = nullptr;
    // Only five- and seven-reel sets have stacking and multiplier tables.
    if (m_NumberOfWheels == 5) {
        zorders = kFiveZOrders;
        multipliers = kFiveMultipliers;
    } else if (m_NumberOfWheels == 7) {
        zorders = kSevenZOrders;
        multipliers = kSevenMultipliers;
    }
    for (int i = 1; i <= m_NumberOfWheels; ++i) {
        if (zorders)
            m_Wheels[i]->SetZOrder(zorders[i - 1]);
        m_Wheels[i]->SetMultiplier(multipliers ? multipliers[i - 1] : 1);
    }
}

WoppleWheelView* WoppleWheelSetView::GetWheelView(int index) const
{
    // The index is checked against both the reel count and the vector size before m_Wheels is
    // read.
    if (index < 1 || index > m_NumberOfWheels || index >= static_cast<int>(m_Wheels.size())) {
        LogWrite("WARNING: WoppleWheelSetView: there is no reel %d of %d\n", index, m_NumberOfWheels);
        return nullptr;
    }
    return m_Wheels[index];
}

// ---------------------------------------------------------------- the spin

void WoppleWheelSetView::ArmSpinTimer()
{
    // The stagger is 1000/(N-1). With five reels that is 250, so the fifth reel starts 1000 after
    // the first. With seven it is 166 by integer division. OnTimer re-arms the timer after each
    // reel it starts.
    TimerManager::GetInstance()->CreateOrRestartTimer(m_SpinAnimationTimerID, this, 1000 / (m_NumberOfWheels - 1), 1,
                                                      TIMER_LIMITED_TO_FRAMERATE, "default");
}

void WoppleWheelSetView::StartSpin()
{
    // m_Wheels holds at least two entries once OnPostSpawn has run, so a smaller size means there
    // are no reels to spin.
    if (m_Wheels.size() < 2)
        return;
    m_Wheels[1]->Spin();
    // Reel 1 has already started, so the timer begins with reel 2.
    m_NextWheelToStart = 2;
    // A lone reel has nobody to wait for (and the stagger would divide by zero).
    if (m_NumberOfWheels >= 2)
        ArmSpinTimer();
}

bool WoppleWheelSetView::OnTimer(const EventRecord& event)
{
    const std::uint32_t timerID = TimerIDOfEvent(event);
    // Events from other timers, or any event while no spin timer exists, go to Actor.
    if (m_SpinAnimationTimerID == 0 || timerID != m_SpinAnimationTimerID)
        return Actor::OnTimer(event);
    // Once the last reel has started, the timer is not re-armed, which ends the chain.
    if (m_NextWheelToStart >= WheelsEnd())
        return true;
    m_Wheels[m_NextWheelToStart]->Spin();
    ++m_NextWheelToStart;
    ArmSpinTimer();
    return true;
}

// ---------------------------------------------------------------- what the reels show

int WoppleWheelSetView::CountShowing(int type) const
{
    int count = 0;
    // Uses GetWheelType(false), so a reel still turning counts as WheelTypeSpinning, never as the
    // symbol under it.
    for (int i = 1; i < WheelsEnd(); ++i)
        if (m_Wheels[i]->GetWheelType(false) == type)
            ++count;
    return count;
}

WoppleWheelView* WoppleWheelSetView::FindWheelOfType(int type) const
{
    for (int i = 1; i < WheelsEnd(); ++i)
        if (m_Wheels[i]->GetWheelType(false) == type)
            return m_Wheels[i];
    return nullptr;
}

int WoppleWheelSetView::CountJokers() const
{
    return CountShowing(WheelTypeJoker);
}

int WoppleWheelSetView::CountSuperJokers() const
{
    return CountShowing(WheelTypeSuperJoker);
}

int WoppleWheelSetView::GetTotalMultiplier() const
{
    // Adds the multipliers of the reels showing a multiplier square. With none showing, the total
    // is 0, not 1.
    int total = 0;
    for (int i = 1; i < WheelsEnd(); ++i)
        if (m_Wheels[i]->GetWheelType(false) == WheelTypeMultiplier)
            total += m_Wheels[i]->GetMultiplier();
    return total;
}

void WoppleWheelSetView::FlashMultipliers()
{
    for (int i = 1; i < WheelsEnd(); ++i) {
        WoppleWheelView* wheel = m_Wheels[i];
        // Only multiplier reels that have a "multiplierFlash" child run the flash script.
        if (wheel->GetWheelType(false) == WheelTypeMultiplier && wheel->FindChild("multiplierFlash", true))
            wheel->RunScript("FlashMultiplier", "multiplierFlash");
    }
}

void WoppleWheelSetView::GrayOutAllButSuperJokers()
{
    // Every reel other than a super joker gets its tint, a spinning reel included. Reels without a
    // tint are skipped.
    for (int i = 1; i < WheelsEnd(); ++i)
        if (Actor* tint = m_Wheels[i]->GetGrayTint())
            tint->SetVisible(m_Wheels[i]->GetWheelType(false) != WheelTypeSuperJoker);
}

void WoppleWheelSetView::HideGrayTints()
{
    for (int i = 1; i < WheelsEnd(); ++i)
        if (Actor* tint = m_Wheels[i]->GetGrayTint())
            tint->SetVisible(false);
}

void WoppleWheelSetView::ShowGrayTints()
{
    // ShowGrayTints and ShowProgressOverlays are opposites: each shows one picture on every reel
    // and hides the other.
    for (int i = 1; i < WheelsEnd(); ++i) {
        if (WoppleWheelProgressOverlay* overlay = m_Wheels[i]->GetProgressOverlay())
            overlay->SetVisible(false);
        if (Actor* tint = m_Wheels[i]->GetGrayTint())
            tint->SetVisible(true);
    }
}

void WoppleWheelSetView::ShowProgressOverlays()
{
    for (int i = 1; i < WheelsEnd(); ++i) {
        if (WoppleWheelProgressOverlay* overlay = m_Wheels[i]->GetProgressOverlay())
            overlay->SetVisible(true);
        if (Actor* tint = m_Wheels[i]->GetGrayTint())
            tint->SetVisible(false);
    }
}

void WoppleWheelSetView::ResetProgressOverlays()
{
    // Each overlay goes back to a single unfilled piece.
    for (int i = 1; i < WheelsEnd(); ++i)
        if (WoppleWheelProgressOverlay* overlay = m_Wheels[i]->GetProgressOverlay())
            overlay->Reset();
}

void WoppleWheelSetView::ClearAllSquares()
{
    for (int i = 1; i < WheelsEnd(); ++i)
        m_Wheels[i]->ClearSquares();
}

void WoppleWheelSetView::AddListenerToWheelButtons(EventReceiver* receiver)
{
    for (int i = 1; i < WheelsEnd(); ++i)
        if (Actor* button = m_Wheels[i]->FindChild((boost::format("wheelButton%1%") % i).str()))
            button->AddToGroup(receiver);
}

bool WoppleWheelSetView::IsTypeAllowed(int type) const
{
    switch (type) {
    case WheelTypeDevil:
    case WheelTypeDevilCherub:
        // Devil and devil-cherub share one place: either one showing blocks both.
        return CountShowing(WheelTypeDevil) == 0 && CountShowing(WheelTypeDevilCherub) == 0;
    case WheelTypeFreeSpin:
    // These types may show on one reel at a time.
    case WheelTypeSuperJoker:
    case WheelTypeWoppleVision:
    case WheelTypeCherub:
        return CountShowing(type) == 0;
    default:
        return true;
    }
}

bool WoppleWheelSetView::AreAllWheelsStopped() const
{
    // Also true for a set with no reels.
    return CountShowing(WheelTypeSpinning) == 0;
}
