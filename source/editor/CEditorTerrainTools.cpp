/*
 * Applies brushes to a map's terrain and records which area changed. A height tool walks the cells
 * in a circle, alters their float heights and then passes each result to the working cell, the
 * stored grid and the engine terrain, so these stay in step. Paint works on the display's texture
 * weights instead and does nothing without a display. The changes add up in one dirty rectangle
 * until ClearDirty empties it. The brushes use the target's map unchecked, so it must be set
 * before one runs.
 */
#include "source/editor/CEditorTerrainTools.h"

#include "source/sharedNetwork/CMap.h"

#include "corvalib/Crypto/WRandom.h"
#include "corvalib/Terrain/WTerrain.h"
#include "corvalib/Terrain/WTerrainDisplay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

float gEditorHeights[MAX_MAP_SIZE * MAX_MAP_SIZE];

namespace
{
// A weight byte as a 0 .. 1 value, a hair below 1/255 so that 255 stays just under 1.
constexpr float kWeightScale = 0.00392f;
constexpr int kLayersPerFaction = 12;

// The lower limit keeps height + 127 at 1 or more and the upper one at 254 or less, so the terrain
// byte cannot wrap.
float Clamp(float h)
{
    return std::clamp(h, CEditorTerrainTools::kLowest, CEditorTerrainTools::kHighest);
}

// A draw in [0, 1] from the program's generator, by a multiply: a division here would hold up
// every cell of a brush.
float Uniform(uint32_t draw)
{
    return static_cast<float>(draw) * (1.0f / 4294967295.0f);
}

float Uniform()
{
    return Uniform(RandomInt());
}
} // namespace

template <typename VisitColumn>
void CEditorTerrainTools::ForBrushColumns(int cx, int cy, float radius, bool markVisited, VisitColumn visitColumn)
{
    // Written as a negated comparison so that a NaN radius is turned away along with negative
    // ones.
    if (!(radius >= 0.0f))
        return;
    // Only the square around the circle can hold cells within reach.
    const int reach = static_cast<int>(std::ceil(std::min(radius, static_cast<float>(2 * MAX_MAP_SIZE))));
    const int lowX = std::max(0, cx - reach);
    const int lowY = std::max(0, cy - reach);
    // Limited by the map and by MAX_MAP_SIZE, since y also indexes the fixed distances array
    // below.
    const int highX = std::min({mTarget.mMap->GetSizeX() - 1, MAX_MAP_SIZE - 1, cx + reach});
    const int highY = std::min({mTarget.mMap->GetSizeY() - 1, MAX_MAP_SIZE - 1, cy + reach});
    // Starts inside out, so the first visited column sets all four sides; a highest x still at -1
    // means that no cell was in reach.
    int visited[4] = {highX + 1, highY + 1, -1, -1};
    float distances[MAX_MAP_SIZE];
    for (int x = lowX; x <= highX; ++x)
    {
        const float dx = static_cast<float>(x - cx);
        for (int y = lowY; y <= highY; ++y)
        {
            const float dy = static_cast<float>(y - cy);
            distances[y] = std::sqrt(dx * dx + dy * dy);
        }
        // The distance grows with |y - cy|, so a column's cells within reach are one run.
        int firstY = lowY;
        // With radius 2 and a column one cell off the centre, a cell one row away lies at 1.41 and
        // counts, while one two rows away lies at 2.24 and does not; the run is cy - 1 .. cy + 1.
        while (firstY <= highY && !(distances[firstY] <= radius))
            ++firstY;
        if (firstY > highY)
            continue;
        int lastY = highY;
        // Needs no lower bound: firstY is known to be within reach, so the loop stops there at the
        // latest.
        while (!(distances[lastY] <= radius))
            --lastY;
        visitColumn(x, firstY, lastY, distances);
        visited[0] = std::min(visited[0], x);
        visited[1] = std::min(visited[1], firstY);
        visited[2] = std::max(visited[2], x);
        visited[3] = std::max(visited[3], lastY);
    }
    if (markVisited && visited[2] >= 0)
    {
        MarkDirty(visited[0], visited[1]);
        MarkDirty(visited[2], visited[3]);
    }
}

template <typename Visit>
void CEditorTerrainTools::ForBrush(int cx, int cy, float radius, bool markVisited, Visit visit)
{
    ForBrushColumns(cx, cy, radius, markVisited, [&](int x, int firstY, int lastY, const float* distances) {
        // A column's cells lie side by side in both grids.
        MapCell* cells = mTarget.mMap->GetCell(x, 0);
        MapCell* stored = mTarget.mMap->GetCellAt(x, 0);
        for (int y = firstY; y <= lastY; ++y)
            visit(x, y, distances[y], cells[y], stored[y]);
    });
}

