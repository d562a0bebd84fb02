#pragma once
// The nation screens' sample data: the layouts of the nation list and its rows, the creation
// screen and the city, god and flag screens; the 2D and 3D flag swap images and the palette
// (uncompressed, so colours can be picked), the faction flags and icons, the city icons, the god
// story file; and the two home cities a faction that the map list gains.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class MapListWriter;
class ScreenTableWriter;

// Map ids of the sample home cities: faction index f has kFirstCityId + 2f and + 2f + 1.
constexpr uint32_t kFirstCityId = 1001;

// The nation screens' codes to their layouts.
void AddNationScreens(ScreenTableWriter& screens);
// Two home cities for each faction, with their icons.
void AddNationCities(MapListWriter& maps);

// Every file above with the path the game loads it from.
std::vector<std::pair<std::string, std::vector<uint8_t>>> NationFiles();
