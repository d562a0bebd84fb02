/*
 * Builds the sample layouts of the battle finder, its two row types, the battle builder, the raid
 * window and the tournament window, and pairs them with their file paths. A window's builder sets
 * the rectangle, adds a panel, a title and the controls to a LayoutWriter, names a default
 * control, fits the layout to the window and returns the bytes. The row builders make a single
 * group of cells and leave out the default control and the fitting. Groups are added before the
 * panes placed in them, and child positions count from the group's corner. BattleFinderLayoutFiles
 * calls the builders and adds one plain picture.
 */
#include "tools/sampledata/BattleFinderLayouts.h"

#include "tools/sampledata/SampleLayoutParts.h"
#include "tools/writers/LayoutWriter.h"

using namespace sampleparts;

namespace
{
// These numbers are shared by several windows, so they have a meaning only together with the
// window: 900 joins a battle in the finder, creates one in the builder and sends a raid in the
// raid window.
constexpr int32_t kCmdAccept = 900;
constexpr int32_t kCmdClose = 901;
// One command for many buttons; the pane's mCommandParam says which was meant.
constexpr int32_t kCmdCode = 1051;
constexpr int32_t kCmdScrollDown = 1020;
constexpr int32_t kCmdScrollUp = 1021;
constexpr int16_t kWidth = 620;
constexpr int16_t kHeight = 440;
// The window's 620 less a margin of 12 on both sides.
constexpr int16_t kPanelWidth = 596;
constexpr int16_t kPanelHeight = 290;
// Leaves 26 of the panel's 596 for the scroll bar: a gap of 4 and then 22.
constexpr int16_t kListWidth = 570;
constexpr int16_t kRowHeight = 22;
// Taller than a battle row, because it holds a 24 high picture with 2 above and 2 below.
constexpr int16_t kPlayerRowHeight = 28;
} // namespace

