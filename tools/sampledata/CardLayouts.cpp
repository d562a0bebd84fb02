/*
 * Builds the card management screen, the cell its grid repeats, and the troop and spell data
 * panes, then adds quiet event sets for the effects. CardLayoutFiles is the one public function
 * and pairs each result with its path. Panes refer to each other by four-character id, so a child
 * names its parent's id and a value pane is found by its own. BattleWorldFiles also calls
 * CardLayoutFiles and leaves out the paths it returns, so adding or removing a sound set here
 * changes what that function writes.
 */
#include "tools/sampledata/CardLayouts.h"

#include "corvalib/Interface/WFillBar.h"

#include "tools/sampledata/SampleLayoutParts.h"
#include "tools/writers/EventMapSetWriter.h"
#include "tools/writers/LayoutWriter.h"

using namespace sampleparts;

namespace
{
constexpr int32_t kCmdBack = 901;
constexpr int32_t kCmdRowUp = 2102;
constexpr int32_t kCmdRowDown = 2103;
constexpr int16_t kCellWidth = 50;
// Square: the market's card tables, the domain's card dialogs and the battle hotbar lay the cells
// out 50 x 50.
constexpr int16_t kCellHeight = 50;
// The 2 is the gap between cells, so the view is 9 × 52 = 468 wide and 4 × 52 = 208 high. The
// slider and filter columns are placed from this width, but the totals row is fixed at y 300 and
// has to stay below the grid, which ends at 248.
constexpr int16_t kGridWidth = 9 * (kCellWidth + 2);
constexpr int16_t kGridHeight = 4 * (kCellHeight + 2);

// A label and its value text below one another's row: the label at x, the value 80 further on.
void AddStat(LayoutWriter& layout, int32_t parent, int32_t id, int16_t x, int16_t y, const std::string& key)
{
    // The label has id 0 and its final text, while the value starts empty and carries the id.
    // Together they take 84 + 2 + 60 = 146, inside the 160 between the columns of BuildStatPane.
    layout.AddPane(Child(Text(0, x, y, 84, 14, key), parent));
    layout.AddPane(Child(Text(id, static_cast<int16_t>(x + 86), y, 60, 14, ""), parent));
}

std::vector<uint8_t> BuildCardLayout()
{
    LayoutWriter layout;
    layout.SetRect(0, 0, 0, 640, 480);
    layout.AddPane(Panel(WFourCC("back"), 0, 0, 640, 480));
    layout.AddPane(Title(WFourCC("titl"), 12, 8, 616, "$Front End.Cards.Title"));

    // The grid: nine columns, four rows in view.
    layout.AddPane(LayoutWriter::Group(WFourCC("tact"), 16, 40, kGridWidth, kGridHeight));
    // The table hangs in this scroller and the scroller in the group above, each tied to the next
    // by its parent id. All three have the size of the visible grid.
    LayoutPane scroller;
    scroller.mType = static_cast<uint32_t>(WFourCC("WScl"));
    scroller.mId = WFourCC("thct");
    scroller.mParentId = WFourCC("tact");
    scroller.mWidth = kGridWidth;
    scroller.mHeight = kGridHeight;
    layout.AddPane(scroller);
    LayoutPane table;
    table.mType = static_cast<uint32_t>(WFourCC("WTbl"));
    table.mId = WFourCC("thtb");
    table.mParentId = WFourCC("thct");
    table.mWidth = kGridWidth;
    table.mHeight = kGridHeight;
    table.mColours[0] = kText;
    layout.AddPane(table);

    const int16_t sliderX = 16 + kGridWidth + 4;
    AddScrollBar(layout, WFourCC("sldr"), WFourCC("slic"), sliderX, 40, kGridHeight);

    // The filters.
    const int16_t filterX = sliderX + 32;
    const std::pair<int32_t, const char*> filters[] = {
        {'libt', "$Front End.Cards.Light"},  {'mcbt', "$Front End.Cards.Machines"}, {'mabt', "$Front End.Cards.Magic"},
        {'ntbt', "$Front End.Cards.Nature"}, {'wabt', "$Front End.Cards.War"},      {'trbt', "$Front End.Cards.Troops"},
        {'spbt', "$Front End.Cards.Spells"}, {'nwbt', "$Front End.Cards.New"}};
    int16_t y = 44;
    // Eight boxes, 28 apart, run from y 44 to 240, which keeps them above the totals row.
    for (const auto& [id, key] : filters)
    {
        AddCheckBox(layout, id, filterX, y, key);
        y = static_cast<int16_t>(y + 28);
    }

    // The totals.
    const std::pair<int32_t, const char*> totals[] = {
        {'tcdp', "$Front End.Cards.Total"}, {'lcdd', "$Front End.Cards.Common"}, {'lidp', "$Front End.Cards.Light"},
        {'mcdp', "$Front End.Cards.Machines"}, {'madp', "$Front End.Cards.Magic"}, {'nadp', "$Front End.Cards.Nature"},
        {'wadp', "$Front End.Cards.War"}};
    int16_t x = 16;
    // A pair takes 62 + 24 = 86 of its 88 step. The seventh starts at 544 and its value ends at
    // 630, so an eighth would run off the 640 wide screen.
    for (const auto& [id, key] : totals)
    {
        layout.AddPane(Text(0, x, 300, 60, 14, key));
        layout.AddPane(Text(id, static_cast<int16_t>(x + 62), 300, 24, 14, ""));
        x = static_cast<int16_t>(x + 88);
    }

    layout.AddPane(Text(WFourCC("tnml"), 16, 322, 300, 18, ""));
    layout.AddPane(Panel(WFourCC("tp3d"), 16, 344, 180, 124));
    // Has the same 320 by 124 size as the layouts made by BuildStatPane.
    layout.AddPane(LayoutWriter::Group(WFourCC("cdct"), 204, 344, 320, 124));

    layout.AddPane(Button(WFourCC("upbt"), 540, 344, 84, kCmdRowUp, "$Front End.EULA.Up"));
    layout.AddPane(Button(WFourCC("dnbt"), 540, 376, 84, kCmdRowDown, "$Front End.EULA.Down"));
    layout.AddPane(Button(WFourCC("bakb"), 540, 442, 84, kCmdBack, "$Common.Back"));
    layout.AddInputMap(WFourCC("bakb"));
    FitToWindow(layout, WindowFit::kCentred);
    return layout.Build();
}

// One cell of the grid: the troop picture with the owned count over its foot.
std::vector<uint8_t> BuildCellLayout()
{
    LayoutWriter layout;
    layout.SetRect(0, 0, 0, kCellWidth, kCellHeight);
    layout.AddPane(LayoutWriter::Group(WFourCC("cdit"), 0, 0, kCellWidth, kCellHeight));
    LayoutPane picture;
    picture.mType = kPaneSprite;
    picture.mId = WFourCC("crdi");
    picture.mParentId = WFourCC("cdit");
    picture.mWidth = kCellWidth;
    picture.mHeight = kCellHeight;
    picture.mColours[0] = 0xFFFFFFFF;
    layout.AddPane(picture);
    // A full line high, so the count stays inside the cell.
    LayoutPane count = Text(WFourCC("cdrq"), 0, kCellHeight - 18, kCellWidth, 18, "");
    count.mAlignment = kCentred;
    layout.AddPane(Child(count, WFourCC("cdit")));
    // The battle hotbar's health or cooldown bar and selection frame; hidden in card lists.
    LayoutPane bar = FillBar(WFourCC("cdfb"), 2, kCellHeight - 22, kCellWidth - 4, 4);
    bar.mPaneFlags = WFillBar::kPaneThreeFills;
    bar.mColours[3] = 0xE0D040FF;
    bar.mVisible = false;
    layout.AddPane(Child(bar, WFourCC("cdit")));
    // The fill is fully transparent, so showing the frame adds a border without covering the
    // picture.
    LayoutPane frame = LayoutWriter::SolidRect(WFourCC("rctp"), 0, 0, kCellWidth, kCellHeight, 0x00000000);
    frame.mBorderMode = 1;
    frame.mBorderColour = 0xFFD040FF;
    frame.mVisible = false;
    layout.AddPane(Child(frame, WFourCC("cdit")));
    return layout.Build();
}

// A data pane: one group holding the statistics, six to a column, and the special text below.
std::vector<uint8_t> BuildStatPane(int32_t group, const std::vector<std::pair<int32_t, const char*>>& stats,
                                   int32_t specialId)
{
    // Entries 0 to 5 go down the left column and the next six down the right: entry 7 lands at x
    // 160, y 16. The list may hold at most twelve, since entry 12 would be placed on top of entry
    // 6. The sixth row ends at 80 + 14 = 94, just above the special text at 98.
    LayoutWriter layout;
    layout.SetRect(0, 0, 0, 320, 124);
    layout.AddPane(LayoutWriter::Group(group, 0, 0, 320, 124));
    for (size_t i = 0; i < stats.size(); ++i)
        AddStat(layout, group, stats[i].first, static_cast<int16_t>(i < 6 ? 0 : 160),
                static_cast<int16_t>((i % 6) * 16), stats[i].second);
    LayoutPane special = Child(Text(specialId, 0, 98, 320, 24, ""), group);
    special.mTextFlags = kPaneTextWordWrap;
    layout.AddPane(special);
    return layout.Build();
}

// The twelve entries fill both columns, and their order is their position: Fatigue, the seventh,
// starts the right column.
std::vector<uint8_t> BuildTroopPane()
{
    return BuildStatPane(WFourCC("trpi"),
                         {{'tcpd', "$Front End.Cards.Command Points"}, {'tard', "$Front End.Cards.Attack"},
                          {'tdrd', "$Front End.Cards.Defense"}, {'trnd', "$Front End.Cards.Range"},
                          {'tdmd', "$Front End.Cards.Damage"}, {'tmvd', "$Front End.Cards.Move Speed"},
                          {'tfad', "$Front End.Cards.Fatigue"}, {'tmrd', "$Front End.Cards.Morale"},
                          {'taed', "$Front End.Cards.Area Effect"}, {'tavd', "$Front End.Cards.Available"},
                          {'tasd', "$Front End.Cards.Attacks"}, {'rard', "$Front End.Cards.Rarity"}},
                         WFourCC("tspe"));
}

// Five entries, so the right column stays empty.
std::vector<uint8_t> BuildSpellPane()
{
    return BuildStatPane(WFourCC("spli"),
                         {{'scpd', "$Front End.Cards.Command Points"}, {'swud', "$Front End.Cards.Warm Up"},
                          {'sdud', "$Front End.Cards.Duration"}, {'saed', "$Front End.Cards.Area Effect"},
                          {'savd', "$Front End.Cards.Available"}},
                         WFourCC("sspe"));
}
} // namespace

