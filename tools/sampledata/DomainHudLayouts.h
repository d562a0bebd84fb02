#pragma once
// The domain HUD's layout (on the 640 x 480 logical screen), built here for the sample data set and for the HUD's tests so both see
// the same controls and commands.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

// "gui/HUD/domain_hud.slb": the resource bar along the top (texts 'stnT' .. 'hapT', the happiness
// face 'hapi', experience 'xpbr' 'expT' 'lvlT'), flag 'flag', names 'nnme' 'gnme', the HUD's own
// controls 'DomG' with the panel buttons 'bnTR' (1102 'mpid'), 'bnBD' (1051 'bldS') and 'bnMU'
// (1051 'DMNU'), the territory panel 'mpid' with 'ctbt' and 't1bt'..'t8bt', the main menu 'mnuC'
// ('optS', 'CARD', 'grvS', 'hstS', 'RDML', 'SOCI', 'NMGT', each 1051 with its id), the item shop
// 'ITEM' and quest map 'QUST' buttons, banners 'banH', the chat group 'chat' (the shared chat group layout nested), mail button 'mbid', info box 'nfoG' with 'conT', progress bar 'pbid', tip 'tipT' and the
// tournament indicator 'touG' 'touT' 'pytr'.
std::vector<uint8_t> BuildDomainHudLayout();

// The sample building list's codes of the build panel's own buttons (the standard types 6, 7,
// 8, 9, 10, 12, 15, 16 and 17 of that list).
inline constexpr std::array<uint32_t, 9> kBuildButtonCodes = {'b006', 'b007', 'b008', 'b009', 'b010',
                                                              'b012', 'b015', 'b016', 'b017'};
// "gui/HUD/scr_build.slb": the build panel: chosen type 'bltx', close 'clos' (901), the grid
// 'coct' holding the scroll view 'btct' (four columns, three rows a page) with a sprite button
// for each code (placed four to a row), paging 'Page' with 'pglf' (2100), 'ptxt', 'pgri' (2101), and 'undo' and
// 'Rest' (1102 with their ids).
std::vector<uint8_t> BuildBuildPanelLayout(std::span<const uint32_t> codes = kBuildButtonCodes);
// "gui/HUD/history_dialog.slb": the scroll view 'HisS' with the wrapped text 'HisT', the slider
// 'sldr', line buttons (1020 up, 1021 down) and close (901).
std::vector<uint8_t> BuildHistoryLayout();

// "gui/HUD/scr_building_options.slb": name 'bltx', hit-point bar 'hlbr', marker 'uctx', figures
// 'txid' and the sprite buttons 'btnA' .. 'btnH'.
std::vector<uint8_t> BuildBuildingOptionsLayout();
// "gui/HUD/button_list.slb": the keep's move and upgrade options, the farm's upgrade.
std::vector<uint8_t> BuildSampleBuildingOptionTable();

// Every layout above with the path the game loads it from.
std::vector<std::pair<std::string, std::vector<uint8_t>>> DomainHudLayoutFiles();
