/*
 * Takes time and pauses from the steady clock and the thread library, unless SetPatcherClock has
 * put in replacements, which both calls look for first.
 */
#include "updater/PatcherClock.h"

#include "updater/PatcherState.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace
{
std::function<uint32_t()> gTickCountOverride;
std::function<void(uint32_t)> gSleepOverride;
} // namespace

uint32_t PatcherTickCount()
{
    if (gTickCountOverride)
    {
        return gTickCountOverride();
    }
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    // Cutting to 32 bits wraps after about 49.7 days; an unsigned difference of two ticks stays
    // right across one wrap.
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

void PatcherSleep(uint32_t milliseconds)
{
    if (gSleepOverride)
    {
        gSleepOverride(milliseconds);
        return;
    }
    // In slices, so closing the dialog does not wait out the whole pause.
    constexpr uint32_t kSliceMs = 20;
    // A pause of 50 ms sleeps 20, 20 and 10; gAbort is looked at before each slice, so at most one
    // slice runs on after it is set.
    for (uint32_t slept = 0; slept < milliseconds && !gAbort.load(); slept += kSliceMs)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(kSliceMs, milliseconds - slept)));
    }
}

void SetPatcherClock(std::function<uint32_t()> tickCount, std::function<void(uint32_t)> sleep)
{
    gTickCountOverride = std::move(tickCount);
    gSleepOverride = std::move(sleep);
}
