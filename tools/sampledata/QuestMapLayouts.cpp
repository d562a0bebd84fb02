/*
 * Builds the quest world map screen, the row used by its popup for several quests, and the images
 * they need. The map itself is a scrolling view whose children are the tiles, the blip group, the
 * marker and both popups, so these share the view's coordinates, while the controls stand in a
 * column to its right. TileImage names the tiles for the layout and for QuestMapFiles alike, which
 * keeps the sprites and the files in step. Many controls share a command and are told apart by the
 * parameter WithParam sets.
 */
#include "tools/sampledata/QuestMapLayouts.h"

#include "tools/sampledata/SampleLayoutParts.h"
#include "tools/writers/LayoutWriter.h"

#include <array>

using namespace sampleparts;

namespace
{
constexpr int16_t kScreenWidth = 640;
constexpr int16_t kScreenHeight = 480;
constexpr int16_t kViewWidth = 480;
constexpr int16_t kViewHeight = 464;
// Three rows of five tiles make a map of 5120 x 3072, far larger than the 480 x 464 view that
// scrolls over it.
constexpr int16_t kTile = 1024;
// Each image pixel covers 16 x 16 map units, which costs nothing in looks because the tiles are
// plain colours.
constexpr int16_t kTileImage = 64;   // stretched over a tile
constexpr int16_t kIcon = 32;

// Row and column are written without a separator, so row 2, column 4 gives "world_map_24.spa".
// Both must stay below ten or names could coincide: row 1, column 11 would match row 11, column 1.
std::string TileImage(int row, int column)
{
    return "gui/HUD/world_map_" + std::to_string(row) + std::to_string(column) + ".spa";
}

// Works on its own copy of the pane and returns it, so a button can be made, given its parameter
// and added in one expression.
LayoutPane WithParam(LayoutPane pane, int32_t param)
{
    pane.mCommandParam = param;
    return pane;
}

// The icon files by kind colour; kinds that share a picture share its file.
const std::pair<const char*, std::array<uint8_t, 4>> kIcons[] = {
    {"gui/general/quest_icon_0.spa", {205, 127, 50, 255}},   {"gui/general/quest_icon_1.spa", {192, 192, 192, 255}},
    {"gui/general/quest_icon_2.spa", {255, 215, 0, 255}},    {"gui/general/quest_icon_3.spa", {80, 220, 255, 255}},
    {"gui/general/quest_icon_territory.spa", {60, 160, 60, 255}},
    {"gui/general/quest_icon_heroic.spa", {200, 40, 40, 255}}, {"gui/general/quest_icon_heroic_2.spa", {120, 20, 20, 255}},
    {"gui/general/quest_icon_once.spa", {240, 240, 240, 255}}, {"gui/general/quest_icon_story.spa", {120, 80, 220, 255}},
    {"gui/general/quest_icon_story_2.spa", {70, 40, 140, 255}}, {"gui/general/quest_icon_pvp.spa", {255, 120, 0, 255}},
    {"gui/general/quest_icon_pvp_2.spa", {140, 70, 0, 255}},
};
} // namespace

