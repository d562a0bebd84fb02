/*
 * Builds the sample data of the item screens: the layouts of the shop, its list row, the type
 * filter, enchanting, equipping and the unit and spell sheets, then the icon images and the item
 * list. ItemLayoutFiles and ItemImageFiles return bytes paired with paths, while
 * BuildSampleItemList returns bytes alone. The layout builders work alike: they set the rectangle,
 * add panes whose parents are named by id, and build. The images and the item list both draw on
 * SampleComponents, which keeps the icon paths and the catalogue in step.
 */
#include "tools/sampledata/ItemLayouts.h"

#include "tools/sampledata/SampleLayoutParts.h"
#include "tools/writers/ItemListWriter.h"
#include "tools/writers/LayoutWriter.h"
#include "tools/writers/SpaWriter.h"

#include <algorithm>
#include <array>
#include <tuple>

using namespace sampleparts;

namespace
{
constexpr int32_t kCmdAccept = 900;
constexpr int32_t kCmdClose = 901;
constexpr int32_t kCmdActivate = 800;
// One command for several buttons, told apart by the parameter: a tab number from 0 to 2, or a
// four-letter code such as 'FLTR' or 'CUPU'.
constexpr int32_t kCmdCode = 1051;
constexpr int32_t kCmdToggle = 1102;
constexpr int16_t kListWidth = 330;
constexpr int16_t kListHeight = 300;
constexpr int16_t kRowHeight = 76; // the name, then up to three lines of level, type and effects

// Adds the three icons from left to right, size + 2 apart: with x 2 and size 22 they stand at 2,
// 26 and 50 and end at 72. A parent of 0 means none, and the icons then go straight into the
// layout.
void AddIcons(LayoutWriter& layout, int16_t x, int16_t y, int16_t size, int32_t parent = 0)
{
    const std::array<int32_t, 3> ids = {'icoq', 'icom', 'icos'};
    for (size_t i = 0; i < ids.size(); ++i)
    {
        LayoutPane icon = Sprite(ids[i], static_cast<int16_t>(x + static_cast<int16_t>(i) * (size + 2)), y, size, size);
        layout.AddPane(parent != 0 ? Child(icon, parent) : icon);
    }
}

} // namespace

