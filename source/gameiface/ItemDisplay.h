#pragma once
// What the item dialogs (the shop, the enchant choice, the equip choice and the unit sheet) share:
// their colours, the domain mode's nation, an item's kind and component pictures, and the unit of
// the nation that holds an item. Main thread only.

#include "corvalib/Graphics/WColorF.h"
#include "source/sharedNetwork/ItemRecords.h"

#include <cstdint>
#include <string>
#include <string_view>

class CNation;
class WGraphicGroup;
class WSprite;
struct ItemText;
struct UnitInfo;

namespace itemdisplay
{
constexpr uint32_t kHighlight = ColourWord(58, 68, 185);   // enchantment lines of item texts
constexpr uint32_t kTooHigh = ColourWord(255, 52, 42);     // an item above the nation's level
constexpr uint32_t kUnaffordable = ColourWord(224, 50, 50);
constexpr uint32_t kWhite = ColourWord(255, 255, 255);

// The domain mode's nation with its record; null outside the domain mode.
CNation* ModeNation();
// Gold, mana shards and level of the mode's nation (0 without one).
float NationGold();
float NationShards();
int32_t NationLevel();

inline bool IsArmour(const Item& item) { return item.mMaterial >= kItemArmorIdBase; }
// The item's type bits: its material record's flags (0 without one).
uint32_t ItemTypeBits(const ItemText& text);
// The three component sprites 'q', 'm', 's' of `group` (ids given) cleared, set to the item's
// quality, material and special pictures and tinted.
void ShowComponentIcons(WGraphicGroup* group, const int32_t (&ids)[3], const Item& item, uint32_t tint);
// The localised text of a key.
std::u16string Localised(const char* key);
// "Level N" with the localised label, in `tooHighTint` when the item is above the player's level.
std::u16string LevelLine(int level, bool tooHigh, uint32_t tooHighTint = kTooHigh);
// A loot cell's item ('itmQ', 'itmT', 'itmS'): its component pictures and, on 'itmT', its help
// text (name, level line, type, description). When the player's level is below the item's, the
// level line and the pictures take `tooHighTint`. False, and the cell untouched, when the
// catalogue does not hold the item.
bool ShowLootItem(WGraphicGroup* cell, const Item& item, int64_t playerLevel, uint32_t tooHighTint);

// The unit that carries the item in the weapon (`weapon`) or armour slot: the first of
// territories 0 to 8, units in order; null for none. A unit's item ids arrive with its record
// (the weapon's in its first value, the armour's in its second).
const UnitInfo* FindItemHolder(const CNation& nation, uint32_t itemId, bool weapon);
uint32_t UnitItemId(const UnitInfo& unit, bool weapon);
} // namespace itemdisplay
