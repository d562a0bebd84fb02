/*
 * Builds the map editor's sample files in memory: the HUD layout, the new map and file browser
 * dialogs, a small map, and the event mapset for card previews with its file list. Each layout
 * builder fills a LayoutWriter with panes on a 640 x 480 screen, fits it to the window once the
 * panes are in, and returns the built bytes. Panes are tied together by ids: a child names its
 * parent's id and is placed from the parent's corner. Buttons report through command numbers, some
 * with their own id as the parameter. EditorSampleFiles gathers all the results under their paths.
 */
#include "tools/sampledata/EditorLayouts.h"

#include "tools/sampledata/QuestPanelLayouts.h"
#include "tools/sampledata/SampleLayoutParts.h"
#include "tools/writers/DomainFileListWriter.h"
#include "tools/writers/EventMapSetWriter.h"
#include "tools/writers/LayoutWriter.h"
#include "tools/writers/MapFileWriter.h"

#include <cmath>

using namespace sampleparts;

namespace
{
constexpr int32_t kCmdToggle = 2000; // the HUD's buttons send their own id with it
constexpr int32_t kCmdQuestButton = 1020; // so do the quest buttons, with this command
constexpr int32_t kCmdAccept = 900;
constexpr int32_t kCmdCancel = 901;
constexpr int16_t kPanelWidth = 140;
constexpr int16_t kBarTop = 430; // the bottom bar's top, the left panel's bottom

// A button that tells the HUD its own id.
LayoutPane HudButton(int32_t id, int16_t x, int16_t y, int16_t width, const std::string& key, int32_t parent)
{
    LayoutPane button = Button(id, x, y, width, kCmdToggle, key);
    // The command number is shared by many buttons, so the parameter is what tells the receiver
    // which one was pressed.
    button.mCommandParam = id;
    button.mParentId = parent;
    return button;
}

// A list of one column the HUD fills.
LayoutPane List(int32_t id, int16_t x, int16_t y, int16_t width, int16_t height, int32_t parent)
{
    LayoutPane table;
    table.mType = static_cast<uint32_t>(WFourCC("WTbl"));
    table.mId = id;
    table.mX = x;
    table.mY = y;
    table.mWidth = width;
    table.mHeight = height;
    table.mFontId = WFourCC("SMAL");
    // The text colour and small font are set by hand here because the pane is filled in from
    // scratch, not by one of the shared part helpers.
    table.mColours[0] = kText;
    table.mParentId = parent;
    return table;
}
// A list in a scroll view, with a group beside it holding its scroll bar 'scon' and the two
// texts 'slla' and 'shla' the HUD empties.
void AddScrolledList(LayoutWriter& layout, int32_t list, int32_t view, int32_t barGroup, int16_t x, int16_t y,
                     int16_t width, int16_t height, int32_t parent)
{
    // Three levels are built: the view sits in the parent, the list sits at the view's corner with
    // the view as its parent, and the bar's group stands beside the view. The list's parent must
    // stay the view, or it would no longer scroll with it.
    LayoutPane scrolled = Typed("WScl", view, x, y, width, height);
    scrolled.mParentId = parent;
    layout.AddPane(scrolled);
    layout.AddPane(List(list, 0, 0, width, height, view));
    constexpr int16_t kBarWidth = 16;
    // Two pixels to the right of the view. For the buildings list that is 6 + 110 + 2 = 118, and
    // the bar ends at 134, inside the 140 wide panel.
    LayoutPane group = LayoutWriter::Group(barGroup, static_cast<int16_t>(x + width + 2), y, kBarWidth, height);
    group.mParentId = parent;
    layout.AddPane(group);
    // The ids 'scon', 'slla' and 'shla' repeat for every scrolled list, so a bar is told from
    // another only by its group; each call needs its own barGroup.
    LayoutPane bar = Typed("WSli", WFourCC("scon"), 0, 0, kBarWidth, height);
    bar.mPaneFlags = 0x1; // vertical
    bar.mColours[0] = kEdge;
    bar.mParentId = barGroup;
    layout.AddPane(bar);
    for (const int32_t text : {WFourCC("slla"), WFourCC("shla")})
    {
        LayoutPane label = Text(text, 0, 0, kBarWidth, 1, "");
        label.mParentId = barGroup;
        layout.AddPane(label);
    }
}
} // namespace

