#pragma once
// The terrain folder of the sample data set: the ground texture (a DDS drawn from
// data/terrain/ground.txt) and the default model effect (data/terrain/default.fx as it stands).

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Each file with the path the game loads it from; empty, with the reason in `outError`, when a
// source cannot be read or holds a bad value.
std::vector<std::pair<std::string, std::vector<uint8_t>>> TerrainFiles(const std::string& sourceFolder,
                                                                       std::string& outError);

// The checker image the ground texture is made from: RGBA rows, `size` pixels a side, squares of
// `check` pixels starting with colour1 (0xRRGGBB) at the top left.
std::vector<uint8_t> GroundCheckerImage(int size, int check, uint32_t colour1, uint32_t colour2);
