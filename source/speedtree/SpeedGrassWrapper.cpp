/*
 * Answers the grass layer's questions about a point: the height comes from the terrain, while the
 * colour is white whatever the position or normal.
 */
#include "source/speedtree/SpeedGrassWrapper.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Terrain/WTerrain.h"
#include "corvalib/Terrain/WTerrainDisplay.h"
#include "source/graphics/CTerrainDisplay.h"

namespace
{
constexpr const char* kSourcePath = "..\\source\\speedtree\\SpeedGrassWrapper";

// Only logs; the caller carries on, so ComputeColour fills both colours even when a display is
// missing.
void Check(bool present, const char* name, int line)
{
    if (!present)
        LogMessage("ASRT: '%s', %s line %d\n", name, kSourcePath, line);
}
} // namespace

float SpeedGrassWrapper::ComputeColour(float, float, const float*, float* outTopColour, float* outBottomColour)
{
    // __LINE__ is passed from here so the log names the failing check.
    Check(gTerrain != nullptr, "gTerrain", __LINE__);
    Check(gTerrainDisp != nullptr, "gTerrainDisp", __LINE__);
    Check(gTerrainDisplay != nullptr, "gTerrainDisplay", __LINE__);
    for (int i = 0; i < 3; ++i)
    {
        outTopColour[i] = 1.0f;
        outBottomColour[i] = 1.0f;
    }
    return 1.0f;
}

float SpeedGrassWrapper::ComputeHeight(float x, float y, const float*)
{
    return gTerrain ? gTerrain->GetHeight(x, y) : 0.0f;
}
