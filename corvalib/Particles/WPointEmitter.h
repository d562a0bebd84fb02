#pragma once
// An emitter whose particle kind comes from a resource name: a text, a sprite image (".spa",
// ".tga"), a model (".obj", ".glb") or triangles; it creates particles on request and sets the
// render state for its kind around their draw. Main thread only.

#include "corvalib/Particles/WEmitter.h"

#include <cstdint>

class WGraphic3D;
class WImageSPA;
struct WParticleRes;

// Text buffer of an emitter and a text particle, in bytes.
constexpr int MAX_PARTICLE_TEXT = 1024;

// Copies a text into a MAX_PARTICLE_TEXT-byte buffer, cut to MAX_PARTICLE_TEXT - 1 bytes or
// MAX_PARTICLE_TEXT / 2 - 1 UTF-16 units; null copies as empty. True when nothing was cut.
bool ParticleCopyTextA(char* buffer, const char* text);
bool ParticleCopyText(char* buffer, const char16_t* text);

class WPointEmitter : public WEmitter
{
public:
    WPointEmitter();
    // Releases the sprite and deletes the object.
    ~WPointEmitter() override;

    // Chooses the kind from the name (and the record's kind hint and death event); releases a
    // sprite or object chosen earlier.
    virtual void SetResource(const char* name, const WParticleRes* res);
    // Sprite particles of the shared image; a name that does not load logs once and leaves the
    // emitter without particles of that kind.
    virtual void SetSprite(const char* name);
    // Object particles of a model; a model that does not load likewise.
    virtual void SetObject(const char* name);
    // Triangle particles.
    virtual void SetPoint();
    // Text particles; the text is cut to MAX_PARTICLE_TEXT - 1 bytes (or half as many UTF-16
    // units).
    virtual void SetTextA(const char* text);
    virtual void SetText(const char16_t* text);

    // A particle of the emitter's kind at the position (rotation null: none), set up from the
    // record and linked in. Null when the kind has nothing to draw with.
    virtual WParticle* CreateParticle(const WParticleRes& res, const float* position, const WQuat* rotation);

    bool PreDraw() override;
    bool PostDraw() override;

    WImageSPA* GetSprite() const { return mSprite; }
    WGraphic3D* GetObject() const { return mObject; }
    const char* GetText() const { return mText; }
    bool IsWideText() const { return mWideText; }

protected:
    using StateFn = void (*)();
    void ApplyRecordFlags(const WParticleRes* res);
    void UseTextKind(bool wide);
    void ReleaseGraphics();

    WImageSPA* mSprite = nullptr;  // shared, one reference held
    WGraphic3D* mObject = nullptr; // owned
    alignas(char16_t) char mText[MAX_PARTICLE_TEXT] = {}; // narrow, or UTF-16 when mWideText
    bool mWideText = false;
    StateFn mPreDraw = nullptr;
    StateFn mPostDraw = nullptr;
};