// The battle list and the lobby are two groups over the same rectangle, 596 x 290 at 12, 62. They
// would cover each other if shown together, so the code that uses the window has to switch between
// them by their ids.
std::vector<uint8_t> BuildBattleFinderLayout()
{
    LayoutWriter layout;
    layout.SetRect(0, 10, 20, kWidth, kHeight);
    layout.AddPane(Panel(WFourCC("bfbg"), 0, 0, kWidth, kHeight));
    layout.AddPane(Title(WFourCC("titl"), 12, 8, kWidth - 24, "$BattleFinder.Title"));
    layout.AddPane(Text(WFourCC("ndid"), 12, 38, 190, 16, ""));
    layout.AddPane(Text(WFourCC("pdpc"), 206, 38, 170, 16, ""));
    layout.AddPane(Text(WFourCC("gddp"), 380, 38, 100, 16, ""));
    layout.AddPane(Text(WFourCC("gidp"), 484, 38, 124, 16, ""));

    // The battle list.
    const int32_t list = WFourCC("tact");
    layout.AddPane(LayoutWriter::Group(list, 12, 62, kPanelWidth, kPanelHeight));
    const int32_t pane = WFourCC("scro");
    layout.AddPane(Child(Typed("WScl", pane, 0, 0, kListWidth, kPanelHeight), list));
    layout.AddPane(Child(Table(WFourCC("tabl"), 0, 0, kListWidth, kPanelHeight), pane));
    // Placed in window coordinates, unlike the panes inside the list group, so the group's own 12
    // and 62 are included: x is 12 + 570 + 4 = 586.
    AddScrollBar(layout, 0, WFourCC("slid"), 12 + kListWidth + 4, 62, kPanelHeight);
    // Takes the bottom 16 of the list's height, from 274 to 290, inside the area of the table.
    layout.AddPane(Child(Text(WFourCC("sact"), 0, kPanelHeight - 16, 200, 16, ""), list));

    // The lobby of the battle the player is in.
    const int32_t lobby = WFourCC("lwct");
    layout.AddPane(LayoutWriter::Group(lobby, 12, 62, kPanelWidth, kPanelHeight));
    layout.AddPane(Child(Text(WFourCC("batd"), 0, 0, 220, 16, ""), lobby));
    layout.AddPane(Child(Text(WFourCC("btdp"), 224, 0, 250, 16, ""), lobby));
    layout.AddPane(Child(Text(WFourCC("cndp"), 478, 0, 118, 16, ""), lobby));
    const int32_t players = WFourCC("wscr");
    // The first 22 are kept for the line of texts above, which leaves 268 for the players. This
    // list has no scroll bar beside it and takes the panel's full width.
    layout.AddPane(Child(Typed("WScl", players, 0, 22, kPanelWidth, kPanelHeight - 22), lobby));
    layout.AddPane(Child(Table(WFourCC("wtbl"), 0, 0, kPanelWidth, kPanelHeight - 22), players));

    layout.AddPane(Text(WFourCC("strd"), 12, 358, 360, 16, ""));
    layout.AddPane(Text(WFourCC("cnct"), 380, 358, 228, 16, "$BattleFinder.Messages.Connecting"));
    LayoutPane create = Button(WFourCC("crbt"), 12, 400, 130, kCmdCode, "$BattleFinder.Create Battle");
    // Button has no argument for a parameter, so it is set on the pane before the pane is added.
    create.mCommandParam = WFourCC("BBIL");
    layout.AddPane(create);
    // The buttons in this line sit 8 apart, with 12 before the last: 150 + 130 + 8 = 288 for the
    // next one. Close ends at 508 + 100 = 608, 12 short of the window's edge, so a wider button
    // means moving those after it.
    layout.AddPane(Button(WFourCC("jnbt"), 150, 400, 130, kCmdAccept, "$BattleFinder.Join Battle"));
    layout.AddPane(Button(WFourCC("batt"), 288, 400, 100, kCmdScrollUp, "$BattleFinder.Scroll Up"));
    layout.AddPane(Button(WFourCC("batr"), 396, 400, 100, kCmdScrollDown, "$BattleFinder.Scroll Down"));
    layout.AddPane(Button(WFourCC("clos"), 508, 400, 100, kCmdClose, "$Domain Hud.Close"));
    // The default control is the one that leaves the window, not the one that joins a battle. The
    // builder, raid and tournament windows do the same.
    layout.AddInputMap(WFourCC("clos"));
    FitToWindow(layout, WindowFit::kCentred);
    return layout.Build();
}

std::vector<uint8_t> BuildBattleFinderRowLayout()
{
    LayoutWriter layout;
    layout.SetRect(0, 0, 0, kListWidth, kRowHeight);
    // One group holds all the cells, so a table can take the row as a single cell.
    const int32_t row = WFourCC("bfrw");
    layout.AddPane(LayoutWriter::Group(row, 0, 0, kListWidth, kRowHeight));
    layout.AddPane(Child(Text(WFourCC("terr"), 4, 3, 80, 16, ""), row));
    layout.AddPane(Child(Text(WFourCC("type"), 88, 3, 150, 16, ""), row));
    layout.AddPane(Child(Text(WFourCC("play"), 242, 3, 44, 16, ""), row));
    layout.AddPane(Child(Text(WFourCC("cpid"), 290, 3, 64, 16, ""), row));
    // The last column takes what is left: 570 - 362 = 208, so it ends at 566, 4 before the edge. A
    // change of kListWidth alters this column and leaves the others where they are.
    layout.AddPane(Child(Text(WFourCC("dom1"), 358, 3, kListWidth - 362, 16, ""), row));
    return layout.Build();
}

