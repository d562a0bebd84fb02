/*
 * Builds the sample data's front-end files in memory and hands them back as pairs of path and
 * bytes. FrontEndFiles is the entry point: it runs the builders for single files and for groups
 * such as the flags, and collects the results. The screen builders fill a LayoutWriter with panes,
 * fit it to the window last and return its bytes. The path constants tie the parts together, since
 * the same constant names a layout in the screen table and in the file list.
 */
#include "tools/sampledata/FrontEndLayouts.h"

#include "tools/sampledata/BattleSamples.h"
#include "tools/sampledata/CardLayouts.h"
#include "tools/sampledata/LoginLayouts.h"
#include "tools/sampledata/OptionsLayouts.h"
#include "tools/sampledata/QuestMapSamples.h"
#include "tools/sampledata/QuestSamples.h"
#include "tools/sampledata/NationLayouts.h"
#include "tools/sampledata/SampleLayoutParts.h"
#include "tools/writers/EventMapSetWriter.h"
#include "tools/writers/FlagListWriter.h"
#include "tools/writers/GodListWriter.h"
#include "tools/writers/LayoutWriter.h"
#include "tools/writers/CampaignListWriter.h"
#include "tools/writers/MapListWriter.h"
#include "tools/writers/ScenarioListWriter.h"
#include "tools/writers/ScreenTableWriter.h"
#include "tools/writers/SpaWriter.h"

#include <cmath>

using namespace sampleparts;

