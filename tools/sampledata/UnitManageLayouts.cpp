/*
 * Builds the bytes of two layouts, a dialog of 620 by 460 and the row for its list, by adding
 * panes one after another to a LayoutWriter and returning what Build gives. Panes that other code
 * has to find carry four-character ids, while fixed captions use id 0; these ids and the command
 * numbers must match what the dialog expects. A group is added before the panes that name it as
 * parent, and a child's position counts from its parent's corner. The row width constant sizes
 * both the list and the row, so the two stay equal.
 */
#include "tools/sampledata/UnitManageLayouts.h"

#include "tools/sampledata/SampleLayoutParts.h"
#include "tools/writers/LayoutWriter.h"

#include <initializer_list>

using namespace sampleparts;

namespace
{
constexpr int32_t kCmdClose = 901;
constexpr int32_t kCmdCode = 1051;
constexpr int32_t kCmdItem = 1102;
constexpr int32_t kCmdTransfer = 2102;
constexpr int16_t kRowWidth = 330;
constexpr int16_t kRowHeight = 56;

// Button takes no command parameter, so it is set on the returned pane before that is added. The
// parameter lets several buttons share one command number and still be told apart.
LayoutPane ParamButton(int32_t id, int16_t x, int16_t y, int16_t width, int32_t command, int32_t param, const std::string& key)
{
    LayoutPane button = Button(id, x, y, width, command, key);
    button.mCommandParam = param;
    return button;
}
// The selected unit's pane 'Card' at (x, y), 228 x 128: name, commonality and badges, the CP
// and kind lines, and the troop pane 'Tsci' or the spell pane 'Ssci' in two columns of values.
void AddInfoPane(LayoutWriter& layout, int16_t x, int16_t y)
{
    const int32_t card = WFourCC("Card");
    layout.AddPane(LayoutWriter::Group(card, x, y, 228, 128));
    layout.AddPane(Child(Text(WFourCC("nmtx"), 0, 0, 228, 14, ""), card));
    layout.AddPane(Child(Text(WFourCC("rard"), 0, 15, 150, 14, ""), card));
    layout.AddPane(Child(Sprite(WFourCC("rbdc"), 190, 14, 16, 16), card));
    layout.AddPane(Child(Sprite(WFourCC("gbdc"), 210, 14, 16, 16), card));
    // This pane is 30 high, room for two lines of the 14 used above, so its text wraps at word
    // ends.
    LayoutPane kind = Text(WFourCC("ucdp"), 0, 30, 228, 30, "");
    kind.mTextFlags = kPaneTextWordWrap;
    layout.AddPane(Child(kind, card));
    // Adds one group of captioned values, five to a column. Both calls below place their group on
    // the same rectangle of the card, so the two would draw over each other if shown together.
    const auto addValues = [&](int32_t pane, std::initializer_list<std::pair<int32_t, const char*>> values) {
        layout.AddPane(Child(LayoutWriter::Group(pane, 0, 62, 228, 66), card));
        int index = 0;
        for (const auto& [id, key] : values)
        {
            // The integer division picks the column and the remainder the row: index 7 gives x = 7
            // / 5 * 114 = 114 and y = 7 % 5 * 13 = 26. Ten values fill the 228 by 66 group; an
            // eleventh would start a third column outside it.
            const auto column = static_cast<int16_t>(index / 5 * 114);
            const auto row = static_cast<int16_t>(index % 5 * 13);
            layout.AddPane(Child(Text(0, column, row, 54, 13, key), pane));
            // The caption takes 54 and the value starts at 56 and is 56 wide, so a pair ends at
            // 112, inside the column step of 114.
            layout.AddPane(Child(Text(id, static_cast<int16_t>(column + 56), row, 56, 13, ""), pane));
            ++index;
        }
    };
    addValues(WFourCC("Tsci"), {{'hpdp', "$Domain Hud.Card.Hit Points"}, {'fatd', "$Domain Hud.Card.Fatigue"},
                                {'mord', "$Domain Hud.Card.Morale"},     {'atdp', "$Domain Hud.Card.Attack"},
                                {'dedp', "$Domain Hud.Card.Defence"},    {'dmdp', "$Domain Hud.Card.Damage"},
                                {'rand', "$Domain Hud.Card.Range"},      {'movd', "$Domain Hud.Card.Movement"},
                                {'aprd', "$Domain Hud.Card.Rate"},       {'ared', "$Domain Hud.Card.Area"}});
    addValues(WFourCC("Ssci"), {{'swud', "$Domain Hud.Card.Cool Down"}, {'sdud', "$Domain Hud.Card.Duration"},
                                {'saed', "$Domain Hud.Card.Area"},      {'sgfd', "$Domain Hud.Card.Favour"},
                                {'sdid', "$Domain Hud.Card.Points"}});
}
} // namespace

