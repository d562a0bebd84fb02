/*
 * Lays out the quest editor's panels as panes of the HUD layout. AddQuestPanels feeds tables of
 * ids and captions to AddPanel, which stacks fields, text lines and button rows from the top down
 * and returns the y below them. Where a panel holds more than that, the caller reserves room
 * through extraHeight and then adds its own panes at the returned y, with the panel's id as their
 * parent. Panels share one corner and start hidden, so showing two at once would overlap them.
 */
#include "tools/sampledata/QuestPanelLayouts.h"

#include "tools/sampledata/SampleLayoutParts.h"
#include "tools/writers/LayoutWriter.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace
{
using namespace sampleparts;

// Sizes in the HUD's layout units. In one column a label and its field end at 8 + 150 + 240 = 398,
// inside the panel's 420; widening either constant by more than 22 would push fields past the
// edge.
constexpr int16_t kWidth = 420;
constexpr int16_t kRow = 26;
constexpr int16_t kLabelWidth = 150;
constexpr int16_t kFieldWidth = 240;

struct Field
{
    std::string mId;
    const char* mLabel;
};

struct Button
{
    std::string mId;
    const char* mText;
};

// Takes the first four characters, so the text must have at least that many. Case counts: "qapr"
// and "Qapr" give two different ids, and this file relies on that.
int32_t Id(const std::string& text)
{
    const char code[5] = {text[0], text[1], text[2], text[3], '\0'};
    return WFourCC(code);
}

// A hidden panel: a group (hiding it hides what it holds, and its controls lie in it) over its
// backdrop, with its edit fields (a label each) in `columns` columns, a text line per label id and
// rows of buttons, then `extraHeight` for what the caller adds below them. Returns the y where
// that goes.
int16_t AddPanel(LayoutWriter& hud, const char* panelId, int16_t extraHeight, std::initializer_list<Field> fields,
                 std::initializer_list<std::string> labels, std::initializer_list<Button> buttons, int columns = 1)
{
    // The group's id is the parent given to each pane below, which ties the controls to the
    // panel's visibility.
    const int32_t panel = Id(panelId);
    // Panes are collected first because the group's height is known only once everything is laid
    // out, while the group and its backdrop go into the HUD ahead of them.
    std::vector<LayoutPane> panes;
    // With two columns a column is (420 - 8) / 2 = 206 wide, its label 412 / 5 = 82 and its field
    // 206 - 82 - 8 = 116. The second column starts at 214 and its field ends at 412, which leaves
    // the same margin of 8 as on the left.
    const int16_t columnWidth = static_cast<int16_t>((kWidth - 8) / columns);
    const int16_t labelWidth = columns == 1 ? kLabelWidth : static_cast<int16_t>(columnWidth * 2 / 5);
    const int16_t fieldWidth = columns == 1 ? kFieldWidth : static_cast<int16_t>(columnWidth - labelWidth - 8);
    int16_t y = 8;
    int column = 0;
    for (const Field& field : fields)
    {
        const auto x = static_cast<int16_t>(8 + column * columnWidth);
        // The caption gets id 0; the id from the table belongs to the field beside it.
        panes.push_back(Child(Text(0, x, y, labelWidth, 22, field.mLabel), panel));
        // The qualified name is needed here, since plain Field means the struct above and not the
        // pane helper.
        panes.push_back(
            Child(sampleparts::Field(Id(field.mId), static_cast<int16_t>(x + labelWidth), y, fieldWidth, 0), panel));
        // The row advances once its last column is filled, so fields run left to right and then
        // down.
        if (++column == columns)
        {
            column = 0;
            y += kRow;
        }
    }
    // A partly filled last row still takes its height. Thirteen fields in two columns make seven
    // rows, so y goes from 8 to 190.
    if (column != 0)
        y += kRow;
    for (const std::string& label : labels)
    {
        panes.push_back(Child(Text(Id(label), 8, y, kWidth - 16, 22, ""), panel));
        y += kRow;
    }
    int16_t x = 8;
    for (const Button& button : buttons)
    {
        // Buttons start at 8, 76, 144, 212, 280 and 348; a seventh would start at 416 and pass the
        // edge, so it opens a new row. A row is thus six buttons.
        if (x + 64 > kWidth)
        {
            x = 8;
            y += kRow + 4;
        }
        LayoutPane pane = sampleparts::Button(Id(button.mId), x, y, 64, kQuestControlCommand, button.mText);
        // The command is the same for the buttons of every panel, so the button's own id goes
        // along as the parameter to tell them apart.
        pane.mCommandParam = Id(button.mId);
        panes.push_back(Child(pane, panel));
        x += 68;
    }
    // Steps past the last button row, which the loop leaves open. The result is the y handed back
    // to the caller.
    y += kRow + 4;
    const auto height = static_cast<int16_t>(y + extraHeight + 8);
    LayoutPane group = LayoutWriter::Group(panel, kQuestPanelX, kQuestPanelY, kWidth, height);
    group.mVisible = false;
    hud.AddPane(group);
    hud.AddPane(Child(Panel(0, 0, 0, kWidth, height), panel));
    for (const LayoutPane& pane : panes)
        hud.AddPane(pane);
    return y;
}

// Adds the action panel, or its twin for end conditions, from one table of ids. With endConditions
// set, "qate" becomes "Qate", and the panel gets a second text line with two buttons on it.
void AddActionPanel(LayoutWriter& hud, bool endConditions)
{
    // The two panels differ by the case of their ids' first letter.
    const auto id = [endConditions](std::string text) {
        if (endConditions)
            text[0] = 'Q';
        return text;
    };
    AddPanel(hud, endConditions ? "Qapr" : "qapr", 0,
             {{id("qate"), "Action"}, {id("qare"), "Unit"}, {id("qage"), "Target"}, {id("qaee"), "Regions"},
              {id("qaue"), "Type"}, {id("qawe"), "Timer"}, {id("qace"), "Count"}, {id("qaae"), "Tier"},
              {id("qaTe"), "Text"}},
             endConditions ? std::initializer_list<std::string>{"Qaox", "QCTT"} : std::initializer_list<std::string>{"qaox"},
             {{id("qalb"), "<"}, {id("qarb"), ">"}, {id("qanb"), "New"}, {id("qadc"), "Delete"}, {id("qaab"), "Accept"}});
    if (endConditions)
    {
        // Nine field rows and one text line put the second text line, 'QCTT', at 8 + 10 * 26 =
        // 268. The two buttons use that same y, so adding or removing a field above means changing
        // the 10 as well.
        for (const Button& toggle : {Button{"QCTL", "<"}, Button{"QCTR", ">"}})
        {
            LayoutPane pane = sampleparts::Button(Id(toggle.mId), toggle.mId == "QCTL" ? 220 : 290, 8 + 10 * kRow, 64,
                                                  kQuestControlCommand, toggle.mText);
            pane.mCommandParam = Id(toggle.mId);
            hud.AddPane(Child(pane, Id("Qapr")));
        }
    }
}

// Adds the reward panel and the chest pane below its buttons. Seven field rows, a text line and
// one button row put paneY at 8 + 182 + 26 + 30 = 246, and the panel becomes 246 + 150 + 8 = 404
// high.
void AddRewardPanel(LayoutWriter& hud)
{
    const int32_t panel = Id("ripp");
    // Two columns, so the panel and its chest pane stay above the HUD's bottom bar.
    constexpr int16_t kChestPaneHeight = 150;
    const int16_t paneY = AddPanel(hud, "ripp", kChestPaneHeight,
             {{"rigi", "Gold"}, {"riwi", "Wood"}, {"risi", "Stone"}, {"rifi", "Food"}, {"rfvi", "Favor"},
              {"rshi", "Shards"}, {"riNE", "Chest"}, {"rcvi", "Loot"}, {"rcgi", "Gold"},
              {"rcwi", "Wood"}, {"rcsi", "Stone"}, {"rcfi", "Food"}, {"rchi", "Shards"}},
             {"rito"},
             {{"ritl", "<"}, {"ritr", ">"}, {"rica", "Add"}, {"ricr", "Remove"}, {"ridn", "Accept"}}, 2);
    // The chest pane: a scrolled view with the chest table, its scroll control and two labels.
    hud.AddPane(Child(LayoutWriter::Group(Id("risl"), 8, paneY, kWidth - 16, kChestPaneHeight), panel));
    // The panes nest: 'risl' holds the scrolled view 'risv', which holds the table 'rict'. The
    // scroll control is a child of 'risl', beside the view, so it is not part of what the view
    // scrolls.
    hud.AddPane(Child(Typed("WScl", Id("risv"), 0, 0, kWidth - 60, 120), Id("risl")));
    hud.AddPane(Child(Table(Id("rict"), 0, 0, kWidth - 60, 120), Id("risv")));
    LayoutPane scroll = Child(Typed("WSli", Id("scon"), kWidth - 52, 0, 20, 120), Id("risl"));
    scroll.mPaneFlags = 0x1; // vertical
    scroll.mColours[0] = kEdge;
    hud.AddPane(scroll);
    hud.AddPane(Child(Text(Id("alls"), 0, 126, 180, 22, ""), Id("risl")));
    hud.AddPane(Child(Text(Id("alhs"), 190, 126, 180, 22, ""), Id("risl")));
}
} // namespace