std::vector<uint8_t> BuildEditorHudLayout()
{
    const int32_t panel = WFourCC("mnct");
    const int32_t bar = WFourCC("mct2");
    LayoutWriter layout;
    layout.SetRect(0, 0, 0, 640, 480);
    // The right panel: palettes, brush, factions, regions. The top left corner is the mini-map's.
    layout.AddPane(AnchorPane(LayoutWriter::Group(panel, 640 - kPanelWidth, 0, kPanelWidth, kBarTop), Anchor::kEnd,
                              Anchor::kStart));
    // Placed at 0, 0 because the group already stands at x = 500; a screen position here would be
    // shifted twice.
    LayoutPane back = Panel(WFourCC("mnbk"), 0, 0, kPanelWidth, kBarTop);
    back.mParentId = panel;
    layout.AddPane(back);
    LayoutPane buildings = Text(WFourCC("bulb"), 6, 4, 128, 18, "$Editor.Buildings");
    buildings.mParentId = panel;
    layout.AddPane(buildings);
    // The rows of this panel are placed by hand: this list ends at 102 and the next label starts
    // at 104. A taller list means moving everything below it, down to the last row at 402, above
    // the bar at 430.
    AddScrolledList(layout, WFourCC("butb"), WFourCC("tcsb"), WFourCC("sli4"), 6, 22, 110, 80, panel);
    LayoutPane doodads = Text(WFourCC("oblb"), 6, 104, 128, 18, "$Editor.Doodads");
    doodads.mParentId = panel;
    layout.AddPane(doodads);
    AddScrolledList(layout, WFourCC("obtb"), WFourCC("tcso"), WFourCC("sli3"), 6, 122, 110, 60, panel);
    LayoutPane terrain = Text(WFourCC("hilb"), 6, 184, 128, 18, "$Editor.Terrain");
    terrain.mParentId = panel;
    layout.AddPane(terrain);
    layout.AddPane(List(WFourCC("hitb"), 6, 202, 60, 100, panel));
    // The texture list gets a scroll view but no bar group, as the terrain list beside it takes
    // the panel's left part and this view ends at 134.
    LayoutPane textures = Typed("WScl", WFourCC("tcst"), 70, 202, 64, 100);
    textures.mParentId = panel;
    layout.AddPane(textures);
    layout.AddPane(List(WFourCC("tetb"), 0, 0, 64, 100, WFourCC("tcst")));

    layout.AddPane(HudButton(WFourCC("brdn"), 6, 306, 30, "-", panel));
    LayoutPane brush = Field(WFourCC("brdp"), 40, 308, 60, 0);
    brush.mParentId = panel;
    layout.AddPane(brush);
    layout.AddPane(HudButton(WFourCC("brup"), 104, 306, 30, "+", panel));
    for (int i = 0; i < 6; ++i)
    {
        // Counts up the last character of the id, which works for the digits 1 to 9 only. The last
        // pass, i = 5, gives 'fbt6' with $Editor.Faction6 at x = 72, y = 378.
        const int32_t id = static_cast<int32_t>(WFourCC("fbt0")) + i + 1; // 'fbt1'..'fbt6'
        // Two to a row, wide enough for "Machines" in the small font.
        LayoutPane faction = HudButton(id, static_cast<int16_t>(6 + (i % 2) * 66), static_cast<int16_t>(334 + (i / 2) * 22),
                                       64, std::string("$Editor.Faction") + static_cast<char>('1' + i), panel);
        // Twenty high in rows of 22 leaves a gap of two pixels, and the third row ends at 398,
        // clear of the buttons at 402.
        faction.mHeight = 20;
        faction.mFontId = WFourCC("SMAL");
        layout.AddPane(faction);
    }
    layout.AddPane(HudButton(WFourCC("rebt"), 6, 402, 70, "$Editor.Regions", panel));
    layout.AddPane(HudButton(WFourCC("rchk"), 80, 402, 26, "", panel));
    LayoutPane name = Field(WFourCC("ntxt"), 110, 404, 28, 0);
    name.mParentId = panel;
    layout.AddPane(name);

    // The bottom bar: the status line over its whole width, the buttons below it.
    layout.AddPane(AnchorPane(LayoutWriter::Group(bar, 0, kBarTop, 640, 480 - kBarTop), Anchor::kStart, Anchor::kEnd));
    LayoutPane barBack = Panel(WFourCC("m2bk"), 0, 0, 640, 480 - kBarTop);
    barBack.mParentId = bar;
    layout.AddPane(barBack);
    LayoutPane status = Text(WFourCC("ctxt"), 8, 2, 624, 20, "");
    status.mParentId = bar;
    layout.AddPane(status);
    // Beside it: loading a quest, saving, and the quest panels' buttons (hidden until a quest is
    // loaded).
    const struct
    {
        // Serves as both the pane's id and the command parameter, so it must be unique among the
        // buttons.
        int32_t mId;
        const char* mLabel;
    } questButtons[] = {{'bopn', "Open"},    {'bsav', "Save"},   {'bgsi', "General"},
                        {'bqri', "Require"}, {'bqdi', "Depend"}, {'bgai', "Actions"},
                        {'bgei', "Events"},  {'bgci', "Ends"},   {'brwi', "Rewards"}};
    // Nine buttons, 67 wide and 69 apart, just fit: the last starts at 8 + 8 * 69 = 560 and ends
    // at 627. A tenth would run past 640.
    int16_t questX = 8;
    for (const auto& entry : questButtons)
    {
        LayoutPane button = HudButton(entry.mId, questX, 22, 67, entry.mLabel, bar);
        // Replaces the command HudButton has set but keeps the id as its parameter, so quest
        // buttons arrive under 1020 and not 2000.
        button.mCommand = kCmdQuestButton;
        button.mVisible = entry.mId == 'bopn';
        layout.AddPane(button);
        questX = static_cast<int16_t>(questX + 69);
    }

    AddQuestPanels(layout);
    // The HUD uses kAnchored to go with its two anchored groups, while the dialogs below are
    // centred as a whole.
    FitToWindow(layout, WindowFit::kAnchored);
    return layout.Build();
}

