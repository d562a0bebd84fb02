#pragma once
// The item dialogs' layouts and pictures, built here for the sample data set and for the dialogs'
// tests: the item shop "gui/HUD/scr_item_shop.slb" with its row "gui/hud/item_row.slb", the type
// filter "gui/HUD/scr_item_filter.slb" and the enchantment choice "gui/hud/scr_enchant_select.slb";
// the equipped marks and the empty-slot picture.

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The item kinds by their bit in an item's material flags and in a card's troop flags (the kinds
// its troops can carry), with their names under "General.Items.Types".
struct SampleItemKind
{
    uint32_t mBit;
    const char* mName;
};
inline constexpr std::array<SampleItemKind, 18> kSampleItemKinds = {{
    {0x100, "Sword"},        {0x400, "Bow"},     {0x1000, "Mace"},        {0x200, "Spear"},
    {0x8000, "Staff"},       {0x10000, "Lance"}, {0x20000, "Gun"},        {0x800, "Polearm"},
    {0x1000000, "Crossbow"}, {0x2000, "Axe"},    {0x4000000, "Charm"},    {0x20000000, "Siege Gear"},
    {0x80, "Plate"},         {0x40, "Chain"},    {0x20, "Leather"},       {0x10, "Cloth"},
    {0x4000, "Ward"},        {0x10000000, "Plating"},
}};

// The shop: tabs 'buyT', 'selT', 'encT' (1051 with 0, 1, 2) over their groups 'buyC', 'selC',
// 'encC'; the list 'ltsv' holding the table 'ltbl'; the slider 'scon' in 'lsld' inside 'lsct';
// the page group 'pnav' with 'cptx' and first 'fpbt', previous 'ppbt', next 'npbt', last 'lpbt'
// (2100 / 2101, parameter 1 for first and last); waiting 'wait'; action 'actb' (900) with its
// message 'bmsg'; details 'inme', 'ides', 'imat'; 'enic'; gold 'gold', shards 'bonu'; filter
// 'fltr' (1051 'FLTR'); close 'clos' (901).
std::vector<uint8_t> BuildItemShopLayout();
// A row, 66 high, in the group 'irow': 'name', 'icoq', 'icom', 'icos', 'desc', the price group '$cnt' with 'gold', and
// the equipped mark 'eico'.
std::vector<uint8_t> BuildItemRowLayout();
// One button per item type (its id the type's bit, sending 1102 with it), accept 'okbt' (900),
// cancel 'cncl' (901).
std::vector<uint8_t> BuildItemFilterLayout();
// The grid 'tblS' holding 'tabl' (160 wide), enchant 'enBT' (800), 'ecnm', 'ecds', 'gold',
// 'mana', 'name', 'desc', the icons 'icoq', 'icom', 'icos', the tabs 'buyT', 'selT', the price
// group '$cnt' and close 'clos' (901).
std::vector<uint8_t> BuildEnchantSelectLayout();
// The equip choice "gui/HUD/scr_item_equip.slb": the card 'nmtx', 'cdbg', 'cdbr', the picture 'upic'
// and 3D view 'uvew'; the slot's item 'cwni', 'cwdp' and its icons 'itmQ', 'itmT', 'itmS' in 'loot';
// the grid 'thct' (250 wide: five cells) holding 'thtb', the slider 'scon' in 'slid'; accept 'okbt'
// (900) and close 'clos' (901). Its cells are "gui/hud/loot_cell.slb", the battle HUD's.
std::vector<uint8_t> BuildItemEquipLayout();
// The unit sheet, "gui/HUD/scr_modify_unit.slb" (troops: the pane 'Tsci' with the stats, the
// slots 'weap', 'armr' with their icons and buttons 'wpbt' (1051 'ASAR'), 'arbt' (1051 'ASWP'), level
// and experience 'levd', 'expd', 'expb') or "gui/HUD/scr_modify_spell.slb" (the pane 'Ssci'): the card,
// the 3D view 'uvid', the name field 'neti', the size 'trud' with 'subt' (1022) and 'adtr' (1023),
// 'cpcd', 'vald', 'avad', 'arCP', change 'chbt' and OK 'okay' (900), back 'cupu' (1051 'CUPU'),
// close 'clos' (901).
std::vector<uint8_t> BuildModifyUnitLayout(bool spell);

std::vector<std::pair<std::string, std::vector<uint8_t>>> ItemLayoutFiles();

// The sample item catalogue "cards/item_list.slb", whose ids the test realm's nations and item
// shop use. Weapons: qualities 0 (none), 1 Fine, 2 Masterwork; materials 1 Iron Sword (Sword),
// 2 Oak Bow (Bow), 3 Steel Axe (Axe), 4 War Staff (Staff); specials 0 (none), 1 of Speed.
// Armour: qualities 0, 1 Sturdy; materials 10001 Leather Vest (Leather), 10002 Plate Mail (Plate);
// specials 0, 1 of Warding. Enchantments (the first of each table none): weapons Flame, Frost,
// Storm, Venom; armour Stone, Thorns.
std::vector<uint8_t> BuildSampleItemList();
// "gui/general/weapon_equipped.spa", "gui/general/armor_equipped.spa",
// "cards/item_icons/unequip.spa", the enchantments' "cards/item_icons/enchant_<name>.spa" and the
// named components' icons "cards/item_icons/<name, spaces as '_'>.spa" the catalogue names.
std::vector<std::pair<std::string, std::vector<uint8_t>>> ItemImageFiles();
