#include "corvalib/Graphics/WGraphicSeam.h"

// No root graphic can exist before the graphics do: nothing to draw, track or hit.

void RenderGraphicRoot()
{
}

void TrackRootMouse(float, float)
{
}

void ResetMousePosition()
{
}

bool DispatchMouseDown(int, float, float)
{
    return false;
}

bool DispatchMouseUp(int, float, float)
{
    return false;
}

bool DispatchMouseDoubleClick(int, float, float)
{
    return false;
}
