// The unit's shot arc and line-of-fire checks, and whether its special ability is ready.
#include "source/ai/CUnitAI.h"

#include "source/sharedNetwork/CMap.h"
#include "source/sharedNetwork/CardDef.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int kCardTypeTrebuchet = 36;
constexpr float kWaterSurface = CMap::kWaterHeight * kMapHeightStep;

// Terrain height at the cell of (x, y); 0 for a point off the grid.
float TerrainAt(const CMap* map, float x, float y)
{
    const MapCell* cell = map != nullptr ? map->GetCell(WorldToCellIndex(x), WorldToCellIndex(y)) : nullptr;
    return cell != nullptr ? static_cast<float>(cell->mHeight) * kMapHeightStep : 0.0f;
}

// Terrain plus obstacle (a ground-blocked building cell's height) at (x, y).
float TopAt(const CMap* map, float x, float y)
{
    float point[3] = {x, y, 0.0f};
    const float obstacle = map != nullptr ? static_cast<float>(map->GetBuildingHeightAt(point)) : 0.0f;
    return TerrainAt(map, x, y) + obstacle * 100.0f;
}

float SnapToCell(float coordinate)
{
    return std::floor(coordinate * 0.001f + 0.5f) * 1000.0f;
}
} // namespace

void CUnitAI::SetArcCurvature()
{
    const float length = (IsRanged() ? mAiStats.attackRange : 5.0f) * 100.0f;
    const float peak = length * (mCard->Type == kCardTypeTrebuchet ? 0.25f : 0.15f);
    mArc.curvature = (mFlatShot || length <= 0.0f) ? 0.0f : -4.0f * peak / (length * length);
}

int CUnitAI::ShotCheck(const float* from, const float* to, UnitShotArc& arc) const
{
    const CMap* map = GetMap();
    const float start = std::max(TerrainAt(map, from[0], from[1]), kWaterSurface) + ShotHeight();

    const float sx = SnapToCell(from[0]);
    const float sy = SnapToCell(from[1]);
    const float ex = SnapToCell(to[0]);
    const float ey = SnapToCell(to[1]);
    const float end = TopAt(map, ex, ey) + to[2];
    const float dx = ex - sx;
    const float dy = ey - sy;
    const float distance = std::sqrt(dx * dx + dy * dy);

    arc.startHeight = start;
    arc.endHeight = end;
    arc.distance = distance;
    arc.curvature = mArc.curvature;
    arc.heightFactor = mArcHeight;
    // Nothing to sample on a zero distance, nor on one a position out of a server message made
    // infinite or not a number.
    if (!(distance > 0.0f) || !std::isfinite(distance))
        return 2;

    const float longer = std::max(std::fabs(dx), std::fabs(dy));
    const float step = 1000.0f * distance / longer;
    const float slope = (end - start) / distance;
    const int samples = static_cast<int>(std::min(distance / step + 0.01f, 1.0e6f));
    bool lineBlocked = false;
    bool arcBlocked = false;
    for (int i = 1; i < samples; ++i)
    {
        const float along = static_cast<float>(i) * step;
        const float x = sx + dx * along / distance;
        const float y = sy + dy * along / distance;
        const float top = TopAt(map, x, y);
        if ((top - start) / along > slope)
            lineBlocked = true;
        if (top > arc.HeightAt(along))
            arcBlocked = true;
    }
    if (!lineBlocked)
        return 2;
    return arcBlocked ? 0 : 1;
}

int CUnitAI::ShotCheckTo(const float* point)
{
    const float from[3] = {mPosition[0], mPosition[1], 0.0f};
    return ShotCheck(from, point, mArc);
}

bool CUnitAI::IsSpecialReady()
{
    // A special script keeps its own cooldown; without one the unit's decides.
    float cooldown = IsSpell() ? mAiStats.cooldown : mSpecialCooldown;
    if (HasSpecialScript())
    {
        float total = 0.0f;
        cooldown = 0.0f;
        GetCooldown(cooldown, total);
    }
    return cooldown <= 0.0f && !mGone && !mLeaving;
}
