/*
 * Builds the layouts of the buildings, manpower and resources advisor screens, the row of the
 * buildings list, the advice files and the fill image of the experience bar. Each screen function
 * fills a LayoutWriter with a 600 x 440 panel and its panes, parents before children, then centres
 * it with FitToWindow and returns the built bytes. The two list functions pair such bytes with
 * file names. Panes with ids are the ones other code can address; fixed captions mostly have id 0.
 */
#include "tools/sampledata/StatusAdvisorLayouts.h"

#include "tools/sampledata/SampleLayoutParts.h"
#include "tools/writers/AdviceFileWriter.h"
#include "tools/writers/LayoutWriter.h"
#include "tools/writers/SpaWriter.h"

#include <array>

using namespace sampleparts;

namespace
{
constexpr int32_t kCmdClose = 901;
constexpr int32_t kCmdPrevious = 2100;
constexpr int32_t kCmdNext = 2101;
// The scroll commands carry the id of the view to scroll as their parameter, so one pair of
// commands serves several lists.
constexpr int32_t kCmdScrollUp = 2102;
constexpr int32_t kCmdScrollDown = 2103;
constexpr uint32_t kBarBack = 0x101010FF;
// Used both for the bar's entries and for the file written below, so that the two names cannot
// drift apart.
constexpr const char* kExperienceFill = "gui/HUD/status_xp_fill.spa";

LayoutPane CommandButton(int32_t id, int16_t x, int16_t y, int16_t width, int32_t command, int32_t param,
                         const std::string& key)
{
    LayoutPane button = Button(id, x, y, width, command, key);
    button.mCommandParam = param;
    return button;
}

LayoutPane Hidden(LayoutPane pane)
{
    pane.mVisible = false;
    return pane;
}

void AddCloseButton(LayoutWriter& layout, int16_t x, int16_t y)
{
    // On a 600 x 440 screen, 488, 404 puts the button's right end at 588 and its bottom at 430.
    layout.AddPane(Button(WFourCC("clos"), x, y, 100, kCmdClose, "$Domain Hud.Close"));
    layout.AddInputMap(WFourCC("clos"));
}

// A scrolled advice table with its two scroll buttons, inside the group `group`.
void AddAdviceArea(LayoutWriter& layout, int32_t group, int32_t view, int32_t table, int16_t x, int16_t y,
                   int16_t width, int16_t height, bool hidden)
{
    // Panel, view and buttons are children of the group and the table is a child of the view, so
    // showing or hiding the group is enough for the whole area.
    LayoutPane area = LayoutWriter::Group(group, x, y, width, height);
    area.mVisible = !hidden;
    layout.AddPane(area);
    layout.AddPane(Child(Panel(0, 0, 0, width, height), group));
    // The 34 taken off the width make room for the buttons. For a width of 576 the view runs from
    // 4 to 546 and the buttons from 548 to 572.
    layout.AddPane(Child(Typed("WScl", view, 4, 4, static_cast<int16_t>(width - 34), static_cast<int16_t>(height - 8)), group));
    // The table is placed in the view's coordinates, hence 0, 0 and the view's own size.
    layout.AddPane(Child(Table(table, 0, 0, static_cast<int16_t>(width - 34), static_cast<int16_t>(height - 8)), view));
    layout.AddPane(Child(CommandButton(0, static_cast<int16_t>(width - 28), 4, 24, kCmdScrollUp, view, "$Domain Hud.Previous"), group));
    // 30 is the button height of 26 and a margin of 4: in an area 90 high the lower button runs
    // from 60 to 86, level with the view's bottom.
    layout.AddPane(Child(CommandButton(0, static_cast<int16_t>(width - 28), static_cast<int16_t>(height - 30), 24,
                                       kCmdScrollDown, view, "$Domain Hud.Next"),
                         group));
}
} // namespace

