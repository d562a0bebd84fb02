#pragma once
// The forests' part of the sample data set, from data/trees/trees.txt: tree files with their bark
// maps, the composite maps, the wind file, grass blade images, the tree effects (data/trees/*.fx
// as they stand), the forest ground texture and the generator tables.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Each file with the path the game loads it from; empty, with the reason in `outError`, when a
// source cannot be read or holds a bad value.
std::vector<std::pair<std::string, std::vector<uint8_t>>> TreeFiles(const std::string& sourceFolder,
                                                                    std::string& outError);

// A blade image: RGBA rows, `side` pixels a side, the colour (0xRRGGBB) inside a blade that
// tapers from the bottom row to a point at the top, alpha 0 outside.
std::vector<uint8_t> GrassBladeImage(int side, uint32_t colour);
