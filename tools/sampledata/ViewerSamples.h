#pragma once
// The model viewer's example effects, named by data/viewer/viewer.ini: a particle image and a
// mapset in which any key (event 1005, raised by the viewer's model) raises a burst of sprites
// around the model and a short stream rising from it, in particle system 0 (the model's layer).

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

constexpr const char* kViewerParticleImage = "fx/viewer_spark.spa";
constexpr const char* kViewerMapSet = "fx/em_viewer.slb";

// Each file with the path the game loads it from.
std::vector<std::pair<std::string, std::vector<uint8_t>>> ViewerEffectFiles();