std::vector<uint8_t> BuildUnitManagementLayout()
{
    LayoutWriter layout;
    layout.SetRect(0, 10, 10, 620, 460);
    layout.AddPane(Panel(WFourCC("umbg"), 0, 0, 620, 460));
    layout.AddPane(Title(WFourCC("titl"), 12, 8, 300, "$Army Management.Title"));
    layout.AddPane(Text(WFourCC("tert"), 320, 14, 288, 16, ""));
    const int32_t view = WFourCC("thct");
    // The view is 280 high, exactly five rows of 56. It ends at x = 342, just before the slider
    // group at 346.
    layout.AddPane(Typed("WScl", view, 12, 70, kRowWidth, 280));
    layout.AddPane(Child(Table(WFourCC("thtb"), 0, 0, kRowWidth, 280), view));
    const int32_t slider = WFourCC("slct");
    layout.AddPane(LayoutWriter::Group(slider, 346, 70, 24, 280));
    layout.AddPane(Child(Typed("WSli", WFourCC("scon"), 2, 0, 20, 280), slider));
    layout.AddPane(Child(LayoutWriter::SolidRect(WFourCC("sfil"), 2, 0, 20, 280, 0x404040FF), slider));
    // The slider's three labels are present by id but have no text and almost no size, so they
    // take no room in the sample.
    for (const int32_t label : {'slab', 'slla', 'shla'})
        layout.AddPane(Child(Text(label, 0, 0, 2, 2, ""), slider));
    // The sort button and the filters send the same command, each with its own id as the
    // parameter, which is how a receiver distinguishes them.
    layout.AddPane(ParamButton(WFourCC("sbtx"), 12, 40, 120, kCmdItem, WFourCC("sbtx"), "$Army Management.Unit Name"));
    const std::pair<int32_t, const char*> filters[] = {
        {'fFul', "$Army Management.Filter Full"}, {'fTrp', "$Army Management.Filter Troops"}, {'fSpl', "$Army Management.Filter Spells"}};
    // The filters start at 140, 220 and 300. Each is 76 wide, so the last ends at 376, clear of
    // the right-hand column that begins at 380.
    int16_t x = 140;
    for (const auto& [id, key] : filters)
    {
        layout.AddPane(ParamButton(id, x, 40, 76, kCmdItem, id, key));
        x = static_cast<int16_t>(x + 80);
    }
    layout.AddPane(Typed("WV3D", WFourCC("uvid"), 380, 40, 228, 96));
    // The card covers y = 140 to 268, and the captions below it start at 270; a taller card needs
    // those moved down.
    AddInfoPane(layout, 380, 140);
    layout.AddPane(Text(0, 380, 270, 100, 16, "$Army Management.Used"));
    layout.AddPane(Text(WFourCC("TACP"), 484, 270, 124, 16, ""));
    layout.AddPane(Text(0, 380, 290, 100, 16, "$Army Management.Fieldable"));
    layout.AddPane(Text(WFourCC("FLCP"), 484, 290, 124, 16, ""));
    layout.AddPane(Text(WFourCC("totd"), 12, 356, 200, 16, ""));
    // Create, modify and disband share one command and differ in the four-character code they
    // pass. Transfer has a command of its own and sets no parameter here.
    layout.AddPane(ParamButton(WFourCC("cubt"), 12, 380, 110, kCmdCode, WFourCC("CUPU"), "$Army Management.Create"));
    layout.AddPane(ParamButton(WFourCC("mdbt"), 128, 380, 110, kCmdCode, WFourCC("MODU"), "$Army Management.Modify"));
    layout.AddPane(ParamButton(WFourCC("dbbt"), 244, 380, 110, kCmdCode, WFourCC("DUPU"), "$Army Management.Disband"));
    layout.AddPane(Button(WFourCC("tubt"), 360, 380, 110, kCmdTransfer, "$Army Management.Transfer"));
    layout.AddPane(Button(WFourCC("clos"), 508, 420, 100, kCmdClose, "$Domain Hud.Close"));
    layout.AddInputMap(WFourCC("clos"));
    FitToWindow(layout, WindowFit::kCentred);
    return layout.Build();
}

