// The model's collision marks.

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WMaglob.h"
#include "corvalib/Utils/WPointList.h"

#include <algorithm>
#include <vector>

namespace
{
constexpr int kMaxMarkResolution = 40;

// The cell of one coordinate; a coordinate outside the grid (or not a number) takes the nearest
// edge cell, so a vertex never indexes past the grid.
int MarkCell(float radius, float cellSize, float coordinate, int cells)
{
    // Shifts -radius..radius to 0..cells: with radius 2, cellSize 1 and 4 cells, coordinate 0.5
    // gives 2.5, which truncates to cell 2.
    const float cell = (radius + coordinate) / cellSize;
    // Written as a negation because a comparison with NaN is false, so NaN takes this branch too.
    if (!(cell >= 0.0f))
        return 0;
    // Tested before the conversion, since a float beyond int's range cannot be converted. In the
    // grid above, coordinate 2 gives 4 and becomes cell 3.
    if (cell >= static_cast<float>(cells))
        return cells - 1;
    return static_cast<int>(cell);
}
} // namespace

// Marks each grid cell that holds a vertex of the chosen group (-1 for all groups), then makes one
// point per marked cell, however many vertices fell into it. A model not loaded, an invalid group,
// a resolution below 1 or a radius not above 0 gives a list built from zero points.
void WMaglob::BuildMarks(std::unique_ptr<WPointList>* outList, float resolution, int group)
{
    WASSERT_TEXT(outList != nullptr, "intoMe != NULL");
    if (!outList)
        return;
    WASSERT_TEXT(mLoaded, "mData != NULL");
    // Limited as a float before the conversion: 3.7 gives 3 cells a side, 100 gives 40, NaN gives
    // 0.
    const int cells = resolution >= 1.0f ? static_cast<int>(std::min(resolution, static_cast<float>(kMaxMarkResolution))) : 0;
    const float radius = GetRadius();
    const bool groupValid = group == -1 || CheckGroup(group);
    std::vector<WPointListPoint> points;
    if (mLoaded && groupValid && cells > 0 && radius > 0.0f)
    {
        const float cellSize = 2.0f * radius / static_cast<float>(cells);
        std::vector<uint8_t> marked(static_cast<size_t>(cells) * cells * cells, 0);
        for (int g = 0; g < static_cast<int>(mGroups.size()); ++g)
        {
            if (group != -1 && g != group)
                continue;
            for (const WGlbVertex& vertex : mGroups[static_cast<size_t>(g)].vertices)
            {
                const int x = MarkCell(radius, cellSize, vertex.position[0], cells);
                const int y = MarkCell(radius, cellSize, vertex.position[1], cells);
                const int z = MarkCell(radius, cellSize, vertex.position[2], cells);
                marked[(static_cast<size_t>(x) * cells + y) * cells + z] = 1;
            }
        }
        for (int x = 0; x < cells; ++x)
            for (int y = 0; y < cells; ++y)
                for (int z = 0; z < cells; ++z)
                {
                    if (!marked[(static_cast<size_t>(x) * cells + y) * cells + z])
                        continue;
                    WPointListPoint point;
                    const int index[3] = {x, y, z};
                    for (int k = 0; k < 3; ++k)
                    {
                        // The cell's centre: with radius 2 and 4 cells, index 0 gives 0 - 2 + 0.5
                        // = -1.5.
                        point.position[k] = cellSize * static_cast<float>(index[k]) - radius + cellSize / 2.0f;
                        point.size[k] = cellSize * 7.0f / 6.0f;
                    }
                    points.push_back(point);
                }
    }
    *outList = WPointList::CreateFromPoints(points.data(), static_cast<int>(points.size()));
}
