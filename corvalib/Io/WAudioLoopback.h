#pragma once
// The audio system's test seam: WAudio::Init opens OpenAL Soft's loopback device
// (ALC_SOFT_loopback) instead of a sound card, and nothing is heard until the caller renders.
// The output is interleaved stereo 32-bit float at the chosen rate; time in the mix advances
// only by the frames rendered, so tests that render between WAudio::Update calls are exact and
// need no sound card. Main thread only.

#include <cstdint>

class WAudioLoopback
{
public:
    WAudioLoopback() = delete;

    // Takes effect at the next WAudio::Init. False when the OpenAL library lacks the extension.
    static bool Enable(int32_t frequency);
    static void Disable();
    static bool IsEnabled();
    static int32_t GetFrequency();

    // Mixes `frames` stereo frames (2 x frames floats) into `out`. False, with `out` untouched,
    // when the loopback device is not open.
    static bool Render(float* out, int32_t frames);
};
