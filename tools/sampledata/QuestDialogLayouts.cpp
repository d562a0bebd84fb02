/*
 * Builds the quest battle panel, the rating dialog, and the advisor table with its portraits. The
 * panel's buttons come from IdButton, which makes them share one command and report their own id
 * as its parameter. The rating dialog's choices come from a table of groups, from which both the
 * pane ids and the choice numbers are worked out. QuestDialogFiles collects the results, and its
 * portrait paths appear twice, in the advisor table and as file names, and have to agree.
 */
#include "tools/sampledata/QuestDialogLayouts.h"

#include "tools/sampledata/SampleLayoutParts.h"
#include "tools/writers/LayoutWriter.h"
#include "tools/writers/NpcListWriter.h"
#include "tools/writers/SpaWriter.h"

#include <array>

using namespace sampleparts;

namespace
{
constexpr int32_t kCmdAccept = 900;
constexpr int32_t kCmdCancel = 901;
constexpr int32_t kCmdButton = 2106;

// The id goes in twice, as the pane's id and as the command parameter, because kCmdButton alone
// does not tell which button was pressed.
LayoutPane IdButton(int32_t id, int16_t x, int16_t y, int16_t width, const std::string& key)
{
    LayoutPane button = Button(id, x, y, width, kCmdButton, key);
    button.mCommandParam = id;
    return button;
}

// A portrait: a face-coloured square on the advisor's colour.
std::vector<uint8_t> Portrait(std::array<uint8_t, 4> colour)
{
    // Equal to the 64 x 64 portrait sprite 'psva' in the advisor box.
    constexpr int16_t kSize = 64;
    std::vector<uint8_t> pixels(static_cast<size_t>(kSize) * kSize * 4);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
        {
            // The comparisons are strict, so the face covers x 17 to 47 and y 13 to 51, with a
            // border of the advisor's colour on each side.
            const bool face = x > 16 && x < 48 && y > 12 && y < 52;
            const std::array<uint8_t, 4> pixel = face ? std::array<uint8_t, 4>{230, 190, 150, 255} : colour;
            // Rows are stored one after another at four bytes per pixel, so the pixel at x = 1, y
            // = 1 begins at byte (64 + 1) * 4 = 260.
            std::copy(pixel.begin(), pixel.end(), pixels.begin() + static_cast<std::ptrdiff_t>((y * kSize + x) * 4));
        }
    SpaWriter spa(3);
    spa.AddSingleImageFrame(2, kSize, kSize, pixels);
    return spa.Build();
}
} // namespace

std::vector<uint8_t> BuildQuestDialogLayout()
{
    LayoutWriter layout;
    layout.SetRect(0, 0, 0, 640, 480);
    layout.AddPane(IdButton(WFourCC("qstb"), 440, 8, 100, "$Battle.Quest.Quest"));
    // Has the same rectangle and caption as 'qstb'; only the id, and with it the command
    // parameter, differs.
    layout.AddPane(IdButton(WFourCC("qstg"), 440, 8, 100, "$Battle.Quest.Quest"));
    const int32_t background = WFourCC("qbkg");
    layout.AddPane(LayoutWriter::Group(background, 400, 38, 236, 90));
    layout.AddPane(Child(Panel(0, 0, 0, 236, 90), background));
    layout.AddPane(Child(Text(WFourCC("qtxt"), 6, 6, 224, 78, ""), background));
    const int32_t advisor = WFourCC("avsr");
    LayoutPane box = LayoutWriter::Group(advisor, 100, 320, 440, 110);
    // The advisor box starts hidden, unlike the quest text group above, for which no such flag is
    // set here.
    box.mVisible = false;
    layout.AddPane(box);
    layout.AddPane(Child(Panel(0, 0, 0, 440, 110), advisor));
    layout.AddPane(Child(Sprite(WFourCC("psva"), 8, 8, 64, 64), advisor));
    layout.AddPane(Child(Text(WFourCC("nsva"), 8, 80, 100, 16, ""), advisor));
    layout.AddPane(Child(Text(WFourCC("tsva"), 84, 8, 348, 64, ""), advisor));
    // Placed from the box's corner like its siblings: 332 + 100 ends at 432, eight short of the
    // box's right edge.
    layout.AddPane(Child(IdButton(WFourCC("cont"), 332, 78, 100, "$Battle.Quest.Continue"), advisor));
    FitToWindow(layout, WindowFit::kCentred);
    return layout.Build();
}

