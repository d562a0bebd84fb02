#pragma once
// The world display's tables in the sample data set: the terrain table ("terrain/terrain.slb")
// with one flat-coloured texture per record, the territory border images, and the sky table
// ("general/skybox.slb") with one entry per faction.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Each file with the path the game loads it from.
std::vector<std::pair<std::string, std::vector<uint8_t>>> WorldTableFiles();

// The flat colour (0xRRGGBB) of terrain record `index`; no two records share one.
uint32_t SampleTerrainColour(int index);