std::vector<uint8_t> BuildBattleClientRowLayout()
{
    LayoutWriter layout;
    // As wide as the lobby's player list, so the row fills it. The columns are fixed numbers up to
    // 554 + 40 = 594 of 596, so a narrower panel would cut off the last button.
    layout.SetRect(0, 0, 0, kPanelWidth, kPlayerRowHeight);
    const int32_t row = WFourCC("bcrw");
    layout.AddPane(LayoutWriter::Group(row, 0, 0, kPanelWidth, kPlayerRowHeight));
    layout.AddPane(Child(Text(WFourCC("indx"), 2, 6, 14, 16, ""), row));
    layout.AddPane(Child(Sprite(WFourCC("fact"), 18, 2, 24, 24), row));
    layout.AddPane(Child(Text(WFourCC("natn"), 46, 6, 130, 16, ""), row));
    layout.AddPane(Child(Text(WFourCC("guil"), 180, 6, 110, 16, ""), row));
    layout.AddPane(Child(Text(WFourCC("levl"), 294, 6, 24, 16, ""), row));
    layout.AddPane(Child(Text(WFourCC("rate"), 322, 6, 40, 16, ""), row));
    layout.AddPane(Child(Text(WFourCC("late"), 366, 6, 62, 16, ""), row));
    layout.AddPane(Child(Button(WFourCC("team"), 430, 1, 30, 61111, ""), row));
    // The check boxes take the row as their last argument, where the other panes are put in it by
    // Child.
    layout.AddPane(CheckBox(WFourCC("redy"), 466, 5, 61114, 0, row));
    layout.AddPane(CheckBox(WFourCC("slot"), 490, 5, 61110, 0, row));
    layout.AddPane(Child(Button(WFourCC("boot"), 512, 1, 40, 61112, "$BattleFinder.Kick"), row));
    layout.AddPane(Child(Button(WFourCC("banb"), 554, 1, 40, 61113, "$BattleFinder.Ban"), row));
    return layout.Build();
}

std::vector<uint8_t> BuildBattleBuilderLayout()
{
    constexpr int16_t kBuilderWidth = 420;
    constexpr int16_t kBuilderHeight = 380;
    LayoutWriter layout;
    layout.SetRect(0, 110, 40, kBuilderWidth, kBuilderHeight);
    layout.AddPane(Panel(WFourCC("bbbg"), 0, 0, kBuilderWidth, kBuilderHeight));
    layout.AddPane(Title(WFourCC("titl"), 12, 8, kBuilderWidth - 24, "$BattleFinder.Create Battle"));
    layout.AddPane(Text(WFourCC("pdpc"), 12, 38, 250, 16, ""));
    // The ids here are multi-character literals, whose value the language leaves to the compiler.
    // The common ones put the first character in the top byte, the way the tournament's bracket
    // ids are put together.
    const std::pair<int32_t, const char*> modes[] = {
        {'norm', "$BattleFinder.Builder.Normal"}, {'scri', "$BattleFinder.Scrimmage"}, {'hard', "$BattleFinder.Hardcore"}};
    int16_t x = 12;
    for (const auto& [id, key] : modes)
    {
        AddCheckBox(layout, id, x, 62, key);
        // A step of 130 puts the three boxes at 12, 142 and 272; the two lines of boxes below
        // reuse the first two columns.
        x = static_cast<int16_t>(x + 130);
    }
    AddCheckBox(layout, 'free', 12, 90, "$BattleFinder.BattleTypes.FFA");
    AddCheckBox(layout, 'team', 142, 90, "$BattleFinder.BattleTypes.Team");
    AddCheckBox(layout, '2che', 12, 118, "$BattleFinder.Builder.Two Players");
    AddCheckBox(layout, '4che', 142, 118, "$BattleFinder.Builder.Four Players");
    const std::pair<int32_t, const char*> points[] = {{'50cb', "50"},   {'75cb', "75"},   {'100c', "100"}, {'125c', "125"},
                                                      {'150c', "150"}, {'175c', "175"}, {'200c', "200"}, {'225c', "225"}};
    int index = 0;
    for (const auto& [id, label] : points)
    {
        // Four to a line: index 5, "175", gets x = 12 + 1 * 100 = 112 and y = 146 + 1 * 26 = 172.
        AddCheckBox(layout, id, static_cast<int16_t>(12 + (index % 4) * 100), static_cast<int16_t>(146 + (index / 4) * 26),
                    label);
        ++index;
    }
    // The territories in compass order, three to a row, the home territory in the middle: wide
    // enough for "Southwest".
    const int32_t territories[] = {'t1bt', 't2bt', 't3bt', 't4bt', 'ctbt', 't5bt', 't6bt', 't7bt', 't8bt'};
    // Runs parallel to `territories`: entry 4 is 'ctbt' in the one and Home in the other. Reorder
    // both or neither.
    const char* const names[] = {"$.General.Territories.Northwest", "$.General.Territories.North",
                                 "$.General.Territories.Northeast", "$.General.Territories.West",
                                 "$.General.Territories.Home",      "$.General.Territories.East",
                                 "$.General.Territories.Southwest", "$.General.Territories.South",
                                 "$.General.Territories.Southeast"};
    for (int i = 0; i < 9; ++i)
    {
        // Entry 4 lands at 12 + 132 = 144, 202 + 30 = 232, the centre of the grid. The right
        // column ends at 276 + 128 = 404, inside the margin at 408.
        LayoutPane button = Button(territories[i], static_cast<int16_t>(12 + (i % 3) * 132),
                                   static_cast<int16_t>(202 + (i / 3) * 30), 128, kCmdCode, names[i]);
        // The nine buttons send the same command, so the id is repeated as the parameter to tell
        // them apart.
        button.mCommandParam = territories[i];
        layout.AddPane(button);
    }
    // Fixed labels have id 0, which many panes share, so a text that must be found later needs an
    // id of its own.
    layout.AddPane(Text(0, 12, 300, 120, 16, "$BattleFinder.Builder.Password"));
    layout.AddPane(Field(WFourCC("edit"), 136, 296, 200, 0));
    LayoutPane create = Button(WFourCC("crbt"), 12, 340, 130, kCmdAccept, "$BattleFinder.Create Battle");
    // The finder's button with the same id and label sends the code command with 'BBIL'; this one
    // sends the accept command with 1.
    create.mCommandParam = 1;
    layout.AddPane(create);
    layout.AddPane(Button(WFourCC("cnbt"), 278, 340, 130, kCmdClose, "$Common.Cancel"));
    layout.AddInputMap(WFourCC("cnbt"));
    FitToWindow(layout, WindowFit::kCentred);
    return layout.Build();
}

