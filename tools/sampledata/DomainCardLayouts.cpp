/*
 * Builds the layouts of the card dialogs and their list rows, plus the plain pictures they show.
 * The three dialogs are assembled from shared parts: AddCardInfo draws the card pane on the right,
 * using AddStat for its figures, and AddCardGrid draws the card table on the left of two of them.
 * Sizes are linked by hand, so a change to a shared width or height has to be checked against the
 * neighbours in each dialog. The last two functions pair layouts and images with the paths they
 * are stored under.
 */
#include "tools/sampledata/DomainCardLayouts.h"

#include "tools/sampledata/SampleLayoutParts.h"
#include "tools/writers/LayoutWriter.h"
#include "tools/writers/SpaWriter.h"

#include <array>

using namespace sampleparts;

namespace
{
constexpr int32_t kCmdAccept = 900;
constexpr int32_t kCmdClose = 901;
constexpr int16_t kListWidth = 260;
constexpr int16_t kListHeight = 300;
// Rows are as wide as the graveyard's list, so a change to the list's width carries over to both
// row layouts.
constexpr int16_t kRowWidth = kListWidth;
constexpr int16_t kGridWidth = 250; // five cells of 50

// The card information pane's left edge, clear of the list and its slider.
constexpr int16_t kCardInfoLeft = 308;
// The statistics' width under the card: a little wider than its picture and model.
constexpr int16_t kStatsWidth = 296;

// A label and its value text below `parent`, two to a line, in the small font. The left column
// has the long labels ("Command points") and numbers, the right one the rarity's longer words.
void AddStat(LayoutWriter& layout, int32_t parent, int index, int32_t id, const std::string& key)
{
    // The horizontal split of one column: where its label starts, then the widths of the label and
    // of the value.
    struct Column
    {
        int16_t mX, mLabelWidth, mValueWidth;
    };
    // With the gap of 2 between label and value, the left column spans 0 to 146 and the right one
    // 150 to 296, which is exactly kStatsWidth. Widening either needs room from the other.
    constexpr Column kColumns[2] = {{0, 108, 36}, {150, 70, 74}};
    // Even indexes go left and odd ones right, and two entries share a line: index 5 is the right
    // column of the third line, at y = 32.
    const Column& column = kColumns[index % 2];
    const auto y = static_cast<int16_t>((index / 2) * 16);
    // Labels carry id 0, while the value gets the real id because it is the text to be filled in
    // later.
    LayoutPane label = Text(0, column.mX, y, column.mLabelWidth, 14, key);
    label.mFontId = WFourCC("SMAL");
    layout.AddPane(Child(label, parent));
    const auto valueX = static_cast<int16_t>(column.mX + column.mLabelWidth + 2);
    LayoutPane value = Text(id, valueX, y, column.mValueWidth, 14, "");
    value.mFontId = WFourCC("SMAL");
    layout.AddPane(Child(value, parent));
}

// The card information pane at (x, y): 296 wide, 330 high.
void AddCardInfo(LayoutWriter& layout, int16_t x, int16_t y, bool withSpells)
{
    layout.AddPane(Sprite(WFourCC("cdbg"), x, y, 120, 160));
    // The frame has the same rectangle as the background and is added after it. Its picture is
    // clear in the middle, so the background shows through inside the border.
    layout.AddPane(Sprite(WFourCC("cdbr"), x, y, 120, 160));
    layout.AddPane(Typed("WV3D", WFourCC("uvid"), static_cast<int16_t>(x + 130), y, 160, 160));
    layout.AddPane(Text(WFourCC("nmtx"), x, static_cast<int16_t>(y + 166), kStatsWidth, 16, ""));
    LayoutPane kind = Text(WFourCC("spdt"), x, static_cast<int16_t>(y + 184), kStatsWidth, 30, "");
    kind.mTextFlags = kPaneTextWordWrap;
    layout.AddPane(kind);
    const int32_t troop = WFourCC("Tsci");
    // Starts at 218 and is 112 high, which makes up the pane's total of 330. The children below
    // use positions relative to this group.
    layout.AddPane(LayoutWriter::Group(troop, x, static_cast<int16_t>(y + 218), kStatsWidth, 112));
    // The order of this list is the layout: entries are placed left, right, left, right down the
    // pane. Inserting one shifts all that follow to the other column.
    const std::pair<int32_t, const char*> stats[] = {
        {'atdp', "$Domain Hud.Card.Attack"},   {'dedp', "$Domain Hud.Card.Defence"},
        {'dmdp', "$Domain Hud.Card.Damage"},   {'rand', "$Domain Hud.Card.Range"},
        {'aprd', "$Domain Hud.Card.Rate"},     {'hpdp', "$Domain Hud.Card.Hit Points"},
        {'movd', "$Domain Hud.Card.Movement"}, {'fatd', "$Domain Hud.Card.Fatigue"},
        {'mord', "$Domain Hud.Card.Morale"},   {'ared', "$Domain Hud.Card.Area"},
        {'ucdp', "$Domain Hud.Card.Points"},   {'rard', "$Domain Hud.Card.Rarity"},
    };
    int index = 0;
    for (const auto& [id, key] : stats)
        AddStat(layout, troop, index++, id, key);
    // Twelve figures fill six lines, the last from y = 80 to 94, so this line at 96 sits just
    // below them and ends at 110 in a group 112 high. A thirteenth figure would land on top of it.
    layout.AddPane(Child(Text(WFourCC("spad"), 0, 96, kStatsWidth, 14, ""), troop));
    // The graveyard passes false and so has the troop group alone.
    if (!withSpells)
        return;
    const int32_t spell = WFourCC("Ssci");
    // Takes the same rectangle as the troop group, so the two overlap and are meant to be shown
    // one at a time.
    layout.AddPane(LayoutWriter::Group(spell, x, static_cast<int16_t>(y + 218), kStatsWidth, 112));
    // 'ucdp' and 'rard' also occur in the troop group. The id alone does not tell the two apart;
    // the parent group does.
    const std::pair<int32_t, const char*> spellStats[] = {
        {'swud', "$Domain Hud.Card.Warm Up"},  {'scdd', "$Domain Hud.Card.Cool Down"},
        {'sdud', "$Domain Hud.Card.Duration"}, {'saed', "$Domain Hud.Card.Area"},
        {'scpd', "$Domain Hud.Card.Points"},   {'sgfd', "$Domain Hud.Card.Favour"},
        {'ucdp', "$Domain Hud.Card.Points"},   {'rard', "$Domain Hud.Card.Rarity"},
    };
    // Back to zero so that the spell figures start at the top of their own group. Counting on from
    // 12 would put the first at y = 96, on the line of 'sdid'.
    index = 0;
    for (const auto& [id, key] : spellStats)
        AddStat(layout, spell, index++, id, key);
    layout.AddPane(Child(Text(WFourCC("sdid"), 0, 96, kStatsWidth, 14, ""), spell));
}

// The card grid at (12, 40): the scroll view 'tscr' with the table 'tabl' and the slider 'scon'
// in 'slid'.
void AddCardGrid(LayoutWriter& layout)
{
    const int32_t grid = WFourCC("tscr");
    layout.AddPane(Typed("WScl", grid, 12, 40, kGridWidth, kListHeight));
    // The table sits at the origin of the scroll view because a child's position is relative to
    // its parent.
    layout.AddPane(Child(Table(WFourCC("tabl"), 0, 0, kGridWidth, kListHeight), grid));
    const int32_t sliderGroup = WFourCC("slid");
    // The slider's group spans 266 to 290, beside the grid's right edge at 262 and short of the
    // card pane at 308.
    layout.AddPane(LayoutWriter::Group(sliderGroup, 16 + kGridWidth, 40, 24, kListHeight));
    layout.AddPane(Child(Typed("WSli", WFourCC("scon"), 0, 0, 20, kListHeight), sliderGroup));
}

} // namespace

