#pragma once
// The layouts of the small shared dialogs: the text prompt, the territory picker and the login
// queue. Built here for the sample data set and for the tests of those dialogs, so both see the
// same controls and commands.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// "gui/HUD/scr_guildtextbox.slb": title 'ttex', prompt 'prom', wide input field 'etex' (Enter
// sends 900), OK 'okbt' (900), Cancel 'cnbt' (901).
std::vector<uint8_t> BuildTextInputBoxLayout();
// "gui/hud/popup_territory.slb": the buttons 'ctbt' and 't1bt'..'t8bt' in a three-by-three
// compass, each sending 1051 with its own id, and 'okbt' (1051 with its id).
std::vector<uint8_t> BuildTerritoryPopupLayout();
// "gui/HUD/scr_login_queue.slb": a title, the position text 'qpos' and Cancel 'cnbt' (901).
std::vector<uint8_t> BuildLoginQueueLayout();

// Every layout above with the path the game loads it from.
std::vector<std::pair<std::string, std::vector<uint8_t>>> DialogLayoutFiles();
