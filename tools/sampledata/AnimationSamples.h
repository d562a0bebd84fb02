#pragma once
// The animations of the sample data set: .wam animations, .whe skeletons and animation lists
// from data/models/animations.txt (its head comment describes the sections).

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Each file with the path the game loads it from; empty, with the reason in `outError`, when
// the source cannot be read or holds a bad value.
std::vector<std::pair<std::string, std::vector<uint8_t>>> AnimationFiles(const std::string& sourceFolder,
                                                                         std::string& outError);
