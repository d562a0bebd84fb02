#pragma once
// A particle drawn as a model, turning about a spin axis. Main thread only.

#include "corvalib/Particles/WPointParticle.h"
#include "corvalib/Utils/WQuat.h"

class WGraphic3D;

class WObjectParticle : public WPointParticle
{
public:
    WObjectParticle() = default;
    ~WObjectParticle() override;

    void Reset() override;
    void Setup(const WParticleRes& res) override;
    void Draw(WEmitter& emitter) override;
    int Update(WEmitter& emitter) override;
    // The size times the model's radius.
    float GetSize() const override;
    // Raises the death event with the particle's orientation.
    void OnDeath(WEmitter& emitter) override;

    // The model (owned by the emitter) and the starting orientation.
    virtual void SetObject(WGraphic3D* object, const WQuat& orientation);

    const WQuat& GetOrientation() const { return mOrientation; }
    const float* GetSpinAxis() const { return mSpinAxis; }
    float GetSpinSpeed() const { return mSpinSpeed; }

private:
    WQuat mOrientation;
    float mSpinAxis[3] = {0.0f, 1.0f, 0.0f}; // unit
    float mSpinSpeed = 0.0f;                 // radians per second
    float mObjectRadius = 0.0f;
    WGraphic3D* mObject = nullptr;
};
