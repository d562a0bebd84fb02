#pragma once
// The updater's clock: a millisecond tick count and a pause. Tests put in their own so that
// waits (the pause after a failed attempt) and measured times need no real time.

#include <cstdint>
#include <functional>

// Milliseconds since an arbitrary start; wraps like the system's tick count.
uint32_t PatcherTickCount();
// Pauses the calling thread; returns early when the dialog is closing (gAbort).
void PatcherSleep(uint32_t milliseconds);

// Replaces the clock (null restores the real one). Not while a worker runs.
void SetPatcherClock(std::function<uint32_t()> tickCount, std::function<void(uint32_t)> sleep);
