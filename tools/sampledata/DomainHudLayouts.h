#pragma once
// The domain HUD's layout, built here for the sample data set and for the HUD's tests so both see
// the same controls and commands.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// "gui/HUD/domain_hud.slb": the resource bar along the top (texts 'stnT' .. 'hapT', the happiness
// face 'hapi', experience 'xpbr' 'expT' 'lvlT'), flag 'flag', names 'nnme' 'gnme', the HUD's own
// controls 'DomG' with the panel buttons 'bnTR' 'bnBD' 'bnMU' (1051 with their ids), the territory
// panel 'mpid' with 'ctbt' and 't1bt'..'t8bt', the main menu 'mnuC', banners 'banH', chat pane
// 'chat', mail button 'mbid', info box 'nfoG' with 'conT', progress bar 'pbid', tip 'tipT' and the
// tournament indicator 'touG' 'touT' 'pytr'.
std::vector<uint8_t> BuildDomainHudLayout();

// Every layout above with the path the game loads it from.
std::vector<std::pair<std::string, std::vector<uint8_t>>> DomainHudLayoutFiles();
