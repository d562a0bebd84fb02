#pragma once
// An emitter owns a list of particles: each frame it follows its position and rotation
// sources, moves, ages, removes and counts its particles and keeps a bounding radius around
// them; its system draws it when it is on screen. Emitters live in a WParticleSystem, which
// owns them. Main thread only.
//
// Positions in world units; rotations are quaternions (w, x, y, z); dt is gFrameDeltaSeconds.

#include "corvalib/Utils/WLinkedListDouble.h"
#include "corvalib/Utils/WQuat.h"

#include <cstdint>

class WDataStream;
class WParticle;

// Emitter flags (16-bit).
enum : uint16_t
{
    kEmitterDrawn = 0x0001,
    kEmitterPersistent = 0x0002,  // stays when it has no particles
    kEmitterActive = 0x0004,      // Update moves, ages and removes particles
    kEmitterEmitting = 0x0008,    // stream emitters spawn
    kEmitterDragParticles = 0x0010, // SetPosition moves every particle onto the new position
    kEmitterDepthTest = 0x0100,
    kEmitterDepthWrite = 0x0200,
    kEmitterAdditive = 0x0400,
    kEmitterCulled = 0x1000,      // skipped when its bounding sphere is off screen
    kEmitterScaledRate = 0x2000,  // stream interval scaled by gPerformanceScale
};
constexpr uint16_t kEmitterInitialFlags = 0x110D;

// Particle kinds of an emitter.
enum class WParticleKind : int32_t
{
    Point = 0,
    Triangle = 1,
    Text = 3,
    Sprite = 5,
    Object = 6,
};

class WEmitter : public WLinkedListDouble
{
public:
    WEmitter();
    // Releases every particle.
    ~WEmitter() override;

    // Links the particle in (the emitter owns it from now on).
    virtual void AddParticle(WParticle* particle);
    // Unlinks it; the caller owns it again.
    virtual void RemoveParticle(WParticle* particle);
    // Every particle removed and released; count 0.
    virtual void KillParticles();
    // Stores the position; with kEmitterDragParticles, MoveParticlesHere.
    virtual void SetPosition(float x, float y, float z);
    // Stores the rotation, sets has-rotation and rebuilds the rotation matrix.
    virtual void SetRotation(float w, float x, float y, float z);
    virtual void GetPosition(float* outPosition) const;
    virtual void GetRotation(WQuat& outRotation) const;
    // Three floats copied into the position every update; null for none. Not owned: the
    // owner clears the source (or stops the emitter) before the floats go away.
    virtual void SetPositionSource(const float* source);
    // A rotation copied every update; null for none. Not owned, as above.
    virtual void SetRotationSource(const WQuat* source);
    virtual void SetScale(float scale);
    virtual float GetScale() const;
    // Offset from a position source, turned by the rotation.
    virtual void SetOffset(float x, float y, float z);
    // Every particle's position becomes the emitter's.
    virtual void MoveParticlesHere();
    // Render state for the particles; false when the emitter is not drawn. The base changes
    // nothing.
    virtual bool PreDraw();
    // When drawn and shown: every particle's Draw.
    virtual void Draw();
    virtual bool PostDraw();
    // 1 when the emitter is finished (no living particle and not persistent), else 0.
    virtual int Update();
    virtual void SetOwnerID(int id);
    virtual int GetOwnerID() const;
    virtual void SetFlags(uint16_t bits);
    virtual void ClearFlags(uint16_t bits);
    virtual bool TestFlags(uint16_t bits) const;
    virtual int16_t GetDeathEvent() const;
    virtual void SetDeathEvent(int16_t event);
    // Living particles found by the last Update.
    virtual int GetParticleCount() const;
    // The render state's sphere test of the position and the bounding radius.
    virtual bool IsOnScreen() const;
    virtual bool GetShow() const;
    virtual void SetShow(bool show);
    // Only stream emitters write themselves (the base logs "0"); see IsStreamable.
    virtual void WriteToStream(WDataStream& stream) const;
    // False when the stream is short or malformed (the base reads nothing and answers true).
    virtual bool ReadFromStream(WDataStream& stream);
    // Whether WriteToStream writes this emitter (stream emitters only).
    virtual bool IsStreamable() const;

    uint16_t GetFlags() const { return mFlags; }
    WParticleKind GetKind() const { return mKind; }
    bool HasRotation() const { return mHasRotation; }
    // The rotation matrix (16 floats, WQuat::ToMatrix layout).
    const float* GetRotationMatrix() const { return mRotationMatrix; }
    const float* GetPositionRef() const { return mPosition; }
    const float* GetVelocity() const { return mVelocity; }
    void SetVelocity(float x, float y, float z);
    const float* GetOffset() const { return mOffset; }
    float GetBoundingRadius() const { return mBoundingRadius; }
    WParticle* GetFirstParticle() const { return mFirstParticle; }
    const float* GetPositionSource() const { return mPositionSource; }
    const WQuat* GetRotationSource() const { return mRotationSource; }

protected:
    // Takes a particle known to be in this list out of it.
    void UnlinkParticle(WParticle* particle);
    // Turns v (3 floats) by the rotation matrix in place.
    void RotateByMatrix(float* v) const;

    WParticle* mFirstParticle = nullptr;   // owned
    uint16_t mFlags = kEmitterInitialFlags;
    int mParticleCount = 0;
    int mOwnerID = 0;                      // 0 untagged
    float mVelocity[3] = {};
    float mPosition[3] = {};
    WQuat mRotation;
    const float* mPositionSource = nullptr;
    const WQuat* mRotationSource = nullptr;
    float mRotationMatrix[16];
    bool mHasRotation = false;
    bool mShow = true;
    WParticleKind mKind = WParticleKind::Triangle;
    float mScale = 1.0f;
    float mOffset[3] = {};
    int16_t mDeathEvent = -1;
    float mBoundingRadius = 0.0f;
};
