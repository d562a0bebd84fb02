#pragma once
// The pack opener's layout "gui/HUD/scr_pack_opener.slb" and the small card pictures its card
// pane shows, built here for the sample data set and for the dialog's tests.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The card view 'Scro' (600 x 400), the 3D view 'uvid', the card pane 'Card' (name 'nmtx', CP line
// 'ucdp', rarity 'rard', badge 'cdbr', faction picture 'cdbg', the troop pane 'Tsci' and the spell
// pane 'Ssci' with their statistics), 'open' (900), turn face up (910, 1), arrange (910, 2), close.
std::vector<uint8_t> BuildPackOpenerLayout();

class LayoutWriter;
// The card pane 'Card' (as above) at (x, y) and below its statistics the 3D view 'uvid' of
// `viewHeight`, both kCardPaneWidth wide: the pack opener's and the store's.
constexpr int16_t kCardPaneWidth = 218;
constexpr int16_t kCardStatsHeight = 222;
void AddCardPane(LayoutWriter& layout, int16_t x, int16_t y, int16_t viewHeight);

std::vector<std::pair<std::string, std::vector<uint8_t>>> PackOpenerFiles();
