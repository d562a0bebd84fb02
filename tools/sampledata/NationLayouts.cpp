/*
 * Builds the sample files behind the nation screens in memory and adds the matching screens and
 * maps to writers the caller owns. Each Build...Layout function fills its own LayoutWriter with
 * panes and returns the finished bytes. NationFiles pairs those bytes with the path constants,
 * then draws the images and appends the story text. AddNationScreens uses the same path constants,
 * and AddNationCities derives the same city ids and icon paths as NationFiles, so a path or id
 * rule changed in one place has to change in the other. Nothing is kept between calls.
 */
#include "tools/sampledata/NationLayouts.h"

#include "tools/sampledata/SampleLayoutParts.h"
#include "tools/writers/LayoutWriter.h"
#include "tools/writers/MapListWriter.h"
#include "tools/writers/ScreenTableWriter.h"

#include <array>
#include <cmath>
#include <cstring>

using namespace sampleparts;

namespace
{
constexpr uint32_t kWhite = 0xFFFFFFFF;
// Several buttons on one screen may send the same command; the parameter then tells them apart.
// For kCmdShowScreen the parameter is a screen code, such as 'NNAT', rather than a pane id.
constexpr int32_t kCmdAccept = 900;
constexpr int32_t kCmdBack = 901;
constexpr int32_t kCmdButton = 1102;
constexpr int32_t kCmdShowScreen = 1051;
constexpr int32_t kCmdMain = 2050;
constexpr int32_t kCmdDelete = 2051;
constexpr int32_t kCmdLeft = 2100;
constexpr int32_t kCmdRight = 2101;
constexpr int32_t kCmdUp = 2102;
constexpr int32_t kCmdDown = 2103;
constexpr int32_t kCmdColour = 2105;

constexpr const char* kNationListLayout = "gui/front_end/scr_nation_management.slb";
constexpr const char* kNationRowLayout = "gui/front_end/nation_row.slb";
constexpr const char* kNewNationLayout = "gui/front_end/scr_new_nation.slb";
constexpr const char* kCityLayout = "gui/front_end/scr_change_city.slb";
constexpr const char* kGodLayout = "gui/front_end/scr_change_god.slb";
constexpr const char* kFlagLayout = "gui/front_end/scr_customize_flag.slb";
constexpr const char* kPaletteImage = "gui/front_end/color_palette.spa";
constexpr const char* kChoiceSliderLayout = "gui/front_end/choice_slider.slb";

// The position in this array is the faction index used throughout: it also selects the colour
// below, the map's texture set bit and the pair of city ids. The strings become parts of file
// names, so renaming one moves that faction's maps and images together.
constexpr const char* kFactionFiles[6] = {"light", "nature", "magic", "war", "machine", "undead"};
// Each faction's colour: red, green, blue.
constexpr std::array<uint8_t, 3> kFactionColours[6] = {
    {{240, 220, 120}}, {{60, 170, 70}}, {{90, 90, 230}}, {{200, 50, 40}}, {{150, 150, 160}}, {{110, 60, 130}}};

// Starts from a plain Button and then sets the parameter on the local copy. Use it wherever the
// command alone does not say what was pressed or which screen to open.
LayoutPane CommandButton(int32_t id, int16_t x, int16_t y, int16_t width, int32_t command, int32_t param,
                         const std::string& key)
{
    LayoutPane button = Button(id, x, y, width, command, key);
    button.mCommandParam = param;
    return button;
}

// The slider the choice screens share, a sub-layout so that each screen may hold two: 'slic'
// holding the slider 'scon', its labels and a fill rectangle, all as large as the group that
// loads it.
std::vector<uint8_t> BuildChoiceSliderLayout()
{
    constexpr uint32_t kFill = 0x1000000; // as large as the parent
    LayoutWriter layout;
    // The 20 x 100 sizes here are only nominal, since the fill flag makes each of these panes take
    // its parent's size. The screen decides the real height through the group that loads this
    // layout, for example 380 on the city screen and 120 for each flag grid.
    LayoutPane container = LayoutWriter::Group(WFourCC("slic"), 0, 0, 20, 100);
    container.mLayoutFlags = kFill;
    layout.AddPane(container);
    // The slider's border and its fill.
    LayoutPane border = Child(LayoutWriter::Group(WFourCC("slib"), 0, 0, 20, 100), WFourCC("slic"));
    border.mLayoutFlags = kFill;
    layout.AddPane(border);
    // The fill hangs under the border 'slib', while the slider itself hangs directly under 'slic'.
    // Each parent is added before its children.
    LayoutPane fill = Child(LayoutWriter::SolidRect(WFourCC("sfil"), 0, 0, 20, 100, kPanel), WFourCC("slib"));
    fill.mLayoutFlags = kFill;
    layout.AddPane(fill);
    LayoutPane slider = Child(Typed("WSli", WFourCC("scon"), 0, 0, 20, 100), WFourCC("slic"));
    slider.mPaneFlags = 0x1; // vertical
    slider.mLayoutFlags = kFill;
    slider.mColours[0] = kEdge;
    layout.AddPane(slider);
    for (const int32_t id : {WFourCC("slab"), WFourCC("slla"), WFourCC("shla")})
        layout.AddPane(Child(Text(id, 0, 0, 1, 1, ""), WFourCC("slic")));
    return layout.Build();
}

// Places one copy of the shared slider at a fixed width of 20. The panes inside have the same ids
// in every copy, so topId is what distinguishes two sliders on one screen, as with 'fsli' and
// 'ssli' on the flag screen.
void AddSlider(LayoutWriter& layout, int32_t topId, int16_t x, int16_t y, int16_t height)
{
    layout.AddPane(LayoutWriter::Group(topId, x, y, 20, height, kChoiceSliderLayout));
}

// The left panel holds the scrolling list and its buttons, the right one the details of a nation
// and the buttons that act on it. The right panel starts at 346, ten units after the left one ends
// at 16 + 320.
std::vector<uint8_t> BuildNationListLayout()
{
    LayoutWriter layout;
    layout.SetRect(0, 0, 0, 640, 480);
    layout.AddPane(Panel(WFourCC("left"), 16, 16, 320, 448));
    layout.AddPane(Title(WFourCC("titl"), 28, 24, 296, "$Front End.Nation Management.Title"));
    layout.AddPane(Typed("WScl", WFourCC("lcon"), 26, 56, 300, 300));
    // The table is a child of the scroll pane, so its 0, 0 is the scroller's corner and not the
    // screen's. It starts at exactly the scroller's size.
    layout.AddPane(Child(Table(WFourCC("list"), 0, 0, 300, 300), WFourCC("lcon")));
    layout.AddPane(Button(WFourCC("upar"), 26, 360, 60, kCmdUp, "$Front End.Choose.Up"));
    layout.AddPane(Button(WFourCC("dnar"), 90, 360, 60, kCmdDown, "$Front End.Choose.Down"));
    // The parameter 'NNAT' has to equal the code under which AddNationScreens registers the
    // creation layout.
    layout.AddPane(CommandButton(WFourCC("nwbt"), 26, 392, 140, kCmdShowScreen, WFourCC("NNAT"),
                                 "$Front End.Nation Management.New"));
    layout.AddPane(Button(WFourCC("dlbt"), 176, 392, 140, kCmdDelete, "$Front End.Nation Management.Delete"));
    layout.AddPane(Button(WFourCC("bakb"), 26, 426, 140, kCmdBack, "$Common.Back"));
    layout.AddPane(CommandButton(WFourCC("hlpb"), 176, 426, 140, kCmdShowScreen, WFourCC("HLPM"),
                                 "$Front End.Nation Management.Help"));

    layout.AddPane(Panel(WFourCC("rtct"), 346, 16, 278, 448));
    layout.AddPane(Sprite(WFourCC("flgb"), 360, 30, 100, 150));
    layout.AddPane(Sprite(WFourCC("flgs"), 480, 30, 64, 128));
    layout.AddPane(Text(WFourCC("snnm"), 360, 200, 250, 22, ""));
    layout.AddPane(Text(WFourCC("sngd"), 360, 226, 250, 22, ""));
    layout.AddPane(Text(WFourCC("snlv"), 360, 252, 250, 22, ""));
    layout.AddPane(Button(WFourCC("sgbt"), 360, 300, 250, kCmdMain, "$Front End.Nation Management.Start"));
    layout.AddPane(CommandButton(WFourCC("edac"), 360, 340, 120, kCmdShowScreen, WFourCC("EDAC"),
                                 "$Front End.Nation Management.Account"));
    layout.AddPane(CommandButton(WFourCC("stor"), 490, 340, 120, kCmdShowScreen, WFourCC("CMGT"),
                                 "$Front End.Nation Management.Store"));
    layout.AddInputMap(WFourCC("sgbt"));
    layout.AddInputMap(WFourCC("nwbt"));
    layout.AddInputMap(WFourCC("dlbt"));
    layout.AddInputMap(WFourCC("bakb"));
    // Fitting comes after the last pane and before Build, in this and the other full-screen
    // layouts, so that it works on the complete set of panes. The row layout leaves it out because
    // it is a 296 x 72 piece and not a 640 x 480 screen.
    FitToWindow(layout, WindowFit::kCentred);
    return layout.Build();
}

std::vector<uint8_t> BuildNationRowLayout()
{
    LayoutWriter layout;
    // Tall enough for the flag: its 64 x 128 cloth at the list's scale of 0.5078125.
    layout.SetRect(0, 0, 0, 296, 72);
    layout.AddPane(Panel(WFourCC("rowb"), 0, 0, 296, 72));
    // At the scale given above the cloth measures 32.5 x 65, hence a sprite of 33 x 65. Starting
    // at y 4 it ends at 69, inside the row's 72.
    layout.AddPane(Sprite(WFourCC("fgid"), 4, 4, 33, 65));
    layout.AddPane(Sprite(WFourCC("fact"), 40, 4, 24, 24));
    // The texts start at 70 to clear the flag and the icon, which ends at 64. The widest ones end
    // at 292, so a wider text here would run into the row's right edge at 296.
    layout.AddPane(Text(WFourCC("naid"), 70, 4, 150, 18, ""));
    layout.AddPane(Text(WFourCC("tick"), 222, 4, 70, 18, ""));
    layout.AddPane(Text(WFourCC("leid"), 70, 22, 90, 16, ""));
    layout.AddPane(Text(WFourCC("guid"), 160, 22, 130, 16, ""));
    layout.AddPane(Text(WFourCC("loid"), 70, 40, 222, 16, ""));
    return layout.Build();
}

// Everything sits directly on the screen, without scroll panes: factions, texts, name and the
// three strips on the left, flag preview, colours and the buttons to the other screens on the
// right.
std::vector<uint8_t> BuildNewNationLayout()
{
    LayoutWriter layout;
    layout.SetRect(0, 0, 0, 640, 480);
    layout.AddPane(Panel(WFourCC("back"), 8, 8, 624, 464));
    layout.AddPane(Sprite(WFourCC("gdim"), 16, 16, 200, 200));
    layout.AddPane(Title(WFourCC("titl"), 16, 14, 300, "$Front End.Create Nation.Title"));
    // Both arrays follow the order of kFactionFiles, and entry i of one belongs to entry i of the
    // other. The text keys are spelled separately from the file names: "Machines" here, "machine"
    // there.
    const char* const factionIds[6] = {"fbli", "fbna", "fbmg", "fbwr", "fbma", "fbun"};
    const char* const factionKeys[6] = {"Light", "Nature", "Magic", "War", "Machines", "Undead"};
    for (int i = 0; i < 6; ++i)
    {
        // Packs the four letters with the first in the top byte, so "fbli" becomes 0x66626C69. The
        // id doubles as the command parameter, because all six buttons send kCmdButton. Button 4
        // lands in column 1 of row 1, at x 16 + 104 = 120 and y 44 + 28 = 72.
        const int32_t id = (factionIds[i][0] << 24) | (factionIds[i][1] << 16) | (factionIds[i][2] << 8) |
                           factionIds[i][3];
        // Two rows of three.
        layout.AddPane(CommandButton(id, static_cast<int16_t>(16 + (i % 3) * 104), static_cast<int16_t>(44 + (i / 3) * 28),
                                     100, kCmdButton, id,
                                     std::string("$.General.Common.") + factionKeys[i]));
    }
    layout.AddPane(Text(WFourCC("gdlb"), 16, 102, 200, 20, ""));
    LayoutPane story = Text(WFourCC("gdtx"), 16, 122, 300, 40, "");
    // The box is 40 high to take more than one line, which needs word wrap. This is an assignment,
    // so it replaces whatever text flags the pane had before.
    story.mTextFlags = kPaneTextWordWrap;
    layout.AddPane(story);
    layout.AddPane(Text(WFourCC("falb"), 16, 162, 200, 20, ""));
    LayoutPane alignment = Text(WFourCC("fast"), 16, 182, 300, 36, "");
    alignment.mTextFlags = kPaneTextWordWrap;
    layout.AddPane(alignment);

    layout.AddPane(Text(WFourCC("nlab"), 16, 226, 60, 22, "$Front End.Create Nation.Name"));
    // The name field is given the same command as the create button 'crbt' further down, so a
    // handler of kCmdMain can be reached from either pane.
    layout.AddPane(Field(WFourCC("niti"), 80, 226, 236, kCmdMain));

    // The three strips: fields (flag patterns), crests (symbols) and cities.
    layout.AddPane(CommandButton(WFourCC("fdlt"), 16, 274, 24, kCmdLeft, WFourCC("fdlt"), "<"));
    layout.AddPane(Table(WFourCC("fdtb"), 44, 258, 250, 62));
    // All three strips share kCmdLeft and kCmdRight, so each arrow passes its own id to say which
    // strip should move. Arrows sit 16 below the top of their table: 274 for the table at 258, 340
    // for 324 and 408 for 392.
    layout.AddPane(CommandButton(WFourCC("fdrt"), 298, 274, 24, kCmdRight, WFourCC("fdrt"), ">"));
    layout.AddPane(CommandButton(WFourCC("crlt"), 16, 340, 24, kCmdLeft, WFourCC("crlt"), "<"));
    layout.AddPane(Table(WFourCC("crtb"), 44, 324, 250, 62));
    layout.AddPane(CommandButton(WFourCC("crrt"), 298, 340, 24, kCmdRight, WFourCC("crrt"), ">"));
    // This group spans the whole city strip, from the left arrow at 16 to the end of the right one
    // at 298 + 24 = 322. The arrows and the table are not its children and keep screen
    // coordinates.
    layout.AddPane(LayoutWriter::Group(WFourCC("ciim"), 16, 392, 306, 60));
    layout.AddPane(CommandButton(WFourCC("ctlt"), 16, 408, 24, kCmdLeft, WFourCC("ctlt"), "<"));
    layout.AddPane(Table(WFourCC("citb"), 44, 392, 250, 60));
    layout.AddPane(CommandButton(WFourCC("clrt"), 298, 408, 24, kCmdRight, WFourCC("clrt"), ">"));
    layout.AddPane(Sprite(WFourCC("fgbk"), 340, 20, 100, 150));
    layout.AddPane(Sprite(WFourCC("fgim"), 460, 20, 64, 128));
    // The sprite has the same 128 x 64 size as the palette image NationFiles builds, so a position
    // in the pane corresponds directly to a pixel of the image before the window fit.
    layout.AddPane(Sprite(WFourCC("clpk"), 340, 190, 128, 64, kPaletteImage));
    // Each pair is a button and the swatch beside it. The labels alternate First, Second, First,
    // Second, so only the ids passed as parameters separate the two pairs.
    const char* const colourIds[4][2] = {{"cl1b", "cl1r"}, {"cl2b", "cl2r"}, {"cl3b", "cl3r"}, {"cl4b", "cl4r"}};
    for (int i = 0; i < 4; ++i)
    {
        const auto code = [](const char* text) {
            return (text[0] << 24) | (text[1] << 16) | (text[2] << 8) | text[3];
        };
        // Rows are 28 apart, giving y 190, 218, 246 and 274. The last one stays above the screen
        // buttons at 310.
        const int16_t y = static_cast<int16_t>(190 + i * 28);
        layout.AddPane(CommandButton(code(colourIds[i][0]), 480, y, 90, kCmdColour, code(colourIds[i][0]),
                                     i % 2 == 0 ? "$Front End.Choose.First" : "$Front End.Choose.Second"));
        layout.AddPane(LayoutWriter::SolidRect(code(colourIds[i][1]), 576, y, 40, 16, kWhite));
    }
    // The next three buttons open the choice screens. Their parameters 'CHCI', 'CHGD' and 'CUFG'
    // must stay equal to the codes in AddNationScreens.
    layout.AddPane(CommandButton(WFourCC("cibt"), 340, 310, 90, kCmdShowScreen, WFourCC("CHCI"),
                                 "$Front End.Create Nation.City"));
    layout.AddPane(CommandButton(WFourCC("gdbt"), 436, 310, 90, kCmdShowScreen, WFourCC("CHGD"),
                                 "$Front End.Create Nation.God"));
    layout.AddPane(CommandButton(WFourCC("flbt"), 532, 310, 90, kCmdShowScreen, WFourCC("CUFG"),
                                 "$Front End.Create Nation.Flag"));
    layout.AddPane(CommandButton(WFourCC("cdbt"), 340, 344, 90, kCmdShowScreen, WFourCC("CMGT"),
                                 "$Front End.Create Nation.Cards"));
    layout.AddPane(CommandButton(WFourCC("hlpb"), 436, 344, 90, kCmdShowScreen, WFourCC("HLPM"),
                                 "$Front End.Nation Management.Help"));
    layout.AddPane(Button(WFourCC("crbt"), 340, 430, 130, kCmdMain, "$Front End.Create Nation.Create"));
    layout.AddPane(Button(WFourCC("bakb"), 490, 430, 130, kCmdBack, "$Common.Back"));
    // The name field comes first in the input map, ahead of create and back.
    layout.AddInputMap(WFourCC("niti"));
    layout.AddInputMap(WFourCC("crbt"));
    layout.AddInputMap(WFourCC("bakb"));
    FitToWindow(layout, WindowFit::kCentred);
    return layout.Build();
}

// Adds the two buttons together with their input map entries for the city, god and flag screens.
// Call it before FitToWindow and Build, and keep 'okbt' and 'bakb' free of other uses in those
// layouts.
void AddAcceptBack(LayoutWriter& layout)
{
    layout.AddPane(Button(WFourCC("okbt"), 360, 430, 120, kCmdAccept, "$Front End.Choose.Accept"));
    layout.AddPane(Button(WFourCC("bakb"), 490, 430, 120, kCmdBack, "$Common.Back"));
    layout.AddInputMap(WFourCC("okbt"));
    layout.AddInputMap(WFourCC("bakb"));
}

std::vector<uint8_t> BuildCityLayout()
{
    LayoutWriter layout;
    layout.SetRect(0, 0, 0, 640, 480);
    layout.AddPane(Panel(WFourCC("back"), 8, 8, 624, 464));
    layout.AddPane(Title(WFourCC("titl"), 20, 14, 300, "$Front End.Choose.City Title"));
    layout.AddPane(Typed("WScl", WFourCC("stct"), 20, 44, 220, 380));
    layout.AddPane(Child(Table(WFourCC("selt"), 0, 0, 220, 380), WFourCC("stct")));
    // The slider stands 4 to the right of the list, which ends at 20 + 220 = 240, and shares its
    // top and height so that the two line up.
    AddSlider(layout, WFourCC("sldr"), 244, 44, 380);
    layout.AddPane(Sprite(WFourCC("cpic"), 300, 60, 186, 186));
    layout.AddPane(Text(WFourCC("citn"), 300, 300, 300, 22, ""));
    layout.AddPane(Button(WFourCC("upbt"), 20, 430, 60, kCmdUp, "$Front End.Choose.Up"));
    layout.AddPane(Button(WFourCC("dnbt"), 90, 430, 60, kCmdDown, "$Front End.Choose.Down"));
    AddAcceptBack(layout);
    FitToWindow(layout, WindowFit::kCentred);
    return layout.Build();
}

std::vector<uint8_t> BuildGodLayout()
{
    LayoutWriter layout;
    layout.SetRect(0, 0, 0, 640, 480);
    layout.AddPane(Panel(WFourCC("back"), 8, 8, 624, 464));
    layout.AddPane(Title(WFourCC("titl"), 20, 14, 300, "$Front End.Choose.God Title"));
    layout.AddPane(Sprite(WFourCC("pict"), 20, 50, 192, 48));
    layout.AddPane(Text(WFourCC("gdti"), 20, 110, 250, 22, ""));
    layout.AddPane(Text(WFourCC("nuti"), 20, 136, 280, 22, ""));
    LayoutPane scroller = Typed("WScl", WFourCC("stct"), 310, 50, 280, 360);
    layout.AddPane(scroller);
    LayoutPane table = Table(WFourCC("syti"), 0, 0, 280, 360);
    // The font is set on the local pane before it goes to Child and AddPane, which are handed the
    // finished description.
    table.mFontId = WFourCC("MAIN");
    layout.AddPane(Child(table, WFourCC("stct")));
    AddSlider(layout, WFourCC("sldr"), 596, 50, 360);
    layout.AddPane(Button(WFourCC("prev"), 20, 430, 90, kCmdLeft, "$Front End.Choose.Previous"));
    layout.AddPane(Button(WFourCC("next"), 120, 430, 90, kCmdRight, "$Front End.Choose.Next"));
    AddAcceptBack(layout);
    FitToWindow(layout, WindowFit::kCentred);
    return layout.Build();
}

// Two grids with the same arrangement, the second 136 lower, and below them two colour blocks with
// the same arrangement, the second 280 further right. Keep both halves in step when moving
// anything.
std::vector<uint8_t> BuildFlagLayout()
{
    LayoutWriter layout;
    layout.SetRect(0, 0, 0, 640, 480);
    layout.AddPane(Panel(WFourCC("back"), 8, 8, 624, 464));
    layout.AddPane(Title(WFourCC("titl"), 20, 14, 300, "$Front End.Choose.Flag Title"));
    layout.AddPane(Sprite(WFourCC("flbk"), 20, 44, 100, 150));
    layout.AddPane(Sprite(WFourCC("flpc"), 130, 44, 64, 128));
    // The grids: 6 columns of 0.4-scaled previews, two rows in view.
    layout.AddPane(Typed("WScl", WFourCC("ftct"), 220, 44, 220, 120));
    layout.AddPane(Child(Table(WFourCC("fttb"), 0, 0, 220, 120), WFourCC("ftct")));
    AddSlider(layout, WFourCC("fsli"), 444, 44, 120);
    // Both grids use kCmdUp and kCmdDown, so every button passes its own id to name the grid it
    // scrolls. On the city screen one list is enough for plain Buttons.
    layout.AddPane(CommandButton(WFourCC("fupa"), 470, 44, 50, kCmdUp, WFourCC("fupa"), "$Front End.Choose.Up"));
    layout.AddPane(CommandButton(WFourCC("fdna"), 470, 74, 50, kCmdDown, WFourCC("fdna"), "$Front End.Choose.Down"));
    layout.AddPane(Typed("WScl", WFourCC("stct"), 220, 180, 220, 120));
    layout.AddPane(Child(Table(WFourCC("sttb"), 0, 0, 220, 120), WFourCC("stct")));
    AddSlider(layout, WFourCC("ssli"), 444, 180, 120);
    layout.AddPane(CommandButton(WFourCC("supa"), 470, 180, 50, kCmdUp, WFourCC("supa"), "$Front End.Choose.Up"));
    layout.AddPane(CommandButton(WFourCC("sdna"), 470, 210, 50, kCmdDown, WFourCC("sdna"), "$Front End.Choose.Down"));

    layout.AddPane(Text(WFourCC("fclb"), 20, 316, 200, 20, "$Front End.Choose.Flag Colours"));
    layout.AddPane(Sprite(WFourCC("fcpl"), 20, 340, 128, 64, kPaletteImage));
    layout.AddPane(LayoutWriter::SolidRect(WFourCC("fcsa"), 152, 340, 30, 30, kWhite));
    // The four colour buttons of this screen send one command and differ by parameter. The small
    // swatch to the right of each has its own id and starts white.
    layout.AddPane(CommandButton(WFourCC("fmbt"), 152, 376, 70, kCmdColour, WFourCC("fmbt"), "$Front End.Choose.First"));
    layout.AddPane(LayoutWriter::SolidRect(WFourCC("fmid"), 226, 380, 20, 18, kWhite));
    layout.AddPane(CommandButton(WFourCC("fsbt"), 152, 404, 70, kCmdColour, WFourCC("fsbt"), "$Front End.Choose.Second"));
    layout.AddPane(LayoutWriter::SolidRect(WFourCC("fsid"), 226, 408, 20, 18, kWhite));

    layout.AddPane(Text(WFourCC("sclb"), 300, 316, 200, 20, "$Front End.Choose.Symbol Colours"));
    layout.AddPane(Sprite(WFourCC("scpl"), 300, 340, 128, 64, kPaletteImage));
    layout.AddPane(LayoutWriter::SolidRect(WFourCC("scsa"), 432, 340, 30, 30, kWhite));
    layout.AddPane(CommandButton(WFourCC("smbt"), 432, 376, 70, kCmdColour, WFourCC("smbt"), "$Front End.Choose.First"));
    layout.AddPane(LayoutWriter::SolidRect(WFourCC("smid"), 506, 380, 20, 18, kWhite));
    layout.AddPane(CommandButton(WFourCC("ssbt"), 432, 404, 70, kCmdColour, WFourCC("ssbt"), "$Front End.Choose.Second"));
    layout.AddPane(LayoutWriter::SolidRect(WFourCC("ssid"), 506, 408, 20, 18, kWhite));
    AddAcceptBack(layout);
    FitToWindow(layout, WindowFit::kCentred);
    return layout.Build();
}

// A hue band across, darker downwards: every colour picks differently.
std::array<uint8_t, 4> PalettePixel(int x, int y)
{
    // The width of 128 covers one full turn of the hue, from 0 up to just under 6. The shade
    // divides by 80 and not by the height of 64, so the bottom row still has a brightness of 1 -
    // 63 / 80, about 0.21, and does not reach black.
    const float hue = static_cast<float>(x) / 128.0f * 6.0f;
    const float shade = 1.0f - static_cast<float>(y) / 80.0f;
    auto channel = [&](float offset) {
        // One curve serves all channels: it rises over 0 to 1, stays full until 3, falls to 0 at 4
        // and remains there until 6. The offset shifts it for each channel. At x 64, y 0 the hue
        // is 3, so red gets h 3 and green h 1, both full, while blue gets h 5 and nothing: yellow.
        const float h = std::fmod(hue + offset, 6.0f);
        const float v = h < 1.0f ? h : h < 3.0f ? 1.0f : h < 4.0f ? 4.0f - h : 0.0f;
        return static_cast<uint8_t>(255.0f * v * shade);
    };
    return {channel(0.0f), channel(4.0f), channel(2.0f), 255};
}

// Draws a dark frame two pixels wide around the faction's plain colour. The width and height must
// be those of the image being built, or the right and bottom edges fall in the wrong place; at 16
// x 16 the frame leaves 12 x 12 inside.
std::array<uint8_t, 4> FactionPixel(int faction, int x, int y, int width, int height)
{
    const bool edge = x < 2 || y < 2 || x >= width - 2 || y >= height - 2;
    const auto& colour = kFactionColours[faction];
    return edge ? std::array<uint8_t, 4>{30, 20, 10, 255} : std::array<uint8_t, 4>{colour[0], colour[1], colour[2], 255};
}
} // namespace

