/*
 * Makes and draws particles of one kind at a time, chosen from a resource name and its record:
 * points, triangles, sprites, models or text. The choice fixes mKind, a pair of render-state hooks
 * and the graphic or text that goes with them. CreateParticle builds a particle of that kind,
 * places and turns it with the emitter, then adds it to the emitter. PreDraw runs the kind's hook
 * and then applies the emitter's depth and blend flags, and PostDraw restores ordinary blending
 * and runs the closing hook.
 */
#include "corvalib/Particles/WPointEmitter.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WCamera.h"
#include "corvalib/Graphics/WGraphic3D.h"
#include "corvalib/Graphics/WImageSPA.h"
#include "corvalib/Graphics/WPixmap.h"
#include "corvalib/Graphics/WRenderState.h"
#include "corvalib/Io/WFile.h"
#include "corvalib/Particles/WObjectParticle.h"
#include "corvalib/Particles/WParticleRes.h"
#include "corvalib/Particles/WSpriteParticle.h"
#include "corvalib/Particles/WTextParticle.h"
#include "corvalib/Particles/WTriangleParticle.h"
#include "corvalib/Utils/WStringUtils.h"

#include <algorithm>
#include <cstring>

namespace
{

// Blend function indexes of the render state.
constexpr int kBlendSourceAlpha = 6;
constexpr int kBlendOne = 1;
constexpr int kBlendOneMinusSourceAlpha = 7;
constexpr uint32_t kWhite = 0xFFFFFFFF;

void PointPreDraw()
{
    gRenderState->DisableBlend();
    gRenderState->DisableLighting();
    gRenderState->DisableTexturing();
    gRenderState->DepthTestAlways();
}

void TrianglePreDraw()
{
    gRenderState->EnableBlend();
    gRenderState->SetBlendFunc(kBlendSourceAlpha, kBlendOneMinusSourceAlpha);
    gRenderState->DisableLighting();
    gRenderState->DisableTexturing();
}

void TrianglePostDraw()
{
    gRenderState->DisableBlend();
}

// Must be paired with TextPostDraw, which returns to 3D and pops the matrices pushed here; a
// missed pop would leave the matrix stack unbalanced.
void TextPreDraw()
{
    gRenderState->EnableBlend();
    gRenderState->PushMatrices();
    gRenderState->Begin2D();
    gRenderState->SetColor(kWhite);
}

void TextPostDraw()
{
    gRenderState->Begin3D();
    gRenderState->PopMatrices();
}

void SpritePreDraw()
{
    gRenderState->EnableBlend();
    gRenderState->SetColor(kWhite);
}

void ObjectPreDraw()
{
    gRenderState->EnableBlend();
    gRenderState->EnableLighting();
    gRenderState->DisableTexturing();
    gRenderState->EnableDepthTest();
    gRenderState->SetSmoothShading();
    WASSERT_TEXT(CAMERA != nullptr, "CAMERA != NULL");
    if (CAMERA)
        CAMERA->Apply();
    gRenderState->Begin3D();
    gRenderState->SetColor(kWhite);
}

void NoDraw()
{
}

// The extension of a name, or null without one.
const char* ExtensionOf(const char* name)
{
    const char* dot = std::strrchr(name, '.');
    if (!dot)
        return nullptr;
    // A separator after the last dot means the dot belongs to a folder: "fx.v2/spark" has no
    // extension, while "fx.v2/spark.tga" gives ".tga".
    const char* slash = std::strpbrk(dot, "/\\");
    return slash ? nullptr : dot;
}

} // namespace

WPointEmitter::WPointEmitter()
{
    SetPoint();
}

WPointEmitter::~WPointEmitter()
{
    // Particles draw with the sprite and the object: they go first.
    KillParticles();
    ReleaseGraphics();
}

void WPointEmitter::ReleaseGraphics()
{
    if (mSprite)
        WImageSPA::Release(&mSprite);
    delete mObject;
    mObject = nullptr;
}

// Only flags present in the record change anything; an absent flag leaves the emitter's setting as
// it was.
void WPointEmitter::ApplyRecordFlags(const WParticleRes* res)
{
    if (!res)
        return;
    if (res->flags & kParticleDepthWrite)
        SetFlags(kEmitterDepthWrite);
    if (res->flags & kParticleNoDepthTest)
        ClearFlags(kEmitterDepthTest);
    if (res->flags & kParticleAdditive)
        SetFlags(kEmitterAdditive);
}