// The whole row hangs from one group of the full row size, so every other pane is a direct or
// indirect child of 'umrw'.
std::vector<uint8_t> BuildUnitManagementRowLayout()
{
    LayoutWriter layout;
    layout.SetRect(0, 0, 0, kRowWidth, kRowHeight);
    const int32_t row = WFourCC("umrw");
    layout.AddPane(LayoutWriter::Group(row, 0, 0, kRowWidth, kRowHeight));
    // The 50 by 50 picture at y = 3 leaves an equal margin of 3 above and below in a row 56 high.
    layout.AddPane(Child(Sprite(WFourCC("up2d"), 2, 3, 50, 50), row));
    layout.AddPane(Child(Text(WFourCC("trnm"), 56, 2, 170, 16, ""), row));
    layout.AddPane(Child(Text(WFourCC("lvdp"), 230, 2, 96, 16, ""), row));
    layout.AddPane(Child(Text(WFourCC("ucdn"), 56, 20, 80, 16, ""), row));
    LayoutPane bar = Typed("WFBr", WFourCC("expb"), 140, 24, 80, 8);
    bar.mColours[0] = 0x101010FF;
    bar.mColours[1] = 0x4080E0FF;
    bar.mColours[2] = 0x101010FF;
    layout.AddPane(Child(bar, row));
    layout.AddPane(Child(Text(WFourCC("expd"), 226, 20, 100, 16, ""), row));
    const int32_t left = WFourCC("uilf");
    layout.AddPane(Child(LayoutWriter::Group(left, 56, 38, 80, 16), row));
    layout.AddPane(Child(Text(WFourCC("cpcd"), 0, 0, 80, 16, ""), left));
    const int32_t right = WFourCC("uiri");
    layout.AddPane(Child(LayoutWriter::Group(right, 140, 38, 186, 16), row));
    layout.AddPane(Child(Text(WFourCC("ucnt"), 0, 0, 186, 16, ""), right));
    // The spell group runs from x = 56 to 326 at y = 38, the same band that 'uilf' and 'uiri'
    // cover between them. A row is therefore meant to show either that pair or this group.
    const int32_t spell = WFourCC("silf");
    layout.AddPane(Child(LayoutWriter::Group(spell, 56, 38, 270, 16), row));
    layout.AddPane(Child(Text(WFourCC("sidt"), 0, 0, 270, 16, ""), spell));
    return layout.Build();
}

std::vector<std::pair<std::string, std::vector<uint8_t>>> UnitManageFiles()
{
    return {{"gui/HUD/scr_unitmanagement.slb", BuildUnitManagementLayout()},
            {"gui/HUD/unitmanagement_row.slb", BuildUnitManagementRowLayout()}};
}