// Registers full screens only. The row and slider layouts have no code, since they are pieces for
// use within a screen, but NationFiles still has to supply them.
void AddNationScreens(ScreenTableWriter& screens)
{
    screens.AddScreen(WFourCC("NMGT"), kNationListLayout);
    screens.AddScreen(WFourCC("NNAT"), kNewNationLayout);
    screens.AddScreen(WFourCC("CHCI"), kCityLayout);
    screens.AddScreen(WFourCC("CHGD"), kGodLayout);
    screens.AddScreen(WFourCC("CUFG"), kFlagLayout);
}

void AddNationCities(MapListWriter& maps)
{
    for (int faction = 0; faction < 6; ++faction)
        for (int city = 0; city < 2; ++city)
        {
            MapListWriterEntry entry;
            // Faction 3, city 1 gets 1001 + 2 * 3 + 1 = 1008. The city index counts from 0 in the
            // id but from 1 in the file name, so that same map is "maps/city_war_2".
            const uint32_t id = kFirstCityId + static_cast<uint32_t>(2 * faction + city);
            entry.mFileName = "maps/city_" + std::string(kFactionFiles[faction]) + "_" + std::to_string(city + 1);
            entry.mId = id;
            entry.mTextureSetBit = static_cast<uint8_t>(1u << faction); // the faction bit's low byte
            // The icon name at byte 272 of the entry (11 bytes into the carried data).
            const std::string icon = "maps/icons/city_" + std::to_string(id) + ".spa";
            // The extra byte copies the terminating zero. With a four-digit id the path has 24
            // characters, so 25 bytes go to offsets 11 to 35 and the carried data must be at least
            // 36 bytes long. The path has to match the icon written by NationFiles.
            std::memcpy(entry.mMapData.data() + 11, icon.c_str(), icon.size() + 1);
            maps.AddMap(entry);
        }
}