std::vector<uint8_t> BuildQuestFeedbackLayout()
{
    LayoutWriter layout;
    layout.SetRect(0, 80, 40, 480, 400);
    layout.AddPane(Panel(WFourCC("fbbg"), 0, 0, 480, 400));
    layout.AddPane(Title(WFourCC("fbtl"), 12, 8, 456, "$Battle.Quest.Rate"));
    layout.AddPane(Text(WFourCC("titi"), 12, 36, 456, 16, ""));
    // `prefix` gives the first three characters of each choice's id and `count` the number of
    // choices. The prefix must have three characters, and the count must stay at ten or fewer,
    // since the choice is a single digit in the id and in the number group * 10 + choice.
    const struct
    {
        const char* prefix;
        int count;
        const char* key;
    } groups[] = {{"fun", 5, "$Battle.Quest.Fun"},
                  {"rew", 3, "$Battle.Quest.Reward"},
                  {"dif", 5, "$Battle.Quest.Difficulty"},
                  {"tim", 4, "$Battle.Quest.Time"}};
    int16_t y = 64;
    // The bound is written out as 4 and has to follow the table if a group is added. Rows begin at
    // 64 and step by 30, so `y` ends at 184 for the comment's label.
    for (int group = 0; group < 4; ++group)
    {
        layout.AddPane(Text(0, 12, y, 120, 18, groups[group].key));
        for (int choice = 0; choice < groups[group].count; ++choice)
        {
            const char* const p = groups[group].prefix;
            // Packs the prefix and the digit into one id, first character highest: "fun" with
            // choice 2 gives 'fun2'. Going through uint8_t keeps a negative char from spreading
            // its sign into the other bytes.
            const int32_t id = int32_t(uint32_t(uint8_t(p[0])) << 24 | uint32_t(uint8_t(p[1])) << 16 |
                                       uint32_t(uint8_t(p[2])) << 8 | uint32_t('0' + choice));
            // The last argument numbers the choices across groups: the third of "rew" is 1 * 10 +
            // 2 = 12, the fourth of "tim" 33. Boxes stand 40 apart, so a fifth one is at x = 300.
            AddCheckBox(layout, id, static_cast<int16_t>(140 + choice * 40), y, "", 0, group * 10 + choice);
        }
        y = static_cast<int16_t>(y + 30);
    }
    layout.AddPane(Text(0, 12, y, 200, 16, "$Battle.Quest.Comment"));
    LayoutPane comment = Field(WFourCC("cmnt"), 12, static_cast<int16_t>(y + 20), 456, 0);
    // Replaces the height Field gave it, making room for several lines. The field then runs from
    // 204 to 284, well above the buttons at 360.
    comment.mHeight = 80;
    layout.AddPane(comment);
    layout.AddPane(Button(WFourCC("okay"), 256, 360, 100, kCmdAccept, "$Common.OK"));
    layout.AddPane(Button(WFourCC("canc"), 368, 360, 100, kCmdCancel, "$Common.Cancel"));
    FitToWindow(layout, WindowFit::kCentred);
    return layout.Build();
}

std::vector<std::pair<std::string, std::vector<uint8_t>>> QuestDialogFiles()
{
    // A portrait renamed in the advisor table needs the same change in the entries below it, since
    // nothing else ties the two together.
    return {{"gui/HUD/scr_quest_dialog.slb", BuildQuestDialogLayout()},
            {"gui/HUD/scr_quest_feedback.slb", BuildQuestFeedbackLayout()},
            {"cards/npc_list.slb", BuildNpcList({{0, "$Battle.Advisors.Captain", "gui/HUD/portrait_captain.spa"},
                                                 {0, "$Battle.Advisors.Sage", "gui/HUD/portrait_sage.spa"},
                                                 {0, "$Battle.Advisors.Scout", "gui/HUD/portrait_scout.spa"}})},
            {"gui/HUD/portrait_captain.spa", Portrait({160, 40, 40, 255})},
            {"gui/HUD/portrait_sage.spa", Portrait({60, 60, 170, 255})},
            {"gui/HUD/portrait_scout.spa", Portrait({50, 130, 50, 255})}};
}
