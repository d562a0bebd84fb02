#pragma once
// The map editor's sample screens: its HUD ("gui/HUD/scr_mapeditor.slb") with the palettes, the
// brush, the faction and region controls, the name field and the status line; the new-map dialog
// and the file browser; a saved map.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

std::vector<uint8_t> BuildEditorHudLayout();
// The new-map dialog ("gui/hud/scr_editor_newmap.slb") and the file browser ("gui/HUD/file_browser.slb").
std::vector<uint8_t> BuildEditorNewMapLayout();
std::vector<uint8_t> BuildFileBrowserLayout();
// A map the editor lists and loads: "rip/maps/ridge.m2a".
std::vector<uint8_t> BuildEditorSampleMap();
// Every editor sample file with its path.
// The sample mapset the editor plays card effects from.
constexpr const char* kEditorCardMapSet = "effects/em_editor_cards.slb";

std::vector<std::pair<std::string, std::vector<uint8_t>>> EditorSampleFiles();