std::vector<std::pair<std::string, std::vector<uint8_t>>> NationFiles()
{
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
    files.emplace_back(kNationListLayout, BuildNationListLayout());
    files.emplace_back(kNationRowLayout, BuildNationRowLayout());
    files.emplace_back(kNewNationLayout, BuildNewNationLayout());
    files.emplace_back(kCityLayout, BuildCityLayout());
    files.emplace_back(kGodLayout, BuildGodLayout());
    files.emplace_back(kFlagLayout, BuildFlagLayout());
    files.emplace_back(kChoiceSliderLayout, BuildChoiceSliderLayout());
    // White cloth with a soft fold, for the 2D and the 3D flags: the nation's flag is multiplied
    // into it.
    const std::vector<uint8_t> cloth = BuildImage(64, 128, 2, [](int x, int) {
        // The sine keeps the grey between 175 and 255, which fits a byte without wrapping. One
        // wave is about 31 pixels long, so the 64-pixel width shows roughly two folds.
        const auto v = static_cast<uint8_t>(215 + 40 * std::sin(x * 0.2));
        return std::array<uint8_t, 4>{v, v, v, 255};
    });
    // Both entries get their own copy of the same image bytes.
    files.emplace_back("flags/flag_swap_2.spa", cloth);
    files.emplace_back("flags/flag_swap_3d.spa", cloth);
    files.emplace_back(kPaletteImage, BuildImage(128, 64, 2, PalettePixel));
    for (int faction = 0; faction < 6; ++faction)
    {
        const std::string name = kFactionFiles[faction];
        // Each lambda repeats the size given to BuildImage because FactionPixel needs it to find
        // the far edges. Change the two together.
        files.emplace_back("flags/flag_creation/" + name + "_flag_lrg.spa",
                           BuildImage(100, 150, 2, [faction](int x, int y) { return FactionPixel(faction, x, y, 100, 150); }));
        files.emplace_back("flags/flag_creation/" + name + "_flag_med.spa",
                           BuildImage(64, 96, 2, [faction](int x, int y) { return FactionPixel(faction, x, y, 64, 96); }));
        files.emplace_back("gui/general/" + name + ".spa",
                           BuildImage(24, 24, 2, [faction](int x, int y) { return FactionPixel(faction, x, y, 24, 24); }));
        // The small one the guild's member rows show.
        files.emplace_back("gui/general/" + name + "_sm.spa",
                           BuildImage(16, 16, 2, [faction](int x, int y) { return FactionPixel(faction, x, y, 16, 16); }));
        for (int city = 0; city < 2; ++city)
        {
            const uint32_t id = kFirstCityId + static_cast<uint32_t>(2 * faction + city);
            files.emplace_back("maps/icons/city_" + std::to_string(id) + ".spa",
                               BuildImage(128, 128, 2, [faction, city](int x, int y) {
                                   // Darkens alternate 16-pixel squares by halving red, green and
                                   // blue, frame included, and leaves alpha alone. Adding the city
                                   // index flips the pattern: the top left square is dark for city
                                   // 0 and bright for city 1, which keeps a faction's two icons
                                   // apart.
                                   std::array<uint8_t, 4> pixel = FactionPixel(faction, x, y, 128, 128);
                                   if ((x / 16 + y / 16 + city) % 2 == 0)
                                       for (int c = 0; c < 3; ++c)
                                           pixel[static_cast<size_t>(c)] = static_cast<uint8_t>(pixel[static_cast<size_t>(c)] / 2);
                                   return pixel;
                               }));
        }
    }
    // Six stories with five separators: the "~" stands between two stories, not after the last,
    // and a story may take more than one line. The stories are told apart by position alone, so
    // adding or moving one shifts those after it.
    const std::string story =
        "; The gods' stories: one god after another, a line of \"~\" between them.\r\n"
        "Solar rose with the first morning.\r\nHis light heals and guides.\r\n~\r\n"
        "Verdant sleeps in the oldest tree.\r\nShe wakes with every spring.\r\n~\r\n"
        "Arcane counts the stars.\r\n~\r\n"
        "Iron was forged in a thousand battles.\r\n~\r\n"
        "Forge never rests.\r\n~\r\n"
        "Grave keeps the fields of the dead.\r\n";
    // Copies the characters alone, without a terminating zero, so the file ends with the last line
    // break.
    files.emplace_back("gui/front_end/god_story.text", std::vector<uint8_t>(story.begin(), story.end()));
    return files;
}