// Adds the seven panels in turn. Ids in these tables can differ by letter case alone ("Qete",
// "QetE", "QETE", "qETE"), so they must be copied exactly.
void AddQuestPanels(LayoutWriter& hud)
{
    AddPanel(hud, "gsip", 0, {{"mcpi", "CP min"}, {"xcpi", "CP max"}, {"tlip", "Time limit"}}, {"trto"},
             {{"trlb", "<"}, {"trrb", ">"}, {"trdb", "Accept"}});
    constexpr int16_t kFactionListHeight = 80;
    // Six field rows, a text line and two rows for the eight buttons put listY at 8 + 156 + 26 +
    // 60 = 250, where the list fills the reserved 80.
    const int16_t listY = AddPanel(hud, "qrqp", kFactionListHeight,
             {{"qrge", "Gold cost"}, {"qrwe", "Wood cost"}, {"qrse", "Stone cost"}, {"qrfe", "Food cost"},
              {"qrve", "Favor cost"}, {"qrhe", "Shard cost"}, {"qcpe", "Player CP"}, {"qcqe", "Quest"},
              {"qcte", "Tier"}, {"qcfe", "Faction"}, {"qc1e", "Tier 1"}, {"qc2e", "Tier 2"}},
             {"qrxy"},
             {{"qrxl", "<"}, {"qrxc", ""}, {"qrxr", ">"}, {"qrcl", "<<"}, {"qrcr", ">>"}, {"qrnb", "New"},
              {"qrdb", "Delete"}, {"qrab", "Accept"}},
             2);
    hud.AddPane(Child(Table(Id("qcxl"), 8, listY, kWidth - 16, kFactionListHeight), Id("qrqp")));
    AddPanel(hud, "qepr", 0,
             {{"QEee", "Event"}, {"qece", "Event unit"}, {"qere", "Event region"}, {"qeae", "Event action"},
              {"qeee", "Event tier"}, {"Qeue", "Unit"}, {"Qete", "Target"}, {"Qere", "Regions"}, {"QeTe", "Type"},
              {"QetE", "Timer"}, {"QeCe", "Count"}, {"QETE", "Tier"}, {"qETE", "Text"}},
             {"qeXY"},
             {{"qeLA", "<"}, {"qeRA", ">"}, {"qeNB", "New"}, {"qeDC", "Delete"}, {"qeDB", "Accept"}});
    AddActionPanel(hud, false);
    AddActionPanel(hud, true);
    AddPanel(hud, "qdpr", 0,
             {{"qdce", "Player CP"}, {"qdoe", "Tier 1"}, {"qdwe", "Tier 2"}, {"qdqe", "Quest"}, {"qdte", "Tier"}},
             {"qdxt"},
             {{"qdpb", "<"}, {"qdnb", ">"}, {"qdcb", "New"}, {"qddb", "Delete"}, {"qddt", "Accept"}});
    AddRewardPanel(hud);
}
