#pragma once
// The troops of the sample data set: the troop graphics tables (every sample card's type, the
// fallback type 45 and the boss types), the troop models at two levels of detail, the missile
// models, the troop pictures and the projectile values table (empty: the game reads no field
// of it).

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Each file with the path the game loads it from.
std::vector<std::pair<std::string, std::vector<uint8_t>>> TroopSampleFiles();

// The packed red, green and blue of the ground of a troop type's picture (its own colour).
uint32_t TroopPictureGround(uint32_t type);