std::vector<uint8_t> BuildItemShopLayout()
{
    LayoutWriter layout;
    // The rectangle places the window at 10, 20. The panes count from its corner, which is why the
    // panel covers it from 0, 0.
    layout.SetRect(0, 10, 20, 620, 440);
    layout.AddPane(Panel(WFourCC("shbg"), 0, 0, 620, 440));
    layout.AddPane(Title(WFourCC("titl"), 12, 8, 300, "$Domain Hud.Item Shop.Title"));
    // A caption like this has id 0 and a text key; the value beside it has an id to be reached by
    // and starts empty.
    layout.AddPane(Text(0, 330, 10, 60, 16, "$Domain Hud.Item Shop.Gold"));
    layout.AddPane(Text(WFourCC("gold"), 390, 10, 70, 16, ""));
    layout.AddPane(Text(0, 470, 10, 60, 16, "$Domain Hud.Item Shop.Shards"));
    layout.AddPane(Text(WFourCC("bonu"), 530, 10, 70, 16, ""));
    const std::array<std::pair<int32_t, const char*>, 3> tabs = {
        {{'buyT', "$Domain Hud.Item Shop.Buy Tab"},
         {'selT', "$Domain Hud.Item Shop.Sell Tab"},
         {'encT', "$Domain Hud.Item Shop.Enchant Tab"}}};
    const std::array<int32_t, 3> groups = {'buyC', 'selC', 'encC'};
    // Tab i stands at 12 + i * 104, so at 12, 116 and 220, and goes with groups[i]; the two arrays
    // must keep the same order. The groups share one place, a strip 4 high that ends where the
    // list starts, at 66.
    for (int i = 0; i < 3; ++i)
    {
        layout.AddPane(Tab(tabs[static_cast<size_t>(i)].first, static_cast<int16_t>(12 + i * 104), 36, kCmdCode, i,
                           tabs[static_cast<size_t>(i)].second));
        layout.AddPane(LayoutWriter::Group(groups[static_cast<size_t>(i)], 12, 62, kListWidth, 4));
    }
    const int32_t list = WFourCC("ltsv");
    // The scroller is the window onto the list and the table is its child, so the table's 0, 0 is
    // the scroller's corner. The enchanting and equipping screens nest theirs the same way.
    layout.AddPane(Typed("WScl", list, 12, 66, kListWidth, kListHeight));
    layout.AddPane(Child(Table(WFourCC("ltbl"), 0, 0, kListWidth, kListHeight), list));
    AddScrollBar(layout, 'lsct', 'lsld', 14 + kListWidth, 66, kListHeight);
    const int32_t pages = WFourCC("pnav");
    layout.AddPane(LayoutWriter::Group(pages, 12, 370, kListWidth, 26));
    layout.AddPane(Child(Text(WFourCC("cptx"), 90, 4, 150, 16, ""), pages));
    // First and Previous share command 2100, Next and Last share 2101, and the parameter 1 marks
    // the jump to the end. The buttons are 42 wide: Last ends at 288 + 42 = 330, the list's width,
    // and the page text from 90 to 240 fits between Previous and Next.
    const std::array<std::tuple<int32_t, int16_t, int32_t, int32_t, const char*>, 4> pageButtons = {
        {{'fpbt', 0, 2100, 1, "$Domain Hud.Item Shop.First"},
         {'ppbt', 44, 2100, 0, "$Domain Hud.Item Shop.Previous"},
         {'npbt', 244, 2101, 0, "$Domain Hud.Item Shop.Next"},
         {'lpbt', 288, 2101, 1, "$Domain Hud.Item Shop.Last"}}};
    for (const auto& [id, x, command, param, key] : pageButtons)
    {
        LayoutPane button = Button(id, x, 0, 42, command, key);
        button.mCommandParam = param;
        layout.AddPane(Child(button, pages));
    }
    // Lies on the top 40 pixels of the list, at the same corner, so showing both at once would
    // overlap them.
    const int32_t waiting = WFourCC("wait");
    layout.AddPane(LayoutWriter::Group(waiting, 12, 66, kListWidth, 40));
    layout.AddPane(Child(Text(0, 0, 10, kListWidth, 16, "$Domain Hud.Item Shop.Waiting"), waiting));
    layout.AddPane(Text(WFourCC("inme"), 372, 66, 236, 32, ""));
    layout.AddPane(Text(WFourCC("imat"), 372, 100, 236, 16, ""));
    layout.AddPane(Text(WFourCC("ides"), 372, 120, 236, 180, ""));
    layout.AddPane(Sprite(WFourCC("enic"), 372, 306, 40, 40));
    // The action asks first (parameter 1): a purchase or sale is confirmed in a prompt.
    LayoutPane action = SpriteButton(WFourCC("actb"), 372, 370, 120, kCmdAccept, "$Market.Buy");
    action.mCommandParam = 1;
    layout.AddPane(action);
    layout.AddPane(Text(WFourCC("bmsg"), 372, 400, 236, 16, ""));
    LayoutPane filter = Button(WFourCC("fltr"), 340, 36, 90, kCmdCode, "$Domain Hud.Item Shop.Filter");
    filter.mCommandParam = WFourCC("FLTR");
    layout.AddPane(filter);
    layout.AddPane(Button(WFourCC("clos"), 508, 404, 100, kCmdClose, "$Domain Hud.Close"));
    layout.AddInputMap(WFourCC("clos"));
    FitToWindow(layout, WindowFit::kCentred);
    return layout.Build();
}

