#pragma once
// A particle drawn as a text, wrapped in a box centred on its screen point: the projected
// position, or the position itself with kParticleScreenText. Main thread only.

#include "corvalib/Particles/WPointEmitter.h"
#include "corvalib/Particles/WPointParticle.h"

class WTextParticle : public WPointParticle
{
public:
    // The wrap width in logical pixels.
    static constexpr float kWrapWidth = 256.0f;
    static constexpr float kBoxHeight = 20.0f;
    static constexpr int kAlignment = 7;
    // Texts whose size (the font scale) reaches this are not drawn.
    static constexpr float kMaxScale = 1000.0f;

    WTextParticle() = default;
    ~WTextParticle() override;

    void Reset() override;
    void Draw(WEmitter& emitter) override;

    // Cut to MAX_PARTICLE_TEXT - 1 bytes.
    void SetTextA(const char* text);
    // Cut to MAX_PARTICLE_TEXT / 2 - 1 units.
    void SetText(const char16_t* text);
    void SetFontID(int32_t fontId) { mFontID = fontId; }
    void SetTextSize(float size) { mSize = size; }
    int32_t GetFontID() const { return mFontID; }
    const char* GetText() const { return mText; }
    bool IsWide() const { return mWide; }

private:
    alignas(char16_t) char mText[MAX_PARTICLE_TEXT] = {};
    bool mWide = false;
    int32_t mFontID = 0;        // 0 the default font
    float mWrapWidth = kWrapWidth;
};