std::vector<uint8_t> BuildRaidLayout()
{
    constexpr int16_t kRaidWidth = 420;
    constexpr int16_t kRaidHeight = 260;
    // Local to this window: the tournament window gives 910 and 911 other meanings.
    constexpr int32_t kCmdPortalTime = 910;
    constexpr int32_t kCmdCP = 911;
    // The labels' column is as wide as "Target nation:"; the controls start right of it.
    constexpr int16_t kLabelWidth = 112;
    // 12 + 112 + 4 = 128, the x from which the controls of every line are placed. Widening the
    // label column moves them along with it.
    constexpr int16_t kLeft = 12 + kLabelWidth + 4;
    LayoutWriter layout;
    layout.SetRect(0, 110, 60, kRaidWidth, kRaidHeight);
    layout.AddPane(Panel(WFourCC("rdbg"), 0, 0, kRaidWidth, kRaidHeight));
    layout.AddPane(Title(WFourCC("titl"), 12, 8, kRaidWidth - 24, "$BattleFinder.Raid.Title"));
    layout.AddPane(Text(0, 12, 44, kLabelWidth, 16, "$BattleFinder.Raid.Target"));
    // The field carries the same command as the Send button.
    layout.AddPane(Field(WFourCC("tgnm"), kLeft, 40, 200, kCmdAccept));
    layout.AddPane(Text(0, 12, 78, kLabelWidth, 16, "$BattleFinder.Raid.Portal Time"));
    const int32_t times[] = {'prt3', 'prt4', 'prt5'};
    const char* const timeLabels[] = {"3", "4", "5"};
    for (int i = 0; i < 3; ++i)
    {
        const auto x = static_cast<int16_t>(kLeft + i * 60);
        // The parameter is the position, not the number shown: the box labelled "4" sends 1.
        // `times` and `timeLabels` must therefore keep the same order.
        layout.AddPane(CheckBox(times[i], x, 77, kCmdPortalTime, i));
        layout.AddPane(Text(0, static_cast<int16_t>(x + kCheckBoxSize + 4), 78, 30, 16, timeLabels[i]));
    }
    layout.AddPane(Text(0, 12, 108, kLabelWidth, 16, "$BattleFinder.Raid.CP"));
    const int32_t points[] = {'cp50', 'cp75', 'c100', 'c125', 'c150'};
    const char* const pointLabels[] = {"50", "75", "100", "125", "150"};
    for (int i = 0; i < 5; ++i)
    {
        // A step of 54 puts the boxes at 128, 182, 236, 290 and 344. A label starts 4 after its
        // box and is 30 wide, so a smaller step could run it into the next box.
        const auto x = static_cast<int16_t>(kLeft + i * 54);
        // As with the times, the position is sent: "100" sends 2.
        layout.AddPane(CheckBox(points[i], x, 107, kCmdCP, i));
        layout.AddPane(Text(0, static_cast<int16_t>(x + kCheckBoxSize + 4), 108, 30, 16, pointLabels[i]));
    }
    layout.AddPane(Text(0, 12, 140, kLabelWidth, 16, "$BattleFinder.Raid.Cost"));
    layout.AddPane(Text(WFourCC("ctms"), kLeft, 140, 120, 16, ""));
    const int32_t waiting = WFourCC("wait");
    // The text has id 0, so it is shown and hidden through this group.
    layout.AddPane(LayoutWriter::Group(waiting, 12, 170, kRaidWidth - 24, 20));
    layout.AddPane(Child(Text(0, 0, 0, kRaidWidth - 24, 16, "$BattleFinder.Raid.Waiting"), waiting));
    layout.AddPane(Button(WFourCC("sdbt"), 12, kRaidHeight - 40, 130, kCmdAccept, "$BattleFinder.Raid.Send"));
    // 420 - 142 = 278, and the button's 130 then end at 408, leaving the usual margin of 12.
    layout.AddPane(Button(WFourCC("clos"), kRaidWidth - 142, kRaidHeight - 40, 130, kCmdClose, "$Domain Hud.Close"));
    layout.AddInputMap(WFourCC("clos"));
    FitToWindow(layout, WindowFit::kCentred);
    return layout.Build();
}

