/*
 * Keeps the window size in two file-level integers and hands it back as the viewport size,
 * skipping null out pointers.
 */
#include "corvalib/Graphics/WRenderStateSeam.h"

namespace
{
int sViewportWidth = 0;
int sViewportHeight = 0;
} // namespace

void SetRenderStateScreenSize(int width, int height)
{
    sViewportWidth = width;
    sViewportHeight = height;
}

void GetRenderStateViewportSize(int* outWidth, int* outHeight)
{
    if (outWidth)
        *outWidth = sViewportWidth;
    if (outHeight)
        *outHeight = sViewportHeight;
}
