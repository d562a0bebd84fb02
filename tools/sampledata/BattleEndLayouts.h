#pragma once
// The battle's loading lobby and end-of-battle screens of the sample data set: the lobby with its
// loading pictures, the summary, the combat details and their row. Shared with the tests.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Loading pictures "gui/general/loading_art_<n>.spa", n from 1; as many as the sample rule
// values name.
constexpr int32_t kSampleLoadingPictures = 2;

std::vector<uint8_t> BuildBattleLobbyLayout();
std::vector<uint8_t> BuildEndBattleLayout();
std::vector<uint8_t> BuildEndCombatDetailLayout();
std::vector<uint8_t> BuildCombatDetailRowLayout();

// Every file above by its path.
std::vector<std::pair<std::string, std::vector<uint8_t>>> BattleEndFiles();