// The list spans 12 to 272, its slider group 276 to 300 and the card pane 308 to 604 in a dialog
// 620 wide. The card pane ends at y = 370, just above the buttons at 380. The ids 'TScr' and
// 'Slid' differ in case from the grid's 'tscr' and 'slid', and ids are compared as numbers, so
// they are not interchangeable.
std::vector<uint8_t> BuildGraveyardLayout()
{
    LayoutWriter layout;
    layout.SetRect(0, 10, 20, 620, 420);
    layout.AddPane(Panel(WFourCC("gvbg"), 0, 0, 620, 420));
    layout.AddPane(Title(WFourCC("titl"), 12, 8, 596, "$Domain Hud.Graveyard"));
    const int32_t list = WFourCC("TScr");
    layout.AddPane(Typed("WScl", list, 12, 40, kListWidth, kListHeight));
    layout.AddPane(Child(Table(WFourCC("tabl"), 0, 0, kListWidth, kListHeight), list));
    const int32_t sliderGroup = WFourCC("Slid");
    layout.AddPane(LayoutWriter::Group(sliderGroup, 276, 40, 24, kListHeight));
    layout.AddPane(Child(Typed("WSli", WFourCC("scon"), 0, 0, 20, kListHeight), sliderGroup));
    AddCardInfo(layout, kCardInfoLeft, 40, false);
    layout.AddPane(SpriteButton(WFourCC("rsbt"), 12, 380, 200, kCmdAccept, "$Domain.Graveyard.Resurrect"));
    layout.AddPane(Button(WFourCC("clos"), 508, 380, 100, kCmdClose, "$Domain Hud.Close"));
    layout.AddInputMap(WFourCC("clos"));
    FitToWindow(layout, WindowFit::kCentred);
    return layout.Build();
}

