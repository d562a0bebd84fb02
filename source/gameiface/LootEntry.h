#pragma once
// One entry of the battle HUD's loot list (in memory only): an item or an awarded card, the loot
// table cell that shows it, and its roll countdown.
#include <cstdint>

class WGraphic2D;

struct LootEntry
{
    int16_t mKey[3] = {};            // item: its key's three ids; card: card type, -1, 0
    WGraphic2D* mCell = nullptr;     // the loot table's cell (owned by the table); null: none
    int32_t mCountdown = -1;         // seconds left to roll; -1: no roll
    bool mDecided = false;           // rolled or passed

    bool IsCard() const { return mKey[1] == -1; }
};
