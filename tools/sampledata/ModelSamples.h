#pragma once
// The models folder of the sample data set, from data/models/models.txt: a textured cube and a
// two-group sphere (one group translucent) as .glb with .spa textures, and a skinned two-bone
// tube (.wme, one group of two parts) with its skeleton (.whe).

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Each file with the path the game loads it from; empty, with the reason in `outError`, when the
// source cannot be read or holds a bad value.
std::vector<std::pair<std::string, std::vector<uint8_t>>> ModelFiles(const std::string& sourceFolder,
                                                                     std::string& outError);
