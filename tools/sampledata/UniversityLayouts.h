#pragma once
// The university upgrades dialog's layout "gui/HUD/scr_universityupgrades.slb" and the sample
// upgrade table "general/upgrades.slb", built here for the sample data set and for the dialog's
// tests.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The three column groups 'mnct', 'indc', 'civc' holding the 56 upgrade buttons (each sends 1102
// with its upgrade number), the tab toggles 'tebt', 'inbt', 'cibt' (1021 with their ids), the name
// 'netx', description 'detx', cost 'c1tx', requirements 'r1tx', buy 'bybt' (900) and close.
std::vector<uint8_t> BuildUniversityUpgradesLayout();
// Twelve upgrades, four to a column: costs from 100 gold, chains of prerequisites and university
// levels 1 to 3.
std::vector<uint8_t> BuildSampleUpgradeTable();

std::vector<std::pair<std::string, std::vector<uint8_t>>> UniversityFiles();
