#pragma once
// The quest world map, built here for the sample data set and for the map's tests: the screen
// "gui/HUD/scr_world_map.slb", its popup row "gui/HUD/multiquest_row.slb" (the map asks for
// "gui/hud/..."), the 15 map tiles, the quest kind icons and the home poles (the help screen is
// the tip "quest" of DomainSamples).

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The map view 'mscr' (tiles 'mc00'-'mc24', the blip group 'bpct', the marker 'sele', the popups
// 'mqbb' with its rows 'mcct' and 'qbub' with 'qnme', 'qdes' and accept 'qacc' (900)); the zoom
// slider 'scon' in 'zmsl'; 'cord'; the tier buttons (2106 with their kind); the level spinners
// (1020/1021 with 'minC'/'maxC') and 'minT' 'maxT'; help 'HLPM' (1051) and close (901).
std::vector<uint8_t> BuildQuestMapLayout();
// A row: the icon button 'sprt' carrying the quest's title.
std::vector<uint8_t> BuildMultiQuestRowLayout();

std::vector<std::pair<std::string, std::vector<uint8_t>>> QuestMapFiles();
