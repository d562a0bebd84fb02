#pragma once
// The map editor's sample screens: its HUD ("gui/HUD/scr_mapeditor.slb") with the palettes, the
// brush, the faction and region controls, the name field and the status line.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

std::vector<uint8_t> BuildEditorHudLayout();
// Every editor sample file with its path.
std::vector<std::pair<std::string, std::vector<uint8_t>>> EditorLayoutFiles();