std::vector<uint8_t> BuildItemRowLayout()
{
    LayoutWriter layout;
    // There is no FitToWindow here, unlike in the other layouts: the row goes into the shop's
    // list, whose width it shares.
    layout.SetRect(0, 0, 0, kListWidth, kRowHeight);
    // One group holds the row, so that the list gets it whole.
    const int32_t row = 'irow';
    layout.AddPane(LayoutWriter::Group(row, 0, 0, kListWidth, kRowHeight));
    // The texts take the row's width right of the icons ("Masterwork Steel Axe of Speed"); the
    // price and the equipped mark stand under the icons.
    layout.AddPane(Child(Text('name', 74, 2, 252, 18, ""), row));
    AddIcons(layout, 2, 2, 22, row);
    // Three lines of 18 make 54, and 20 + 54 = 74 stays inside the row's 76.
    layout.AddPane(Child(Text('desc', 74, 20, 252, 54, ""), row));
    const int32_t price = '$cnt';
    layout.AddPane(Child(LayoutWriter::Group(price, 2, 28, 70, 18), row));
    layout.AddPane(Child(Text('gold', 0, 0, 70, 18, ""), price));
    layout.AddPane(Child(Sprite('eico', 2, 50, 16, 16), row));
    return layout.Build();
}

std::vector<uint8_t> BuildItemFilterLayout()
{
    LayoutWriter layout;
    layout.SetRect(0, 150, 80, 340, 330);
    layout.AddPane(Panel(WFourCC("flbg"), 0, 0, 340, 330));
    layout.AddPane(Title(WFourCC("titl"), 12, 8, 316, "$Domain Hud.Item Shop.Filter"));
    // Two columns: i % 2 picks x 12 or 172 and i / 2 the row, 28 apart, so kind 3 lands at 172,
    // 68. Eighteen kinds fill nine rows, the last at 264; a nineteenth would start at 292 and run
    // into the buttons at 296.
    for (size_t i = 0; i < kSampleItemKinds.size(); ++i)
    {
        const auto x = static_cast<int16_t>(12 + (i % 2) * 160);
        const auto y = static_cast<int16_t>(40 + (i / 2) * 28);
        const SampleItemKind& kind = kSampleItemKinds[i];
        // The kind's bit is both the button's id and its parameter, so the bits must differ, or
        // two buttons would share an id.
        LayoutPane button = SpriteButton(static_cast<int32_t>(kind.mBit), x, y, 150, kCmdToggle,
                                         std::string("$.General.Items.Types.") + kind.mName);
        button.mCommandParam = static_cast<int32_t>(kind.mBit);
        layout.AddPane(button);
    }
    layout.AddPane(Button(WFourCC("okbt"), 12, 296, 100, kCmdAccept, "$Common.OK"));
    layout.AddPane(Button(WFourCC("cncl"), 228, 296, 100, kCmdClose, "$Common.Cancel"));
    layout.AddInputMap(WFourCC("okbt"));
    layout.AddInputMap(WFourCC("cncl"));
    FitToWindow(layout, WindowFit::kCentred);
    return layout.Build();
}

