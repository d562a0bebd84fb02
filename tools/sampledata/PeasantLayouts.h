#pragma once
// The peasant dialog's layout "gui/HUD/scr_peasantmanagement.slb" and its change indicators'
// image, built here for the sample data set and for the dialog's tests.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Per job (gold, wood, stone, food, build): decrease and increase arrows (1022 / 1023), count and
// capacity texts; the tax chooser 'ccyc' with 'thap' and 'tgld'; 'padp', 'gpop'; the happiness
// rows 'hbas', 'htax', 'hhse', 'hfoo', 'hcbt', 'hbns', 'happ' with the change indicators 'gtax',
// 'ghse', 'gfoo', 'gcbt', 'gbns'; confirm 'cfbt' (900) and close (901).
std::vector<uint8_t> BuildPeasantLayout();
// Six frames, from a fall below -20 (dark red) to a rise above 20 (dark green).
std::vector<uint8_t> BuildChangeIndicatorImage();

std::vector<std::pair<std::string, std::vector<uint8_t>>> PeasantFiles();