namespace
{
constexpr uint32_t kBlack = 0x000000FF; // alpha in the low byte, then red, green and blue
constexpr int32_t kCmdBack = 901;
constexpr int32_t kCmdLineUp = 2102;
constexpr int32_t kCmdLineDown = 2103;

constexpr const char* kLegalLayout = "gui/front_end/scr_legal.slb";
constexpr const char* kEulaLayout = "gui/front_end/scr_eula.slb";
constexpr const char* kFromGameLayout = "gui/front_end/scr_fromgame.slb";
constexpr const char* kCreditsLayout = "gui/front_end/scr_credits.slb";
// Serves as the image of the splash sprite and as the file's own path, so the two can't drift
// apart. BuildGodList spells the same path out and has to be changed along with it.
constexpr const char* kSplashImage = "gui/front_end/legal.spa";

// The front end's texts are centred.
LayoutPane CentredText(int32_t id, int16_t x, int16_t y, int16_t width, int16_t height, const std::string& key,
                       int32_t font = WFourCC("MAIN"))
{
    LayoutPane text = Text(id, x, y, width, height, key);
    // Font and alignment are set after Text has filled the pane, so they replace what it chose;
    // its colours and flags stay.
    text.mFontId = font;
    text.mAlignment = kCentred;
    return text;
}

// A screen with a title, a line of text and a back button.
std::vector<uint8_t> BuildMessageLayout(const std::string& titleKey, const std::string& textKey, bool backButton)
{
    LayoutWriter layout;
    layout.SetRect(0, 0, 0, 640, 480);
    layout.AddPane(Panel(WFourCC("back"), 140, 160, 360, 150));
    LayoutPane title = CentredText(WFourCC("titl"), 152, 172, 336, 24, titleKey, WFourCC("MED2"));
    title.mColours[0] = kTitle;
    layout.AddPane(title);
    LayoutPane text = CentredText(WFourCC("text"), 152, 206, 336, 50, textKey);
    text.mTextFlags = kPaneTextWordWrap;
    layout.AddPane(text);
    // The button and its input map go in together, so the map never names a button the layout
    // lacks.
    if (backButton)
    {
        layout.AddPane(Button(WFourCC("bakb"), 260, 270, 120, kCmdBack, "$Common.Back"));
        layout.AddInputMap(WFourCC("bakb"));
    }
    FitToWindow(layout, WindowFit::kCentred);
    return layout.Build();
}

std::vector<uint8_t> BuildLegalLayout()
{
    LayoutWriter layout;
    layout.SetRect(0, 0, 0, 640, 480);
    layout.AddPane(LayoutWriter::SolidRect(WFourCC("fill"), 0, 0, 640, 480, kBlack));
    LayoutPane sprite;
    sprite.mType = kPaneSprite;
    sprite.mId = WFourCC("imag");
    sprite.mWidth = -1; // sized by the image
    sprite.mHeight = -1;
    sprite.mText = kSplashImage;
    sprite.mColours[0] = kBlack;
    layout.AddPane(sprite);
    FitToWindow(layout, WindowFit::kCentred);
    return layout.Build();
}

std::vector<uint8_t> BuildEulaLayout()
{
    LayoutWriter layout;
    layout.SetRect(0, 0, 0, 640, 480);
    layout.AddPane(Panel(WFourCC("back"), 60, 30, 520, 420));
    LayoutPane title = CentredText(WFourCC("titl"), 72, 40, 496, 24, "$Front End.EULA.Title", WFourCC("MED2"));
    title.mColours[0] = kTitle;
    layout.AddPane(title);
    // The scroller is the window, 440 by 225, and the text is its child, 2000 high, tied to it by
    // the parent id 'euls'. The text's 0, 0 is the scroller's corner, not the screen's.
    LayoutPane scroller;
    scroller.mType = static_cast<uint32_t>(WFourCC("WScl"));
    scroller.mId = WFourCC("euls");
    scroller.mX = 76;
    scroller.mY = 76;
    scroller.mWidth = 440;
    scroller.mHeight = 15 * 15; // fifteen lines of the main font
    layout.AddPane(scroller);
    LayoutPane text = Text(WFourCC("eula"), 0, 0, 440, 2000, "$Front End.EULA.Text");
    text.mParentId = WFourCC("euls");
    text.mTextFlags = kPaneTextWordWrap;
    layout.AddPane(text);

    // The bar has the scroller's top, 76, and its height, 15 * 15 = 225, so change them together.
    // At x 524 it clears the scroller's right edge, 76 + 440 = 516.
    AddScrollBar(layout, WFourCC("slid"), WFourCC("slic"), 524, 76, 225);
    layout.AddPane(Button(WFourCC("upbt"), 100, 410, 100, kCmdLineUp, "$Front End.EULA.Up"));
    layout.AddPane(Button(WFourCC("dnbt"), 220, 410, 100, kCmdLineDown, "$Front End.EULA.Down"));
    layout.AddPane(Button(WFourCC("bakb"), 440, 410, 100, kCmdBack, "$Common.Back"));
    layout.AddInputMap(WFourCC("bakb"));
    FitToWindow(layout, WindowFit::kCentred);
    return layout.Build();
}

std::vector<uint8_t> BuildCreditsLayout()
{
    LayoutWriter layout;
    layout.SetRect(0, 0, 0, 640, 480);
    layout.AddPane(LayoutWriter::SolidRect(WFourCC("fill"), 0, 0, 640, 480, kBlack));
    // This group holds the credits and ends at 440, which leaves the strip below it for the back
    // button at 446.
    layout.AddPane(LayoutWriter::Group(WFourCC("crec"), 0, 0, 640, 440));
    LayoutPane credits;
    credits.mType = static_cast<uint32_t>(WFourCC("Cred"));
    credits.mId = WFourCC("cred");
    credits.mParentId = WFourCC("crec");
    credits.mWidth = 640;
    credits.mHeight = 2000;
    credits.mFontId = WFourCC("MAIN");
    // The command parameter carries a font id here, not a value for a command. The colours below
    // follow the same pair: normal lines first, then headings.
    credits.mCommandParam = WFourCC("MED2"); // headings
    credits.mColours[0] = kText;
    credits.mColours[1] = kTitle;
    credits.mAlignment = kCentred;
    layout.AddPane(credits);
    layout.AddPane(Button(WFourCC("bakb"), 270, 446, 100, kCmdBack, "$Common.Back"));
    layout.AddInputMap(WFourCC("bakb"));
    FitToWindow(layout, WindowFit::kCentred);
    return layout.Build();
}

// Two frames of 256 x 64: a gold frame with a bar, each bar at its own height.
std::vector<uint8_t> BuildSplashImage()
{
    constexpr int kWidth = 256;
    constexpr int kHeight = 64;
    SpaWriter spa;
    for (int frame = 0; frame < 2; ++frame)
    {
        // Four bytes a pixel, without padding. The last pixel, x 255 and y 63, starts at (63 * 256
        // + 255) * 4 = 65532, so the 65536 bytes just hold it.
        std::vector<uint8_t> pixels(static_cast<size_t>(kWidth) * kHeight * 4, 0);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
            {
                const bool edge = x < 3 || y < 3 || x >= kWidth - 3 || y >= kHeight - 3;
                // The bar takes rows 20 to 27 in frame 0 and 36 to 43 in frame 1, and columns 25
                // to 231, clear of the three-pixel edge.
                const bool bar = y >= 20 + frame * 16 && y < 28 + frame * 16 && x > 24 && x < kWidth - 24;
                uint8_t* pixel = &pixels[(static_cast<size_t>(y) * kWidth + x) * 4];
                pixel[0] = edge || bar ? 0xE0 : 0x20;
                pixel[1] = edge || bar ? 0xB0 : 0x18;
                pixel[2] = edge || bar ? 0x40 : 0x10;
                pixel[3] = 0xFF;
            }
        spa.AddSingleImageFrame(2, kWidth, kHeight, pixels);
    }
    return spa.Build();
}

// A view made from a literal ends at its first zero byte, so the file gets the characters without
// the terminator, and a text with a zero inside would be cut there.
std::vector<uint8_t> Bytes(std::string_view text)
{
    return {text.begin(), text.end()};
}

std::vector<uint8_t> BuildGodList()
{
    // The six gods share the splash image, so they need no picture files of their own.
    GodListWriter gods;
    for (const char* name : {"Solar", "Verdant", "Arcane", "Iron", "Forge", "Grave"})
        gods.AddGod(name, "gui/front_end/legal.spa");
    return gods.Build();
}

// The battle and quest helpers that add maps here have partners in BuildScenarioList, and the
// quest map's campaigns follow in FrontEndFiles. AddNationCities has no partner there.
std::vector<uint8_t> BuildMapList()
{
    MapListWriter maps;
    MapListWriterEntry entry;
    entry.mFileName = "maps/sample.map";
    entry.mId = 1;
    entry.mMapData[3] = 1; // not a home city
    maps.AddMap(entry);
    AddBattleMaps(maps);
    AddNationCities(maps);
    AddSampleQuestMap(maps);
    AddQuestMapMaps(maps);
    return maps.Build();
}

std::vector<uint8_t> BuildScenarioList()
{
    ScenarioListWriter scenarios;
    AddBattleScenarios(scenarios);
    AddSampleQuestScenario(scenarios);
    AddQuestMapScenarios(scenarios);
    return scenarios.Build();
}

// FlagFiles lists these names in a loop but makes their patterns one by one, by index, so a new
// name also needs a MakePattern entry of its own.
constexpr const char* kFlagPatterns[] = {"flags/flag_plain.pat", "flags/flag_halves.pat", "flags/flag_cross.pat"};
constexpr const char* kSymbolPatterns[] = {"flags/symbol_disc.pat", "flags/symbol_bar.pat"};

std::vector<std::pair<std::string, std::vector<uint8_t>>> FlagFiles()
{
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
    FlagListWriter list;
    for (const char* name : kFlagPatterns)
        list.AddFlag(name);
    for (const char* name : kSymbolPatterns)
        list.AddSymbol(name);
    files.emplace_back("flags/flag_list.slb", list.Build());
    files.emplace_back(kFlagPatterns[0], FlagListWriter::MakePattern([](int, int) { return uint8_t{0}; }));
    files.emplace_back(kFlagPatterns[1],
                       FlagListWriter::MakePattern([](int x, int) { return uint8_t(x < 32 ? 0 : 105); }));
    // The arms cover x 27 to 37 and y 59 to 69: x 38 gives a distance of 6, which is no longer
    // below 6.
    files.emplace_back(kFlagPatterns[2], FlagListWriter::MakePattern([](int x, int y) {
                           return uint8_t(std::abs(x - 32) < 6 || std::abs(y - 64) < 6 ? 105 : 0);
                       }));
    // Comparing squares spares the root: 17 pixels from the centre give 289, below 324 and inside,
    // while 18 give 324 and fall outside.
    files.emplace_back(kSymbolPatterns[0], FlagListWriter::MakePattern([](int x, int y) {
                           const int dx = x - 32;
                           const int dy = y - 64;
                           return uint8_t(dx * dx + dy * dy < 18 * 18 ? 0 : 255);
                       }));
    files.emplace_back(kSymbolPatterns[1],
                       FlagListWriter::MakePattern([](int, int y) { return uint8_t(y > 56 && y < 72 ? 105 : 255); }));
    return files;
}
} // namespace