std::vector<uint8_t> BuildEnchantSelectLayout()
{
    LayoutWriter layout;
    layout.SetRect(0, 60, 40, 500, 380);
    layout.AddPane(Panel(WFourCC("esbg"), 0, 0, 500, 380));
    // Left of the two tab buttons, which would cover its middle.
    layout.AddPane(Title(WFourCC("titl"), 12, 8, 280, "$Domain Hud.Item Shop.Enchant Title"));
    layout.AddPane(Button(WFourCC("buyT"), 300, 8, 80, 0, "$Domain Hud.Item Shop.Buy Tab"));
    layout.AddPane(Button(WFourCC("selT"), 390, 8, 80, 0, "$Domain Hud.Item Shop.Sell Tab"));
    const int32_t grid = WFourCC("tblS");
    layout.AddPane(Typed("WScl", grid, 12, 40, 160, 250));
    layout.AddPane(Child(Table(WFourCC("tabl"), 0, 0, 160, 250), grid));
    AddIcons(layout, 190, 40, 30);
    layout.AddPane(Text(WFourCC("name"), 190, 76, 298, 32, ""));
    // A line for each of the item's three components.
    layout.AddPane(Text(WFourCC("desc"), 190, 110, 298, 56, ""));
    layout.AddPane(Text(WFourCC("ecnm"), 190, 170, 298, 16, ""));
    layout.AddPane(Text(WFourCC("ecds"), 190, 190, 298, 56, ""));
    layout.AddPane(Text(0, 190, 256, 60, 16, "$Domain Hud.Item Shop.Gold"));
    layout.AddPane(Text(WFourCC("gold"), 250, 256, 80, 16, ""));
    layout.AddPane(Text(0, 340, 256, 60, 16, "$Domain Hud.Item Shop.Shards"));
    // The shard count has the id 'mana' here, while the shop's is 'bonu'; code that fills both
    // screens has to use the right one.
    layout.AddPane(Text(WFourCC("mana"), 400, 256, 80, 16, ""));
    const int32_t prices = WFourCC("$cnt");
    layout.AddPane(LayoutWriter::Group(prices, 190, 280, 100, 16));
    layout.AddPane(SpriteButton(WFourCC("enBT"), 12, 340, 140, kCmdActivate, "$Domain Hud.Item Shop.Enchant"));
    layout.AddPane(Button(WFourCC("clos"), 388, 340, 100, kCmdClose, "$Domain Hud.Close"));
    layout.AddInputMap(WFourCC("clos"));
    FitToWindow(layout, WindowFit::kCentred);
    return layout.Build();
}

std::vector<uint8_t> BuildItemEquipLayout()
{
    LayoutWriter layout;
    layout.SetRect(0, 40, 30, 560, 420);
    layout.AddPane(Panel('eqbg', 0, 0, 560, 420));
    layout.AddPane(Title('titl', 12, 8, 536, "$Domain Hud.Item Equip.Title"));
    // These three sprites share one rectangle and lie on top of each other, so a change of place
    // or size has to be made to them together.
    layout.AddPane(Sprite('cdbg', 12, 40, 120, 160));
    layout.AddPane(Sprite('cdbr', 12, 40, 120, 160));
    layout.AddPane(Sprite('upic', 12, 40, 120, 160));
    layout.AddPane(Typed("WV3D", 'uvew', 140, 40, 120, 160));
    layout.AddPane(Text('nmtx', 12, 206, 248, 16, ""));
    layout.AddPane(Text(0, 12, 230, 248, 16, "$Domain Hud.Item Equip.Current"));
    const int32_t loot = 'loot';
    layout.AddPane(LayoutWriter::Group(loot, 12, 250, 100, 30));
    // The first element spells out std::pair; the list takes its type from it and the other braces
    // follow. The icons step by 32, so the last ends at 64 + 30 = 94, inside the group's 100.
    for (const auto& [id, x] : {std::pair{'itmQ', 0}, {'itmT', 32}, {'itmS', 64}})
        layout.AddPane(Child(Sprite(id, static_cast<int16_t>(x), 0, 30, 30), loot));
    layout.AddPane(Text('cwni', 12, 284, 248, 32, ""));
    // The effects come as one line, joined by commas.
    LayoutPane effects = Text('cwdp', 12, 318, 248, 60, "");
    effects.mTextFlags = kPaneTextWordWrap;
    layout.AddPane(effects);
    const int32_t grid = 'thct';
    layout.AddPane(Typed("WScl", grid, 276, 40, 250, 330));
    layout.AddPane(Child(Table('thtb', 0, 0, 250, 330), grid));
    // Starts at 530, just right of the grid's edge at 276 + 250 = 526, with the grid's top and
    // height.
    AddScrollBar(layout, 0, 'slid', 530, 40, 330);
    layout.AddPane(Button('okbt', 276, 380, 100, kCmdAccept, "$Common.OK"));
    layout.AddPane(Button('clos', 448, 380, 100, kCmdClose, "$Common.Cancel"));
    layout.AddInputMap('okbt');
    layout.AddInputMap('clos');
    FitToWindow(layout, WindowFit::kCentred);
    return layout.Build();
}