// Shares its grid and card pane with the create unit dialog, so a change in AddCardGrid or
// AddCardInfo alters both.
std::vector<uint8_t> BuildCardManagementLayout()
{
    LayoutWriter layout;
    layout.SetRect(0, 10, 20, 620, 440);
    layout.AddPane(Panel(WFourCC("cmbg"), 0, 0, 620, 440));
    layout.AddPane(Title(WFourCC("titl"), 12, 8, 596, "$Domain Hud.Cards"));
    AddCardGrid(layout);
    AddCardInfo(layout, kCardInfoLeft, 40, true);
    const std::pair<int32_t, const char*> holdings[] = {{'dtot', "$Domain Hud.Card.Total"},
                                                        {'dava', "$Domain Hud.Card.Available"},
                                                        {'dass', "$Domain Hud.Card.Assigned"},
                                                        {'dbou', "$Domain Hud.Card.Bound"},
                                                        {'ddea', "$Domain Hud.Card.Dead"}};
    // Under the grid, in the small font so that the five columns stay left of the card pane.
    int16_t x = 12;
    for (const auto& [id, key] : holdings)
    {
        LayoutPane label = Text(0, x, 350, 56, 14, key);
        label.mFontId = WFourCC("SMAL");
        layout.AddPane(label);
        LayoutPane count = Text(id, x, 366, 56, 14, "");
        count.mFontId = WFourCC("SMAL");
        layout.AddPane(count);
        // A step of 58 for texts 56 wide puts the five columns at 12, 70, 128, 186 and 244. The
        // last ends at 300, 8 short of the card pane.
        x = static_cast<int16_t>(x + 58);
    }
    layout.AddPane(Button(WFourCC("clos"), 508, 400, 100, kCmdClose, "$Domain Hud.Close"));
    layout.AddInputMap(WFourCC("clos"));
    FitToWindow(layout, WindowFit::kCentred);
    return layout.Build();
}

// Laid out like card management, with three unit totals in place of the holdings and a second
// button that sends the accept command.
std::vector<uint8_t> BuildCreateUnitLayout()
{
    LayoutWriter layout;
    layout.SetRect(0, 10, 20, 620, 440);
    layout.AddPane(Panel(WFourCC("cubg"), 0, 0, 620, 440));
    layout.AddPane(Title(WFourCC("titl"), 12, 8, 596, "$Domain Hud.Create Unit"));
    AddCardGrid(layout);
    AddCardInfo(layout, kCardInfoLeft, 40, true);
    const std::pair<int32_t, const char*> points[] = {{'TACP', "$Domain Hud.Card.Capacity"},
                                                      {'FLCP', "$Domain Hud.Card.Limit"},
                                                      {'TUCP', "$Domain Hud.Card.In Use"}};
    int16_t x = 12;
    for (const auto& [id, key] : points)
    {
        layout.AddPane(Text(0, x, 350, 90, 14, key));
        layout.AddPane(Text(id, x, 366, 90, 14, ""));
        // Three columns 90 wide at 12, 108 and 204; the last ends at 294, so they also stay left
        // of the card pane.
        x = static_cast<int16_t>(x + 96);
    }
    layout.AddPane(Button(WFourCC("okay"), 388, 400, 100, kCmdAccept, "$Domain Hud.Create"));
    layout.AddPane(Button(WFourCC("clos"), 508, 400, 100, kCmdClose, "$Domain Hud.Close"));
    layout.AddInputMap(WFourCC("okay"));
    FitToWindow(layout, WindowFit::kCentred);
    return layout.Build();
}

// The two row layouts start at (0, 0) and are not fitted to the window as the dialogs are, since
// they describe an entry of a list and not a screen of their own.
std::vector<uint8_t> BuildGraveyardAllRowLayout()
{
    LayoutWriter layout;
    layout.SetRect(0, 0, 0, kRowWidth, 24);
    const int32_t row = WFourCC("garw");
    layout.AddPane(LayoutWriter::Group(row, 0, 0, kRowWidth, 24));
    layout.AddPane(Child(Text(0, 4, 4, 150, 16, "$Domain.Graveyard.All"), row));
    // Ends at x = 256, as the cost in the card row does, so the two kinds of row share a right
    // edge for their costs.
    layout.AddPane(Child(Text(WFourCC("cost"), 160, 4, 96, 16, ""), row));
    return layout.Build();
}

