/*
 * Keeps a linked list of particles and advances it by one frame per Update. Update takes position
 * and rotation from their sources, adds velocity and offset, and then ages the particles against
 * that new position. A particle that dies gets its OnDeath call before it is unlinked and
 * released. The particle count and bounding radius are by-products of this pass, so
 * GetParticleCount and IsOnScreen answer from the last Update. The return value tells the caller
 * when the emitter has finished.
 */
#include "corvalib/Particles/WEmitter.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WRenderState.h"
#include "corvalib/Particles/WParticle.h"
#include "corvalib/Utils/WDeltaTime.h"
#include "corvalib/Utils/WMatrixMath.h"

#include <cmath>

WEmitter::WEmitter()
{
    // The matrix has no initialiser of its own, so it is built from the starting rotation before
    // anything can read it.
    WQuat::ToMatrix(mRotation, mRotationMatrix);
}

WEmitter::~WEmitter()
{
    // A virtual call in a destructor stops at this class, so a derived emitter's override of
    // KillParticles does not run here.
    KillParticles();
}

void WEmitter::AddParticle(WParticle* particle)
{
    // The list helper works on the base type and can change the head, hence the detour through a
    // local and the cast back. mParticleCount is left alone until the next Update counts the
    // particle.
    WLinkedListDouble* head = mFirstParticle;
    AddToList(head, particle);
    mFirstParticle = static_cast<WParticle*>(head);
}

void WEmitter::RemoveParticle(WParticle* particle)
{
    if (!mFirstParticle || !particle)
        return;
    mFirstParticle = static_cast<WParticle*>(mFirstParticle->RemoveFromList(particle));
}

void WEmitter::UnlinkParticle(WParticle* particle)
{
    // The head moves on before Unlink, while the particle's next pointer still leads to the rest
    // of the list.
    if (particle == mFirstParticle)
        mFirstParticle = static_cast<WParticle*>(particle->GetNext());
    particle->Unlink();
}

void WEmitter::KillParticles()
{
    // The list is detached first, so the emitter already looks empty while its particles are
    // released. OnDeath is not called on this path, so killed particles trigger no death event.
    WParticle* particle = mFirstParticle;
    mFirstParticle = nullptr;
    while (particle)
    {
        // Read before Release, after which the particle may no longer exist.
        WParticle* const next = static_cast<WParticle*>(particle->GetNext());
        particle->Release();
        particle = next;
    }
    mParticleCount = 0;
}

void WEmitter::SetPosition(float x, float y, float z)
{
    mPosition[0] = x;
    mPosition[1] = y;
    mPosition[2] = z;
    // Update writes mPosition directly, so movement by a source or by velocity does not drag the
    // particles.
    if (mFlags & kEmitterDragParticles)
        MoveParticlesHere();
}

void WEmitter::SetRotation(float w, float x, float y, float z)
{
    mRotation = WQuat{w, x, y, z};
    mHasRotation = true;
    WQuat::ToMatrix(mRotation, mRotationMatrix);
}

void WEmitter::GetPosition(float* outPosition) const
{
    for (int i = 0; i < 3; ++i)
        outPosition[i] = mPosition[i];
}

void WEmitter::GetRotation(WQuat& outRotation) const
{
    outRotation = mRotation;
}

void WEmitter::SetPositionSource(const float* source)
{
    mPositionSource = source;
}

void WEmitter::SetRotationSource(const WQuat* source)
{
    mRotationSource = source;
}

void WEmitter::SetScale(float scale)
{
    mScale = scale;
}

float WEmitter::GetScale() const
{
    return mScale;
}

void WEmitter::SetOffset(float x, float y, float z)
{
    mOffset[0] = x;
    mOffset[1] = y;
    mOffset[2] = z;
}

void WEmitter::MoveParticlesHere()
{
    for (WParticle* p = mFirstParticle; p; p = static_cast<WParticle*>(p->GetNext()))
        p->SetPosition(mPosition);
}

bool WEmitter::PreDraw()
{
    return (mFlags & kEmitterDrawn) != 0;
}

void WEmitter::Draw()
{
    // Hiding with SetShow stops only the drawing; Update still moves and ages the particles.
    if (!(mFlags & kEmitterDrawn) || !mShow)
        return;
    for (WParticle* p = mFirstParticle; p; p = static_cast<WParticle*>(p->GetNext()))
        p->Draw(*this);
}

bool WEmitter::PostDraw()
{
    return (mFlags & kEmitterDrawn) != 0;
}

void WEmitter::RotateByMatrix(float* v) const
{
    MatrixTransformVector(mRotationMatrix, v);
}

