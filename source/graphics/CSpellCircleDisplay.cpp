/*
 * Keeps one decal in a set of the terrain display and passes position, radius, colour and
 * visibility on to it; the terrain display does the drawing. The setters test mDecal, which stays
 * null when the constructor found no terrain display.
 */
#include "source/graphics/CSpellCircleDisplay.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WGraphicUtils.h"
#include "source/graphics/CTerrainDisplay.h"

#include <cstring>

namespace
{
constexpr float kCircleLift = 10.0f;
constexpr float kCellSize = 1000.0f;
constexpr int kWrapClamp = 2;
} // namespace

CSpellCircleDisplay::CSpellCircleDisplay()
{
    if (!gTerrainDisplay)
    {
        LogMessage("Spell circle: no terrain display\n");
        return;
    }
    mImage = WGraphicUtils::LoadImage("characters/selection/spell_circle.spa", kWrapClamp);
    mList = gTerrainDisplay->CreateLineSet(kCircleLift, mImage, 0);
    mDecal = &mList->Add();
}

CSpellCircleDisplay::~CSpellCircleDisplay()
{
    if (mList)
    {
        // The set outlives this object, so it must let go of the image before that is released.
        mList->Clear();
        mList->mTexture = nullptr;
    }
    WGraphicUtils::ReleaseImage(mImage);
}

void CSpellCircleDisplay::SetPosition(const float* point)
{
    if (!mDecal || !point)
        return;
    mDecal->mX = point[0];
    mDecal->mY = point[1];
    mHeight = point[2];
}

void CSpellCircleDisplay::SetRadius(float radius)
{
    // mSize is half the decal's side: radius 3 gives 3000, a square 6000 wide.
    if (mDecal)
        mDecal->mSize = radius * kCellSize;
}

void CSpellCircleDisplay::SetVisible(bool visible)
{
    mVisible = visible ? 1 : 0;
    if (mDecal)
        mDecal->mHidden = visible ? 0 : 1;
}

void CSpellCircleDisplay::SetColor(const uint8_t (&argb)[4])
{
    if (mDecal)
        std::memcpy(mDecal->mColour, argb, sizeof mDecal->mColour);
}
