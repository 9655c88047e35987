/*
 * Drives its parent actor as a floating score. The first tick records the parent's position and
 * alpha and, with autoFade, a fade rate that empties the alpha over the lifetime. Later ticks fade
 * and move the parent by one fixed frame. Each tick takes a frame off the lifetime, and once the
 * lifetime is used up the parent is destroyed.
 */
#include "engine/ui/ScoreFlashBehavior.h"

#include "engine/core/Exception.h"
#include "engine/core/TypeConversion.h"

#include <algorithm>
#include <cstdint>

namespace {

// The same frame in seconds and in milliseconds; the two must agree.
constexpr double kFrameSeconds = 0.032;
constexpr std::int32_t kFrameMilliseconds = 32;

} // namespace

void ScoreFlashBehaviorClassHook(Class* c)
{
    RegisterMemberProperty(c, TYPE_POINT2F, MemberOf(&ScoreFlashBehavior::m_Velocity), "velocity");
    RegisterMemberProperty(c, TYPE_INT32, MemberOf(&ScoreFlashBehavior::m_Lifetime), "lifetime");
    RegisterMemberProperty(c, TYPE_FLOAT, MemberOf(&ScoreFlashBehavior::m_FadeRate), "fadeRate");
    RegisterMemberProperty(c, TYPE_BOOL, MemberOf(&ScoreFlashBehavior::m_AutoFade), "autoFade");
}

VELK_REGISTER_CLASS(ScoreFlashBehavior, "Actor", ScoreFlashBehaviorClassHook,
                    InstantiateObjectOfClass<ScoreFlashBehavior>);

void ScoreFlashBehavior::Tick()
{
    Actor* target = GetParent();
    VELK_ASSERT_MSG(target != 0, (boost::format("A target actor has not been set on the ScoreFlashBehavior at 0x%08x") %
                                  reinterpret_cast<std::uintptr_t>(this))
                                     .str());
    if (m_Lifetime <= 0) {
        target->Destroy();
        return;
    }
    if (!m_Started) {
        m_Exact = Point2f(target->GetX(), target->GetY());
        m_Alpha = target->GetAlpha();
        // Lifetime is positive here, so there is no division by zero: alpha 255 over 1000 ms gives
        // 255 per second, or 8.16 per frame.
        if (m_AutoFade)
            m_FadeRate = m_Alpha * 1000.0f / static_cast<float>(m_Lifetime);
        m_Started = true;
    } else {
        m_Alpha = static_cast<float>(m_Alpha - m_FadeRate * kFrameSeconds);
        m_Alpha = std::clamp(m_Alpha, 0.0f, 255.0f);
        target->SetAlpha(static_cast<std::uint8_t>(m_Alpha));
        // Fractions are kept here because the actor's position holds whole numbers only.
        m_Exact.x = static_cast<float>(m_Exact.x + m_Velocity.x * kFrameSeconds);
        m_Exact.y = static_cast<float>(m_Exact.y + m_Velocity.y * kFrameSeconds);
        target->SetPosition(static_cast<int>(m_Exact.x), static_cast<int>(m_Exact.y));
    }
    m_Lifetime -= kFrameMilliseconds;
}