// One builder for both sheets: they share the head, the buttons and the way the stats are laid
// out. The flag picks the stat group's id and its stats, and a unit also gets level, experience
// and equipment.
std::vector<uint8_t> BuildModifyUnitLayout(bool spell)
{
    LayoutWriter layout;
    layout.SetRect(0, 30, 20, 580, 440);
    layout.AddPane(Panel('mubg', 0, 0, 580, 440));
    layout.AddPane(Title('titl', 12, 8, 556, "$Domain Hud.Unit Sheet.Title"));
    layout.AddPane(Sprite('cdbg', 12, 40, 120, 160));
    layout.AddPane(Sprite('cdbr', 12, 40, 120, 160));
    layout.AddPane(Typed("WV3D", 'uvid', 140, 40, 160, 160));
    layout.AddPane(Text('nmtx', 12, 206, 288, 16, ""));
    // Race, then the unit's kind on two lines.
    layout.AddPane(Text('spdt', 12, 224, 288, 56, ""));
    layout.AddPane(Field('neti', 312, 40, 256, 0));
    layout.AddPane(Text('cpcd', 312, 70, 120, 16, ""));
    layout.AddPane(Text('vald', 440, 70, 128, 16, ""));
    layout.AddPane(Text('avad', 312, 90, 256, 16, ""));
    layout.AddPane(Text('arCP', 312, 110, 256, 16, ""));
    layout.AddPane(Button('subt', 312, 132, 40, 1022, "$Domain Hud.Unit Sheet.Less"));
    layout.AddPane(Text('trud', 360, 136, 60, 16, ""));
    layout.AddPane(Button('adtr', 424, 132, 40, 1023, "$Domain Hud.Unit Sheet.More"));
    layout.AddPane(Button('chbt', 472, 132, 96, kCmdAccept, "$Domain Hud.Unit Sheet.Change"));
    // The group's id differs between the sheets, so code that looks it up has to know which sheet
    // is open.
    const int32_t pane = spell ? 'Ssci' : 'Tsci';
    layout.AddPane(LayoutWriter::Group(pane, 12, 284, 556, 112));
    // Both arms name the vector type, as a bare braced list can't stand in a conditional
    // expression. The first of each pair is the value pane's id, the second the end of the
    // caption's key.
    const std::vector<std::pair<int32_t, const char*>> stats =
        spell ? std::vector<std::pair<int32_t, const char*>>{{'swud', "Warm Up"}, {'sdud', "Duration"}, {'saed', "Area"},
                                                             {'scpd', "Points"}, {'sgfd', "Favour"}, {'rard', "Rarity"}}
              : std::vector<std::pair<int32_t, const char*>>{
                    {'hpdp', "Hit Points"}, {'fatd', "Fatigue"}, {'mord', "Morale"}, {'atdp', "Attack"},
                    {'dedp', "Defence"},    {'dmdp', "Damage"},  {'rand', "Range"},  {'movd', "Movement"},
                    {'aprd', "Rate"},       {'ared', "Area"},    {'ucdp', "Points"}, {'rard', "Rarity"}};
    // The small font: "Command points" and "Uncommon" side by side fit a column only in it.
    for (size_t i = 0; i < stats.size(); ++i)
    {
        // Three columns 185 wide and rows 18 apart: stat 4 lands at 185, 18. A unit's twelve stats
        // take four rows, the last from 54 to 70, above the text at 74; a thirteenth would open a
        // row at 72 and run into it.
        const auto x = static_cast<int16_t>((i % 3) * 185);
        const auto y = static_cast<int16_t>((i / 3) * 18);
        LayoutPane label = Child(Text(0, x, y, 108, 16, std::string("$Domain Hud.Card.") + stats[i].second), pane);
        // The value ends at 110 + 74 = 184, one pixel before the next column; in the third column
        // that is 370 + 184 = 554 of the group's 556.
        LayoutPane value = Child(Text(stats[i].first, static_cast<int16_t>(x + 110), y, 74, 16, ""), pane);
        label.mFontId = value.mFontId = WFourCC("SMAL");
        layout.AddPane(label);
        layout.AddPane(value);
    }
    layout.AddPane(Child(Text('sdid', 0, 74, 556, 36, ""), pane));
    // The spell sheet lacks the ids added here, so code that serves both sheets must not count on
    // finding them.
    if (!spell)
    {
        layout.AddPane(Text('levd', 312, 156, 120, 16, ""));
        layout.AddPane(Text('expd', 440, 156, 128, 16, ""));
        layout.AddPane(Typed("WFBr", 'expb', 312, 176, 256, 10));
        // Each opens the item choice for its slot by its code.
        for (const auto& [id, y, code, key] : {std::tuple{'wpbt', 194, 'ASAR', "$Domain Hud.Unit Sheet.Weapon"},
                                               std::tuple{'arbt', 226, 'ASWP', "$Domain Hud.Unit Sheet.Armour"}})
        {
            LayoutPane button = Button(id, 312, static_cast<int16_t>(y), 90, kCmdCode, key);
            button.mCommandParam = code;
            layout.AddPane(button);
        }
        layout.AddPane(Text('weap', 408, 198, 160, 16, ""));
        layout.AddPane(Text('armr', 408, 230, 160, 16, ""));
        for (const auto& [id, x] : {std::pair{'weaQ', 408}, {'weaM', 436}, {'weaS', 464}})
            layout.AddPane(Sprite(id, static_cast<int16_t>(x), 194, 26, 26));
        for (const auto& [id, x] : {std::pair{'armQ', 408}, {'armM', 436}, {'armS', 464}})
            layout.AddPane(Sprite(id, static_cast<int16_t>(x), 226, 26, 26));
    }
    LayoutPane back = Button('cupu', 12, 400, 100, kCmdCode, "$Domain Hud.Unit Sheet.Back");
    back.mCommandParam = 'CUPU';
    layout.AddPane(back);
    layout.AddPane(Button('okay', 356, 400, 100, kCmdAccept, "$Common.OK"));
    layout.AddPane(Button('clos', 468, 400, 100, kCmdClose, "$Common.Cancel"));
    layout.AddInputMap('okay');
    layout.AddInputMap('clos');
    FitToWindow(layout, WindowFit::kCentred);
    return layout.Build();
}

