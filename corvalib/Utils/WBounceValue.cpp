/*
 * Advances a value by scaled frame time and folds overshoot back at either end, flipping the
 * stored speed so later updates move the other way.
 */
#include "corvalib/Utils/WBounceValue.h"

#include "corvalib/Utils/WDeltaTime.h"

WBounceValue::~WBounceValue() = default;

void WBounceValue::Init(float minimum, float maximum, float speed)
{
    mMinimum = minimum;
    mMaximum = maximum;
    mSpeed = speed;
    mValue = minimum;
}

void WBounceValue::Update()
{
    mValue += gFrameDeltaSeconds * mSpeed * mSpeedScale;
    if (mValue > mMaximum)
    {
        if (mMode == kModeStopAtMaximum)
        {
            mValue = mMaximum;
        }
        else
        {
            // Mirrors the overshoot: with a maximum of 1, a value of 1.2 becomes 0.8.
            mValue = 2.0f * mMaximum - mValue;
            mSpeed = -mSpeed;
            // A step longer than the range could land below the minimum; clamping stops the next
            // check from flipping the speed again.
            if (mValue < mMinimum)
                mValue = mMinimum;
        }
    }
    if (mValue < mMinimum)
    {
        if (mMode == kModeStopAtMinimum)
        {
            mValue = mMinimum;
        }
        else
        {
            mValue = 2.0f * mMinimum - mValue;
            mSpeed = -mSpeed;
            if (mValue > mMaximum)
                mValue = mMaximum;
        }
    }
}

float WBounceValue::GetValue() const
{
    return mValue;
}

void WBounceValue::SetValue(float value)
{
    mValue = value;
}
