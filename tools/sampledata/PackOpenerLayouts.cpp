/*
 * Builds the pack opener's screen and the flat-coloured card pictures that go with it. AddCardPane
 * lays out the card details: a troop and a spell statistics group over the same area, both filled
 * through AddStats, with a 3D view below. It appends to a layout its caller owns, so
 * BuildPackOpenerLayout can drop it in between its scrolling card view and its row of buttons.
 * PackOpenerFiles then pairs the finished layout and each picture with its load path.
 */
#include "tools/sampledata/PackOpenerLayouts.h"

#include "tools/sampledata/SampleLayoutParts.h"
#include "tools/writers/LayoutWriter.h"
#include "tools/writers/SpaWriter.h"

#include <array>

using namespace sampleparts;

namespace
{
constexpr int32_t kCmdAccept = 900;
constexpr int32_t kCmdClose = 901;
// Shared by the turn and arrange buttons, which differ in their mCommandParam: 1 for turn, 2 for
// arrange.
constexpr int32_t kCmdAction = 910;

// Two columns of label and value inside `group`: the first column's values are the wider (a
// damage range), the second's labels ("Hit points", "Cool Down").
void AddStats(LayoutWriter& layout, int32_t group, const std::vector<std::pair<int32_t, const char*>>& stats)
{
    struct Column
    {
        int16_t x, labelWidth, valueWidth;
    };
    // A value starts two units after its label, so the first column's values run from 68 to 118
    // and stop short of the second column at 120. Widening a label or value here means shifting
    // the column after it.
    constexpr Column kColumns[2] = {{0, 66, 50}, {120, 66, 32}};
    for (size_t i = 0; i < stats.size(); ++i)
    {
        const Column& column = kColumns[i % 2];
        // Entries fill the grid row by row, two to a row, and the integer division gives both the
        // same y. Entry 5, for example, lands in column 1 at 5 / 2 * 16 = 32. The order of `stats`
        // therefore decides what stands side by side.
        const auto y = static_cast<int16_t>(i / 2 * 16);
        // Labels get id 0 and a fixed text key, while values get the caller's id and start empty,
        // ready to be filled in by id.
        LayoutPane label = Text(0, column.x, y, column.labelWidth, 14, stats[i].second);
        LayoutPane value = Text(stats[i].first, static_cast<int16_t>(column.x + column.labelWidth + 2), y,
                                column.valueWidth, 14, "");
        label.mFontId = value.mFontId = WFourCC("SMAL");
        layout.AddPane(Child(label, group));
        layout.AddPane(Child(value, group));
    }
}

} // namespace

void AddCardPane(LayoutWriter& layout, int16_t x, int16_t y, int16_t viewHeight)
{
    const int32_t card = WFourCC("Card");
    // The group's height includes the 3D view's area although the view is not its child: with a
    // view height of 200 it is 222 + 200 = 422.
    LayoutPane pane = LayoutWriter::Group(card, x, y, kCardPaneWidth, static_cast<int16_t>(kCardStatsHeight + viewHeight));
    // Starts hidden, so whoever uses the layout has to show the pane.
    pane.mVisible = false;
    layout.AddPane(pane);
    layout.AddPane(Child(Sprite(WFourCC("cdbg"), 0, 0, 60, 80), card));
    layout.AddPane(Child(Sprite(WFourCC("cdbr"), 0, 0, 60, 80), card));
    layout.AddPane(Child(Text(WFourCC("nmtx"), 66, 0, 150, 16, ""), card));
    // Points, race and kind: four lines.
    LayoutPane points = Text(WFourCC("ucdp"), 66, 18, 150, 72, "");
    points.mTextFlags = kPaneTextWordWrap;
    layout.AddPane(Child(points, card));
    layout.AddPane(Child(Text(WFourCC("rard"), 66, 92, 150, 14, ""), card));
    const int32_t troop = WFourCC("Tsci");
    // The troop and spell groups take the same rectangle, from 110 to 220, so only one of them can
    // sensibly be shown at a time. Both end just above the 3D view at 222.
    layout.AddPane(Child(LayoutWriter::Group(troop, 0, 110, 218, 110), card));
    AddStats(layout, troop,
             {{'atdp', "$Domain Hud.Card.Attack"}, {'dedp', "$Domain Hud.Card.Defence"}, {'dmdp', "$Domain Hud.Card.Damage"},
              {'rand', "$Domain Hud.Card.Range"}, {'aprd', "$Domain Hud.Card.Rate"}, {'hpdp', "$Domain Hud.Card.Hit Points"},
              {'movd', "$Domain Hud.Card.Movement"}, {'fatd', "$Domain Hud.Card.Fatigue"}, {'mord', "$Domain Hud.Card.Morale"},
              {'ared', "$Domain Hud.Card.Area"}});
    // Ten statistics make five rows of 16, the last ending at 78, which leaves this line at 90
    // clear of them and inside the group's 110.
    layout.AddPane(Child(Text(WFourCC("spad"), 0, 90, 218, 14, ""), troop));
    const int32_t spell = WFourCC("Ssci");
    layout.AddPane(Child(LayoutWriter::Group(spell, 0, 110, 218, 110), card));
    AddStats(layout, spell,
             {{'swud', "$Domain Hud.Card.Warm Up"}, {'scdd', "$Domain Hud.Card.Cool Down"}, {'sdud', "$Domain Hud.Card.Duration"},
              {'saed', "$Domain Hud.Card.Area"}, {'scpd', "$Domain Hud.Card.Points"}, {'sgfd', "$Domain Hud.Card.Favour"}});
    // Six statistics need only three rows, ending at 46, so this line can sit higher than its
    // troop counterpart.
    layout.AddPane(Child(Text(WFourCC("sdid"), 0, 60, 218, 14, ""), spell));
    // Added without Child, so unlike the panes above it has to add the card's x and y itself. For
    // the pack opener's card at y = 8 the view starts at 230.
    layout.AddPane(Typed("WV3D", WFourCC("uvid"), x, static_cast<int16_t>(y + kCardStatsHeight), kCardPaneWidth, viewHeight));
}

