#pragma once
// The attack-line overlay that units and buildings draw while the line-of-sight setting is on:
// one line strip of the world display per shooter, coloured by its shot check.
#include "source/game/CGameSettings.h"
#include "source/graphics/CTerrainDisplay.h"

#include <cstdint>

// Whether the overlay is drawn; off while no settings are loaded.
inline bool LineOfSightShown()
{
    return gGameSettings != nullptr && gGameSettings->mShowLineOfSight;
}

// The strip's colour word (red-green-blue-alpha) for a shot check: blocked, arc clear, line clear.
inline uint32_t LineOfSightColour(int shotCheck)
{
    return shotCheck == 0 ? 0xFFFFu : shotCheck == 1 ? 0xFFFFFFu : 0xFF00FFu;
}

// Empties the strip for new points, to be drawn again.
inline void ResetLineOfSightStrip(DebugLineStrip& strip, int shotCheck)
{
    const uint32_t colour = LineOfSightColour(shotCheck);
    strip.mPoints.clear();
    strip.mDrawn = 0;
    strip.mColour[0] = static_cast<uint8_t>(colour >> 24);
    strip.mColour[1] = static_cast<uint8_t>(colour >> 16);
    strip.mColour[2] = static_cast<uint8_t>(colour >> 8);
}
