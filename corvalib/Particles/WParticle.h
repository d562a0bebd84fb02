#pragma once
// The base of every particle: a node of its emitter's intrusive list with a life and a
// position. The emitter ages the life; the particle moves, fades and draws itself.
// Main thread only.

#include "corvalib/Utils/WLinkedListDouble.h"

class WEmitter;

// A life that never runs out.
constexpr float kParticleEndless = -1.0f;

class WParticle : public WLinkedListDouble
{
public:
    WParticle() = default;
    ~WParticle() override;

    // Back to the state of a new particle (pooled particles are reused).
    virtual void Reset();
    // Raises the emitter's death event, when it has one, at the particle's position.
    virtual void OnDeath(WEmitter& emitter);
    virtual void Draw(WEmitter& emitter);
    // 1 when the particle dies now, else 0.
    virtual int Update(WEmitter& emitter);
    // How far the particle reaches around its position (world units).
    virtual float GetSize() const;
    // Deletes the particle, or puts it back into its pool. The caller has unlinked it.
    virtual void Release();

    float GetLife() const { return mLife; }
    void SetLife(float life) { mLife = life; }
    const float* GetPosition() const { return mPosition; }
    void SetPosition(const float* position);

protected:
    float mLife = 0.0f;          // seconds left; kParticleEndless never ends
    float mPosition[3] = {};     // world units
};
