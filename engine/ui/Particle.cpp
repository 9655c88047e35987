/*
 * Particles are small actors that move by a velocity and an acceleration given per second, fade a
 * float alpha of their own, and die when their age reaches a non-negative lifetime. Step advances
 * age, position, velocity and alpha in that order. A particle marked dead is destroyed on the
 * following step, so its final position stays for one more step. Drawing lends the float alpha to
 * the actor's byte alpha and shifts by the float offset, and both are undone afterwards. A
 * destination alpha set from script is turned into an alpha step once, on the next Step, from the
 * lifetime left.
 */
#include "engine/ui/Particle.h"

#include "engine/core/TypeConversion.h"
#include "engine/core/VelkLuaState.h"
#include "engine/runtime/Canvas.h"
#include "engine/runtime/ImageRenderer.h"

#include <algorithm>
#include <limits>

namespace {

// Truncated toward zero; NaN and values past the 16-bit positions an actor
// can reach are held at the ends (a float that does not fit an int is
// undefined to convert).
int TruncateOffset(float value)
{
    // NaN fails both tests and gives 0. -40000.0 gives -32768, 40000.0 gives 32767, and -3.7 gives
    // -3.
    if (!(value > -32768.0f))
        return value < 0.0f ? -32768 : 0;
    return static_cast<int>(std::min(value, 32767.0f));
}

// Byte alpha for drawing: NaN and values at or below 0 give 0, values above 255 give 255, and
// 127.9 gives 127, so an alpha stepped past either end is still drawn in range.
std::uint8_t DrawnAlpha(float alpha)
{
    if (!(alpha > 0.0f))
        return 0;
    return static_cast<std::uint8_t>(std::min(alpha, 255.0f));
}

// Restores the actor's byte alpha and the canvas state on every way out.
struct BorrowedAlpha
{
    BorrowedAlpha(Actor& actor, Canvas& canvas, std::uint8_t alpha)
        : actor(actor), canvas(canvas), kept(actor.GetAlpha())
    {
        // Pushed before the alpha changes, so the destructor undoes the two in reverse order.
        canvas.PushState();
        actor.SetAlpha(alpha);
    }
    ~BorrowedAlpha()
    {
        actor.SetAlpha(kept);
        canvas.PopState();
    }
    Actor& actor;
    Canvas& canvas;
    std::uint8_t kept;
};

} // namespace

void ParticleClassHook(Class* c)
{
    RegisterMemberProperty(c, TYPE_FLOAT, MemberOf(&Particle::m_ParticleAlpha), "alpha");
    RegisterMemberProperty(c, TYPE_FLOAT, MemberOf(&Particle::m_AlphaStep), "alphaStep");
    RegisterMemberProperty(c, TYPE_INT32, MemberOf(&Particle::m_Lifetime), "lifetime");
    RegisterMemberProperty(c, TYPE_POINT2F, MemberOf(&Particle::m_Offset), "position");
    RegisterMemberProperty(c, TYPE_FLOAT, MemberOf(&Particle::m_RotationStep), "rotationStep");
    RegisterMemberProperty(c, TYPE_POINT2F, MemberOf(&Particle::m_Velocity), "velocity");
    RegisterMemberProperty(c, TYPE_POINT2F, MemberOf(&Particle::m_Acceleration), "acceleration");
    // destAlpha has no plain member to bind: reads are answered by GetProperty, which gives nil
    // while no target is pending.
    c->RegisterPropertyGetter(MakeNamedProperty("destAlpha"));
    c->RegisterPropertySetter(
        PropertyAccessor::CreateMemberSetter(MemberSetter(&Particle::SetDestAlphaProperty), "destAlpha"));
}

VELK_REGISTER_CLASS(Particle, "Actor", ParticleClassHook, InstantiateObjectOfClass<Particle>);

Particle::Particle(DestroyCallback callback) : m_DestroyCallback(callback)
{
    SetPosition(0, 0);
    SetSize(5, 5);
    SetColor(Colors::Red);
    SetShaderType(SHADERTYPE_BLENDCOMBINEDALPHA);
}

void Particle::Destroy()
{
    // Guarded so that re-entry while being destroyed does not call the callback again.
    if (IsBeingDestroyed())
        return;
    if (m_DestroyCallback)
        m_DestroyCallback(this);
    Actor::Destroy();
}

void Particle::Update()
{
    Step(kStepMilliseconds);
}

void Particle::Step(int dt)
{
    if (m_IsDead) {
        Destroy();
        return;
    }
    // An endless particle keeps counting; its age is read by nothing, so it
    // stops short of overflowing.
    m_Age = m_Age <= std::numeric_limits<std::int32_t>::max() - dt ? m_Age + dt
                                                                    : std::numeric_limits<std::int32_t>::max();
    if (m_Lifetime >= 0 && m_Age >= m_Lifetime) {
        m_IsDead = true;
        // The last step is cut to the time left: lifetime 1000, age 980 and dt 32 make age 1012,
        // so dt becomes 20 and age 1000.
        dt -= m_Age - m_Lifetime;
        m_Age = m_Lifetime;
    }
    const float t = static_cast<float>(dt) / 1000.0f;
    // Position moves with the velocity from before this step's acceleration.
    m_Offset.x += t * m_Velocity.x;
    m_Offset.y += t * m_Velocity.y;
    m_Velocity.x += t * m_Acceleration.x;
    m_Velocity.y += t * m_Acceleration.y;
    if (m_DestAlpha && m_Lifetime >= 0) {
        const int remaining = std::max(0, m_Lifetime - m_Age);
        if (remaining != 0) {
            // With alpha 255, target 0 and 1000 ms left, the step is -255 per second.
            m_AlphaStep = (*m_DestAlpha - m_ParticleAlpha) * 1000.0f / static_cast<float>(remaining);
        } else {
            // No time left to fade in: the particle takes the alpha at once.
            m_ParticleAlpha = *m_DestAlpha;
            m_AlphaStep = 0.0f;
        }
        // One-shot: a target set later starts again from the age at that time.
        m_DestAlpha.reset();
    }
    m_ParticleAlpha += t * m_AlphaStep;
}

void Particle::DrawImage(Canvas& canvas)
{
    BorrowedAlpha borrowed(*this, canvas, DrawnAlpha(m_ParticleAlpha));
    canvas.Translate(TruncateOffset(m_Offset.x), TruncateOffset(m_Offset.y));
    Actor::DrawImage(canvas);
}

LuaObject Particle::GetProperty(const std::string& name, LuaState state)
{
    if (name == "destAlpha") {
        LuaObject result(state);
        if (m_DestAlpha)
            result.AssignNumber(state, *m_DestAlpha);
        return result;
    }
    return Actor::GetProperty(name, state);
}

void Particle::SetDestAlphaProperty(const LuaObject& value)
{
    if (value.IsNil())
        m_DestAlpha.reset();
    else
        m_DestAlpha = static_cast<float>(ReadNumberFromObject(value));
}
