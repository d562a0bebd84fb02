#pragma once
// The domain mode's sample files: a hilly map for every sample home city (with reserved building
// spots of types 8, 9, 10 and 32 and a few doodads), the list of the domain's event mapsets with
// its mapset, the three overlay images of placement and selection, and the layouts of the tips
// the domain and its HUD show.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class MapFileWriter;

// The OK button of the domain's tip layouts.
constexpr int32_t kTipOkButtonId = 'tpok';

// The map of sample city `city` (0 or 1) of faction index `faction` (0 to 5).
MapFileWriter DomainCityMap(int faction, int city);

std::vector<std::pair<std::string, std::vector<uint8_t>>> DomainSampleFiles();
