#include "corvalib/Io/WSound.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Io/WAudioLocal.h"
#include "corvalib/Utils/WDeltaTime.h"

#include <algorithm>
#include <cmath>

namespace
{
// The rate of a fade asked to take no time: it ends in one step whatever the frame time.
constexpr float kInstantFadeRate = 10000.0f;
} // namespace

WSound::WSound()
{
    waudio_local::RegisterSound(this);
}

WSound::~WSound()
{
    waudio_local::ForgetSound(this);
}

uint16_t WSound::GetVolume() const
{
    return mVolume;
}

void WSound::SetLoop(bool loop)
{
    mLoop = loop;
}

void WSound::SetVolumeGroup(uint16_t group)
{
    WASSERT_TEXT(waudio_local::IsValidGroup(group), "volumeGroup >= 0 && volumeGroup < WAUDIO_MAX_VOLUME_GROUPS");
    if (waudio_local::IsValidGroup(group))
        mVolumeGroup = group;
}

void WSound::SetAutoRelease(bool autoRelease)
{
    mAutoRelease = autoRelease;
}

void WSound::FadeOut(float seconds, WFadeEndAction endAction)
{
    if (!IsPlaying())
        return;
    if (!IsFading() && !IsPaused())
        mSavedVolume = mVolume;
    mFadeEndAction = endAction;
    // A rate that rounds to nothing would never end the fade, so a silent sound ends it at once.
    mFadeRate = (seconds > 0.0f && mVolume > 0) ? -(mVolume / seconds) : -kInstantFadeRate;
    mFadeCarry = 0.0f;
}

void WSound::FadeIn(float seconds)
{
    if (!IsPlaying() || IsPaused())
        return;
    mFadeRate = (seconds > 0.0f && mSavedVolume > 0) ? mSavedVolume / seconds : kInstantFadeRate;
    mFadeCarry = 0.0f;
}

void WSound::FadeInFromSilence(float seconds)
{
    mSavedVolume = mVolume;
    SetVolume(0);
    FadeIn(seconds);
}

void WSound::UpdateFade()
{
    if (mFadeRate == 0.0f)
        return;

    const bool instant = std::fabs(mFadeRate) >= kInstantFadeRate;
    if (mFadeRate > 0.0f)
    {
        // A fade-in climbs at least one unit every frame, so it always moves on.
        const int step = instant ? 100 : std::max(1, static_cast<int>(mFadeRate * gFrameDeltaSeconds));
        if (IsPaused())
            Resume();
        const int ceiling = std::min<int>(mSavedVolume, 100);
        const int volume = std::min(static_cast<int>(mVolume) + step, ceiling);
        SetVolume(static_cast<uint16_t>(std::max(volume, 0)));
        if (mVolume >= ceiling)
        {
            mFadeRate = 0.0f;
            mFadeCarry = 0.0f;
        }
        return;
    }

    // Each sound carries the part of a volume unit its fade-out has not applied yet, so several
    // fades at once and slow fades at high frame rates all keep their own pace.
    int step = -100;
    if (!instant)
    {
        mFadeCarry += mFadeRate * gFrameDeltaSeconds;
        step = static_cast<int>(mFadeCarry);
        mFadeCarry -= static_cast<float>(step);
    }
    const int volume = std::max(static_cast<int>(mVolume) + step, 0);
    SetVolume(static_cast<uint16_t>(volume));
    if (mVolume == 0)
    {
        mFadeRate = 0.0f;
        mFadeCarry = 0.0f;
        if (mFadeEndAction == WFadeEndAction::Pause)
            Pause();
        else
            Stop();
    }
}
