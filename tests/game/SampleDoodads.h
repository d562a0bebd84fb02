#pragma once
// The doodad list the doodad tests load: a tree for factions 1 and 4, a whole-cell rock of
// footprint 2 for every faction, and a banner for faction 2 only (types 0, 1 and 2).

#include "tools/writers/DoodadListWriter.h"

inline constexpr const char* kSampleDoodadListFile = "doodads/doodad_list.slb";

inline DoodadListWriter SampleDoodadList()
{
    DoodadListWriter writer;
    DoodadWriterType tree;
    tree.mId = 'Tree';
    tree.mVariants[0] = {0x01, 0, "models/tree.wme", ""};
    tree.mVariants[1] = {0x04, 7, "models/tree_dark.wme", "bark"};
    writer.AddType(tree);
    DoodadWriterType rock;
    rock.mId = 'Rock';
    rock.mWholeCell = true;
    rock.mFootprint = 2;
    rock.mVariants[0] = {0xFF, 0, "models/rock.wme", ""};
    writer.AddType(rock);
    DoodadWriterType banner;
    banner.mId = 'Banr';
    banner.mVariants[3] = {0x02, 0, "models/banner.wme", ""};
    writer.AddType(banner);
    return writer;
}