std::vector<uint8_t> BuildStatusBuildingsLayout()
{
    LayoutWriter layout;
    // The flags are 0 because FitToWindow leaves a rectangle with flags alone. Drawn at 20, 20,
    // the screen is already centred in 640 x 480 and stays so in larger windows.
    layout.SetRect(0, 20, 20, 600, 440);
    layout.AddPane(Panel(WFourCC("sbbg"), 0, 0, 600, 440));
    layout.AddPane(Title(WFourCC("titl"), 12, 8, 576, "$Domain.Advisors.Buildings"));
    layout.AddPane(Button(WFourCC("prev"), 12, 38, 40, kCmdPrevious, "$Domain Hud.Previous"));
    layout.AddPane(Text(WFourCC("tert"), 60, 44, 300, 16, ""));
    layout.AddPane(Button(WFourCC("next"), 368, 38, 40, kCmdNext, "$Domain Hud.Next"));
    const int32_t view = WFourCC("scro");
    layout.AddPane(Typed("WScl", view, 12, 72, 360, 200));
    layout.AddPane(Child(Table(WFourCC("tabl"), 0, 0, 360, 200), view));
    // The slider lies two groups deep: area, then slider group, then the slider with its two
    // labels. The area sits beside the list and has the same height.
    const int32_t sliderArea = WFourCC("bslg");
    layout.AddPane(LayoutWriter::Group(sliderArea, 376, 72, 30, 200));
    const int32_t sliderGroup = WFourCC("slid");
    layout.AddPane(Child(LayoutWriter::Group(sliderGroup, 0, 0, 30, 200), sliderArea));
    layout.AddPane(Child(Typed("WSli", WFourCC("scon"), 4, 0, 20, 200), sliderGroup));
    layout.AddPane(Child(Text(WFourCC("slla"), 0, 0, 2, 2, ""), sliderGroup));
    layout.AddPane(Child(Text(WFourCC("shla"), 0, 0, 2, 2, ""), sliderGroup));
    layout.AddPane(CommandButton(WFourCC("bsup"), 412, 72, 24, kCmdScrollUp, WFourCC("scro"), "$Domain Hud.Previous"));
    // 246 plus the button's 26 is 272, the bottom of the list (72 + 200).
    layout.AddPane(CommandButton(WFourCC("bsdn"), 412, 246, 24, kCmdScrollDown, WFourCC("scro"), "$Domain Hud.Next"));
    layout.AddPane(Text(0, 12, 280, 200, 16, "$Domain.Advisors.Upkeep"));
    // The figure beside the caption starts empty and has an id, unlike the caption.
    layout.AddPane(Text(WFourCC("upkt"), 220, 280, 80, 16, ""));
    // Starts hidden. It ends at 394, above the close button at 404.
    AddAdviceArea(layout, WFourCC("advc"), WFourCC("adsc"), WFourCC("adtb"), 12, 304, 576, 90, true);
    AddCloseButton(layout, 488, 404);
    FitToWindow(layout, WindowFit::kCentred);
    return layout.Build();
}

std::vector<uint8_t> BuildBuildingsRowLayout()
{
    LayoutWriter layout;
    // As wide as the list it belongs to (360). A row is not a screen, so FitToWindow is not called
    // and it stays at 0, 0.
    layout.SetRect(0, 0, 0, 360, 20);
    const int32_t row = WFourCC("bdrw");
    layout.AddPane(LayoutWriter::Group(row, 0, 0, 360, 20));
    layout.AddPane(Child(Text(WFourCC("bild"), 4, 2, 180, 16, ""), row));
    // Built by hand instead of with FillBar because its green differs. At y 5 and 10 high it is
    // centred in the row of 20.
    LayoutPane bar = Typed("WFBr", WFourCC("hbar"), 190, 5, 100, 10);
    bar.mColours[0] = kBarBack;
    bar.mColours[1] = 0x32A032FF;
    bar.mColours[2] = kBarBack;
    layout.AddPane(Child(bar, row));
    layout.AddPane(Child(Text(WFourCC("upkp"), 300, 2, 56, 16, ""), row));
    return layout.Build();
}

