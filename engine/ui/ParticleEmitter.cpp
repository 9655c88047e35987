/*
 * Emitters create particles under a parent actor, centred on the emitter's own rectangle. Emission
 * runs on a countdown that starts from the delay and is reset to the interval after each emission.
 * Update advances the countdown by one step while running, and Start runs it once with no elapsed
 * time. Each emission makes numParticles particles and lowers a positive emitCount by one; when
 * that count is zero the emitter stops, destroying itself if destroyWhenStopped is set. The
 * identical variants build every particle from one kept template object instead of applying a
 * property table to each.
 */
#include "engine/ui/ParticleEmitter.h"

#include "engine/core/TypeConversion.h"
#include "engine/core/VelkLuaState.h"
#include "engine/runtime/PerformanceCounters.h"

#include <limits>
#include <memory>

// ---------------------------------------------------------------- registration

void ParticleEmitterClassHook(Class* c)
{
    RegisterMemberProperty(c, TYPE_INT32, MemberOf(&ParticleEmitter::m_EmitCount), "emitCount");
    RegisterMemberProperty(c, TYPE_INT32, MemberOf(&ParticleEmitter::m_Interval), "interval");
    RegisterMemberProperty(c, TYPE_BOOL, MemberOf(&ParticleEmitter::m_DestroyWhenStopped), "destroyWhenStopped");
    // delay reads its member directly but is written through SetDelayProperty, so a script write
    // also restarts the countdown.
    c->RegisterPropertyGetter(CreatePropertyAccessor(TYPE_INT32, MemberOf(&ParticleEmitter::m_Delay), "delay"));
    c->RegisterPropertySetter(
        PropertyAccessor::CreateMemberSetter(MemberSetter(&ParticleEmitter::SetDelayProperty), "delay"));
}

void IdenticalParticleEmitterClassHook(Class* c)
{
    c->RegisterPropertySetter(PropertyAccessor::CreateMemberSetter(
        MemberSetter(&IdenticalParticleEmitter::SetParticleTemplateProperty), "particleTemplate"));
}

VELK_REGISTER_CLASS(ParticleEmitter, "Actor", ParticleEmitterClassHook, InstantiateObjectOfClass<ParticleEmitter>);
VELK_REGISTER_CLASS(IdenticalParticleEmitter, "ParticleEmitter", IdenticalParticleEmitterClassHook,
                    InstantiateObjectOfClass<IdenticalParticleEmitter>);
// The buffered variant shares the identical emitter's hook, so it takes particleTemplate the same
// way.
VELK_REGISTER_CLASS(BufferedIdenticalParticleEmitter, "IdenticalParticleEmitter", IdenticalParticleEmitterClassHook,
                    InstantiateObjectOfClass<BufferedIdenticalParticleEmitter>);

// ---------------------------------------------------------------- ParticleEmitter

ParticleEmitter::ParticleEmitter(Actor* particleParent)
{
    // Kept as a Lua object and looked up again on each use, so GetParticleParent can refuse a
    // parent that is being destroyed.
    if (particleParent)
        m_ParticleParent = particleParent->GetLuaObject();
    ApplyIntegerProperty("numParticles", 1);
    if (PerformanceCounterManager* counters = PerformanceCounterManager::GetInstance())
        counters->AddToIntCounter("ParticleEmitters Created", 1);
}

Actor* ParticleEmitter::GetParticleParent() const
{
    auto* parent = dynamic_cast<Actor*>(Object::FromLuaObject(m_ParticleParent));
    // Null when the object is not an Actor or is being destroyed; Emit then makes no particles.
    return parent && !parent->IsBeingDestroyed() ? parent : nullptr;
}

void ParticleEmitter::SetDelay(std::int32_t milliseconds)
{
    m_Delay = milliseconds;
    m_Countdown = milliseconds;
}

void ParticleEmitter::SetDelayProperty(const LuaObject& value)
{
    SetDelay(ReadIntegerFromObject(value));
}

void ParticleEmitter::Start()
{
    m_Running = true;
    // Emits at once when no countdown is pending, or when delay and interval are both 0; otherwise
    // the countdown is left as it is.
    AdvanceEmission(0);
}

void ParticleEmitter::Update()
{
    if (m_Running)
        AdvanceEmission(kStepMilliseconds);
}

void ParticleEmitter::AdvanceEmission(int dt)
{
    // An endless emitter stops counting short of overflowing; nothing reads the count.
    m_Elapsed = m_Elapsed <= std::numeric_limits<std::int32_t>::max() - dt ? m_Elapsed + dt
                                                                            : std::numeric_limits<std::int32_t>::max();
    // With neither delay nor interval, every call emits, which means once per update.
    if (m_Interval == 0 && m_Delay == 0) {
        Emit();
        return;
    }
    // Time left over is not carried: with interval 100 and 32 ms steps the countdown goes 100, 68,
    // 36, 4 and then emits, so emissions come 128 ms apart.
    if (dt < m_Countdown) {
        m_Countdown -= dt;
        return;
    }
    m_Countdown = m_Interval;
    Emit();
}

