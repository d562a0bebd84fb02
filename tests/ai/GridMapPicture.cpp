/*
 * Builds a map from text rows by opening each cell and then blocking it for one or both movement
 * classes.
 */
#include "tests/ai/GridMapPicture.h"

#include <gtest/gtest.h>

std::unique_ptr<CMap> MakeGridMap(const std::vector<std::string_view>& rows)
{
    auto map = std::make_unique<CMap>();
    const int height = static_cast<int>(rows.size());
    const int width = height == 0 ? 0 : static_cast<int>(rows[0].size());
    EXPECT_TRUE(map->SetSize(width, height, 0));
    for (int y = 0; y < height; ++y)
    {
        EXPECT_EQ(static_cast<int>(rows[y].size()), width) << "row " << y;
        // The second bound keeps a row shorter than the first from being read past its end; the
        // expectation above reports it.
        for (int x = 0; x < width && x < static_cast<int>(rows[y].size()); ++x)
        {
            map->ClearCell(x, y, true);
            if (rows[y][x] == '#' || rows[y][x] == '~')
                map->SetCellBlocked(x, y, false, 1);
            if (rows[y][x] == '#')
                map->SetCellBlocked(x, y, true, 1);
        }
    }
    return map;
}