std::vector<uint8_t> BuildQuestMapLayout()
{
    LayoutWriter layout;
    layout.SetRect(0, 0, 0, kScreenWidth, kScreenHeight);
    layout.AddPane(Panel(WFourCC("wmbg"), 0, 0, kScreenWidth, kScreenHeight));
    const int32_t view = WFourCC("mscr");
    layout.AddPane(Typed("WScl", view, 8, 8, kViewWidth, kViewHeight));
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 5; ++column)
        {
            // Builds the id from 'm', 'c' and two digits, so row 1, column 3 is 'mc13'. As with
            // the file names, this only holds for single digits.
            const int32_t id = 'm' << 24 | 'c' << 16 | ('0' + row) << 8 | ('0' + column);
            layout.AddPane(Child(Sprite(id, static_cast<int16_t>(column * kTile), static_cast<int16_t>(row * kTile), kTile,
                                        kTile, TileImage(row, column)),
                                 view));
        }
    const int32_t blips = WFourCC("bpct");
    // Starts at the view's origin like the first tile, so a position inside the group is also a
    // position on the map.
    layout.AddPane(Child(Group(blips, 0, 0, 4608, 2492), view));
    layout.AddPane(Child(Sprite(WFourCC("sele"), 0, 0, kIcon, kIcon, "gui/general/quest_icon_3.spa"), view));
    const int32_t multi = WFourCC("mqbb");
    layout.AddPane(Child(Group(multi, 0, 0, 240, 60, false), view));
    layout.AddPane(Child(Panel(0, 0, 0, 240, 60), multi));
    layout.AddPane(Child(Group(WFourCC("mcct"), 4, 4, 232, 52), multi));
    const int32_t info = WFourCC("qbub");
    // The info popup's texts and its accept button are children of the group, so moving the group
    // to a quest on the map takes them along.
    layout.AddPane(Child(Group(info, 0, 0, 260, 180, false), view));
    layout.AddPane(Child(Panel(0, 0, 0, 260, 180), info));
    layout.AddPane(Child(Text(WFourCC("qnme"), 8, 8, 244, 18, ""), info));
    LayoutPane description = Text(WFourCC("qdes"), 8, 30, 244, 100, "");
    description.mTextFlags = kPaneTextWordWrap;
    layout.AddPane(Child(description, info));
    layout.AddPane(Child(Button(WFourCC("qacc"), 80, 144, 100, 900, "$Quests.Accept"), info));

    AddScrollBar(layout, 0, WFourCC("zmsl"), 496, 8, 120);
    layout.AddPane(Text(WFourCC("cord"), 522, 8, 110, 16, ""));
    // The second number is the kind sent with command 2106. The kinds have gaps (2 is followed by
    // 10), so they cannot be replaced by the loop index.
    const std::pair<int32_t, int32_t> tiers[] = {{'Btbt', 0},  {'Stbt', 1},  {'Gtbt', 2}, {'Htbt', 10},
                                                 {'Rtbt', 12}, {'STbt', 13}, {'PTbt', 15}};
    // Matched to `tiers` by index only: an entry added, removed or moved in one has to be changed
    // in the other too.
    const char* const tierKeys[] = {"$Quests.Bronze", "$Quests.Silver", "$Quests.Gold", "$Quests.Heroic",
                                    "$Quests.Repeat", "$Quests.Story", "$Quests.PvP"};
    // Seven buttons spaced 28 apart go from 136 to 304 and leave `y` at 332, just above the fixed
    // level label at 334. An eighth tier would run into it.
    int16_t y = 136;
    for (size_t i = 0; i < std::size(tiers); ++i)
    {
        layout.AddPane(WithParam(Button(tiers[i].first, 496, y, 136, 2106, tierKeys[i]), tiers[i].second));
        y = static_cast<int16_t>(y + 28);
    }
    layout.AddPane(Text(0, 496, 334, 136, 16, "$Quests.Levels"));
    // Two spinners use the same pair of commands, 1021 for less and 1020 for more, and the
    // parameter 'minC' or 'maxC' says which level is meant. The numbers between the arrows are
    // separate texts that start at "1".
    layout.AddPane(WithParam(Button(WFourCC("mind"), 496, 352, 24, 1021, "$Quests.Less"), 'minC'));
    layout.AddPane(Text(WFourCC("minT"), 524, 356, 30, 16, "1"));
    layout.AddPane(WithParam(Button(WFourCC("minu"), 556, 352, 24, 1020, "$Quests.More"), 'minC'));
    layout.AddPane(WithParam(Button(WFourCC("maxd"), 496, 382, 24, 1021, "$Quests.Less"), 'maxC'));
    layout.AddPane(Text(WFourCC("maxT"), 524, 386, 30, 16, "1"));
    layout.AddPane(WithParam(Button(WFourCC("maxu"), 556, 382, 24, 1020, "$Quests.More"), 'maxC'));
    layout.AddPane(WithParam(Button(WFourCC("HLPM"), 496, 414, 136, 1051, "$Quests.Help"), 'HLPM'));
    layout.AddPane(Button(WFourCC("clos"), 496, 446, 136, 901, "$Domain Hud.Close"));
    layout.AddInputMap(WFourCC("clos"));
    FitToWindow(layout, WindowFit::kCentred);
    return layout.Build();
}

std::vector<uint8_t> BuildMultiQuestRowLayout()
{
    LayoutWriter layout;
    // As wide as the popup's row group 'mcct', 232, so a row fills it from side to side.
    layout.SetRect(0, 0, 0, 232, 36);
    LayoutPane icon = SpriteButton(WFourCC("sprt"), 0, 2, 232, 1103, "");
    // Set to the icon's height of 32, which with the start at y = 2 leaves two units free above
    // and below in the 36 high row.
    icon.mHeight = kIcon;
    layout.AddPane(icon);
    return layout.Build();
}

std::vector<std::pair<std::string, std::vector<uint8_t>>> QuestMapFiles()
{
    // The layouts come first, then the images they refer to. The tile colours worked out below
    // stay within a byte over the whole map: the far corner, row 2 and column 4, gives 80, 210 and
    // 60. A larger grid would need smaller steps, as blue drops by 25 for each column.
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
    files.emplace_back("gui/HUD/scr_world_map.slb", BuildQuestMapLayout());
    files.emplace_back("gui/HUD/multiquest_row.slb", BuildMultiQuestRowLayout());
    // Sea blue to land green across the map, lighter rows to the south.
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 5; ++column)
            files.emplace_back(TileImage(row, column),
                               SolidImage(kTileImage, kTileImage,
                                          {static_cast<uint8_t>(40 + 20 * row), static_cast<uint8_t>(90 + 30 * column),
                                           static_cast<uint8_t>(160 - 25 * column), 255}));
    // Includes "quest_icon_3.spa", which the layout also uses for the marker 'sele', so that entry
    // has to stay even if its kind goes.
    for (const auto& [name, colour] : kIcons)
        files.emplace_back(name, SolidImage(kIcon, kIcon, colour));
    // The six poles have the same light grey picture and differ only in name.
    for (const char* pole : {"light", "nature", "magic", "war", "machine", "undead"})
        files.emplace_back(std::string("flags/flag_creation/") + pole + "_flag_sml.spa", SolidImage(8, 24, {230, 230, 230, 255}));
    return files;
}
