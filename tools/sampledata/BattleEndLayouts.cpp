#include "tools/sampledata/BattleEndLayouts.h"

#include "tools/sampledata/SampleLayoutParts.h"
#include "tools/writers/LayoutWriter.h"

#include <cstdio>

using namespace sampleparts;

namespace
{
constexpr int16_t kScreenWidth = 640;
constexpr int16_t kScreenHeight = 480;
constexpr uint32_t kProgressBack = 0x202020FF;
constexpr uint32_t kProgressFill = 0x50C050FF;
constexpr uint32_t kExperienceNew = 0x40D0F0FF; // yellow: the words read blue, green, red, alpha
constexpr uint32_t kThreeFills = 0x4; // the fill bar's pane flag
constexpr int32_t kCmdAccept = 900;
constexpr int32_t kCmdCode = 1051;
constexpr int32_t kCmdRowUp = 2102;
constexpr int32_t kCmdRowDown = 2103;
constexpr int16_t kRowWidth = 470;
constexpr int16_t kRowHeight = 22;

// A bar whose fills are drawn in order: the back (fill 0), then the progress over it.
LayoutPane ProgressBar(int32_t id, int16_t x, int16_t y, int16_t width, int16_t height)
{
    LayoutPane bar = Typed("WFBr", id, x, y, width, height);
    bar.mColours = {kProgressBack, kProgressFill, kProgressBack, 0, 0};
    return bar;
}

// An experience bar of three fills: the level's span, then two amounts over it, each drawn in its
// colour (fills 1 and 2), the later covering the earlier.
LayoutPane ExperienceBar(int32_t id, int16_t x, int16_t y, int16_t width, int16_t height, uint32_t fill1,
                         uint32_t fill2)
{
    LayoutPane bar = Typed("WFBr", id, x, y, width, height);
    bar.mPaneFlags = kThreeFills;
    bar.mColours = {kProgressBack, fill1, 0, fill2, 0};
    return bar;
}

LayoutPane Hidden(LayoutPane pane)
{
    pane.mVisible = false;
    return pane;
}

LayoutPane CodeButton(int32_t code, int16_t x, int16_t y, int16_t width, const std::string& key)
{
    LayoutPane button = Button(code, x, y, width, kCmdCode, key);
    button.mCommandParam = code;
    return button;
}

// The scroll bar group `groupId` at x, y, `height` high: 'scon' in 'slic' with its border, fill
// and labels.
void AddScrollBar(LayoutWriter& layout, int32_t groupId, int16_t x, int16_t y, int16_t height)
{
    layout.AddPane(LayoutWriter::Group(groupId, x, y, 22, height, ""));
    layout.AddPane(Child(LayoutWriter::Group(WFourCC("slic"), 0, 0, 22, height, ""), groupId));
    layout.AddPane(Child(Typed("WSli", WFourCC("scon"), 0, 0, 20, height), WFourCC("slic")));
    layout.AddPane(Child(LayoutWriter::SolidRect(WFourCC("slib"), 0, 0, 20, height, kEdge), WFourCC("slic")));
    layout.AddPane(Child(LayoutWriter::SolidRect(WFourCC("sfil"), 0, 0, 20, height, kProgressFill), WFourCC("slic")));
    for (const int32_t id : {'slab', 'slla', 'shla'})
        layout.AddPane(Child(Text(id, 0, 0, 22, 12, ""), WFourCC("slic")));
}

// Both end-of-battle dialogs: a 560 x 440 panel with its title line; OK (900) at the bottom right
// is the dialog's default control.
LayoutWriter EndDialog(int32_t panelId, int32_t titleId, const std::string& titleKey, int32_t okId)
{
    LayoutWriter layout;
    layout.SetRect(0, 40, 20, 560, 440);
    layout.AddPane(Panel(panelId, 0, 0, 560, 440));
    layout.AddPane(Title(titleId, 12, 8, 536, titleKey));
    layout.AddPane(Button(okId, 428, 400, 120, kCmdAccept, "$Common.OK"));
    layout.AddInputMap(okId);
    FitToWindow(layout, WindowFit::kCentred);
    return layout;
}

// A label and the number box beside it.
void AddFigure(LayoutWriter& layout, int32_t id, int16_t x, int16_t y, const std::string& labelKey)
{
    layout.AddPane(Text(0, x, y, 110, 16, labelKey));
    layout.AddPane(Text(id, static_cast<int16_t>(x + 112), y, 60, 16, "0"));
}
} // namespace

