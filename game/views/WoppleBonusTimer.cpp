/*
 * Runs a bonus sign as a state machine of five states that hold the owner by reference and share
 * its one-shot main timer. The first match moves Inactive to WaitingToActivate; a second match
 * inside that window shows the sign and enters Active with the first score, and later matches step
 * the score. The main timer moves Active to Flashing, where a second timer toggles the alpha.
 * Expiry in WaitingToActivate, Flashing or SpinCompleted fades the sign out and returns to
 * Inactive. The score label and sign children are looked up after spawning, and every use checks
 * for them.
 */
#include "game/views/WoppleBonusTimer.h"

#include "engine/core/Class.h"
#include "engine/core/Exception.h"
#include "engine/core/TimerManager.h"
#include "engine/core/TypeConversion.h"
#include "engine/ui/Label.h"
#include "game/rules/WoppleState.h"

#include <boost/format.hpp>

#include <algorithm>

namespace {

// Shader type given to the actor and both children before their alpha is changed.
const int kShaderBlendCombinedAlpha = 4;
// Fading out takes 250; fading in takes only 10, so the sign appears almost at once.
const int kFadeOutTime = 250;
const int kFadeInTime = 10;
// Period for the main timer after SpinCompleted, independent of the configured times.
const std::uint32_t kSpinCompletedGrace = 3000;

} // namespace

namespace WoppleBonusTimerStates {

// Shared base: each state reaches the owner's timer, fades and state changes through the
// reference.
class Base : public WoppleState
{
public:
    explicit Base(WoppleBonusTimer& owner) : m_Owner(owner) {}

protected:
    // Back to "Inactive" with the sign fading away.
    void Expire()
    {
        // The main timer is freed before the state change; entering Inactive then clears the
        // running, paused and score-step fields.
        m_Owner.FreeMainTimer();
        m_Owner.FadeOutAll();
        m_Owner.SetState("Inactive");
    }

