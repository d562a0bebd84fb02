#pragma once
// Where buildings and doodads stand in the world (world units; a cell is 1000, a height step 75,
// a doodad position step 500), read from gMap when there is one.

#include <cstdint>

struct DoodadType;

// The cell holding a half-cell coordinate: arithmetic halving, so −1 gives −1.
inline int HalfCellToCell(int halfCells)
{
    return halfCells >> 1;
}

// The centre of a building of footprint n anchored at cell (x, y), its z from the anchor cell's
// height and lowered halfway towards any footprint corner whose ground lies below it.
void GetBuildingWorldPosition(int x, int y, int n, float* outPoint);
// The point of a doodad at half-cell (x, y): a whole-cell type stands on its cell at the cell's
// height, any other on the terrain at its own point. Asserts "dInfo != NULL" (output untouched).
void GetDoodadWorldPosition(int x, int y, const DoodadType* dInfo, float* outPoint);

// Triggers an effect event at a point of a graphic: the point offset (graphic space) turned by
// `transform` (4 × 4, the arrangement of WMatrixMath) plus `position`, with the intensity as the
// event's first value. The point is also written to outPoint when given.
void TriggerEventEffectAt(int16_t event, int32_t intensity, const float* pointOffset, const float* transform,
                          const float* position, float* outPoint = nullptr);

class WGameObject;
// A point given relative to a model (turned with the model's orientation) as a world point.
void ModelPointToWorld(const WGameObject& model, const float* local, float* outWorld);