std::vector<uint8_t> BuildBattleLobbyLayout()
{
    LayoutWriter layout;
    layout.SetRect(0, 0, 0, kScreenWidth, kScreenHeight);
    layout.AddPane(Sprite(WFourCC("lart"), 0, 0, kScreenWidth, kScreenHeight));
    layout.AddPane(Panel(WFourCC("lbbg"), 40, 316, 560, 156));
    layout.AddPane(Text(WFourCC("conT"), 52, 324, 536, 18, ""));
    layout.AddPane(ProgressBar(WFourCC("pbid"), 52, 346, 536, 14));
    // A tip may take two lines.
    LayoutPane tip = Text(WFourCC("tipT"), 52, 424, 536, 44, "");
    tip.mTextFlags = kPaneTextWordWrap;
    layout.AddPane(tip);
    constexpr int32_t kNames[] = {'ptx2', 'ptx3', 'ptx4'};
    constexpr int32_t kBars[] = {'pbie', 'pbif', 'pbig'};
    for (int i = 0; i < 3; ++i)
    {
        const auto y = static_cast<int16_t>(366 + i * 18);
        layout.AddPane(Text(kNames[i], 52, y, 160, 16, ""));
        // Drawn at half scale: 536 wide shows 268.
        layout.AddPane(ProgressBar(kBars[i], 220, static_cast<int16_t>(y + 2), 536, 24));
    }
    FitToWindow(layout, WindowFit::kCentred);
    return layout.Build();
}

std::vector<uint8_t> BuildEndBattleLayout()
{
    LayoutWriter layout = EndDialog(WFourCC("ebbg"), WFourCC("wont"), "$Battle.End.Result", WFourCC("ebok"));
    layout.AddPane(Text(WFourCC("plid"), 12, 40, 200, 16, ""));
    layout.AddPane(Text(WFourCC("expg"), 12, 58, 536, 16, ""));
    // The experience after the battle, the part before it over it: what is left shows the gain.
    layout.AddPane(ExperienceBar(WFourCC("tbid"), 12, 78, 536, 12, kExperienceNew, kProgressFill));
    layout.AddPane(Text(0, 12, 100, 200, 16, "$Battle.End.Plunder"));
    const std::pair<int32_t, const char*> figures[] = {
        {'gldd', "$Battle.End.Gold"},  {'wodd', "$Battle.End.Wood"},     {'stnd', "$Battle.End.Stone"},
        {'fodd', "$Battle.End.Food"},  {'pstd', "$Battle.End.Peasants"}, {'mstd', "$Battle.End.Mana Shards"},
    };
    for (size_t i = 0; i < std::size(figures); ++i)
        AddFigure(layout, figures[i].first, static_cast<int16_t>(12 + (i % 3) * 180),
                  static_cast<int16_t>(120 + (i / 3) * 18), figures[i].second);
    layout.AddPane(Text(WFourCC("bonu"), 12, 162, 300, 16, ""));
    layout.AddPane(Hidden(Sprite(WFourCC("wine"), 320, 158, 20, 20, "gui/hud/bonus_win.spa")));
    layout.AddPane(Hidden(Sprite(WFourCC("cite"), 344, 158, 20, 20, "gui/hud/bonus_city.spa")));
    layout.AddPane(Hidden(Sprite(WFourCC("face"), 368, 158, 20, 20, "gui/hud/bonus_faction.spa")));
    // The rating group, hidden as a whole when the rating did not change.
    layout.AddPane(LayoutWriter::Group(WFourCC("rtgp"), 400, 156, 148, 24, ""));
    layout.AddPane(Child(Text(0, 0, 4, 60, 16, "$Battle.End.Rating"), WFourCC("rtgp")));
    layout.AddPane(Child(Text(WFourCC("prat"), 60, 4, 64, 16, ""), WFourCC("rtgp")));
    layout.AddPane(Child(Hidden(Sprite(WFourCC("ranl"), 126, 2, 20, 20, "gui/hud/rating_down.spa")), WFourCC("rtgp")));
    layout.AddPane(Child(Hidden(Sprite(WFourCC("ranr"), 126, 2, 20, 20, "gui/hud/rating_up.spa")), WFourCC("rtgp")));
    // Rewards: 50 x 50 cells, four to a row, three rows in view.
    layout.AddPane(Text(0, 12, 186, 200, 16, "$Battle.End.Rewards"));
    layout.AddPane(Typed("WScl", WFourCC("unsc"), 12, 206, 200, 153));
    layout.AddPane(Child(Table(WFourCC("untb"), 0, 0, 200, 153), WFourCC("unsc")));
    AddScrollBar(layout, WFourCC("rwsl"), 216, 206, 153);
    layout.AddPane(Button(WFourCC("rwup"), 244, 206, 60, kCmdRowUp, "$Battle.End.Up"));
    layout.AddPane(Button(WFourCC("rwdn"), 244, 333, 60, kCmdRowDown, "$Battle.End.Down"));
    layout.AddPane(CodeButton('CDTL', 12, 400, 160, "$Battle.End.Combat Details"));
    return layout.Build();
}

