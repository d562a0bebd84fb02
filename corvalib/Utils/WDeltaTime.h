#pragma once
// The frame clock: how long the last frame took, smoothed, and the frame-rate factor derived
// from it. Updated once a frame on the main thread by the application's Update.
//
// Ticks are sixtieths of a second. The clock reads a performance counter through one
// function, a monotonic clock by default (nanoseconds, frequency 1e9); tests set their own.

#include <cstdint>

extern int64_t gFrequency;              // counter units per second; read by InitFrameTime
extern float gFrameTicks;               // smoothed frame time in ticks (1 before the first frame)
extern float gRealDeltaSeconds;         // gFrameTicks / 60 (1/60 before the first frame)
extern float gFrameDeltaSeconds;        // gRealDeltaSeconds x gTimeScale; what most code reads
extern float gDeltaTime;                // gRealDeltaSeconds x gDeltaTimeScale (1 before the first frame)
extern float gTimeScale;                // 1; nothing changes it
extern float gDeltaTimeScale;           // 1; nothing changes it
extern float gFramesPerSecond;          // 60 / raw ticks of the last frame
extern float gAverageFramesPerSecond;   // over about the last five seconds
extern float gPerformanceScale;         // smoothed frame-rate factor, 0.1 to 2 (1 at start)

using WFrameClockFn = int64_t (*)();

// Replaces the counter and its frequency (units per second); call InitFrameTime next, which
// takes the frequency and the first reading. Null or a frequency of 0 brings back the
// monotonic clock.
void SetFrameClock(WFrameClockFn counter, int64_t frequency);

// Resets the globals above (gPerformanceScale aside) and the smoothing history, reads the
// frequency and the counter; the first UpdateFrameTime measures from here.
void InitFrameTime();
// The per-frame step: measures the frame, updates the rates and the smoothed delta.
// A frame longer than one second reuses the previous frame's ticks; the smoothed delta is at
// most 15 ticks (a quarter of a second).
void UpdateFrameTime();
// The sum of all smoothed deltas since InitFrameTime, in seconds.
double GetElapsedSeconds();

// The factor a frame rate gives: rate / 30 below 30, 1 from 30 to 60, rate / 60 above;
// clamped to [0.1, 2].
float PerformanceFactor(float framesPerSecond);
// Once a frame after UpdateFrameTime: folds PerformanceFactor(gFramesPerSecond) into the mean
// of the last 60 factors and moves gPerformanceScale to that mean. A move in the direction of
// the last accepted move is taken at once; a move against it is taken only after it has
// lasted 3 seconds (counted in gFrameDeltaSeconds). At start the direction is down.
void UpdatePerformanceScale();
// Tests only: forgets the 60-factor window and the hysteresis; gPerformanceScale = 1.
void ResetPerformanceScaleForTest();