// The unit and spell sheets come from one builder and differ by its flag. The paths mix gui/HUD
// and gui/hud, which a plain string comparison tells apart, so keep each spelling as it is.
std::vector<std::pair<std::string, std::vector<uint8_t>>> ItemLayoutFiles()
{
    return {{"gui/HUD/scr_item_shop.slb", BuildItemShopLayout()},
            {"gui/hud/item_row.slb", BuildItemRowLayout()},
            {"gui/HUD/scr_item_filter.slb", BuildItemFilterLayout()},
            {"gui/hud/scr_enchant_select.slb", BuildEnchantSelectLayout()},
            {"gui/HUD/scr_item_equip.slb", BuildItemEquipLayout()},
            {"gui/HUD/scr_modify_unit.slb", BuildModifyUnitLayout(false)},
            {"gui/HUD/scr_modify_spell.slb", BuildModifyUnitLayout(true)}};
}

namespace
{
// A component of the sample catalogue (effect slots: 0 attack, 1 defence, 2 morale, 3 stamina,
// 4 hit points, 5 speed, 6 range, 7 attack rate, 8 damage, 9 area damage; values in percent).
struct SampleComponent
{
    // Picks the armour half of the catalogue instead of the weapon half. It goes to the writer
    // beside the table number, not into the entry.
    bool armour;
    int table;
    // Unique only within one half and table: among the weapons, 1 stands for Fine, Iron Sword and
    // of Speed.
    uint16_t id;
    int16_t level;
    // A single bit on the materials, 0x100 for Iron Sword, and 0 on qualities and specials.
    uint32_t flags;
    // Empty on the entries with id 0, which also leaves them without an icon.
    const char* name;
    // Can hold several: Iron Sword gives ten percent to slot 8 and to slot 4. A negative value
    // takes away, like Plate Mail's -10 on slot 5.
    std::vector<ItemEffectEntry> effects;
    std::array<uint8_t, 3> colour; // its icon's
};

// Builds the list anew at each call. ItemImageFiles and BuildSampleItemList both go through it, so
// an entry added here gets its icon and its catalogue record together. Qualities and specials
// start with an unnamed entry 0 without effects; materials have none and start at 1 for weapons
// and 10001 for armour.
std::vector<SampleComponent> SampleComponents()
{
    return {
        {false, ItemListWriter::kQuality, 0, 0, 0, "", {}, {}},
        {false, ItemListWriter::kQuality, 1, 3, 0, "Fine", {{0, false, 5.0f}}, {200, 200, 200}},
        {false, ItemListWriter::kQuality, 2, 30, 0, "Masterwork", {{0, false, 15.0f}}, {240, 210, 90}},
        {false, ItemListWriter::kMaterial, 1, 4, 0x100, "Iron Sword", {{8, false, 10.0f}, {4, false, 10.0f}}, {170, 180, 190}},
        {false, ItemListWriter::kMaterial, 2, 4, 0x400, "Oak Bow", {{6, false, 10.0f}}, {150, 100, 50}},
        {false, ItemListWriter::kMaterial, 3, 8, 0x2000, "Steel Axe", {{8, false, 20.0f}}, {110, 120, 140}},
        {false, ItemListWriter::kMaterial, 4, 6, 0x8000, "War Staff", {{2, false, 10.0f}}, {120, 70, 160}},
        {false, ItemListWriter::kSpecial, 0, 0, 0, "", {}, {}},
        {false, ItemListWriter::kSpecial, 1, 5, 0, "of Speed", {{7, false, 10.0f}}, {90, 200, 220}},
        {true, ItemListWriter::kQuality, 0, 0, 0, "", {}, {}},
        {true, ItemListWriter::kQuality, 1, 3, 0, "Sturdy", {{1, false, 5.0f}}, {180, 160, 120}},
        {true, ItemListWriter::kMaterial, 10001, 4, 0x20, "Leather Vest", {{1, false, 10.0f}}, {140, 90, 50}},
        {true, ItemListWriter::kMaterial, 10002, 12, 0x80, "Plate Mail", {{1, false, 20.0f}, {5, false, -10.0f}},
         {200, 205, 215}},
        {true, ItemListWriter::kSpecial, 0, 0, 0, "", {}, {}},
        {true, ItemListWriter::kSpecial, 1, 4, 0, "of Warding", {{2, false, 10.0f}}, {70, 160, 90}},
    };
}

// A named component's icon, "cards/item_icons/<name, spaces as '_'>.spa"; empty for none.
std::string ComponentIcon(const SampleComponent& component)
{
    // A copy, because the spaces are replaced in place: "Iron Sword" becomes
    // cards/item_icons/Iron_Sword.spa.
    std::string name(component.name);
    if (name.empty())
        return {};
    std::replace(name.begin(), name.end(), ' ', '_');
    return "cards/item_icons/" + name + ".spa";
}
} // namespace