std::vector<uint8_t> BuildEndCombatDetailLayout()
{
    LayoutWriter layout = EndDialog(WFourCC("cdbg"), WFourCC("cdtt"), "$Battle.End.Combat Details", WFourCC("cdok"));
    // Rows are built here, then handed to the table.
    layout.AddPane(Hidden(LayoutWriter::Group(WFourCC("tblc"), 12, 40, kRowWidth, kRowHeight, "")));
    const std::pair<int16_t, const char*> heads[] = {{0, "$Battle.End.Unit"},  {150, "$Battle.End.Type"},
                                                     {250, "$Battle.End.Troops"}, {290, "$Battle.End.Dead"},
                                                     {340, "$Battle.End.XP"},   {420, "$Battle.End.Level"}};
    for (const auto& [x, key] : heads)
        layout.AddPane(Text(0, static_cast<int16_t>(12 + x), 40, 80, 16, key));
    // 13 rows of 22 and their gaps.
    layout.AddPane(Typed("WScl", WFourCC("scct"), 12, 60, kRowWidth, 13 * (kRowHeight + 1)));
    layout.AddPane(Child(Table(WFourCC("untb"), 0, 0, kRowWidth, 13 * (kRowHeight + 1)), WFourCC("scct")));
    AddScrollBar(layout, WFourCC("sldr"), 486, 60, 13 * (kRowHeight + 1));
    layout.AddPane(Button(WFourCC("cdup"), 12, 400, 60, kCmdRowUp, "$Battle.End.Up"));
    layout.AddPane(Button(WFourCC("cddn"), 76, 400, 60, kCmdRowDown, "$Battle.End.Down"));
    layout.AddPane(CodeButton('ENDB', 300, 400, 120, "$Battle.End.Summary"));
    return layout.Build();
}

std::vector<uint8_t> BuildCombatDetailRowLayout()
{
    // One group holds the row, so a table takes it as one cell.
    constexpr int32_t kRow = 'cdrw';
    LayoutWriter layout;
    layout.SetRect(0, 0, 0, kRowWidth, kRowHeight);
    layout.AddPane(LayoutWriter::Group(kRow, 0, 0, kRowWidth, kRowHeight, ""));
    layout.AddPane(Child(Text(WFourCC("tidp"), 0, 3, 148, 16, ""), kRow));
    layout.AddPane(Child(Text(WFourCC("type"), 150, 3, 98, 16, ""), kRow));
    layout.AddPane(Child(Text(WFourCC("ttrp"), 250, 3, 38, 16, ""), kRow));
    layout.AddPane(Child(Text(WFourCC("dead"), 290, 3, 48, 16, ""), kRow));
    layout.AddPane(Child(Text(WFourCC("xpdp"), 340, 3, 78, 16, ""), kRow));
    layout.AddPane(Child(Text(WFourCC("levl"), 420, 3, 20, 16, ""), kRow));
    layout.AddPane(Child(ExperienceBar(WFourCC("xpbr"), 340, 18, 78, 3, kProgressFill, kExperienceNew), kRow));
    layout.AddPane(Child(Hidden(Sprite(WFourCC("rout"), 442, 2, 12, 18, "gui/hud/unit_routed.spa")), kRow));
    layout.AddPane(Child(Hidden(Sprite(WFourCC("lvls"), 456, 2, 12, 18, "gui/hud/unit_level_up.spa")), kRow));
    return layout.Build();
}

std::vector<std::pair<std::string, std::vector<uint8_t>>> BattleEndFiles()
{
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files = {
        {"gui/HUD/scr_battlelobby.slb", BuildBattleLobbyLayout()},
        {"gui/HUD/scr_end_battle.slb", BuildEndBattleLayout()},
        {"gui/HUD/scr_end_combatdetail.slb", BuildEndCombatDetailLayout()},
        {"gui/HUD/combatdetail_row.slb", BuildCombatDetailRowLayout()},
        // The summary's bonus and rating marks and the detail rows' routed and level-up marks.
        {"gui/hud/bonus_win.spa", SolidImage(20, 20, {230, 190, 50, 255})},
        {"gui/hud/bonus_city.spa", SolidImage(20, 20, {70, 130, 220, 255})},
        {"gui/hud/bonus_faction.spa", SolidImage(20, 20, {90, 190, 90, 255})},
        {"gui/hud/rating_up.spa", SolidImage(20, 20, {60, 200, 60, 255})},
        {"gui/hud/rating_down.spa", SolidImage(20, 20, {210, 50, 40, 255})},
        {"gui/hud/unit_routed.spa", SolidImage(12, 18, {210, 50, 40, 255})},
        {"gui/hud/unit_level_up.spa", SolidImage(12, 18, {240, 220, 80, 255})},
    };
    // Dusk blue and evening red, 4:3.
    const uint8_t colours[kSampleLoadingPictures][3] = {{40, 60, 110}, {110, 50, 40}};
    for (int32_t n = 1; n <= kSampleLoadingPictures; ++n)
    {
        char name[64];
        std::snprintf(name, sizeof name, "gui/general/loading_art_%d.spa", n);
        const uint8_t* rgb = colours[n - 1];
        files.emplace_back(name, SolidImage(160, 120, {rgb[0], rgb[1], rgb[2], 255}));
    }
    return files;
}