std::vector<uint8_t> BuildEditorNewMapLayout()
{
    // Centres the 300 wide panel: (640 - 300) / 2 = 170. The panes have no parent, so each adds
    // kLeft and kTop itself.
    constexpr int16_t kLeft = 170;
    constexpr int16_t kTop = 140;
    LayoutWriter layout;
    layout.SetRect(0, 0, 0, 640, 480);
    layout.AddPane(Panel(WFourCC("back"), kLeft, kTop, 300, 170));
    layout.AddPane(Title(WFourCC("titl"), kLeft + 12, kTop + 8, 276, "$Editor.New Map"));
    layout.AddPane(Text(WFourCC("nlab"), kLeft + 12, kTop + 44, 90, 22, "$Editor.Name"));
    // Carries the same command as the OK button, so accepting from a field and pressing OK reach
    // the receiver alike.
    layout.AddPane(Field(WFourCC("name"), kLeft + 110, kTop + 44, 176, kCmdAccept));
    layout.AddPane(Text(WFourCC("wlab"), kLeft + 12, kTop + 74, 90, 22, "$Editor.Width"));
    layout.AddPane(Field(WFourCC("widt"), kLeft + 110, kTop + 74, 60, kCmdAccept));
    layout.AddPane(Text(WFourCC("hlab"), kLeft + 12, kTop + 104, 90, 22, "$Editor.Height"));
    layout.AddPane(Field(WFourCC("higt"), kLeft + 110, kTop + 104, 60, kCmdAccept));
    layout.AddPane(Button(WFourCC("okay"), kLeft + 40, kTop + 136, 100, kCmdAccept, "$Common.OK"));
    layout.AddPane(Button(WFourCC("cncl"), kLeft + 160, kTop + 136, 100, kCmdCancel, "$Common.Cancel"));
    // These ids must match the panes added above; fields come first, then OK and Cancel, in the
    // order they stand on the screen.
    layout.AddInputMap(WFourCC("name"));
    layout.AddInputMap(WFourCC("widt"));
    layout.AddInputMap(WFourCC("higt"));
    layout.AddInputMap(WFourCC("okay"));
    layout.AddInputMap(WFourCC("cncl"));
    FitToWindow(layout, WindowFit::kCentred);
    return layout.Build();
}