int WEmitter::Update()
{
    // Cleared before the active test, so an inactive emitter has radius 0. It also keeps its
    // particles and returns 0, and so never reports itself finished.
    mBoundingRadius = 0.0f;
    if (!(mFlags & kEmitterActive))
        return 0;
    const float dt = gFrameDeltaSeconds;
    if (mPositionSource)
    {
        for (int i = 0; i < 3; ++i)
            mPosition[i] = mPositionSource[i];
    }
    // Without a source the velocity adds up from frame to frame. With one the position was just
    // overwritten, so only a single step shows: source 10, velocity 2 and dt 0.5 give 11 every
    // frame.
    for (int i = 0; i < 3; ++i)
        mPosition[i] += mVelocity[i] * dt;
    // Goes through SetRotation so that the matrix is up to date before it turns the offset below.
    if (mRotationSource)
        SetRotation(mRotationSource->w, mRotationSource->x, mRotationSource->y, mRotationSource->z);
    // The offset needs a position source because the source resets the position each frame;
    // without that reset it would be added again on every update.
    if (mHasRotation && mPositionSource && (mOffset[0] != 0.0f || mOffset[1] != 0.0f || mOffset[2] != 0.0f))
    {
        float offset[3] = {mOffset[0], mOffset[1], mOffset[2]};
        RotateByMatrix(offset);
        for (int i = 0; i < 3; ++i)
            mPosition[i] += offset[i];
    }

    int living = 0;
    float radius = 0.0f;
    WParticle* particle = mFirstParticle;
    while (particle)
    {
        WParticle* const next = static_cast<WParticle*>(particle->GetNext());
        // A particle that returns 1 asks to die: its life becomes 0, and the code below removes it
        // in this same pass.
        if (particle->Update(*this) == 1)
            particle->SetLife(0.0f);
        float life = particle->GetLife();
        if (life != kParticleEndless)
        {
            life -= dt;
            // The test below compares with exactly 0, so a negative remainder would count as
            // living. Life 0.01 with dt 0.016 gives -0.006, is clamped to 0, and the particle dies
            // this frame.
            if (life < 0.0f)
                life = 0.0f;
            particle->SetLife(life);
        }
        if (life != 0.0f)
        {
            ++living;
            const float* p = particle->GetPosition();
            const float size = particle->GetSize();
            for (int i = 0; i < 3; ++i)
                radius = std::fmax(radius, std::fabs(p[i] - mPosition[i]) + size);
        }
        else
        {
            // OnDeath comes first, while the particle is still linked and its data valid;
            // unlinking comes before Release so that the list never points to a released particle.
            particle->OnDeath(*this);
            UnlinkParticle(particle);
            particle->Release();
        }
        particle = next;
    }
    mParticleCount = living;
    mBoundingRadius = radius;
    if (living > 0)
        return 0;
    return (mFlags & kEmitterPersistent) ? 0 : 1;
}

void WEmitter::SetOwnerID(int id)
{
    mOwnerID = id;
}

int WEmitter::GetOwnerID() const
{
    return mOwnerID;
}

void WEmitter::SetFlags(uint16_t bits)
{
    mFlags = static_cast<uint16_t>(mFlags | bits);
}

void WEmitter::ClearFlags(uint16_t bits)
{
    mFlags = static_cast<uint16_t>(mFlags & ~bits);
}

// True when at least one of the bits is set, not only when all are: asking for depth test and
// depth write together succeeds with the initial flags, which hold just the former.
bool WEmitter::TestFlags(uint16_t bits) const
{
    return (mFlags & bits) != 0;
}

int16_t WEmitter::GetDeathEvent() const
{
    return mDeathEvent;
}

void WEmitter::SetDeathEvent(int16_t event)
{
    mDeathEvent = event;
}

int WEmitter::GetParticleCount() const
{
    return mParticleCount;
}

bool WEmitter::IsOnScreen() const
{
    return gRenderState->TestSphere(mPosition, mBoundingRadius) != 0;
}

bool WEmitter::GetShow() const
{
    return mShow;
}

void WEmitter::SetShow(bool show)
{
    mShow = show;
}

void WEmitter::WriteToStream(WDataStream&) const
{
    LogAssertFailure("0", __FILE__, __LINE__);
}

bool WEmitter::ReadFromStream(WDataStream&)
{
    return true;
}

bool WEmitter::IsStreamable() const
{
    return false;
}

void WEmitter::SetVelocity(float x, float y, float z)
{
    mVelocity[0] = x;
    mVelocity[1] = y;
    mVelocity[2] = z;
}