namespace
{
// A label and its value below `parent`, two to a line.
void AddCardStat(LayoutWriter& layout, int32_t parent, int index, int32_t id, const char* key)
{
    // Index 3 goes to the second column of the second line, x 150 and y 16. A label of 86, a gap
    // of 2 and a value of 60 make 148, so the columns of 150 do not touch.
    const auto x = static_cast<int16_t>((index % 2) * 150);
    const auto y = static_cast<int16_t>((index / 2) * 16);
    layout.AddPane(Child(Text(0, x, y, 86, 14, key), parent));
    layout.AddPane(Child(Text(id, static_cast<int16_t>(x + 88), y, 60, 14, ""), parent));
}

// Fills the page on which an army is chosen: faction tabs, card tables, the details of the picked
// card and the Submit button. Positions count from the corner of `army`, which the caller must
// already have added, and `width` is that group's width.
void AddTournamentArmyPage(LayoutWriter& layout, int32_t army, int16_t width)
{
    const int32_t factions[] = {'libt', 'nabt', 'mgbt', 'wrbt', 'mhbt', 'unbt'};
    const char* const names[] = {"$.General.Common.Light", "$.General.Common.Nature",
                                 "$.General.Common.Magic", "$.General.Common.War",
                                 "$.General.Common.Machines", "$.General.Common.Undead"};
    for (int i = 0; i < 6; ++i)
    {
        LayoutPane tab = Tab(factions[i], static_cast<int16_t>(i * 99), 0, 1102, i, names[i]);
        // Replaces the width that Tab set. Six tabs at a step of 99 end at 5 * 99 + 96 = 591,
        // inside the page's 596. The flag is or-ed in so that those set by Tab stay.
        tab.mWidth = 96;
        tab.mPaneFlags |= kPaneFlagFitImage;
        layout.AddPane(Child(tab, army));
    }
    // Seven tables side by side; the marker behind the chosen faction's.
    constexpr int16_t kTableWidth = 80;
    constexpr int16_t kTableStep = 84;
    constexpr int16_t kTableHeight = 150;
    // Added before the tables so that it lies under them. It has a table's size and starts at the
    // first one; another column is reached by moving it in steps of 84.
    layout.AddPane(Child(LayoutWriter::SolidRect(WFourCC("asrc"), 0, 28, kTableWidth, kTableHeight, 0x50A0E060), army));
    // One more than the tabs: 'cmtb' has no tab above it. The last table ends at 6 * 84 + 80 =
    // 584.
    const int32_t tables[] = {'litb', 'nab', 'mgtb', 'wrtb', 'mhtb', 'untb', 'cmtb'};
    for (int i = 0; i < 7; ++i)
        layout.AddPane(Child(Table(tables[i], static_cast<int16_t>(i * kTableStep), 28, kTableWidth, kTableHeight), army));

    // The card pane below the tables, shown once a card is picked.
    const int32_t card = WFourCC("Card");
    // Starts hidden. The tables end at 28 + 150 = 178, so 184 leaves a gap of 6, and the pane's
    // end at 354 stays inside the page's 356.
    layout.AddPane(Child(Group(card, 0, 184, width, 170, false), army));
    layout.AddPane(Child(Sprite(WFourCC("cbdg"), 0, 0, 70, 100), card));
    // The same place and size as the picture before it, so it covers that one wherever it is not
    // transparent.
    layout.AddPane(Child(Sprite(WFourCC("cdbr"), 0, 0, 70, 100), card));
    layout.AddPane(Child(Typed("WV3D", WFourCC("uvid"), 76, 0, 110, 110), card));
    layout.AddPane(Child(Text(WFourCC("ntmx"), 0, 114, 190, 16, ""), card));
    LayoutPane kind = Text(WFourCC("ucdp"), 0, 132, 190, 38, "");
    kind.mTextFlags = kPaneTextWordWrap;
    layout.AddPane(Child(kind, card));
    layout.AddPane(Child(Text(WFourCC("rard"), 196, 0, 200, 16, ""), card));
    const int32_t troop = WFourCC("Tsci");
    // The troop and spell details take the same rectangle. The troop group starts visible and the
    // spell group hidden, so showing a spell means switching both.
    layout.AddPane(Child(LayoutWriter::Group(troop, 196, 20, 300, 116), card));
    const std::pair<int32_t, const char*> troopStats[] = {
        {'atdp', "$Domain Hud.Card.Attack"},   {'dedp', "$Domain Hud.Card.Defence"},
        {'dmdp', "$Domain Hud.Card.Damage"},   {'rand', "$Domain Hud.Card.Range"},
        {'aprd', "$Domain Hud.Card.Rate"},     {'hpdp', "$Domain Hud.Card.Hit Points"},
        {'movd', "$Domain Hud.Card.Movement"}, {'fatd', "$Domain Hud.Card.Fatigue"},
        {'mord', "$Domain Hud.Card.Morale"},   {'ared', "$Domain Hud.Card.Area"}};
    int index = 0;
    for (const auto& [id, key] : troopStats)
        AddCardStat(layout, troop, index++, id, key);
    // Ten figures make five lines of 16, down to 80; the text starts 4 below them.
    layout.AddPane(Child(Text(WFourCC("spad"), 0, 84, 300, 30, ""), troop));
    const int32_t spell = WFourCC("Ssci");
    layout.AddPane(Child(Group(spell, 196, 20, 300, 116, false), card));
    const std::pair<int32_t, const char*> spellStats[] = {
        {'swud', "$Domain Hud.Card.Warm Up"},  {'scdd', "$Domain Hud.Card.Cool Down"},
        {'sdud', "$Domain Hud.Card.Duration"}, {'saed', "$Domain Hud.Card.Area"},
        {'scpd', "$Domain Hud.Card.Points"},   {'sgfd', "$Domain Hud.Card.Favour"}};
    // Starts the spell figures at the top of their own group again; without it the first would get
    // index 10 and y 80.
    index = 0;
    for (const auto& [id, key] : spellStats)
        AddCardStat(layout, spell, index++, id, key);
    // Six figures make three lines, down to 48, so this text starts higher than the troop's.
    layout.AddPane(Child(Text(WFourCC("sdid"), 0, 52, 300, 30, ""), spell));
    // Submit stays in reach before a card is picked.
    layout.AddPane(Child(Button(WFourCC("subm"), static_cast<int16_t>(width - 130), 326, 130, kCmdAccept,
                                "$BattleFinder.Tournaments.Submit"),
                         army));
}
} // namespace

