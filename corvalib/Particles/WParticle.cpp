/*
 * Plain defaults for a particle that draws nothing, has no size and never reports its own death,
 * which subclasses override.
 */
#include "corvalib/Particles/WParticle.h"

#include "corvalib/Events/WEventMap.h"
#include "corvalib/Particles/WEmitter.h"

WParticle::~WParticle() = default;

void WParticle::Reset()
{
    mLife = 0.0f;
    mPosition[0] = mPosition[1] = mPosition[2] = 0.0f;
}

void WParticle::OnDeath(WEmitter& emitter)
{
    const int16_t event = emitter.GetDeathEvent();
    if (event != -1)
        WEventMap::TriggerEvent(event, mPosition, nullptr, -1, -1);
}

void WParticle::Draw(WEmitter&)
{
}

int WParticle::Update(WEmitter&)
{
    return 0;
}

float WParticle::GetSize() const
{
    return 0.0f;
}

void WParticle::Release()
{
    // Valid only for a particle made with plain new; the caller must not touch it afterwards.
    delete this;
}

void WParticle::SetPosition(const float* position)
{
    mPosition[0] = position[0];
    mPosition[1] = position[1];
    mPosition[2] = position[2];
}
