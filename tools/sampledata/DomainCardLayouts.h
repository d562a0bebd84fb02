#pragma once
// The domain's card dialogs' layouts, built here for the sample data set and for the dialogs'
// tests: the graveyard "gui/HUD/scr_graveyard.slb" with its rows "gui/HUD/graveyard_all_row.slb"
// and "gui/HUD/graveyard_row.slb". Each card dialog carries the card information pane: name
// 'nmtx', kind 'spdt', background 'cdbg', frame 'cdbr', 3D view 'uvid', the troop pane 'Tsci'
// with its statistics and the rarity 'rard'.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The graveyard: the list 'TScr' holding the table 'tabl', the slider 'scon' in 'Slid', the
// resurrect button 'rsbt' (900) and close 'clos' (901).
std::vector<uint8_t> BuildGraveyardLayout();
// The all row: 'cost'. A card row: picture 'cico', dead copies 'quan', 'cost'.
std::vector<uint8_t> BuildGraveyardAllRowLayout();
std::vector<uint8_t> BuildGraveyardRowLayout();

std::vector<std::pair<std::string, std::vector<uint8_t>>> DomainCardLayoutFiles();