std::vector<uint8_t> BuildStatusManpowerLayout()
{
    LayoutWriter layout;
    layout.SetRect(0, 20, 20, 600, 440);
    layout.AddPane(Panel(WFourCC("smbg"), 0, 0, 600, 440));
    layout.AddPane(Title(WFourCC("titl"), 12, 8, 576, "$Domain.Advisors.Manpower"));
    layout.AddPane(Text(WFourCC("nvid"), 12, 40, 280, 16, ""));
    layout.AddPane(Text(WFourCC("gvid"), 12, 58, 280, 16, ""));
    layout.AddPane(Text(0, 300, 40, 80, 16, "$Domain.Advisors.Level"));
    layout.AddPane(Text(WFourCC("lvid"), 380, 40, 60, 16, ""));
    layout.AddPane(Text(WFourCC("rvid"), 450, 40, 60, 16, ""));
    LayoutPane bar = Typed("WSFB", WFourCC("tbar"), 300, 62, 200, 12);
    // The three entries use one image, which is 200 x 12 like the bar itself.
    bar.mEntries = {{"Bar", kExperienceFill}, {"Bar", kExperienceFill}, {"Bar", kExperienceFill}};
    // Replaces the whole colour array at once, where other panes set single entries.
    bar.mColours = {0x303030FF, 0x000000FF, 0x40B040FF, 0xFFFFFFFF, 0xFFFFFFFF};
    layout.AddPane(bar);
    layout.AddPane(Text(WFourCC("expg"), 300, 78, 200, 16, ""));
    const std::pair<int32_t, const char*> figures[] = {{'cpdp', "$Domain.Advisors.Command Points"},
                                                       {'dedd', "$Domain.Advisors.Dead Cards"},
                                                       {'popd', "$Domain.Advisors.Population"},
                                                       {'jobd', "$Domain.Advisors.Idle"},
                                                       {'happ', "$Domain.Advisors.Happiness"}};
    // Five rows, 20 apart, run from y 104 to 200 and so end above the advice area at 214. A sixth
    // would reach 220 and overlap it.
    int16_t y = 104;
    for (const auto& [id, key] : figures)
    {
        layout.AddPane(Text(0, 12, y, 200, 16, key));
        // The figure shows "-" until something sets it; the caption to its left is fixed.
        layout.AddPane(Text(id, 220, y, 100, 16, "-"));
        y = static_cast<int16_t>(y + 20);
    }
    AddAdviceArea(layout, WFourCC("advc"), WFourCC("adsc"), WFourCC("tabl"), 12, 214, 576, 90, true);
    // A second area needs a view id of its own, because its scroll buttons name the view they
    // move. It ends at 398, just above the close button.
    AddAdviceArea(layout, WFourCC("madv"), WFourCC("mdsc"), WFourCC("mtbl"), 12, 308, 576, 90, true);
    AddCloseButton(layout, 488, 404);
    FitToWindow(layout, WindowFit::kCentred);
    return layout.Build();
}

std::vector<uint8_t> BuildStatusResourcesLayout()
{
    LayoutWriter layout;
    layout.SetRect(0, 20, 20, 600, 440);
    layout.AddPane(Panel(WFourCC("srbg"), 0, 0, 600, 440));
    layout.AddPane(Title(WFourCC("titl"), 12, 8, 576, "$Domain.Advisors.Resources"));
    // The order fixes the columns, 70 apart from x 180, for the headers and for the values below
    // them.
    constexpr std::array<int32_t, 5> kColumns = {'gold', 'wood', 'ston', 'food', 'shrd'};
    const char* const headers[] = {"$Domain.Advisors.Gold", "$Domain.Advisors.Wood", "$Domain.Advisors.Stone",
                                   "$Domain.Advisors.Food"};
    // Stops at four because `headers` has four texts; the shards header follows separately with id
    // 0, at 460 = 180 + 70 * 4.
    for (int i = 0; i < 4; ++i)
        layout.AddPane(Text(kColumns[static_cast<size_t>(i)], static_cast<int16_t>(180 + 70 * i), 40, 66, 16, headers[i]));
    layout.AddPane(Text(0, 460, 40, 66, 16, "$Domain.Advisors.Shards"));
    const std::pair<int32_t, const char*> rows[] = {
        {'norm', "$Domain.Advisors.Normal"},  {'happ', "$Domain.Advisors.Happiness"}, {'damg', "$Domain.Advisors.Damage"},
        {'shse', "$Domain.Advisors.Storehouses"}, {'univ', "$Domain.Advisors.University"}, {'over', "$Domain.Advisors.Without Place"},
        {'fcon', "$Domain.Advisors.Food Eaten"}, {'upkp', "$Domain.Advisors.Upkeep"}, {'rpar', "$Domain.Advisors.Repairs"},
        {'taxs', "$Domain.Advisors.Taxes"},   {'TOTL', "$Domain.Advisors.Total"}};
    int16_t y = 62;
    for (const auto& [id, key] : rows)
    {
        layout.AddPane(Text(0, 12, y, 160, 16, key));
        // The group is 350 wide, five columns of 70, and starts where the headers do, so values
        // line up with them at 70 * i.
        layout.AddPane(LayoutWriter::Group(id, 180, y, 350, 16));
        // Only these two rows have a value in the fifth column; the others stop after four.
        const bool shards = id == 'norm' || id == 'TOTL';
        for (size_t i = 0; i < kColumns.size() - (shards ? 0 : 1); ++i)
        {
            // The same ids return in each row, and also on the headers; the row's group is what
            // tells the values apart.
            LayoutPane value = Text(kColumns[i], static_cast<int16_t>(70 * i), 0, 66, 16, "");
            value.mColours[0] = kWarning;
            layout.AddPane(Child(value, id));
        }
        // Eleven rows run from y 62 to 278, above the table at 290 and the advice at 300. One more
        // row would overlap both.
        y = static_cast<int16_t>(y + 20);
    }
    layout.AddPane(Hidden(Table(WFourCC("tabl"), 12, 290, 4, 4)));
    const int32_t advice = WFourCC("adct");
    // Unlike AddAdviceArea's, this area is visible from the start and has neither a panel nor
    // scroll buttons.
    layout.AddPane(LayoutWriter::Group(advice, 12, 300, 576, 90));
    layout.AddPane(Child(Typed("WScl", WFourCC("scro"), 0, 0, 540, 90), advice));
    layout.AddPane(Child(Table(WFourCC("atbl"), 0, 0, 540, 90), WFourCC("scro")));
    AddCloseButton(layout, 488, 404);
    FitToWindow(layout, WindowFit::kCentred);
    return layout.Build();
}