void ParticleEmitter::Emit()
{
    // Once emitted, the delay no longer counts, so an interval of 0 afterwards emits on every
    // call.
    m_Delay = 0;
    // A negative count emits without end, a positive one counts down, and 0 emits nothing.
    if (m_EmitCount != 0) {
        if (m_EmitCount > 0)
            --m_EmitCount;
        int count = RetrieveIntegerProperty("numParticles", 0);
        Actor* parent = GetParticleParent();
        // Without a parent the emission is still counted but makes no particles.
        for (int i = 0; parent && i < count; ++i) {
            std::unique_ptr<Particle> particle(MakeParticle(*parent));
            if (!particle)
                continue;
            // Fixes the alpha step from the whole lifetime.
            particle->Step(0);
            // Released only after the step, so a throw before this point still frees the particle.
            parent->AppendChild(particle.release());
        }
    }
    if (m_EmitCount == 0) {
        m_Running = false;
        if (m_DestroyWhenStopped)
            Destroy();
    }
}

Particle* ParticleEmitter::MakeParticle(Actor& particleParent)
{
    auto particle = std::make_unique<Particle>(m_DestroyCallback);
    LuaObject particleTemplate = RetrieveProperty("particleTemplate");
    // The template is applied before centring, so centring decides the actor position; the
    // template's position property is the separate draw offset.
    if (!particleTemplate.IsNil())
        particle->ApplyProperties(particleTemplate);
    CentreParticle(*particle, particleParent);
    return particle.release();
}

void ParticleEmitter::CentreParticle(Particle& particle, const Actor& particleParent) const
{
    Rect rect = GetGlobalRect();
    // The emitter's global centre in the parent's local space: a rect at x 100 with width 40 gives
    // 120, and a 5-wide particle then sits at x 118 when the parent is at the origin.
    Point<int> centre = particleParent.GlobalToLocal(Point<int>(rect.x + rect.w / 2, rect.y + rect.h / 2));
    particle.SetPosition(centre.x - particle.GetWidth() / 2, centre.y - particle.GetHeight() / 2);
}

void ParticleEmitter::SetParticleTemplate(const std::string& name, const LuaObject& value)
{
    LuaState state = ObjectLuaState();
    // A new table holding the old entries plus this key replaces the stored one, so other holders
    // of the old table see no change.
    LuaObject copy;
    copy.AssignNewTable(state);
    LuaObject current = RetrieveProperty("particleTemplate");
    if (current.IsTable())
        for (LuaTableIterator it(current); it; it.Next())
            copy.SetObject(it.GetKey(), it.GetValue());
    copy.SetObject(name.c_str(), value);
    ApplyProperty("particleTemplate", copy);
}

void ParticleEmitter::Destroy()
{
    if (IsBeingDestroyed())
        return;
    if (m_DestroyCallback)
        m_DestroyCallback(this);
    Actor::Destroy();
}

// ---------------------------------------------------------------- IdenticalParticleEmitter

IdenticalParticleEmitter::IdenticalParticleEmitter(const std::string& templateName, Actor* particleParent)
    : ParticleEmitter(particleParent)
{
    ApplyNamedResource(templateName);
}

IdenticalParticleEmitter::IdenticalParticleEmitter(const LuaObject& templateTable, Actor* particleParent)
    : ParticleEmitter(particleParent)
{
    ApplyProperties(templateTable);
}

void IdenticalParticleEmitter::SetParticleTemplateProperty(const LuaObject& value)
{
    // Stored as given, so reads see it; only a table is applied to the kept template.
    StoreProperty("particleTemplate", value);
    if (value.IsTable())
        m_Template.ApplyProperties(value);
}

void IdenticalParticleEmitter::SetParticleTemplate(const std::string& name, const LuaObject& value)
{
    // Changes the kept template only; the stored particleTemplate table is left as it was.
    m_Template.ApplyProperty(name, value);
}

Particle* IdenticalParticleEmitter::MakeParticle(Actor& particleParent)
{
    auto particle = std::make_unique<Particle>(GetDestroyCallback());
    m_Template.InitParticle(*particle);
    CentreParticle(*particle, particleParent);
    // Applied after centring, so the template's offset moves the particle away from the emitter's
    // centre.
    m_Template.ApplyPositionOffset(*particle);
    return particle.release();
}
