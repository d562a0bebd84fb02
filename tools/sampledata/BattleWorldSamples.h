#pragma once
// What the battle draws and plays on its map besides the troops: the ground arrow of the
// direction and order markers ("flags/direction.spa"), the spell's target ring
// ("characters/selection/spell_circle.spa"), and the sound event sets the battle loads for each
// faction in play ("audio/effects/<faction>/em_audio_*.slb", quiet; the card screen's files
// hold the spell sets it preloads). The order flags' models are sample models
// (data/models/models.txt).

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Each file with the path the game loads it from.
std::vector<std::pair<std::string, std::vector<uint8_t>>> BattleWorldFiles();