std::vector<std::pair<std::string, std::vector<uint8_t>>> ItemImageFiles()
{
    // The enchant icons are listed by hand, and their names must match the enchants in
    // BuildSampleItemList, which forms the same paths from its own table.
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files = {
            {"gui/general/weapon_equipped.spa", SolidImage(16, 16, {230, 200, 60, 255})},
            {"gui/general/armor_equipped.spa", SolidImage(16, 16, {80, 160, 230, 255})},
            {"cards/item_icons/unequip.spa", SolidImage(40, 40, {90, 90, 90, 255})},
            {"cards/item_icons/enchant_Flame.spa", SolidImage(40, 40, {230, 90, 30, 255})},
            {"cards/item_icons/enchant_Frost.spa", SolidImage(40, 40, {150, 210, 250, 255})},
            {"cards/item_icons/enchant_Storm.spa", SolidImage(40, 40, {120, 120, 200, 255})},
            {"cards/item_icons/enchant_Venom.spa", SolidImage(40, 40, {90, 180, 60, 255})},
            {"cards/item_icons/enchant_Stone.spa", SolidImage(40, 40, {140, 130, 120, 255})},
            {"cards/item_icons/enchant_Thorns.spa", SolidImage(40, 40, {60, 120, 50, 255})}};
    // Unnamed entries give an empty path and are skipped, so the 15 components make 11 images.
    for (const SampleComponent& component : SampleComponents())
        if (const std::string icon = ComponentIcon(component); !icon.empty())
            files.emplace_back(icon, SolidImage(26, 26, {component.colour[0], component.colour[1], component.colour[2], 255}));
    return files;
}