std::vector<uint8_t> BuildFileBrowserLayout()
{
    // Both offsets centre the 340 x 320 panel: 150 at either side, 80 above and below.
    constexpr int16_t kLeft = 150;
    constexpr int16_t kTop = 80;
    LayoutWriter layout;
    layout.SetRect(0, 0, 0, 640, 480);
    layout.AddPane(Panel(WFourCC("back"), kLeft, kTop, 340, 320));
    layout.AddPane(Title(WFourCC("titl"), kLeft + 12, kTop + 8, 316, "$Editor.Maps"));
    // Parent 0 puts the list directly in the layout, so it is placed in screen coordinates,
    // without a scroll view around it.
    layout.AddPane(List(WFourCC("FilT"), kLeft + 12, kTop + 40, 316, 200, 0));
    layout.AddPane(Field(WFourCC("FlNI"), kLeft + 12, kTop + 250, 316, kCmdAccept));
    layout.AddPane(Button(WFourCC("okay"), kLeft + 50, kTop + 284, 100, kCmdAccept, "$Common.OK"));
    layout.AddPane(Button(WFourCC("cncl"), kLeft + 190, kTop + 284, 100, kCmdCancel, "$Common.Cancel"));
    layout.AddInputMap(WFourCC("FlNI"));
    layout.AddInputMap(WFourCC("okay"));
    layout.AddInputMap(WFourCC("cncl"));
    FitToWindow(layout, WindowFit::kCentred);
    return layout.Build();
}

std::vector<uint8_t> BuildEditorSampleMap()
{
    // A 40 × 40 interior in its 30-cell margins: a ridge across the middle, a pond, grass
    // painted over the first layer, and the two start regions.
    MapFileWriter map(100, 100);
    for (int y = 0; y < 100; ++y)
    {
        for (int x = 0; x < 100; ++x)
        {
            // Highest at y = 50 with 30, falling to about 2 ten cells away.
            const double ridge = 30.0 * std::exp(-((y - 50) * (y - 50)) / 40.0);
            const double pond = -20.0 * std::exp(-((x - 65) * (x - 65) + (y - 38) * (y - 38)) / 20.0);
            // The sum runs from 30 on the ridge to -19 at the pond's centre (65, 38), where the
            // ridge still adds 0.8, so it fits int8_t.
            map.SetHeight(x, y, static_cast<int8_t>(std::lround(ridge + pond)));
            // The remainder keeps the weight in a byte and makes it wrap in slanting bands: x =
            // 30, y = 20 gives 270, stored as 14.
            map.SetTextureWeight(x, y, 1, static_cast<uint8_t>((x * 7 + y * 3) % 256));
        }
    }
    // The interior covers cells 30 to 69, so the two regions lie two cells in from opposite
    // corners, with the ridge between them.
    map.AddArea({32, 32, 37, 37, 'STRT'});
    map.AddArea({62, 62, 67, 67, 'RGN0'});
    return map.BuildM2b();
}

std::vector<std::pair<std::string, std::vector<uint8_t>>> EditorSampleFiles()
{
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
    files.emplace_back("gui/HUD/scr_mapeditor.slb", BuildEditorHudLayout());
    files.emplace_back("gui/hud/scr_editor_newmap.slb", BuildEditorNewMapLayout());
    files.emplace_back("gui/HUD/file_browser.slb", BuildFileBrowserLayout());
    files.emplace_back("rip/maps/ridge.m2a", BuildEditorSampleMap());
    // The editor's mapsets: the card preview's (event 3000 writes a log line), and the common
    // sounds, which the editor leaves out.
    files.emplace_back("general/em_file_list.slb",
                       BuildDomainFileList({kEditorCardMapSet, "audio/effects/em_audio_common.slb"}));
    EventMapDesc preview;
    preview.mEvent = 3000;
    preview.Add(WEventActionKind::LogLine, EventMapSetWriter::LogLine("card effect preview", ""));
    EventMapSetWriter cards;
    cards.AddMap(preview);
    // Stored under the constant the file list above names, which lets the list lead to this
    // mapset.
    files.emplace_back(kEditorCardMapSet, cards.Build());
    return files;
}
