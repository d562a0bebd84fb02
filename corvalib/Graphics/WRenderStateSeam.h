#pragma once
// What the window layer needs of the render state until the render state exists: the window
// size it is told at every resize and the viewport it reports back. The render state takes both
// over (its SetScreenSize and viewport field).

// Remembers the window size in pixels; the viewport becomes (0, 0, width, height).
void SetRenderStateScreenSize(int width, int height);
// The viewport size last set; (0, 0) before the first SetRenderStateScreenSize.
void GetRenderStateViewportSize(int* outWidth, int* outHeight);