void WPointEmitter::SetResource(const char* name, const WParticleRes* res)
{
    // Particles of an earlier kind would draw with what is released here.
    KillParticles();
    ReleaseGraphics();
    if (res)
        mDeathEvent = res->deathEvent;
    const bool hasName = name && name[0] != '\0';
    const char* extension = hasName ? ExtensionOf(name) : nullptr;
    // For example, "smoke.tga" is a sprite, and "Hello" is text because it has no extension; with
    // the text hint "v1.tga" is text too. Without a name, hint 0 gives plain points, and another
    // hint or no record gives triangles. A name with an unlisted extension is logged and also
    // gives triangles.
    if ((res && res->kindHint == kParticleHintText && hasName) || (hasName && !extension))
    {
        SetTextA(name);
    }
    else if (extension)
    {
        if (ComparePaths(extension, ".spa") == 0 || ComparePaths(extension, ".tga") == 0)
            SetSprite(name);
        else if (ComparePaths(extension, ".obj") == 0 || ComparePaths(extension, ".glb") == 0)
            SetObject(name);
        else
        {
            LogAssertFailure("0", __FILE__, __LINE__);
            SetPoint();
        }
    }
    else if (res && res->kindHint == kParticleHintPoint)
    {
        mKind = WParticleKind::Point;
        mPreDraw = PointPreDraw;
        mPostDraw = NoDraw;
    }
    else
    {
        SetPoint();
    }
    ApplyRecordFlags(res);
}

void WPointEmitter::SetSprite(const char* name)
{
    WASSERT_TEXT(mSprite == nullptr, "mSprite == NULL");
    ReleaseGraphics();
    // Set before loading, so a failed load leaves the kind as Sprite with no image: CreateParticle
    // then returns null and PreDraw binds nothing.
    mKind = WParticleKind::Sprite;
    mPreDraw = SpritePreDraw;
    mPostDraw = NoDraw;
    mSprite = WImageSPA::Acquire(name, true);
    if (mSprite && mSprite->GetFrameCount() == 0)
        WImageSPA::Release(&mSprite);
    if (!mSprite)
    {
        LogMessage("Particle sprite '%s' could not be loaded\n", name ? name : "");
        return;
    }
    mSprite->SetWrap(2);
}

void WPointEmitter::SetObject(const char* name)
{
    WASSERT_TEXT(mObject == nullptr, "mObject == NULL");
    ReleaseGraphics();
    mKind = WParticleKind::Object;
    mPreDraw = ObjectPreDraw;
    mPostDraw = NoDraw;
    // The assignment is part of the test and runs only for an existing file; ReleaseGraphics has
    // already nulled mObject, so a missing name or file leaves it null.
    if (!name || !WFile::FileExists(name) || !(mObject = WGraphic3D::Create(name, 1.0f)))
    {
        LogMessage("Particle model '%s' could not be loaded\n", name ? name : "");
        return;
    }
    mObject->SetSphereCulling(true);
    mObject->AddFlags(0x1);
}

// Selects triangles despite its name; SetResource sets up plain points itself. The constructor
// calls this so that both hooks are set from the start.
void WPointEmitter::SetPoint()
{
    mKind = WParticleKind::Triangle;
    mPreDraw = TrianglePreDraw;
    mPostDraw = TrianglePostDraw;
}

// The buffer must hold MAX_PARTICLE_TEXT bytes. One is kept for the terminator; a longer text is
// cut and reported by false. Null gives an empty string and true.
bool ParticleCopyTextA(char* buffer, const char* text)
{
    const size_t length = text ? std::strlen(text) : 0;
    const size_t kept = std::min<size_t>(length, MAX_PARTICLE_TEXT - 1);
    if (kept)
        std::memcpy(buffer, text, kept);
    buffer[kept] = '\0';
    return kept == length;
}

bool ParticleCopyText(char* buffer, const char16_t* text)
{
    constexpr size_t kMaxUnits = MAX_PARTICLE_TEXT / 2 - 1;
    size_t length = 0;
    // Stops one unit past the limit, enough to tell that the text is too long. If
    // MAX_PARTICLE_TEXT were 64, kMaxUnits would be 31: a text of 40 units stops at length 32, 31
    // are kept and the answer is false.
    while (text && length <= kMaxUnits && text[length] != u'\0')
        ++length;
    const size_t kept = std::min(length, kMaxUnits);
    char16_t* wide = reinterpret_cast<char16_t*>(buffer);
    if (kept)
        std::memcpy(wide, text, kept * sizeof(char16_t));
    wide[kept] = u'\0';
    return kept == length;
}

// Both encodings share mText, so the flag must match the last copy: CreateParticle uses it to
// choose how the buffer is read.
void WPointEmitter::UseTextKind(bool wide)
{
    mWideText = wide;
    mKind = WParticleKind::Text;
    mPreDraw = TextPreDraw;
    mPostDraw = TextPostDraw;
}

void WPointEmitter::SetTextA(const char* text)
{
    const bool whole = ParticleCopyTextA(mText, text);
    WASSERT_TEXT(whole, "strlen(text) < MAX_PARTICLE_TEXT");
    UseTextKind(false);
}

void WPointEmitter::SetText(const char16_t* text)
{
    const bool whole = ParticleCopyText(mText, text);
    WASSERT_TEXT(whole, "wcslen(text) < MAX_PARTICLE_TEXT/2");
    UseTextKind(true);
}

