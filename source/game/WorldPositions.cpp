/*
 * Turns map coordinates and model-relative offsets into world points. The building and doodad
 * functions read heights from gMap and fall back to a height of 0 without it; x grows with the
 * footprint while y shrinks. The two functions for graphics share one order of work: turn the
 * offset first, then add the position.
 */
#include "source/game/WorldPositions.h"

#include "source/game/DoodadType.h"
#include "source/sharedNetwork/CMap.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Events/WEventMap.h"
#include "corvalib/Structure/WGameObject.h"
#include "corvalib/Utils/WMatrixMath.h"
#include "corvalib/Utils/WQuat.h"

#include <algorithm>
#include <cstring>

namespace
{
float CellHeight(int x, int y)
{
    const MapCell* cell = gMap ? gMap->GetCell(x, y) : nullptr;
    return cell ? kMapHeightStep * static_cast<float>(cell->mHeight) : 0.0f;
}
} // namespace

void GetBuildingWorldPosition(int x, int y, int n, float* outPoint)
{
    // Moves from the anchor cell to the middle of the footprint: n = 1 adds nothing, and n = 2 at
    // cell (3, 4) gives (3500, 3500).
    const float spread = 500.0f * static_cast<float>(n - 1);
    outPoint[0] = 1000.0f * static_cast<float>(x) + spread;
    outPoint[1] = 1000.0f * static_cast<float>(y) - spread;
    outPoint[2] = CellHeight(x, y);
    if (!gMap)
        return;
    const float half = 500.0f * static_cast<float>(n);
    const float corners[4][2] = {{-half, -half}, {half, -half}, {half, half}, {-half, half}};
    for (const auto& corner : corners)
    {
        float ground[3] = {outPoint[0] + corner[0], outPoint[1] + corner[1], 0.0f};
        const float h = gMap->GetHeightAt(ground);
        // Each corner is compared with the z already lowered by the corners before it: from 300,
        // two corners at 100 give 200, then 150.
        if (outPoint[2] > h)
            outPoint[2] = (outPoint[2] + h) / 2.0f;
    }
}

void GetDoodadWorldPosition(int x, int y, const DoodadType* dInfo, float* outPoint)
{
    if (!dInfo)
    {
        LogAssertFailure("dInfo != NULL", __FILE__, __LINE__);
        return;
    }
    const float size = static_cast<float>(dInfo->footprint);
    if (dInfo->IsWholeCell())
    {
        // Halving rounds down, so half-cells 6 and 7 both land on cell 3.
        const int cx = HalfCellToCell(x);
        const int cy = HalfCellToCell(y);
        outPoint[0] = 1000.0f * static_cast<float>(cx) + 500.0f * (size - 1.0f);
        outPoint[1] = 1000.0f * static_cast<float>(cy) - 500.0f * (size - 1.0f);
        outPoint[2] = CellHeight(cx, cy);
        return;
    }
    // Half-cell 7 gives x = 3500 with footprint 1 and 3750 with footprint 2.
    outPoint[0] = 500.0f * static_cast<float>(x) + 250.0f * (size - 1.0f);
    outPoint[1] = 500.0f * static_cast<float>(y) - 250.0f * (size - 1.0f);
    outPoint[2] = 0.0f;
    if (gMap)
        gMap->GetHeightAt(outPoint);
}

void TriggerEventEffectAt(int16_t event, int32_t intensity, const float* pointOffset, const float* transform,
                          const float* position, float* outPoint)
{
    // Works on a copy, so the caller's offset stays as it was.
    float point[3] = {pointOffset[0], pointOffset[1], pointOffset[2]};
    MatrixTransformPoint(transform, point);
    for (int i = 0; i < 3; ++i)
        point[i] += position[i];
    WEventMap::TriggerEvent(event, point, nullptr, intensity, -1);
    if (outPoint)
        std::copy(point, point + 3, outPoint);
}

void ModelPointToWorld(const WGameObject& model, const float* local, float* outWorld)
{
    WQuat orientation;
    model.GetOrientation(orientation);
    float transform[16];
    WQuat::ToMatrix(orientation, transform);
    float position[3];
    model.GetPosition(position);
    // outWorld doubles as the working buffer, so it must not overlap local.
    std::memcpy(outWorld, local, 3 * sizeof(float));
    MatrixTransformPoint(transform, outWorld);
    for (int axis = 0; axis < 3; ++axis)
        outWorld[axis] += position[axis];
}