void CEditorTerrainTools::StoreColumn(int x, int firstY, int lastY)
{
    MapCell* cells = mTarget.mMap->GetCell(x, 0);
    MapCell* stored = mTarget.mMap->GetCellAt(x, 0);
    const float* heights = &Height(x, 0);
    for (int y = firstY; y <= lastY; ++y)
    {
        // Going through int drops the fraction: -3.7 becomes -3, and the terrain then gets 124.
        // The float itself stays as it was, so the next small step builds on -3.7.
        const auto height = static_cast<int8_t>(static_cast<int>(heights[y]));
        stored[y] = cells[y];
        stored[y].mHeight = height;
        cells[y].mHeight = height;
    }
    if (WTerrain* terrain = mTarget.mTerrain)
    {
        uint8_t bytes[MAX_MAP_SIZE];
        for (int y = firstY; y <= lastY; ++y)
            bytes[y] = static_cast<uint8_t>(cells[y].mHeight + 127);
        // The bytes are filled at their own y, so the pointer is moved to firstY, the first one
        // set.
        terrain->SetHeights(x, firstY, lastY, bytes + firstY);
    }
}

void CEditorTerrainTools::WriteBack(int x, int y)
{
    // Smooth can reach neighbours beyond the edge of a map smaller than the height array; there is
    // no cell there to store or mark.
    if (!mTarget.mMap->GetCell(x, y))
        return;
    StoreColumn(x, y, y);
    MarkDirty(x, y);
}

void CEditorTerrainTools::MarkDirty(int x, int y)
{
    mDirty = true;
    mDirtyRect[0] = std::min(mDirtyRect[0], x);
    mDirtyRect[1] = std::min(mDirtyRect[1], y);
    mDirtyRect[2] = std::max(mDirtyRect[2], x);
    mDirtyRect[3] = std::max(mDirtyRect[3], y);
}

void CEditorTerrainTools::GetDirtyRect(int* outRect) const
{
    std::copy(mDirtyRect, mDirtyRect + 4, outRect);
}

void CEditorTerrainTools::ClearDirty()
{
    mDirty = false;
    // The lows start at the map's size and the highs at 0, so the first MarkDirty(10, 12) on a 64
    // by 64 map gives exactly 10, 12, 10, 12.
    mDirtyRect[0] = mTarget.mMap ? mTarget.mMap->GetSizeX() : MAX_MAP_SIZE;
    mDirtyRect[1] = mTarget.mMap ? mTarget.mMap->GetSizeY() : MAX_MAP_SIZE;
    mDirtyRect[2] = 0;
    mDirtyRect[3] = 0;
}

void CEditorTerrainTools::MarkAllDirty()
{
    if (!mTarget.mMap)
        return;
    MarkDirty(0, 0);
    MarkDirty(mTarget.mMap->GetSizeX() - 1, mTarget.mMap->GetSizeY() - 1);
}

void CEditorTerrainTools::Raise(int cx, int cy, float radius, float strength)
{
    // Heights first, then the cells: the byte stores of the cells would otherwise hold up the
    // float work of every cell.
    ForBrushColumns(cx, cy, radius, true, [&](int x, int firstY, int lastY, const float* distances) {
        uint32_t draws[MAX_MAP_SIZE];
        // Draws one number per cell of the run, indexed from 0 like the shifted heights and reach
        // pointers below. The square root there never sees a negative value, because the run holds
        // only cells with a distance up to radius. With radius 4 and strength 0.5 the centre gains
        // 1, give or take 0.25; a cell right on the rim gets the random part alone.
        RandomInts(draws, lastY - firstY + 1);
        float* heights = &Height(x, firstY);
        const float* reach = distances + firstY;
        for (int i = 0; i <= lastY - firstY; ++i)
            heights[i] = Clamp(heights[i] + (Uniform(draws[i]) * 0.5f - 0.25f) + std::sqrt(radius - reach[i]) * strength);
        StoreColumn(x, firstY, lastY);
    });
}

void CEditorTerrainTools::Level(int cx, int cy, float radius, float target, float frameSeconds)
{
    ForBrushColumns(cx, cy, radius, true, [&](int x, int firstY, int lastY, const float* distances) {
        for (int y = firstY; y <= lastY; ++y)
        {
            float& h = Height(x, y);
            // A step longer than the distance would overshoot and, with wide brushes, swing
            // further out every frame.
            const float step = std::min(1.0f, frameSeconds * 2.0f * (radius - distances[y]));
            // At the centre of a radius 5 brush with a frame of 0.02 s the step is 0.2, a fifth of
            // the way to target. With radius 30 it would be 1.2, so the cap puts the height right
            // on target.
            h = Clamp(h + (target - h) * step);
        }
        StoreColumn(x, firstY, lastY);
    });
}

