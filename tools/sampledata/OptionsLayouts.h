#pragma once
// The options dialog's data: its layout with the five tab panels, the check box and tab images,
// and the test click the volume sliders play.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// 'OPTN', as the screen list names it.
constexpr const char* kOptionsLayoutPath = "gui/front_end/scr_options.slb";

std::vector<uint8_t> BuildOptionsLayout();

// Every file above with the path the game loads it from (the click is a sound of the sound list).
std::vector<std::pair<std::string, std::vector<uint8_t>>> OptionsLayoutFiles();
