/*
 * Derives a placed tree's rotation terms from its angle and its draw levels, alphas and billboard
 * fade from the model's answer for one level-of-detail value.
 */
#include "source/speedtree/SForestInstance.h"

#include "source/speedtree/CSpeedTreeWrapper.h"

#include <cmath>

namespace
{
constexpr float kTwoPi = 6.2831853f;

// 255 is taken by kNoLevel, so 254 is the highest real level; -1 and 300 both become 255 instead
// of wrapping.
uint8_t LevelByte(int level)
{
    return level < 0 || level > 254 ? SForestInstance::kNoLevel : static_cast<uint8_t>(level);
}
} // namespace

void SForestInstance::SetRotation(float radians)
{
    float angle = radians;
    if (angle < 0.0f)
    {
        // fmod keeps the sign, hence the added turn: -7 gives -0.717, then 5.566.
        angle = std::fmod(angle, kTwoPi) + kTwoPi;
        // fmod of a whole turn leaves 0, which the sum turns into 2 pi.
        if (angle >= kTwoPi)
            angle -= kTwoPi;
    }
    mRotation = angle;
    mRotationTerms[0] = std::sin(angle);
    mRotationTerms[1] = std::cos(angle);
    mRotationTerms[2] = -std::sin(angle);
    mRotationTerms[3] = 0.0f;
}

void SForestInstance::SetLevelOfDetail(float x)
{
    mLevelOfDetail = x;
    if (x <= 0.0f || !mModel)
    {
        if (x <= 0.0f)
        {
            mBillboardShown = true;
            mBillboardFade = 1.0f;
        }
        // With x above 0 but no model, only mLevelOfDetail has changed.
        return;
    }
    CSpeedTreeRT::SLodValues values;
    mModel->GetLodValues(values, x);
    mBranchLevel = LevelByte(values.mBranchLevel);
    mBranchAlpha = values.mBranchAlpha;
    mFrondLevel = LevelByte(values.mFrondLevel);
    mFrondAlpha = values.mFrondAlpha;
    for (int i = 0; i < 2; ++i)
    {
        mLeafLevels[i] = LevelByte(values.mLeafLevels[i]);
        mLeafAlphas[i] = values.mLeafAlphas[i];
    }
    mBillboardFade = values.mBillboardFade;
    mBillboardShown = values.mBillboardFade > 0.0f;
}
