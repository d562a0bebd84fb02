/*
 * Fills a rectangle with one colour or a four-corner gradient and lets the base class draw over
 * it. One array holds both kinds of colour, its first entry serving as solid colour and top-left
 * corner, and mSolid picks how Draw reads it.
 */
#include "corvalib/Graphics/WSolidRect.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WDrawDevice.h"
#include "corvalib/Graphics/WRenderState.h"

namespace
{
constexpr int kBlendSourceAlpha = 6;
constexpr int kBlendOneMinusSourceAlpha = 7;

bool IsCorner(int index)
{
    // Reports a bad index and also returns the result, so callers still skip the array access when
    // execution continues.
    WASSERT_TEXT(index >= 0 && index < 4, "index >=0 && index < 4");
    return index >= 0 && index < 4;
}
} // namespace

WSolidRect::WSolidRect() = default;

WSolidRect::WSolidRect(WGraphicGroup* owner)
    : WGraphic2D(owner)
{
}

void WSolidRect::Draw()
{
    const uint32_t alpha = mColours[kTopLeft] & 0xFF;
    if (alpha == 0)
        return;
    if (alpha < 255)
    {
        gRenderState->EnableBlend();
        gRenderState->SetBlendFunc(kBlendSourceAlpha, kBlendOneMinusSourceAlpha);
    }
    gRenderState->DisableTexturing();
    float local[4];
    GetLocalRect(local);
    if (mSolid)
    {
        gRenderState->SetColor(mColours[kTopLeft]);
        gRenderer->FillRect(local, -1.0f);
    }
    else
    {
        // The left corners come before the right ones here, unlike the order of Corner and
        // SetCornerColors.
        gRenderer->GradientRect(local, mColours[kTopLeft], mColours[kBottomLeft], mColours[kTopRight],
                                mColours[kBottomRight], -1.0f);
    }
    WGraphic2D::Draw();
}

void WSolidRect::SetColor(uint32_t colour)
{
    // The other three corners keep their colours, so SetSolid(false) brings the gradient back with
    // this new top-left.
    mColours[kTopLeft] = colour;
    mSolid = true;
}

void WSolidRect::SetSolid(bool solid)
{
    mSolid = solid;
}

bool WSolidRect::IsSolid() const
{
    return mSolid;
}

void WSolidRect::GetSolidColor(uint32_t* outColour) const
{
    *outColour = mColours[kTopLeft];
}

void WSolidRect::SetCornerColors(uint32_t topLeft, uint32_t topRight, uint32_t bottomLeft, uint32_t bottomRight)
{
    mColours[kTopLeft] = topLeft;
    mColours[kTopRight] = topRight;
    mColours[kBottomLeft] = bottomLeft;
    mColours[kBottomRight] = bottomRight;
    mSolid = false;
}

void WSolidRect::SetCornerColor(int index, uint32_t colour)
{
    // mSolid stays as it is: on a solid rectangle, corners 1 to 3 stay unseen until solid is off.
    if (IsCorner(index))
        mColours[index] = colour;
}

void WSolidRect::GetCornerColor(uint32_t* outColour, int index) const
{
    if (IsCorner(index))
        *outColour = mColours[index];
}
