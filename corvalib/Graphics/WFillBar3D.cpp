/*
 * Draws a bar in the 3D scene as coplanar quads that share a left edge, and animates how far each
 * one reaches. The setters write a fill's target and, unless asked to keep it, its current value
 * too; Update eases current values towards targets by frame time, and of the two Draw reads only
 * the current one. SetFillCount resets the fills it covers, so colours and values have to be set
 * after it. Drawing goes through the global render state and is skipped while that is null.
 */
#include "corvalib/Graphics/WFillBar3D.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WRenderState.h"
#include "corvalib/Utils/WDeltaTime.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>

namespace
{
// Blend function indexes of the render state.
constexpr int kBlendSourceAlpha = 6;
constexpr int kBlendOneMinusSourceAlpha = 7;
// The last pass writes the bar's depth with an almost clear colour.
constexpr uint32_t kDepthPassColour = 0x00000001;

void Colour(uint32_t colour)
{
    // Alpha sits in the lowest byte, then red, green and blue upwards, so 0x808080FF is an opaque
    // mid grey.
    glColor4ub(static_cast<GLubyte>(colour >> 8), static_cast<GLubyte>(colour >> 16),
               static_cast<GLubyte>(colour >> 24), static_cast<GLubyte>(colour));
}
} // namespace

WFillBar3D::WFillBar3D()
{
    // The count starts at 0 and SetFillFraction and the colour methods index count - 2, so it must
    // be at least 2 before they run.
    SetFillCount(kMinFills);
}

WFillBar3D::~WFillBar3D() = default;

void WFillBar3D::InitFill(Fill& fill)
{
    fill = Fill{};
}

bool WFillBar3D::IsFillIndex(int index) const
{
    const bool valid = index >= 0 && index < mFillCount;
    WASSERT_TEXT(valid, "index >= 0 && index < mFillCount");
    return valid;
}

const WFillBar3D::Fill* WFillBar3D::GetFill(int index) const
{
    return (index >= 0 && index < mFillCount) ? &mFills[index] : nullptr;
}

void WFillBar3D::SetFillFraction(float total, float part, bool keepCurrent)
{
    // Both limits act on part before the division: total 200 with part 250 gives 1.25, or 1.0 when
    // overflow is not allowed.
    if (!mAllowNegative && part < 0.0f)
        part = 0.0f;
    if (!mAllowOverflow && part > total)
        part = total;
    // With 2 fills this pair is indexes 0 and 1; with 3 it is 1 and 2, and fill 0 is left as it
    // was.
    Fill& start = mFills[mFillCount - 2];
    start.mTarget = 1.0f;
    start.mCurrent = 1.0f;
    Fill& value = mFills[mFillCount - 1];
    // An empty total has nothing to show: an empty value fill, not a division by zero.
    value.mTarget = total != 0.0f ? part / total : 0.0f;
    if (!keepCurrent)
        value.mCurrent = value.mTarget;
}

void WFillBar3D::SetColors(const uint32_t* startFill, const uint32_t* valueFill)
{
    if (startFill)
        mFills[mFillCount - 2].mColour = *startFill;
    if (valueFill)
        mFills[mFillCount - 1].mColour = *valueFill;
}

void WFillBar3D::GetColors(uint32_t* outStartFill, uint32_t* outValueFill) const
{
    if (outStartFill)
        *outStartFill = mFills[mFillCount - 2].mColour;
    if (outValueFill)
        *outValueFill = mFills[mFillCount - 1].mColour;
}

void WFillBar3D::SetFillCount(int count)
{
    const bool valid = count >= kMinFills && count <= kMaxFills;
    WASSERT_TEXT(valid, "count >= 2 && count <= 10");
    if (!valid)
        return;
    mFillCount = count;
    // Every fill in use goes back to its defaults, colours included, even when the count does not
    // change.
    for (int i = 0; i < count; ++i)
        InitFill(mFills[i]);
}

void WFillBar3D::SetFill(int index, float value, const uint32_t* colour, bool keepCurrent)
{
    if (!IsFillIndex(index))
        return;
    Fill& fill = mFills[index];
    fill.mTarget = value;
    if (colour)
        fill.mColour = *colour;
    if (!keepCurrent)
        fill.mCurrent = value;
}