std::vector<uint8_t> BuildGraveyardRowLayout()
{
    LayoutWriter layout;
    layout.SetRect(0, 0, 0, kRowWidth, 40);
    const int32_t row = WFourCC("gcrw");
    layout.AddPane(LayoutWriter::Group(row, 0, 0, kRowWidth, 40));
    // A 36 pixel picture with a margin of 2 on all sides gives the row its height of 40.
    layout.AddPane(Child(Sprite(WFourCC("cico"), 2, 2, 36, 36), row));
    layout.AddPane(Child(Text(WFourCC("quan"), 44, 12, 60, 16, ""), row));
    layout.AddPane(Child(Text(WFourCC("cost"), 110, 12, 146, 16, ""), row));
    return layout.Build();
}

namespace
{
// A frame of one colour, red-green-blue-alpha bytes.
void AddSolidFrame(SpaWriter& spa, int16_t width, int16_t height, std::array<uint8_t, 4> colour)
{
    // The factors are widened before multiplying so that the byte count is computed in size_t. It
    // is a multiple of four, so the loop's last copy ends exactly at the end of the buffer.
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    for (size_t i = 0; i < pixels.size(); i += 4)
        std::copy(colour.begin(), colour.end(), pixels.begin() + static_cast<std::ptrdiff_t>(i));
    spa.AddSingleImageFrame(2, width, height, pixels);
}

// A card frame: a coloured border around a clear middle.
std::vector<uint8_t> FrameImage(std::array<uint8_t, 4> colour)
{
    // The same size as the 'cdbr' pane that shows the frame in AddCardInfo; change them together.
    constexpr int16_t kWidth = 120;
    constexpr int16_t kHeight = 160;
    // Zeroed pixels have no alpha, and only the outer four rows and columns are coloured below, so
    // the middle stays clear.
    std::vector<uint8_t> pixels(static_cast<size_t>(kWidth) * kHeight * 4, 0);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (x < 4 || y < 4 || x >= kWidth - 4 || y >= kHeight - 4)
                std::copy(colour.begin(), colour.end(),
                          pixels.begin() + static_cast<std::ptrdiff_t>((y * kWidth + x) * 4));
    SpaWriter spa(3);
    spa.AddSingleImageFrame(2, kWidth, kHeight, pixels);
    return spa.Build();
}
} // namespace

std::vector<uint8_t> BuildHappinessFaces()
{
    // Happiest first: green through yellow to red.
    constexpr std::array<std::array<uint8_t, 4>, 5> kFaces = {
        {{40, 200, 40, 255}, {140, 210, 40, 255}, {230, 210, 40, 255}, {230, 130, 40, 255}, {220, 40, 40, 255}}};
    SpaWriter spa(3);
    // Frames are added in list order, so a face's position here is its frame number: the happiest
    // is the first and the unhappiest the last.
    for (const auto& colour : kFaces)
        AddSolidFrame(spa, 20, 20, colour);
    return spa.Build();
}

std::vector<std::pair<std::string, std::vector<uint8_t>>> DomainCardImageFiles()
{
    // The pictures under "gui/general" are 120 x 160 to match the card pane's background and
    // frame, while the two under "cards/images" are 100 x 140.
    return {{"gui/general/card_neutral.spa", SolidImage(120, 160, {150, 150, 150, 255})},
            {"gui/general/card_light.spa", SolidImage(120, 160, {240, 230, 170, 255})},
            {"gui/general/card_nature.spa", SolidImage(120, 160, {90, 170, 80, 255})},
            {"gui/general/card_magic.spa", SolidImage(120, 160, {110, 90, 200, 255})},
            {"gui/general/card_war.spa", SolidImage(120, 160, {190, 60, 50, 255})},
            {"gui/general/card_machines.spa", SolidImage(120, 160, {130, 120, 100, 255})},
            {"gui/general/card_undead.spa", SolidImage(120, 160, {70, 80, 70, 255})},
            {"gui/general/card_rare.spa", FrameImage({220, 190, 60, 255})},
            {"gui/general/card_ultra_rare.spa", FrameImage({200, 80, 220, 255})},
            {"cards/images/card_neutral.spa", SolidImage(100, 140, {160, 160, 160, 255})},
            {"cards/images/common_back.spa", SolidImage(100, 140, {60, 50, 110, 255})},
            {"gui/HUD/happiness.spa", BuildHappinessFaces()}};
}

// The two row layouts are stored as files of their own beside the dialogs. They are not nested in
// the graveyard's layout, whose table is built without rows.
std::vector<std::pair<std::string, std::vector<uint8_t>>> DomainCardLayoutFiles()
{
    return {{"gui/HUD/scr_card_management.slb", BuildCardManagementLayout()},
            {"gui/HUD/scr_create_unit.slb", BuildCreateUnitLayout()},
            {"gui/HUD/scr_graveyard.slb", BuildGraveyardLayout()},
            {"gui/HUD/graveyard_all_row.slb", BuildGraveyardAllRowLayout()},
            {"gui/HUD/graveyard_row.slb", BuildGraveyardRowLayout()}};
}
