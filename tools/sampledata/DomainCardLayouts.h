#pragma once
// The domain's card dialogs' layouts, built here for the sample data set and for the dialogs'
// tests: card management, create unit and the graveyard "gui/HUD/scr_graveyard.slb" with its rows "gui/HUD/graveyard_all_row.slb"
// and "gui/HUD/graveyard_row.slb". Each card dialog carries the card information pane: name
// 'nmtx', kind 'spdt', background 'cdbg', frame 'cdbr', 3D view 'uvid', the troop pane 'Tsci'
// with its statistics and the rarity 'rard'.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Card management "gui/HUD/scr_card_management.slb": the grid 'tscr' with the table 'tabl', the
// slider 'scon' in 'slid', the spell pane 'Ssci' beside the troop pane, the holdings 'dtot',
// 'dava', 'dass', 'dbou', 'ddea' and close 'clos' (901).
std::vector<uint8_t> BuildCardManagementLayout();
// Create unit "gui/HUD/scr_create_unit.slb": the same grid and pane, the command points 'TACP',
// 'FLCP', 'TUCP', create 'okay' (900) and close 'clos' (901).
std::vector<uint8_t> BuildCreateUnitLayout();
// The graveyard: the list 'TScr' holding the table 'tabl', the slider 'scon' in 'Slid', the
// resurrect button 'rsbt' (900) and close 'clos' (901).
std::vector<uint8_t> BuildGraveyardLayout();
// The all row: 'cost'. A card row: picture 'cico', dead copies 'quan', 'cost'.
std::vector<uint8_t> BuildGraveyardAllRowLayout();
std::vector<uint8_t> BuildGraveyardRowLayout();

std::vector<std::pair<std::string, std::vector<uint8_t>>> DomainCardLayoutFiles();

// "gui/HUD/happiness.spa": the HUD's happiness faces, five frames from the happiest.
std::vector<uint8_t> BuildHappinessFaces();
// The card pictures the domain's card dialogs and the card button show: the faction backgrounds
// "gui/general/card_*.spa", the rarity frames, the neutral card and the card back
// "cards/images/card_neutral.spa", "cards/images/common_back.spa", and the happiness faces.
std::vector<std::pair<std::string, std::vector<uint8_t>>> DomainCardImageFiles();
