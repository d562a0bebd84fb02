#include "tools/sampledata/QuestPanelLayouts.h"

#include "tools/sampledata/SampleLayoutParts.h"
#include "tools/writers/LayoutWriter.h"

#include <initializer_list>
#include <string>

namespace
{
using namespace sampleparts;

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

int32_t Id(const std::string& text)
{
    const char code[5] = {text[0], text[1], text[2], text[3], '\0'};
    return WFourCC(code);
}

// A hidden panel with its edit fields (a label each), a text line per label id and a row of
// buttons.
void AddPanel(LayoutWriter& hud, const char* panelId, int16_t height, std::initializer_list<Field> fields,
                 std::initializer_list<std::string> labels, std::initializer_list<Button> buttons)
{
    const int32_t panel = Id(panelId);
    LayoutPane group = Panel(panel, kQuestPanelX, kQuestPanelY, kWidth, height);
    group.mVisible = false;
    hud.AddPane(group);
    int16_t y = 8;
    for (const Field& field : fields)
    {
        hud.AddPane(Child(Text(0, 8, y, kLabelWidth, 22, field.mLabel), panel));
        hud.AddPane(Child(sampleparts::Field(Id(field.mId), 8 + kLabelWidth, y, kFieldWidth, 0), panel));
        y += kRow;
    }
    for (const std::string& label : labels)
    {
        hud.AddPane(Child(Text(Id(label), 8, y, kWidth - 16, 22, ""), panel));
        y += kRow;
    }
    int16_t x = 8;
    for (const Button& button : buttons)
    {
        LayoutPane pane = sampleparts::Button(Id(button.mId), x, y, 64, kQuestControlCommand, button.mText);
        pane.mCommandParam = Id(button.mId);
        hud.AddPane(Child(pane, panel));
        x += 68;
        if (x + 64 > kWidth)
        {
            x = 8;
            y += kRow + 4;
        }
    }
}

void AddActionPanel(LayoutWriter& hud, bool endConditions)
{
    // The two panels differ by the case of their ids' first letter.
    const auto id = [endConditions](std::string text) {
        if (endConditions)
            text[0] = 'Q';
        return text;
    };
    const int16_t height = 420;
    AddPanel(hud, endConditions ? "Qapr" : "qapr", height,
             {{id("qate"), "Action"}, {id("qare"), "Unit"}, {id("qage"), "Target"}, {id("qaee"), "Regions"},
              {id("qaue"), "Type"}, {id("qawe"), "Timer"}, {id("qace"), "Count"}, {id("qaae"), "Tier"},
              {id("qaTe"), "Text"}},
             endConditions ? std::initializer_list<std::string>{"Qaox", "QCTT"} : std::initializer_list<std::string>{"qaox"},
             {{id("qalb"), "<"}, {id("qarb"), ">"}, {id("qanb"), "New"}, {id("qadc"), "Delete"}, {id("qaab"), "Accept"}});
    if (endConditions)
    {
        for (const Button& toggle : {Button{"QCTL", "<"}, Button{"QCTR", ">"}})
        {
            LayoutPane pane = sampleparts::Button(Id(toggle.mId), toggle.mId == "QCTL" ? 220 : 290, 8 + 10 * kRow, 64,
                                                  kQuestControlCommand, toggle.mText);
            pane.mCommandParam = Id(toggle.mId);
            hud.AddPane(Child(pane, Id("Qapr")));
        }
    }
}

void AddRewardPanel(LayoutWriter& hud)
{
    const int32_t panel = Id("ripp");
    AddPanel(hud, "ripp", 600,
             {{"rigi", "Gold"}, {"riwi", "Wood"}, {"risi", "Stone"}, {"rifi", "Food"}, {"rfvi", "Favor"},
              {"rshi", "Shards"}, {"riNE", "Chest"}, {"rcvi", "Chest loot"}, {"rcgi", "Chest gold"},
              {"rcwi", "Chest wood"}, {"rcsi", "Chest stone"}, {"rcfi", "Chest food"}, {"rchi", "Chest shards"}},
             {"rito"},
             {{"ritl", "<"}, {"ritr", ">"}, {"rica", "Add"}, {"ricr", "Remove"}, {"ridn", "Accept"}});
    // The chest pane: a scrolled view with the chest table, its scroll control and two labels.
    constexpr int16_t kPaneY = 430;
    hud.AddPane(Child(LayoutWriter::Group(Id("risl"), 8, kPaneY, kWidth - 16, 160), panel));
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

void AddQuestPanels(LayoutWriter& hud)
{
    AddPanel(hud, "gsip", 150, {{"mcpi", "CP min"}, {"xcpi", "CP max"}, {"tlip", "Time limit"}}, {"trto"},
             {{"trlb", "<"}, {"trrb", ">"}, {"trdb", "Accept"}});
    AddPanel(hud, "qrqp", 560,
             {{"qrge", "Gold cost"}, {"qrwe", "Wood cost"}, {"qrse", "Stone cost"}, {"qrfe", "Food cost"},
              {"qrve", "Favor cost"}, {"qrhe", "Shard cost"}, {"qcpe", "Player CP"}, {"qcqe", "Quest"},
              {"qcte", "Tier"}, {"qcfe", "Faction"}, {"qc1e", "Tier 1"}, {"qc2e", "Tier 2"}},
             {"qrxy"},
             {{"qrxl", "<"}, {"qrxc", ""}, {"qrxr", ">"}, {"qrcl", "<<"}, {"qrcr", ">>"}, {"qrnb", "New"},
              {"qrdb", "Delete"}, {"qrab", "Accept"}});
    hud.AddPane(Child(Table(Id("qcxl"), 8, 470, kWidth - 16, 80), Id("qrqp")));
    AddPanel(hud, "qepr", 460,
             {{"QEee", "Event"}, {"qece", "Event unit"}, {"qere", "Event region"}, {"qeae", "Event action"},
              {"qeee", "Event tier"}, {"Qeue", "Unit"}, {"Qete", "Target"}, {"Qere", "Regions"}, {"QeTe", "Type"},
              {"QetE", "Timer"}, {"QeCe", "Count"}, {"QETE", "Tier"}, {"qETE", "Text"}},
             {"qeXY"},
             {{"qeLA", "<"}, {"qeRA", ">"}, {"qeNB", "New"}, {"qeDC", "Delete"}, {"qeDB", "Accept"}});
    AddActionPanel(hud, false);
    AddActionPanel(hud, true);
    AddPanel(hud, "qdpr", 230,
             {{"qdce", "Player CP"}, {"qdoe", "Tier 1"}, {"qdwe", "Tier 2"}, {"qdqe", "Quest"}, {"qdte", "Tier"}},
             {"qdxt"},
             {{"qdpb", "<"}, {"qdnb", ">"}, {"qdcb", "New"}, {"qddb", "Delete"}, {"qddt", "Accept"}});
    AddRewardPanel(hud);
}
