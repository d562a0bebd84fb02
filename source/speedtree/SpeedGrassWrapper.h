#pragma once
// The grass layer of the terrain display: heights from the engine terrain; the colour callback
// checks that the terrain displays exist and gives white.

#include "source/speedtree/CGrassLayer.h"

class SpeedGrassWrapper : public CGrassLayer
{
public:
    // Logs "ASRT: '%s', %s line %d\n" for each of gTerrain, gTerrainDisp, gTerrainDisplay that
    // is missing; both colours become (1, 1, 1); returns 1.
    float ComputeColour(float x, float y, const float* normal, float* outTopColour, float* outBottomColour) override;
    // gTerrain's height at (x, y); 0 without a terrain.
    float ComputeHeight(float x, float y, const float* normal) override;
};