    WoppleBonusTimer& m_Owner;
};

class Inactive : public Base
{
public:
    using Base::Base;
    std::string GetName() const override { return "Inactive"; }
    void OnEnterState() override
    {
        // Restarting the score steps at 0 makes the next activation begin at the table's first
        // entry.
        m_Owner.isRunning = false;
        m_Owner.isPaused = false;
        m_Owner.scoreIndex = 0;
    }
    bool OnMakeMatch(Event*) override
    {
        // Any match starts the waiting window; the event itself is not read.
        m_Owner.SetState("WaitingToActivate");
        return true;
    }
};

class WaitingToActivate : public Base
{
public:
    using Base::Base;
    std::string GetName() const override { return "WaitingToActivate"; }
    void OnEnterState() override
    {
        m_Owner.isRunning = true;
        // The window for a second match lasts timeToAppear.
        m_Owner.StartMainTimer(static_cast<std::uint32_t>(m_Owner.timeToAppear));
    }
    bool OnTimer(const EventRecord& event) override
    {
        // Only the owner's main timer counts; other timers return false and are left unhandled
        // here.
        if (!m_Owner.IsMainTimer(event))
            return false;
        Expire();
        return true;
    }
    bool OnMakeMatch(Event*) override
    {
        // A second match within the window shows the sign, takes the score from the first table
        // entry, and records that the bonus appeared.
        m_Owner.StartMainTimer(static_cast<std::uint32_t>(m_Owner.timeToAppear));
        m_Owner.SetState("Active");
        m_Owner.ShowAll();
        m_Owner.StepScore(true);
        m_Owner.wasActivated = true;
        return true;
    }
};

class Active : public Base
{
public:
    using Base::Base;
    std::string GetName() const override { return "Active"; }
    // Entering Active and each match in it restart the count to flashing, so steady matching keeps
    // the sign solid.
    void OnEnterState() override { m_Owner.StartMainTimer(static_cast<std::uint32_t>(m_Owner.timeToStartFlashing)); }
    bool OnTimer(const EventRecord& event) override
    {
        if (!m_Owner.IsMainTimer(event))
            return false;
        m_Owner.SetState("Flashing");
        return true;
    }
    bool OnMakeMatch(Event*) override
    {
        // Each match raises the score step by one.
        m_Owner.StepScore(false);
        m_Owner.StartMainTimer(static_cast<std::uint32_t>(m_Owner.timeToStartFlashing));
        return true;
    }
};

class Flashing : public Base
{
public:
    using Base::Base;
    std::string GetName() const override { return "Flashing"; }
    void OnEnterState() override
    {
        // Starting with isFlashOn false makes the first toggle dim the sign to the low alpha; the
        // flash period is at least 1 even when flashLength is zero or negative, and the main timer
        // now counts timeToExpire.
        isFlashOn = false;
        ToggleFlash();
        m_FlashTimer.CreateOrRestart(&m_Owner, static_cast<std::uint32_t>(std::max(m_Owner.flashLength, 1)), -1,
                                     TIMER_LIMITED_TO_FRAMERATE);
        m_Owner.StartMainTimer(static_cast<std::uint32_t>(m_Owner.timeToExpire));
        // The shader is set again on entry for the actor and both children, before the flash alpha
        // reaches them.
        m_Owner.SetShaderType(kShaderBlendCombinedAlpha);
        if (Actor* label = m_Owner.GetScoreLabel())
            label->SetShaderType(kShaderBlendCombinedAlpha);
        if (Actor* sign = m_Owner.GetSignImage())
            sign->SetShaderType(kShaderBlendCombinedAlpha);
    }
    // The flash timer is freed on every exit, so toggling stops whether the state expires or a
    // match sends it back to Active.
    void OnExitState() override { m_FlashTimer.Free(); }
    bool OnTimer(const EventRecord& event) override
    {
        // Flash ticks are checked before the main timer, since both arrive through this handler.
        if (m_FlashTimer.IsFrom(event)) {
            ToggleFlash();
            return true;
        }
        if (!m_Owner.IsMainTimer(event))
            return false;
        Expire();
        // Besides leaving through Expire, running out here records hasExpired.
        m_Owner.hasExpired = true;
        return true;
    }
    bool OnMakeMatch(Event*) override
    {
        m_Owner.StartMainTimer(static_cast<std::uint32_t>(m_Owner.timeToExpire));
        // Setting the flag before toggling forces full alpha, so the sign goes back to Active
        // fully opaque rather than dimmed.
        isFlashOn = true;
        ToggleFlash();
        m_Owner.SetState("Active");
        return true;
    }
    virtual void ToggleFlash()
    {
        // The alpha follows the current flag, then the flag flips, so from entry the alpha goes
        // 64, 255, 64 and so on.
        m_Owner.SetFlashAlpha(isFlashOn);
        isFlashOn = !isFlashOn;
    }

private:
    WoppleTimer m_FlashTimer;
    bool isFlashOn = false;
};

class SpinCompleted : public Base
{
public:
    using Base::Base;
    std::string GetName() const override { return "SpinCompleted"; }
    void OnEnterState() override
    {
        // Any running count is dropped and replaced by the fixed grace period.
        m_Owner.FreeMainTimer();
        m_Owner.StartMainTimer(kSpinCompletedGrace);
    }
    bool OnTimer(const EventRecord& event) override
    {
        if (!m_Owner.IsMainTimer(event))
            return false;
        Expire();
        return true;
    }
    bool OnMakeMatch(Event*) override
    {
        // A match during the grace period fades the current sign and opens a new waiting window.
        m_Owner.FadeOutAll();
        m_Owner.FreeMainTimer();
        m_Owner.SetState("WaitingToActivate");
        return true;
    }
};

} // namespace WoppleBonusTimerStates

void WoppleBonusTimerClassHook(Class* c)
{
    // Script-set timings; StartMainTimer turns a zero period into 1, and Flashing raises
    // flashLength to at least 1.
    RegisterMemberProperty(c, TYPE_INT32, MemberOf(&WoppleBonusTimer::timeToAppear), "timeToAppear");
    RegisterMemberProperty(c, TYPE_INT32, MemberOf(&WoppleBonusTimer::timeToStartFlashing), "timeToStartFlashing");
    RegisterMemberProperty(c, TYPE_INT32, MemberOf(&WoppleBonusTimer::timeToExpire), "timeToExpire");
    RegisterMemberProperty(c, TYPE_INT32, MemberOf(&WoppleBonusTimer::flashLength), "flashLength");
    RegisterMemberProperty(c, TYPE_LUAOBJECT, MemberOf(&WoppleBonusTimer::scoreTable), "scoreTable");
}

VELK_REGISTER_CLASS(WoppleBonusTimer, "Actor", WoppleBonusTimerClassHook, InstantiateObjectOfClass<WoppleBonusTimer>);

namespace {

// The bonus on offer, the steps taken, and whether it showed or ran out: the
// rules read the fields; the picture tour waits on the sign through these.
void WoppleBonusTimerToolHook(Class* c)
{
    // Fields exposed under other names: score as bonusValue, scoreIndex as level and wasActivated
    // as hasAppeared.
    RegisterMemberProperty(c, TYPE_INT32, MemberOf(&WoppleBonusTimer::score), "bonusValue");
    RegisterMemberProperty(c, TYPE_INT32, MemberOf(&WoppleBonusTimer::scoreIndex), "level");
    RegisterMemberProperty(c, TYPE_BOOL, MemberOf(&WoppleBonusTimer::wasActivated), "hasAppeared");
    RegisterMemberProperty(c, TYPE_BOOL, MemberOf(&WoppleBonusTimer::hasExpired), "hasExpired");
}

ToolClassHookRegistration s_WoppleBonusTimerTools("WoppleBonusTimer", WoppleBonusTimerToolHook);

} // namespace