std::vector<std::pair<std::string, std::vector<uint8_t>>> CardLayoutFiles()
{
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
    files.emplace_back(kCardLayoutPath, BuildCardLayout());
    files.emplace_back("gui/front_end/row_carditem.slb", BuildCellLayout());
    files.emplace_back("gui/front_end/scr_troop_info.slb", BuildTroopPane());
    files.emplace_back("gui/front_end/scr_spell_info.slb", BuildSpellPane());
    // One quiet set is built once and copied under each path below. The undead faction's spell set
    // is not in the list, so BattleWorldFiles supplies that one.
    const std::vector<uint8_t> quiet = EventMapSetWriter::BuildQuiet();
    for (const char* name :
         {"particles/em_misc.slb", "audio/effects/common/em_audio_spell_cast.slb",
          "audio/effects/light/em_audio_spell_cast.slb", "audio/effects/nature/em_audio_spell_cast.slb",
          "audio/effects/magic/em_audio_spell_cast.slb", "audio/effects/war/em_audio_spell_cast.slb",
          "audio/effects/machines/em_audio_spell_cast.slb", "particles/em_spells_common.slb",
          "particles/em_magic_weapons.slb", "particles/em_magic_armor.slb", "particles/em_spells_light.slb",
          "particles/em_spells_nature.slb", "particles/em_spells_magic.slb", "particles/em_spells_war.slb",
          "particles/em_spells_machine.slb"})
        files.emplace_back(name, quiet);
    return files;
}