// The window opens with just its frame, title and Close button: the groups for the next
// tournament, the waiting room, the bracket, the army page and the waiting note all start hidden.
// Several of them overlap, so the code that uses the window must show those that fit the current
// state and hide the rest.
std::vector<uint8_t> BuildTournamentLayout()
{
    constexpr int16_t kTournamentWidth = 620;
    constexpr int16_t kTournamentHeight = 440;
    constexpr int16_t kPageWidth = kTournamentWidth - 24;
    constexpr int16_t kPageHeight = 356;
    // In this window 910 and 911 are status and leave, not the raid window's choices.
    constexpr int32_t kCmdStatus = 910;
    constexpr int32_t kCmdLeave = 911;
    LayoutWriter layout;
    layout.SetRect(0, 10, 20, kTournamentWidth, kTournamentHeight);
    layout.AddPane(Panel(WFourCC("tnbg"), 0, 0, kTournamentWidth, kTournamentHeight));
    layout.AddPane(Title(WFourCC("titl"), 12, 8, kTournamentWidth - 24, "$BattleFinder.Tournaments.Title"));

    // No tournament open: the one to come and joining it.
    const int32_t none = WFourCC("notC");
    layout.AddPane(Group(none, 12, 40, kPageWidth, kPageHeight, false));
    layout.AddPane(Child(Text(0, 0, 0, 160, 16, "$BattleFinder.Tournaments.Players"), none));
    layout.AddPane(Child(Text(WFourCC("qtve"), 164, 0, 60, 16, ""), none));
    layout.AddPane(Child(Text(0, 0, 20, 160, 16, "$BattleFinder.Tournaments.Places"), none));
    layout.AddPane(Child(Text(WFourCC("qkpb"), 164, 20, 60, 16, ""), none));
    layout.AddPane(Child(Text(0, 0, 40, 160, 16, "$BattleFinder.Tournaments.Credits"), none));
    layout.AddPane(Child(Text(WFourCC("cstC"), 164, 40, 60, 16, ""), none));
    layout.AddPane(Child(Text(0, 0, 60, 160, 16, "$BattleFinder.Tournaments.Tickets"), none));
    layout.AddPane(Child(Text(WFourCC("cstT"), 164, 60, 60, 16, ""), none));
    layout.AddPane(Child(Button(WFourCC("join"), 0, 100, 130, kCmdAccept, "$BattleFinder.Tournaments.Join"), none));
    layout.AddPane(Child(Button(WFourCC("stat"), 140, 100, 130, kCmdStatus, "$BattleFinder.Tournaments.Refresh"), none));
    LayoutPane rules = Button(WFourCC("rule"), 280, 100, 130, 1102, "$BattleFinder.Tournaments.Rules");
    rules.mCommandParam = 1;
    layout.AddPane(Child(rules, none));

    // The waiting room, above the bracket.
    const int32_t room = WFourCC("touC");
    layout.AddPane(Group(room, 12, 40, kPageWidth, 30, false));
    layout.AddPane(Child(Text(WFourCC("manq"), 0, 4, 260, 16, ""), room));
    layout.AddPane(Child(Text(WFourCC("rlpq"), 270, 4, 180, 16, ""), room));
    layout.AddPane(Child(Button(WFourCC("leav"), static_cast<int16_t>(kPageWidth - 130), 0, 130, kCmdLeave,
                                "$BattleFinder.Tournaments.Leave"),
                         room));

    // The bracket: eight first-round places, four, two and the winner, a column each.
    const int32_t bracket = WFourCC("BrkC");
    constexpr int16_t kBracketTop = 76;
    // Ends where the other pages end: 356 - (76 - 40) = 320, and 76 + 320 = 396 = 40 + 356.
    constexpr int16_t kBracketHeight = kPageHeight - (kBracketTop - 40);
    layout.AddPane(Group(bracket, 12, kBracketTop, kPageWidth, kBracketHeight, false));
    constexpr int16_t kPlaceWidth = 140;
    constexpr int16_t kPlaceStep = 34;
    for (int round = 0; round < 4; ++round)
    {
        // Gives 8, 4, 2 and 1 places for rounds 0 to 3.
        const int places = round == 3 ? 1 : 8 >> round;
        // Doubles with the round, 34, 68, 136 and 272, so a place has the height of the two that
        // lead to it.
        const int spacing = kPlaceStep << round;
        for (int place = 0; place < places; ++place)
        {
            // Builds the id from its characters, first one in the top byte: round 1, place 2 gives
            // "b2p3". Both numbers count from 1 in the id and must stay single digits.
            const int32_t id = round == 3 ? WFourCC("winr")
                                          : static_cast<int32_t>(uint32_t{'b'} << 24 | uint32_t('1' + round) << 16 |
                                                                 uint32_t{'p'} << 8 | uint32_t('1' + place));
            // The last column ends at 3 * 152 + 140 = 596, exactly the page's width, so neither
            // the place width nor the gap can grow.
            const auto x = static_cast<int16_t>(round * (kPlaceWidth + 12));
            // The second term centres a place between its two predecessors: round 1, place 0 gets
            // y 17, halfway between 0 and 34. Round 2, place 1 gets 136 + 51 = 187.
            const auto y = static_cast<int16_t>(place * spacing + (spacing - kPlaceStep) / 2);
            layout.AddPane(Child(SpriteButton(id, x, y, kPlaceWidth, 0, ""), bracket));
        }
    }
    // 320 - 26 = 294, below the first round, whose last place has its span end at 8 * 34 = 272.
    layout.AddPane(Child(Button(WFourCC("strt"), 0, kBracketHeight - 26, 130, kCmdAccept,
                                "$BattleFinder.Tournaments.Battle"),
                         bracket));
    // Sends the same command as the waiting room's Leave button; the label is empty in the layout.
    layout.AddPane(Child(Button(WFourCC("frft"), 140, kBracketHeight - 26, 130, kCmdLeave, ""), bracket));

    const int32_t army = WFourCC("army");
    layout.AddPane(Group(army, 12, 40, kPageWidth, kPageHeight, false));
    AddTournamentArmyPage(layout, army, kPageWidth);

    const int32_t waiting = WFourCC("wait");
    // Ends at 470, 8 before the Close button at 478, on the strip below the pages, so it can be
    // shown together with any of them.
    layout.AddPane(Group(waiting, 300, kTournamentHeight - 36, 170, 20, false));
    layout.AddPane(Child(Text(0, 0, 4, 170, 16, "$BattleFinder.Tournaments.Waiting"), waiting));
    layout.AddPane(Button(WFourCC("clos"), kTournamentWidth - 142, kTournamentHeight - 36, 130, kCmdClose,
                          "$Domain Hud.Close"));
    layout.AddInputMap(WFourCC("clos"));
    FitToWindow(layout, WindowFit::kCentred);
    return layout.Build();
}

std::vector<std::pair<std::string, std::vector<uint8_t>>> BattleFinderLayoutFiles()
{
    // Builds everything anew on each call. The picture at the end is a plain opaque grey, 64 x
    // 128.
    return {{"gui/HUD/scr_battlefinder.slb", BuildBattleFinderLayout()},
            {"gui/hud/battlefinder_row.slb", BuildBattleFinderRowLayout()},
            {"gui/hud/battleclient_row.slb", BuildBattleClientRowLayout()},
            {"gui/hud/scr_battlebuild.slb", BuildBattleBuilderLayout()},
            {"gui/HUD/scr_raid.slb", BuildRaidLayout()},
            {"gui/hud/scr_tournaments.slb", BuildTournamentLayout()},
            {"gui/general/empty_flag.spa", SolidImage(64, 128, {90, 90, 90, 255})}};
}
