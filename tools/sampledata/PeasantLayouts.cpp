/*
 * Builds the peasant management dialog and the image its change indicators use. The left side
 * comes from the kJobs table, followed by the population lines, the tax chooser and the tax
 * results; the right side comes from a second table of happiness rows. Labels have id 0 and fixed
 * text keys, while the value texts have ids and start empty. PeasantFiles pairs the layout and the
 * image with their paths, using the same path constant that the indicator sprites refer to.
 */
#include "tools/sampledata/PeasantLayouts.h"

#include "tools/sampledata/SampleLayoutParts.h"
#include "tools/writers/LayoutWriter.h"
#include "tools/writers/SpaWriter.h"

#include <array>

using namespace sampleparts;

namespace
{
constexpr int32_t kCmdAccept = 900;
constexpr int32_t kCmdClose = 901;
constexpr int32_t kCmdDecrease = 1022;
constexpr int32_t kCmdIncrease = 1023;
// Used both by the indicator sprites and as the name PeasantFiles gives the image, so the two
// cannot drift apart.
constexpr const char* kIndicatorImage = "gui/HUD/happiness_change.spa";

// One line of the job table: the pane ids of its two arrows, its worker count and its capacity,
// and the text key of its label.
struct JobRow
{
    int32_t decrease;
    int32_t increase;
    int32_t count;
    int32_t capacity;
    const char* key;
};
// The order here is the order on screen from top to bottom. A new job needs four ids of its own
// and moves everything placed from `y` after the loop down by 32, but the tax section has fixed
// positions and does not move.
constexpr JobRow kJobs[5] = {{'lmar', 'rmar', 'mwdp', 'madp', "$Domain.Peasants.Gold"},
                             {'lcar', 'rcar', 'cwdp', 'cadp', "$Domain.Peasants.Wood"},
                             {'lqar', 'rqar', 'swdp', 'sadp', "$Domain.Peasants.Stone"},
                             {'lfar', 'rfar', 'fwdp', 'fadp', "$Domain.Peasants.Food"},
                             {'lbar', 'rbar', 'bwdp', 'badp', "$Domain.Peasants.Build"}};
} // namespace

