#pragma once
// The army management dialog's layouts, built here for the sample data set and for the dialog's
// tests: "gui/HUD/scr_unitmanagement.slb" and its row "gui/HUD/unitmanagement_row.slb" (the
// dialog asks for "gui/hud/..."; names are found without case).

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// 'tert', the slider group 'slct' ('scon', 'sfil', 'slab', 'slla', 'shla'), the view 'thct' with
// the table 'thtb', the 3D view 'uvid', 'TACP', 'FLCP', 'totd', the sort button 'sbtx' and the
// filters 'fFul', 'fTrp', 'fSpl' (1102 with their ids), create 'cubt' (1051 'CUPU'), disband
// 'dbbt' (1051 'DUPU'), modify 'mdbt' (1051 'MODU'), transfer 'tubt' (2102) and close (901).
std::vector<uint8_t> BuildUnitManagementLayout();
// A row: 'trnm', 'ucdn', 'lvdp', 'up2d', 'expb', 'expd', the troop panels 'uilf' ('cpcd') and
// 'uiri' ('ucnt'), the spell panel 'silf' ('sidt').
std::vector<uint8_t> BuildUnitManagementRowLayout();

std::vector<std::pair<std::string, std::vector<uint8_t>>> UnitManageFiles();