void CEditorTerrainTools::Noise(int cx, int cy, float radius, float amplitude)
{
    ForBrushColumns(cx, cy, radius, true, [&](int x, int firstY, int lastY, const float*) {
        for (int y = firstY; y <= lastY; ++y)
        {
            float& h = Height(x, y);
            // With amplitude 3, a draw of 0.25 changes the height by -3 + 1.5 = -1.5.
            h = Clamp(h - amplitude + Uniform() * 2.0f * amplitude);
        }
        StoreColumn(x, firstY, lastY);
    });
}

void CEditorTerrainTools::Smooth(int cx, int cy, float radius, float factor)
{
    static constexpr int kNeighbours[8][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, -1}, {-1, 0}, {0, -1}, {1, -1}};
    // The brush is not marked as visited because the cells that change are the neighbours, which
    // can lie one cell outside it; WriteBack marks each of them. Heights change in place, so a
    // cell pulled earlier passes its new height on when its own turn comes, and the result depends
    // on the visiting order.
    ForBrush(cx, cy, radius, false, [&](int x, int y, float, MapCell&, MapCell&) {
        const float b = Height(x, y);
        for (const auto& offset : kNeighbours)
        {
            const int nx = x + offset[0];
            const int ny = y + offset[1];
            if (nx < 0 || ny < 0 || nx >= MAX_MAP_SIZE || ny >= MAX_MAP_SIZE)
                continue;
            float& n = Height(nx, ny);
            // With factor 0.5, a neighbour at 20 beside a cell at 10 moves by 10 · 0.25 to 17.5.
            n = Clamp(n - (n - b) * factor * factor);
            WriteBack(nx, ny);
        }
    });
}

void CEditorTerrainTools::Paint(int cx, int cy, float radius, int layer, int faction)
{
    WTerrainDisplay* display = mTarget.mDisplay;
    // A zero radius must stop here, as the blend below divides by it.
    if (!display || radius <= 0.0f || layer < 0 || layer >= display->GetTextureCount())
        return;
    // Each faction has a block of 12 display layers, and the ones kept in the cells start at the
    // third: for faction 1 that is layer 14.
    const int firstStored = faction * kLayersPerFaction + 2;
    ForBrush(cx, cy, radius, true, [&](int x, int y, float d, MapCell& cell, MapCell& stored) {
        const float g = (1.0f - d / radius) * 0.2f;
        const float l = display->GetTextureWeight(x, y, layer) * kWeightScale;
        const float m = 1.0f - g;
        // A faint layer is raised by g, a stronger one is divided by m. At the centre g is 0.2, so
        // 0.1 becomes 0.3 and 0.5 becomes 0.5 / 0.8 = 0.625. As g is at most 0.2, m stays near 0.8
        // or above and the division is sound.
        const float o = std::clamp(g > l ? g + l : l / m, 0.0f, 1.0f);
        // Layers above are scaled by the same m, while those below keep their weights. Weights are
        // read as bytes but set as 0 .. 1 values, hence the scale.
        for (int above = layer + 1; above < display->GetTextureCount(); ++above)
            display->SetTextureWeight(x, y, above, m * (display->GetTextureWeight(x, y, above) * kWeightScale));
        for (int k = 0; k < kMapTextureCount; ++k)
            cell.mTextureWeights[k] = display->GetTextureWeight(x, y, firstStored + k);
        stored = cell;
        display->SetTextureWeight(x, y, layer, o);
    });
}

std::string CEditorTerrainTools::TileInfoText(int x, int y, int faction) const
{
    const MapCell* cell = mTarget.mMap ? mTarget.mMap->GetCell(x, y) : nullptr;
    if (!cell)
        return {};
    char line[160];
    // The flags byte packs rotation in bits 0 .. 2, faction in bits 3 .. 5 and collision in bit 7:
    // 138 shows rotation 2, faction 1 and collision 1.
    std::snprintf(line, sizeof(line),
                  "Coords:\t\t%d, %d\nHeight:\t\t%d\nType:\t\t%d\nFaction:\t\t%d\nCollision:\t\t%d\nRotation:\t\t%d\n", x, y,
                  cell->mHeight, cell->mBuilding, (cell->mFlags >> 3) & 7, (cell->mFlags >> 7) & 1, cell->mFlags & 7);
    std::string text = line;
    // Line i shows layer faction · 12 + 1 + i and, beside it, the cell byte that stores it (the
    // base layer has none: 255).
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(cell);
    for (int i = 0; i <= kMapTextureCount; ++i)
    {
        const int weight =
            mTarget.mDisplay ? mTarget.mDisplay->GetTextureWeight(x, y, faction * kLayersPerFaction + 1 + i) : 0;
        std::snprintf(line, sizeof(line), "[%d] %d (%d)\n", i, weight, i == 0 ? 255 : bytes[3 + i]);
        text += line;
    }
    return text;
}