std::vector<uint8_t> BuildPackOpenerLayout()
{
    LayoutWriter layout;
    layout.SetRect(0, 0, 0, 640, 480);
    layout.AddPane(Panel(WFourCC("pobg"), 0, 0, 640, 480));
    layout.AddPane(Typed("WScl", WFourCC("Scro"), 8, 8, 400, 420));
    AddCardPane(layout, 414, 8, 200);
    LayoutPane turn = Button(WFourCC("turn"), 8, 440, 120, kCmdAction, "$Store.Pack Opener.Turn");
    turn.mCommandParam = 1;
    layout.AddPane(turn);
    LayoutPane arrange = Button(WFourCC("arng"), 136, 440, 120, kCmdAction, "$Store.Pack Opener.Arrange");
    arrange.mCommandParam = 2;
    layout.AddPane(arrange);
    layout.AddPane(Button(WFourCC("open"), 264, 440, 140, kCmdAccept, "$Store.Pack Opener.Open Another"));
    layout.AddPane(Button(WFourCC("clos"), 532, 440, 100, kCmdClose, "$Domain Hud.Close"));
    layout.AddInputMap(WFourCC("clos"));
    FitToWindow(layout, WindowFit::kCentred);
    return layout.Build();
}

std::vector<std::pair<std::string, std::vector<uint8_t>>> PackOpenerFiles()
{
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files = {{"gui/HUD/scr_pack_opener.slb", BuildPackOpenerLayout()}};
    // Each picture is one colour at 60 x 80, the size of the 'cdbg' and 'cdbr' sprites. The two
    // rarity pictures have alpha 160 instead of 255, which leaves them translucent.
    const std::pair<const char*, std::array<uint8_t, 4>> pictures[] = {
        {"gui/general/card_neutral_sm.spa", {150, 150, 150, 255}}, {"gui/general/card_light_sm.spa", {240, 230, 170, 255}},
        {"gui/general/card_nature_sm.spa", {70, 160, 70, 255}},    {"gui/general/card_magic_sm.spa", {90, 90, 210, 255}},
        {"gui/general/card_war_sm.spa", {190, 60, 50, 255}},       {"gui/general/card_machines_sm.spa", {140, 110, 80, 255}},
        {"gui/general/card_undead_sm.spa", {80, 60, 100, 255}},    {"gui/general/card_rare_sm.spa", {220, 180, 40, 160}},
        {"gui/general/card_ultra_rare_sm.spa", {200, 80, 220, 160}}};
    for (const auto& [name, colour] : pictures)
        files.emplace_back(name, SolidImage(60, 80, colour));
    return files;
}
