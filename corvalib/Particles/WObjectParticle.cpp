/*
 * A particle shown as a WGraphic3D model that spins about its own axis. Setup picks the axis, the
 * speed and a starting turn at random within the resource's ranges. Update advances the
 * orientation by one frame and leaves the rest to WPointParticle, and Draw hands the result to the
 * model. SetObject replaces the orientation outright, so a starting turn made earlier by Setup is
 * lost.
 */
#include "corvalib/Particles/WObjectParticle.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Events/WEventMap.h"
#include "corvalib/Graphics/WGraphic3D.h"
#include "corvalib/Particles/WEmitter.h"
#include "corvalib/Particles/WParticleRandom.h"
#include "corvalib/Particles/WParticleRes.h"
#include "corvalib/Utils/WDeltaTime.h"
#include "corvalib/Utils/WVectorMath.h"

#include <numbers>

namespace
{

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
constexpr float kRadiansPerDegree = std::numbers::pi_v<float> / 180.0f;

} // namespace

WObjectParticle::~WObjectParticle() = default;

void WObjectParticle::Reset()
{
    WPointParticle::Reset();
    mOrientation = WQuat{};
    mSpinAxis[0] = 0.0f;
    mSpinAxis[1] = 1.0f;
    mSpinAxis[2] = 0.0f;
    mSpinSpeed = 0.0f;
    mObjectRadius = 0.0f;
    mObject = nullptr;
}

void WObjectParticle::SetObject(WGraphic3D* object, const WQuat& orientation)
{
    mObject = object;
    mOrientation = orientation;
    // The radius is read once here, so a later change to the model's radius goes unnoticed until
    // SetObject is called again.
    mObjectRadius = object ? object->GetRadius() : 0.0f;
}

void WObjectParticle::Setup(const WParticleRes& res)
{
    WPointParticle::Setup(res);
    for (int i = 0; i < 3; ++i)
        mSpinAxis[i] = ParticleUniform(res.spinAxis[i] - res.spinAxisVariance, res.spinAxis[i] + res.spinAxisVariance);
    // A zero vector has no direction to normalise, so the axis falls back to y.
    if (mSpinAxis[0] == 0.0f && mSpinAxis[1] == 0.0f && mSpinAxis[2] == 0.0f)
        mSpinAxis[1] = 1.0f;
    Vec3Normalize(mSpinAxis);
    // The resource gives turns per second and the particle keeps radians: 0.5 becomes about 3.14,
    // half a turn each second.
    mSpinSpeed = ParticleUniform(res.spinSpeed - res.spinSpeedVariance, res.spinSpeed + res.spinSpeedVariance) * kTwoPi;
    if (res.angleRange != 0.0f)
    {
        // The range is in degrees either way: 90 picks an angle between about -1.57 and 1.57
        // radians.
        const float angle = ParticleUniform(-res.angleRange, res.angleRange) * kRadiansPerDegree;
        WQuat turn;
        QuatFromAxisAngle(turn, mSpinAxis[0], mSpinAxis[1], mSpinAxis[2], angle);
        QuatMultiply(mOrientation, turn, mOrientation);
    }
}

int WObjectParticle::Update(WEmitter& emitter)
{
    WASSERT_TEXT(mObject != nullptr, "mObjectData != NULL");
    if (mSpinSpeed != 0.0f)
    {
        WQuat turn;
        QuatFromAxisAngle(turn, mSpinAxis[0], mSpinAxis[1], mSpinAxis[2], mSpinSpeed * gFrameDeltaSeconds);
        QuatMultiply(mOrientation, turn, mOrientation);
    }
    return WPointParticle::Update(emitter);
}

float WObjectParticle::GetSize() const
{
    // WEmitter::Update adds this to its bounding radius: size 2 with a model radius of 1.5 counts
    // as 3.
    return mSize * mObjectRadius;
}

void WObjectParticle::Draw(WEmitter&)
{
    if ((mColour & 0xFF) == 0 || mSize < 0.0f || !mObject)
        return;
    // These settings are stored in the model, so they are renewed before each Render; otherwise
    // particles sharing a model would show each other's state.
    mObject->SetAllMaterialsDiffuse(mColour);
    mObject->SetScale(mSize);
    mObject->SetTransform(mPosition, mOrientation);
    mObject->Render();
}

void WObjectParticle::OnDeath(WEmitter& emitter)
{
    const int16_t event = emitter.GetDeathEvent();
    // -1 is the emitter's initial value and means that no event is triggered.
    if (event != -1)
        WEventMap::TriggerEvent(event, mPosition, &mOrientation, -1, -1);
}