// Returns null, with nothing added, when the kind's sprite or model is missing, so callers must
// allow for that.
WParticle* WPointEmitter::CreateParticle(const WParticleRes& res, const float* position, const WQuat* rotation)
{
    const WQuat orientation = rotation ? *rotation : WQuat{};
    WPointParticle* particle = nullptr;
    switch (mKind)
    {
    case WParticleKind::Point: particle = new WPointParticle(); break;
    case WParticleKind::Triangle: particle = WTriangleParticle::Create(); break;
    case WParticleKind::Sprite:
    {
        WASSERT_TEXT(mSprite != nullptr, "mSprite != NULL");
        if (!mSprite)
            return nullptr;
        WSpriteParticle* sprite = WSpriteParticle::Create();
        sprite->SetSprite(mSprite);
        particle = sprite;
        break;
    }
    case WParticleKind::Object:
    {
        WASSERT_TEXT(mObject != nullptr, "mObject != NULL");
        if (!mObject)
            return nullptr;
        WObjectParticle* object = new WObjectParticle();
        object->SetObject(mObject, orientation);
        particle = object;
        break;
    }
    case WParticleKind::Text:
    {
        WTextParticle* text = new WTextParticle();
        if (mWideText)
            text->SetText(reinterpret_cast<const char16_t*>(mText));
        else
            text->SetTextA(mText);
        if (res.fontId != 0)
            text->SetFontID(res.fontId);
        particle = text;
        break;
    }
    }
    if (!particle)
    {
        LogAssertFailure("0 && \"You should never see this\"", __FILE__, __LINE__);
        return nullptr;
    }
    float at[3] = {position[0], position[1], position[2]};
    // The spawn offset turns about the emitter. With the emitter at (10, 0, 0), a spawn point at
    // (12, 0, 0) and a rotation taking x to z, d goes from (2, 0, 0) to (0, 0, 2) and the particle
    // starts at (10, 0, 2). A zero offset has nothing to turn.
    if (mHasRotation && (at[0] != mPosition[0] || at[1] != mPosition[1] || at[2] != mPosition[2]))
    {
        float d[3] = {at[0] - mPosition[0], at[1] - mPosition[1], at[2] - mPosition[2]};
        RotateByMatrix(d);
        for (int i = 0; i < 3; ++i)
            at[i] = mPosition[i] + d[i];
    }
    particle->SetPosition(at);
    particle->Setup(res);
    if (mHasRotation)
    {
        // Read after Setup, so the turn applies to the velocity the particle has once the record
        // is applied.
        float v[3] = {particle->GetVelocity()[0], particle->GetVelocity()[1], particle->GetVelocity()[2]};
        RotateByMatrix(v);
        particle->SetVelocity(v);
    }
    AddParticle(particle);
    return particle;
}

bool WPointEmitter::PreDraw()
{
    WASSERT_TEXT(mPreDraw != nullptr, "mPreDraw != NULL");
    // The hook goes first because it sets some of the same depth and blend state; the flag-driven
    // settings below must have the last word.
    if (mPreDraw)
        mPreDraw();
    if (mKind == WParticleKind::Sprite)
    {
        WASSERT_TEXT(mSprite != nullptr, "mSprite != NULL");
        WPixmap* pix = mSprite ? mSprite->GetFramePixmap(0) : nullptr;
        WASSERT_TEXT(pix != nullptr, "pix != NULL");
        if (pix)
        {
            gRenderState->EnableTexturing();
            pix->Bind();
        }
    }
    if (mKind == WParticleKind::Object)
    {
        WASSERT_TEXT(mObject != nullptr, "mObject");
        if (mObject)
        {
            // A model takes its depth choices as its own flags, in the opposite sense: 0x200 is
            // set when depth testing is off and 0x100 when depth writing is off.
            if (mFlags & kEmitterDepthTest)
                mObject->ClearFlags(0x200);
            else
                mObject->AddFlags(0x200);
            if (mFlags & kEmitterDepthWrite)
                mObject->ClearFlags(0x100);
            else
                mObject->AddFlags(0x100);
        }
    }
    else
    {
        if (mFlags & kEmitterDepthTest)
            gRenderState->EnableDepthTest();
        else
            gRenderState->DepthTestAlways();
        if (mFlags & kEmitterDepthWrite)
            gRenderState->EnableDepthWrite();
        else
            gRenderState->DisableDepthWrite();
    }
    gRenderState->SetBlendFunc(kBlendSourceAlpha, (mFlags & kEmitterAdditive) ? kBlendOne : kBlendOneMinusSourceAlpha);
    return WEmitter::PreDraw();
}

bool WPointEmitter::PostDraw()
{
    // Puts back ordinary alpha blending, so an additive emitter does not pass its blend function
    // on to what is drawn next.
    gRenderState->SetBlendFunc(kBlendSourceAlpha, kBlendOneMinusSourceAlpha);
    WASSERT_TEXT(mPostDraw != nullptr, "mPostDraw != NULL");
    if (mPostDraw)
        mPostDraw();
    if (mKind == WParticleKind::Sprite)
        gRenderState->DisableTexturing();
    return WEmitter::PostDraw();
}
