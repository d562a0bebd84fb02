#pragma once
// The building types the editor's tests and fuzz target place: twelve types named like the real
// structures, in table order 'Temp', then the structure codes Tab steps through ('Sthd' .. 'SQry'),
// full hit points 100; 'Keep' (2) and 'GdMn' (9) stand on 2 × 2 cells, the others on one.

#include "tools/writers/BuildingListWriter.h"

#include <cstdint>
#include <iterator>

inline bool WriteEditorBuildingTypes(const char* path = "buildings/building_list.slb")
{
    constexpr uint32_t kCodes[] = {'Temp', 'Sthd', 'Keep', 'Tmpl', 'Pign', 'WStr',
                                   'WDig', 'WCnr', 'GHs1', 'GdMn', 'LMil', 'SQry'};
    BuildingListWriter writer;
    for (size_t type = 0; type < std::size(kCodes); ++type)
    {
        BuildingWriterType info;
        info.Values().typeId = kCodes[type];
        writer.AddType(info);
        BuildingStats stats{};
        stats.id = kCodes[type];
        stats.fullHitPoints = 100;
        stats.footprint = (type == 2 || type == 9) ? 2 : 1;
        writer.AddStats(stats);
    }
    return writer.Save(path);
}
