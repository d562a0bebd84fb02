#pragma once
// A particle drawn as a camera-facing textured quad of an image's current frame, turning by a
// spin speed. Pooled; Preallocate grows the pool ahead of time. Main thread only.

#include "corvalib/Particles/WParticlePool.h"
#include "corvalib/Particles/WPointParticle.h"

class WImageSPA;

class WSpriteParticle : public WPointParticle
{
public:
    WSpriteParticle() = default;
    ~WSpriteParticle() override;

    // A reset particle from the pool.
    static WSpriteParticle* Create();
    // The pool holds room for at least count particles.
    static void Preallocate(int count);
    static int GetPoolSize();
    static int GetPoolUsed();

    void Reset() override;
    void Setup(const WParticleRes& res) override;
    void Draw(WEmitter& emitter) override;
    // Advances the image's frames; 1 when a play-once image has ended, else the point update
    // after turning by the spin speed.
    int Update(WEmitter& emitter) override;
    void Release() override;

    // The image (shared; the emitter holds the reference).
    virtual void SetSprite(WImageSPA* sprite);
    virtual WImageSPA* GetSprite() const;
    // The quad's corners (4 x 3 floats) for the camera's right and view-up vectors.
    virtual void GetCorners(const float* right, const float* up, float size, float* outCorners) const;

    float GetAngle() const { return mAngle; }
    float GetSpinSpeed() const { return mSpinSpeed; }
    int GetFrame() const { return mFrame; }

private:
    friend class WParticlePool<WSpriteParticle>;

    WImageSPA* mSprite = nullptr;
    int mFrame = 0;
    float mFrameTime = 0.0f;   // seconds into the image's animation
    bool mBackwards = false;
    float mAngle = 0.0f;       // radians
    float mSpinSpeed = 0.0f;   // radians per second
    int mPoolIndex = -1;
};
