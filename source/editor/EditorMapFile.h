#pragma once
// The editor's battle map files: the bytes of the map the editor holds, and the two places a
// named map is saved to. The game's CMap::LoadMap reads the same layout (little-endian, packed):
//   u16 W, u16 H          the extents, margins included
//   11 bytes per cell     row after row (y outer, x inner): signed height, ten texture weights
//   u16 B, 6 bytes each   building records: u8 type, u8 flags, s16 anchor x, s16 anchor y
//   u16 D, 8 bytes each   MapDoodad records as held
//   u16 R, 12 bytes each  MapArea records as held
//   six zero bytes
// so a map is 16 + 11·W·H + 6·B + 8·D + 12·R bytes.

#include "source/sharedNetwork/BuildingInfo.h"
#include "source/sharedNetwork/MapRecords.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class CMap;

// The game's reader takes the three record counts as signed 16-bit values.
constexpr size_t kEditorMapMaxRecords = 32767;
// Where saved maps are listed and loaded from, below the working folder.
constexpr const char* kEditorMapFolder = "rip/maps/";
// The folder of the second copy, which the game's map list names.
constexpr const char* kEditorMapCopyFolder = "maps/";

// The file of the map: the cells from the map's working grid over its extents, then the records.
// False (nothing in outBytes, outReason says why) when a count passes kEditorMapMaxRecords.
bool EditorBuildMapFile(const CMap& map, std::span<const BuildingInfo> buildings, std::span<const MapDoodad> doodads,
                        std::span<const MapArea> regions, std::vector<uint8_t>& outBytes, std::string& outReason);

// Whether a map name may name a file: not empty, not absolute, no "..".
bool EditorIsSafeMapName(std::string_view name);
// The two files a map name is saved to, its extension replaced: "rip/maps/NAME.m2a" and
// "maps/NAME.m2b". False for a name EditorIsSafeMapName refuses.
bool EditorMapSavePaths(std::string_view name, std::string& outFirst, std::string& outSecond);
// The editor's name of a map the game's map list names (a file below "rip/"): the list's "maps/"
// folder is the editor's own map folder, so it goes; any other name is kept.
std::string EditorMapNameFromListName(std::string_view listName);
// The file a map name is loaded from: "rip/maps/NAME", with ".m2a" added when the name has no
// extension. False for a name EditorIsSafeMapName refuses.
bool EditorMapLoadPath(std::string_view name, std::string& outPath);
