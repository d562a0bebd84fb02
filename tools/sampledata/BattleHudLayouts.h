#pragma once
// The battle HUD's layouts (on the 640 x 480 logical screen), built here for the sample data set
// and for the HUD's tests so both see the same controls and commands.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// "gui/HUD/scr_battle.slb": the hotbar table 'thid' with its staging group 'scct', the menu
// 'bbpi' (surrender 2221, exit 100, options 'OPTN', help 'HLPM') opened by 'BMEN', the timer
// 'Timr' 'tmr1', the spell texts 'wmdp' 'god2' 'tmdp', 'cpti', the unit's name 'btnt' and bar
// 'buhb', the information box 'bscp', 'und1'..'und3', 'qtit', 'db01'..'db04', the victory panel
// 'vict', the victory counter 'VCnt' with 'vfbk' 'vfbr' 'vbmy' 'vbth', the map pane 'mppn', the
// map monitor 'omon', 'chat', the activate button 'acbt', formations 'bfb1' 'cfb1' 'bcb1' 'wfb1',
// hold ground 'gub1', the hover box 'uscp' ('unat' 'unad' 'unst' 'uset'), the loot popup 'loot'
// ('ltbl', 'lgtx' 'lwtx' 'lstx' 'lftx') and its button 'bnLP', the client texts 'ctdc' and the
// start group 'StCt' with its 2104 button.
std::vector<uint8_t> BuildBattleHudLayout();
// "gui/HUD/scr_commands_current.slb": the special button 'sp03', its bar 'spfb' and the health
// bar's place 'hebr'.
std::vector<uint8_t> BuildCurrentUnitPanelLayout();
// "gui/HUD/scr_commands_reserve.slb": the reserve panel's frame and title.
std::vector<uint8_t> BuildReservePanelLayout();
// "gui/HUD/scr_commands_current_spell.slb": the spell panel's special button 'spb5'.
std::vector<uint8_t> BuildSpellPanelLayout();
// "gui/HUD/scr_commands_current_building.slb": the building buttons 'btn1'..'btn6' (2249).
std::vector<uint8_t> BuildBuildingPanelLayout();
// "gui/HUD/scr_top_screen_stuff.slb": the top strip.
std::vector<uint8_t> BuildTopPanelLayout();
// "gui/HUD/scr_right_side.slb": four player slots ('p1nm' 'p1fi' 'p1cd' 'p1sd' .. 'p4..'), the
// slots of players 2 to 4 in 'cp2p' 'cp3p' 'cp4p', and the god favour 'gfid'.
std::vector<uint8_t> BuildSidePanelLayout();
// "gui/hud/loot_cell.slb": a 50 x 50 cell with the item images 'itmQ' 'itmT' 'itmS', the
// countdown 'qtyT' and the roll mark 'dice'.
std::vector<uint8_t> BuildLootCellLayout();

// Every layout above with the path the game loads it from.
std::vector<std::pair<std::string, std::vector<uint8_t>>> BattleHudLayoutFiles();