WoppleBonusTimer::WoppleBonusTimer()
{
    // The states are built here, so the object is already Inactive before it spawns.
    BuildStates();
}

WoppleBonusTimer::~WoppleBonusTimer()
{
    // Errors from freeing the timer are swallowed so the destructor never throws.
    try {
        m_MainTimer.Free();
    } catch (...) {
    }
}

void WoppleBonusTimer::BuildStates()
{
    namespace S = WoppleBonusTimerStates;
    // Each state gets the owner; Inactive is set last so its entry resets the flags.
    AddState(new S::Inactive(*this), true);
    AddState(new S::WaitingToActivate(*this), true);
    AddState(new S::Active(*this), true);
    AddState(new S::Flashing(*this), true);
    AddState(new S::SpinCompleted(*this), true);
    SetState("Inactive");
}

void WoppleBonusTimer::OnPostSpawn()
{
    Actor::OnPostSpawn();
    // Children are looked up after the base spawn step, once they can be found by name.
    FindChildren();
}

void WoppleBonusTimer::FindChildren()
{
    SetShaderType(kShaderBlendCombinedAlpha);
    // Both searches are recursive by name; a ScoreLabel that is not a Label leaves scoreLabel
    // null.
    scoreLabel = dynamic_cast<Label*>(FindChild("ScoreLabel", true));
    signImage = FindChild("SignImage", true);
    if (scoreLabel)
        scoreLabel->SetShaderType(kShaderBlendCombinedAlpha);
    if (signImage)
        signImage->SetShaderType(kShaderBlendCombinedAlpha);
}

void WoppleBonusTimer::SpinCompleted()
{
    // Entry into the grace state from outside the state machine.
    SetState("SpinCompleted");
}

void WoppleBonusTimer::Pause()
{
    // Acts only on a running, unpaused timer that exists, so repeated calls change nothing; Resume
    // mirrors it.
    if (isRunning && !isPaused && HasMainTimer()) {
        TimerManager::GetInstance()->PauseTimer(m_MainTimer.GetID());
        isPaused = true;
    }
}

void WoppleBonusTimer::Resume()
{
    if (isRunning && isPaused && HasMainTimer()) {
        TimerManager::GetInstance()->ResumeTimer(m_MainTimer.GetID());
        isPaused = false;
    }
}

void WoppleBonusTimer::StartMainTimer(std::uint32_t period)
{
    // One shot, with a zero period raised to 1; any earlier count on the same timer is restarted.
    m_MainTimer.CreateOrRestart(this, std::max<std::uint32_t>(period, 1), 1, TIMER_LIMITED_TO_FRAMERATE);
    // A new count is never a paused one.
    isPaused = false;
}

void WoppleBonusTimer::FadeOutAll()
{
    FadeOut(kFadeOutTime, false);
    if (scoreLabel)
        scoreLabel->FadeOut(kFadeOutTime, false);
    if (signImage)
        signImage->FadeOut(kFadeOutTime, false);
}

void WoppleBonusTimer::ShowAll()
{
    // Visibility is set before the short fade-in, and each child present follows.
    SetVisible(true);
    FadeIn(kFadeInTime);
    if (scoreLabel) {
        scoreLabel->FadeIn(kFadeInTime);
        scoreLabel->SetVisible(true);
    }
    if (signImage) {
        signImage->FadeIn(kFadeInTime);
        signImage->SetVisible(true);
    }
}

void WoppleBonusTimer::SetFlashAlpha(bool on)
{
    // Full alpha when on, 64 of 255 when off, applied alike to the actor and both children.
    const std::uint8_t alpha = on ? 255 : 64;
    SetAlpha(alpha);
    if (scoreLabel)
        scoreLabel->SetAlpha(alpha);
    if (signImage)
        signImage->SetAlpha(alpha);
}

void WoppleBonusTimer::StepScore(bool first)
{
    // The first activation restarts at step 1; later matches add one.
    scoreIndex = first ? 1 : scoreIndex + 1;
    int entries = 0;
    // Counts consecutive numeric entries from index 1 and stops at the first gap, so entries after
    // a hole are ignored.
    if (scoreTable.IsTable())
        while (scoreTable[entries + 1].IsNumber())
            ++entries;
    // An empty table is a content fault; the sign then keeps the score it has.
    if (entries > 0)
        score = static_cast<int>(scoreTable[std::min(scoreIndex, entries)].GetNumber());
    // The label shows the score as plain decimal text.
    if (scoreLabel)
        scoreLabel->SetText((boost::format("%1%") % score).str(), true);
}
