#pragma once
// The card management screen's data: its layout, the grid's cell, the troop and spell data panes,
// and the battle effects' event mapsets the screen preloads (quiet ones: the sample set has no
// battle effects yet).

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// 'CMGT', as the screen list names it.
constexpr const char* kCardLayoutPath = "gui/front_end/scr_card_management.slb";

// Every file above with the path the game loads it from.
std::vector<std::pair<std::string, std::vector<uint8_t>>> CardLayoutFiles();