std::vector<uint8_t> BuildSampleItemList()
{
    ItemListWriter writer;
    // The position in this list is the slot number the effects use, from 0 for Attack to 9 for
    // Area Damage. Moving a name changes what the components and enchants below do.
    writer.SetEffectTypes({"Attack", "Defense", "Morale", "Stamina", "Hitpoints", "Speed", "Range", "Attack Rate",
                           "Damage", "Area Damage"});
    for (const SampleComponent& component : SampleComponents())
    {
        ItemComponentEntry entry;
        entry.mId = component.id;
        entry.mLevel = component.level;
        entry.mItemFlags = component.flags;
        entry.mName = component.name;
        entry.mEffects = component.effects;
        entry.mImage = ComponentIcon(component);
        writer.AddComponent(component.armour, component.table, entry);
    }
    struct Enchant
    {
        bool armour;
        uint32_t id;
        const char* name;
        uint32_t gold;
        uint32_t shards;
        ItemEffectEntry effect;
    };
    // The ids start again at 0 for armour, so an enchant is known by its id together with the
    // armour flag. Flame costs 100 gold and 5 shards and adds 5 percent to slot 8, damage.
    const Enchant enchants[] = {
        {false, 0, "", 0, 0, {0, true, 0.0f}},
        {false, 1, "Flame", 100, 5, {8, false, 5.0f}},
        {false, 2, "Frost", 150, 8, {5, false, 5.0f}},
        {false, 3, "Storm", 300, 20, {7, false, 10.0f}},
        {false, 4, "Venom", 80, 3, {0, false, 5.0f}},
        {true, 0, "", 0, 0, {0, true, 0.0f}},
        {true, 1, "Stone", 120, 6, {1, false, 10.0f}},
        {true, 2, "Thorns", 90, 4, {2, false, 5.0f}},
    };
    for (const Enchant& enchant : enchants)
    {
        ItemEnchantEntry entry;
        entry.mId = enchant.id;
        entry.mName = enchant.name;
        entry.mGoldCost = enchant.gold;
        entry.mShardCost = enchant.shards;
        // Entry 0 of either half goes to the writer with neither effect nor image; the effect in
        // its row just fills the field and is not passed on.
        if (enchant.id != 0)
        {
            entry.mEffects = {enchant.effect};
            entry.mImage = std::string("cards/item_icons/enchant_") + enchant.name + ".spa";
        }
        writer.AddEnchant(enchant.armour, entry);
    }
    return writer.Build();
}