std::vector<std::pair<std::string, std::vector<uint8_t>>> StatusAdviceFiles()
{
    return {{"gui/HUD/advisor_buildings.slb",
             BuildAdviceFile({{"$Domain.Advisors.Advice.More Builders", 3},
                              {"$Domain.Advisors.Advice.No Builders", 2},
                              {"$Domain.Advisors.Advice.Ruin", 4}})},
            {"gui/HUD/advisor_peasant.slb",
             BuildAdviceFile({{"$Domain.Advisors.Advice.Starving", 4},
                              {"$Domain.Advisors.Advice.High Taxes", 2},
                              {"$Domain.Advisors.Advice.Crowded", 2},
                              {"$Domain.Advisors.Advice.Homeless", 4},
                              {"$Domain.Advisors.Advice.Unhappy", 3},
                              {"$Domain.Advisors.Advice.Idle", 1}})},
            {"gui/HUD/advisor_military.slb", BuildAdviceFile({{"$Domain.Advisors.Advice.Free Points", 1}})},
            {"gui/HUD/advisor_resource.slb", BuildAdviceFile({{"$Domain.Advisors.Advice.Resources", 1}})}};
}

// Pairs each file name with finished bytes. The row layout is a file of its own, next to the
// screen whose list it belongs to.
std::vector<std::pair<std::string, std::vector<uint8_t>>> StatusAdvisorLayoutFiles()
{
    SpaWriter fill(3);
    constexpr int16_t kWidth = 200;
    constexpr int16_t kHeight = 12;
    // Bytes of 0xFF throughout make the image plain opaque white.
    std::vector<uint8_t> pixels(static_cast<size_t>(kWidth) * kHeight * 4, 0xFF);
    fill.AddSingleImageFrame(2, kWidth, kHeight, pixels);
    return {{"gui/HUD/scr_status_buildings.slb", BuildStatusBuildingsLayout()},
            {"gui/HUD/buildings_row.slb", BuildBuildingsRowLayout()},
            {"gui/HUD/scr_status_manpower.slb", BuildStatusManpowerLayout()},
            {"gui/HUD/scr_status_resources.slb", BuildStatusResourcesLayout()},
            {kExperienceFill, fill.Build()}};
}

void AddDomainDialogButtons(LayoutWriter& layout)
{
    // Six buttons, the last at x 480 and ending at 560, fit a screen 640 wide. Each sends its
    // code, which is also its pane id, so the codes must not be used for other panes of the same
    // layout.
    AddCodeButtonRow(layout, 62,
                     {{'untS', "$Domain.Advisors.Army"},
                      {'BLDS', "$Domain.Advisors.Buildings Button"},
                      {'MANP', "$Domain.Advisors.Manpower Button"},
                      {'RESO', "$Domain.Advisors.Resources Button"},
                      {'UUPG', "$Domain.Advisors.University Button"},
                      {'pmnS', "$Domain.Advisors.Peasants Button"}});
}