std::vector<uint8_t> BuildPeasantLayout()
{
    LayoutWriter layout;
    layout.SetRect(0, 20, 20, 600, 440);
    layout.AddPane(Panel(WFourCC("pmbg"), 0, 0, 600, 440));
    layout.AddPane(Title(WFourCC("titl"), 12, 8, 576, "$Domain.Peasants.Title"));
    int16_t y = 44;
    // Rows start at 44 and step by 32, so the fifth is at 172 and `y` leaves the loop at 204.
    // Across a row the panes run arrow 146 to 172, count 176 to 226, arrow 230 to 256, capacity
    // from 262. The texts sit five lower than the arrows beside them.
    for (const JobRow& job : kJobs)
    {
        layout.AddPane(Text(0, 12, static_cast<int16_t>(y + 5), 130, 16, job.key));
        layout.AddPane(Button(job.decrease, 146, y, 26, kCmdDecrease, "$Domain Hud.Previous"));
        LayoutPane count = Text(job.count, 176, static_cast<int16_t>(y + 5), 50, 16, "");
        count.mColours[1] = kWarning; // more workers than places
        layout.AddPane(count);
        layout.AddPane(Button(job.increase, 230, y, 26, kCmdIncrease, "$Domain Hud.Next"));
        layout.AddPane(Text(job.capacity, 262, static_cast<int16_t>(y + 5), 50, 16, ""));
        y = static_cast<int16_t>(y + 32);
    }
    // `y` is 204 here, just under the last job, and the growth line follows at 226. That ends at
    // 242, clear of the tax chooser at 266.
    layout.AddPane(Text(0, 12, y, 130, 16, "$Domain.Peasants.Assigned"));
    layout.AddPane(Text(WFourCC("padp"), 176, y, 100, 16, ""));
    layout.AddPane(Text(0, 12, static_cast<int16_t>(y + 22), 130, 16, "$Domain.Peasants.Growth"));
    layout.AddPane(Text(WFourCC("gpop"), 176, static_cast<int16_t>(y + 22), 100, 16, ""));

    // The tax chooser: its text, stub and arrows are its own children.
    const int32_t chooser = WFourCC("ccyc");
    layout.AddPane(Text(0, 12, 270, 130, 16, "$Domain.Peasants.Taxes"));
    // Its children are placed from the chooser's own corner, not the dialog's: the right arrow at
    // 274 with width 26 ends exactly at the chooser's width of 300. Moving the chooser moves them
    // too, but not its label, which belongs to the dialog.
    layout.AddPane(Typed("WLiC", chooser, 146, 266, 300, 26));
    layout.AddPane(Child(Button(WFourCC("cycl"), 0, 0, 26, 0, "$Domain Hud.Previous"), chooser));
    layout.AddPane(Child(Text(WFourCC("cyct"), 30, 5, 240, 16, ""), chooser));
    // The stub stands for the chooser in the focus chain; nothing of it is drawn.
    LayoutPane stub = Button(WFourCC("ccon"), 30, 0, 2, 0, "");
    stub.mBorderMode = 0;
    stub.mColours[2] = 0; // background
    stub.mColours[3] = 0; // highlight
    layout.AddPane(Child(stub, chooser));
    layout.AddPane(Child(Button(WFourCC("cycr"), 274, 0, 26, 0, "$Domain Hud.Next"), chooser));
    layout.AddPane(Text(0, 12, 298, 130, 16, "$Domain.Peasants.Tax Happiness"));
    layout.AddPane(Text(WFourCC("thap"), 146, 298, 60, 16, ""));
    layout.AddPane(Text(0, 212, 298, 80, 16, "$Domain.Peasants.Tax Income"));
    layout.AddPane(Text(WFourCC("tgld"), 296, 298, 80, 16, ""));

    // Each row has the id of its value and of its change indicator. A second id of 0 means the row
    // has no indicator, as for the base and the total.
    const std::array<std::pair<std::pair<int32_t, int32_t>, const char*>, 7> rows = {{
        {{'hbas', 0}, "$Domain.Peasants.Base"},
        {{'htax', 'gtax'}, "$Domain.Peasants.Tax"},
        {{'hhse', 'ghse'}, "$Domain.Peasants.Housing"},
        {{'hfoo', 'gfoo'}, "$Domain.Peasants.Food Supply"},
        {{'hcbt', 'gcbt'}, "$Domain.Peasants.Combat"},
        {{'hbns', 'gbns'}, "$Domain.Peasants.Bonus"},
        {{'happ', 0}, "$Domain.Peasants.Total"},
    }};
    // Back to the height of the first job row, so that both halves of the dialog begin level.
    // Seven rows of 24 put the last one at 188.
    y = 44;
    for (const auto& [ids, key] : rows)
    {
        // Wide enough for "Total happiness".
        layout.AddPane(Text(0, 400, y, 124, 16, key));
        layout.AddPane(Text(ids.first, 528, y, 40, 16, ""));
        // The zero test keeps the base and total rows from getting a sprite without an id. The
        // sprite starts four units after the value's end at 568.
        if (ids.second != 0)
            layout.AddPane(Sprite(ids.second, 572, y, 16, 16, kIndicatorImage));
        y = static_cast<int16_t>(y + 24);
    }
    layout.AddPane(Button(WFourCC("cfbt"), 380, 404, 100, kCmdAccept, "$Domain.Peasants.Confirm"));
    layout.AddPane(Button(WFourCC("clos"), 488, 404, 100, kCmdClose, "$Domain Hud.Close"));
    layout.AddInputMap(WFourCC("clos"));
    FitToWindow(layout, WindowFit::kCentred);
    return layout.Build();
}

std::vector<uint8_t> BuildChangeIndicatorImage()
{
    // Frame order matters to whoever picks a frame by number: 0 to 2 are reds from light to dark,
    // 3 to 5 greens from light to dark. There is no neutral frame.
    constexpr std::array<std::array<uint8_t, 4>, 6> kFrames = {{{230, 150, 150, 255},
                                                                {220, 80, 80, 255},
                                                                {160, 20, 20, 255},
                                                                {150, 230, 150, 255},
                                                                {80, 200, 80, 255},
                                                                {20, 140, 20, 255}}};
    SpaWriter spa(3);
    for (const auto& colour : kFrames)
    {
        // Four bytes per pixel make 1024 bytes, filled by copying the colour 256 times. The 16 x
        // 16 size matches the indicator sprites in the layout.
        std::vector<uint8_t> pixels(16 * 16 * 4);
        for (size_t i = 0; i < pixels.size(); i += 4)
            std::copy(colour.begin(), colour.end(), pixels.begin() + static_cast<std::ptrdiff_t>(i));
        spa.AddSingleImageFrame(2, 16, 16, pixels);
    }
    return spa.Build();
}

std::vector<std::pair<std::string, std::vector<uint8_t>>> PeasantFiles()
{
    return {{"gui/HUD/scr_peasantmanagement.slb", BuildPeasantLayout()}, {kIndicatorImage, BuildChangeIndicatorImage()}};
}