void WFillBar3D::SetFillFlag(int index, uint8_t flag)
{
    if (IsFillIndex(index))
        mFills[index].mFlag = flag;
}

void WFillBar3D::SetColorWord(uint32_t colour)
{
    mColorWord = colour;
}

bool WFillBar3D::ToggleFlag()
{
    mToggled = !mToggled;
    return mToggled;
}

void WFillBar3D::SetSize(float width, float height)
{
    SetHalfWidth(width);
    SetHalfHeight(height);
}

void WFillBar3D::SetHalfWidth(float width)
{
    mHalfWidth = width / 2.0f;
}

void WFillBar3D::SetHalfHeight(float height)
{
    mHalfHeight = height / 2.0f;
}

void WFillBar3D::SetDepth(float z)
{
    mDepth = z;
}

void WFillBar3D::SetFlagB(uint8_t flag)
{
    mFlagB = flag;
}

void WFillBar3D::SetGlide(float threshold, float factor)
{
    mGlideThreshold = threshold;
    mGlideFactor = factor;
}

void WFillBar3D::Update()
{
    const float a = mGlideThreshold;
    for (int i = 0; i < mFillCount; ++i)
    {
        Fill& fill = mFills[i];
        const float d = fill.mTarget - fill.mCurrent;
        if (std::fabs(d) < a)
        {
            fill.mCurrent = fill.mTarget;
            continue;
        }
        // With threshold 0.01, factor 3 and a difference of 0.5 this is 0.015, under the floor of
        // 0.2, so the fill moves 0.2 per second: 0.01 in a frame of 0.05 s.
        float step = d * a * mGlideFactor;
        const float least = 20.0f * a;
        if (std::fabs(step) < least)
            step = std::copysign(least, d);
        step *= gFrameDeltaSeconds;
        // Never past the target.
        fill.mCurrent = std::fabs(step) >= std::fabs(d) ? fill.mTarget : fill.mCurrent + step;
    }
}

void WFillBar3D::PopAttributes()
{
    glDisable(GL_COLOR_MATERIAL);
    gRenderState->DisableBlend();
}

WMaterial* WFillBar3D::GetGroupWMaterial(int, int)
{
    return nullptr;
}

void WFillBar3D::DrawGroupByIndex(int group, int part)
{
    // PopAttributes uses the render state without a null check, so the test has to be made here as
    // well as in Draw.
    if (group != 0 || part != 0 || !gRenderState)
        return;
    Draw();
    PopAttributes();
    // Draw and PopAttributes both leave colour material off; it is switched on again for what is
    // drawn next.
    glEnable(GL_COLOR_MATERIAL);
}

void WFillBar3D::DrawRect(float right, uint32_t colour) const
{
    Colour(colour);
    glBegin(GL_QUADS);
    glVertex3f(-mHalfWidth, -mHalfHeight, mDepth);
    glVertex3f(right, -mHalfHeight, mDepth);
    glVertex3f(right, mHalfHeight, mDepth);
    glVertex3f(-mHalfWidth, mHalfHeight, mDepth);
    glEnd();
}

void WFillBar3D::Draw()
{
    if (!gRenderState)
        return;
    glDisable(GL_COLOR_MATERIAL);
    gRenderState->DisableLighting();
    gRenderState->DisableTexturing();
    // All quads lie at the same depth, so a depth written by one could make a strict depth test
    // reject the next.
    gRenderState->DisableDepthWrite();
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0.001f);
    gRenderState->EnableBlend();
    gRenderState->SetBlendFunc(kBlendSourceAlpha, kBlendOneMinusSourceAlpha);

    const float width = 2.0f * mHalfWidth;
    DrawRect(mHalfWidth, mFills[0].mColour);
    // Index order is paint order: later fills cover earlier ones. With half width 0.5 a current
    // value of 0.25 ends at x = -0.25.
    for (int i = 1; i < mFillCount; ++i)
        DrawRect(-mHalfWidth + mFills[i].mCurrent * width, mFills[i].mColour);

    // One quad over the whole bar now records its depth. Its alpha of 1/255 (about 0.004) passes
    // the 0.001 alpha test; an alpha of 0 would be discarded and leave no depth behind.
    gRenderState->EnableDepthWrite();
    DrawRect(mHalfWidth, kDepthPassColour);
    glDisable(GL_ALPHA_TEST);
}
