#pragma once
// A point on the battle ground as scripts see it (world units). Unit scripts get either a copy
// that Lua owns (a completed location pick) or a view of a unit's live position.

struct WVector2D
{
    float x = 0.0f;
    float y = 0.0f;
};
static_assert(sizeof(WVector2D) == 2 * sizeof(float), "a WVector2D is two packed floats");
