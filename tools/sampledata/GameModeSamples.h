#pragma once
// What a game mode loads besides the camera settings: the doodad list (a few doodad types shown
// by the sample models), the floating texts' mapset ("general/em_floaties.slb"), a one-type
// building list and an item list without components.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

constexpr const char* kSampleFloatiesMapSet = "general/em_floaties.slb";
// The event whose map holds the floating-text emitter definition.
constexpr int16_t kFloatingTextEvent = 1;

// Each file with the path the game loads it from.
std::vector<std::pair<std::string, std::vector<uint8_t>>> GameModeFiles();