std::vector<uint8_t> BuildFrontEndScreenList()
{
    ScreenTableWriter table;
    table.AddScreen(WFourCC("LEGL"), kLegalLayout);
    // Two codes lead to the login layout, so a path can stand in the table twice; the code tells
    // the entries apart.
    table.AddScreen(WFourCC("LGIN"), kLoginLayoutPath);
    table.AddScreen(WFourCC("MAIN"), kLoginLayoutPath);
    table.AddScreen(WFourCC("EULA"), kEulaLayout);
    table.AddScreen(WFourCC("FGWT"), kFromGameLayout);
    AddNationScreens(table);
    table.AddScreen(WFourCC("CMGT"), kCardLayoutPath);
    table.AddScreen(WFourCC("OPTN"), kOptionsLayoutPath);
    table.AddScreen(WFourCC("CRED"), kCreditsLayout);
    return table.Build();
}

std::vector<std::pair<std::string, std::vector<uint8_t>>> FrontEndFiles()
{
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
    files.emplace_back("gui/front_end/screen_list.slb", BuildFrontEndScreenList());
    files.emplace_back(kLegalLayout, BuildLegalLayout());
    files.emplace_back(kSplashImage, BuildSplashImage());
    files.emplace_back(kEulaLayout, BuildEulaLayout());
    files.emplace_back(kFromGameLayout,
                       BuildMessageLayout("$Front End.From Game.Title", "$Front End.From Game.Text", false));
    files.emplace_back(kCreditsLayout, BuildCreditsLayout());
    files.emplace_back("general/credits.text",
                       Bytes("; The credits, one entry a line: a tab starts a normal line.\n"
                             "Design\n\tThe Vesk team\n\t\nCode\n\tThe Vesk team\n\t\n"));
    files.emplace_back("general/credits_initial.text",
                       Bytes("Thanks\n\tEveryone who plays\n~\n"));
    files.emplace_back("gui/front_end/god_list.slb", BuildGodList());
    // The temporary vector lives until the loop ends, so its entries can be moved out instead of
    // copied; that needs a reference that isn't const.
    for (auto& file : FlagFiles())
        files.push_back(std::move(file));
    files.emplace_back("maps/map_file_list.slb", BuildMapList());
    files.emplace_back("battle/scenario_list.slb", BuildScenarioList());
    CampaignListWriter campaigns;
    AddQuestMapCampaigns(campaigns);
    files.emplace_back("battle/campaign.slb", campaigns.Build());
    for (auto& file : NationFiles())
        files.push_back(std::move(file));
    files.emplace_back("gui/em_interface.slb", EventMapSetWriter::BuildQuiet());
    files.emplace_back("audio/effects/em_audio_common.slb", EventMapSetWriter::BuildQuiet());
    return files;
}
