#include "tools/sampledata/BattleHudLayouts.h"

#include "tools/sampledata/CommunityLayouts.h"
#include "tools/sampledata/SampleLayoutParts.h"
#include "tools/writers/LayoutWriter.h"

using namespace sampleparts;

namespace
{
constexpr int16_t kScreenWidth = 640;
constexpr int16_t kScreenHeight = 480;
constexpr int32_t kCmdCode = 1051;
constexpr int32_t kCmdExit = 100;
constexpr int32_t kCmdStartGame = 2104;
constexpr int32_t kCmdSpecial = 2111;
constexpr int32_t kCmdSurrender = 2221;
constexpr int32_t kCmdFormationFirst = 2231;
constexpr int32_t kCmdHoldGround = 2244;
constexpr int32_t kCmdBuildingAction = 2249;
constexpr int32_t kCmdActivate = 5105;
constexpr int16_t kCell = 50;

LayoutPane CodeButton(int32_t id, int16_t x, int16_t y, int16_t width, int32_t code, const std::string& key)
{
    LayoutPane button = Button(id, x, y, width, kCmdCode, key);
    button.mCommandParam = code;
    return button;
}

LayoutPane ImageButton(int32_t id, int16_t x, int16_t y, int16_t size, int32_t command, const std::string& image)
{
    LayoutPane button = Typed("WSBt", id, x, y, size, size);
    button.mType = kPaneSpriteButton;
    button.mText = image;
    button.mCommand = command;
    button.mBorderMode = 1;
    button.mBorderColour = kEdge;
    return button;
}

// A screen of the given size with a bordered panel behind its controls.
// A screen of the given size with a bordered panel behind its controls, kept in larger windows by
// the given edges (those of the HUD's panes it belongs with).
LayoutWriter PanelScreen(int16_t x, int16_t y, int16_t width, int16_t height, int32_t panelId, Anchor horizontal,
                         Anchor vertical)
{
    LayoutWriter layout;
    layout.SetRect(0, x, y, width, height);
    layout.AddPane(Panel(panelId, 0, 0, width, height));
    FitToWindow(layout, horizontal, vertical);
    return layout;
}

// Where the HUD's parts keep to in windows larger than drawn: the map at the top left, the timer
// and the objective at the top middle, the menu, loot and victory counter at the top right, the
// unit's figures, the hotbar, its buttons and the chat above it at the bottom left.
LayoutPane TopMiddle(LayoutPane pane)
{
    return AnchorPane(pane, Anchor::kMiddle, Anchor::kStart);
}
LayoutPane TopRight(LayoutPane pane)
{
    return AnchorPane(pane, Anchor::kEnd, Anchor::kStart);
}
LayoutPane BottomLeft(LayoutPane pane)
{
    return AnchorPane(pane, Anchor::kStart, Anchor::kEnd);
}
LayoutPane Middle(LayoutPane pane)
{
    return AnchorPane(pane, Anchor::kMiddle, Anchor::kMiddle);
}
} // namespace

std::vector<uint8_t> BuildBattleHudLayout()
{
    LayoutWriter layout;
    layout.SetRect(0, 0, 0, kScreenWidth, kScreenHeight);

    // The selected unit's name and health, the spell figures and the command points.
    layout.AddPane(BottomLeft(Text(WFourCC("btnt"), 8, 300, 160, 14, "")));
    layout.AddPane(BottomLeft(FillBar(WFourCC("buhb"), 8, 316, 160, 8)));
    layout.AddPane(BottomLeft(Text(WFourCC("wmdp"), 8, 328, 50, 14, "")));
    layout.AddPane(BottomLeft(Text(WFourCC("god2"), 62, 328, 50, 14, "")));
    layout.AddPane(BottomLeft(Text(WFourCC("tmdp"), 116, 328, 50, 14, "")));
    layout.AddPane(BottomLeft(Text(WFourCC("cpti"), 8, 344, 160, 14, "")));
    for (int i = 0; i < 3; ++i)
        layout.AddPane(BottomLeft(Text(WFourCC("und1") + i, 180, static_cast<int16_t>(300 + i * 16), 280, 14, "")));

    // The hotbar: nine 50-pixel cells to a row, two rows shown; cells are built in 'scct'.
    layout.AddPane(BottomLeft(Table(WFourCC("thid"), 95, 372, 9 * kCell, 2 * kCell)));
    layout.AddPane(Group(WFourCC("scct"), 0, 0, kCell, kCell, false));
    layout.AddPane(BottomLeft(Button(WFourCC("hbup"), 550, 372, 56, 1020, "$Battle.Hud.Up")));
    layout.AddPane(BottomLeft(Button(WFourCC("hbdn"), 550, 400, 56, 1021, "$Battle.Hud.Down")));
    layout.AddPane(BottomLeft(Button(WFourCC("acbt"), 550, 430, 86, kCmdActivate, "$Battle.Activate")));

    // Formations and hold ground.
    const int32_t formations[] = {WFourCC("bfb1"), WFourCC("cfb1"), WFourCC("bcb1"), WFourCC("wfb1")};
    for (int i = 0; i < 4; ++i)
        layout.AddPane(BottomLeft(
            Button(formations[i], static_cast<int16_t>(8 + i * 42), 440, 40, kCmdFormationFirst + i, "")));
    layout.AddPane(BottomLeft(Button(WFourCC("gub1"), 8, 410, 80, kCmdHoldGround, "$Battle.Hud.Hold Ground")));

    // The timer, the team texts and the objective.
    layout.AddPane(TopMiddle(Group(WFourCC("Timr"), 270, 4, 100, 18, false)));
    layout.AddPane(Child(Text(WFourCC("tmr1"), 0, 0, 100, 18, ""), WFourCC("Timr")));
    for (int i = 0; i < 4; ++i)
        layout.AddPane(TopMiddle(Text(WFourCC("db01") + i, 180, static_cast<int16_t>(60 + i * 16), 280, 14, "")));
    layout.AddPane(TopMiddle(Text(WFourCC("qtit"), 180, 40, 280, 14, "")));
    LayoutPane clientTexts = Text(WFourCC("ctdc"), 8, 60, 160, 120, "");
    clientTexts.mVisible = false;
    clientTexts.mTextFlags = kPaneTextWordWrap;
    layout.AddPane(clientTexts);

    // The menu and its button, the loot button.
    layout.AddPane(TopRight(CodeButton(WFourCC("bmnu"), 580, 4, 56, 'BMEN', "$Battle.Hud.Menu")));
    layout.AddPane(TopRight(CodeButton(WFourCC("bnLP"), 520, 4, 56, 'LOOT', "$Battle.Hud.Loot")));
    const int32_t menu = WFourCC("bbpi");
    layout.AddPane(TopRight(Group(menu, 486, 30, 150, 4 * 32 + 8, false)));
    layout.AddPane(Child(Panel(WFourCC("bbpP"), 0, 0, 150, 4 * 32 + 8), menu));
    layout.AddPane(Child(Button(WFourCC("surr"), 6, 6, 138, kCmdSurrender, "$Battle.Surrender"), menu));
    layout.AddPane(Child(CodeButton(WFourCC("optn"), 6, 38, 138, 'OPTN', "$Battle.Hud.Options"), menu));
    layout.AddPane(Child(CodeButton(WFourCC("hlpm"), 6, 70, 138, 'HLPM', "$Battle.Hud.Help"), menu));
    layout.AddPane(Child(Button(WFourCC("exit"), 6, 102, 138, kCmdExit, "$Battle.Hud.Exit"), menu));

    // The unit information box and the unit hover box.
    layout.AddPane(Middle(Group(WFourCC("bscp"), 200, 200, 160, 40, false)));
    layout.AddPane(Child(Panel(WFourCC("bscP"), 0, 0, 160, 40), WFourCC("bscp")));
    const int32_t hover = WFourCC("uscp");
    // The combat and status figures are four lines each.
    layout.AddPane(Group(hover, 200, 120, 200, 156, false));
    layout.AddPane(Child(Panel(WFourCC("uscP"), 0, 0, 200, 156), hover));
    layout.AddPane(Child(Text(WFourCC("unat"), 6, 4, 188, 28, ""), hover));
    layout.AddPane(Child(Text(WFourCC("unad"), 6, 34, 90, 72, ""), hover));
    layout.AddPane(Child(Text(WFourCC("unst"), 100, 34, 94, 72, ""), hover));
    layout.AddPane(Child(Text(WFourCC("uset"), 6, 108, 188, 44, ""), hover));

    // The victory panel and counter.
    layout.AddPane(Middle(Group(WFourCC("vict"), 170, 150, 300, 80, false)));
    layout.AddPane(Child(Panel(WFourCC("vicP"), 0, 0, 300, 80), WFourCC("vict")));
    layout.AddPane(Child(Title(WFourCC("vicT"), 0, 28, 300, "$Battle.Hud.Victory"), WFourCC("vict")));
    const int32_t counter = WFourCC("VCnt");
    layout.AddPane(TopRight(Group(counter, 600, 60, 36, 140)));
    layout.AddPane(Child(LayoutWriter::SolidRect(WFourCC("vfbk"), 4, 0, 28, 110, 0x101010FF), counter));
    layout.AddPane(Child(LayoutWriter::SolidRect(WFourCC("vfbr"), 4, 0, 28, 55, 0xB04040FF), counter));
    layout.AddPane(Child(Text(WFourCC("vbmy"), 0, 112, 36, 12, ""), counter));
    layout.AddPane(Child(Text(WFourCC("vbth"), 0, 126, 36, 12, ""), counter));

    // The map pane, the map monitor and the chat.
    layout.AddPane(Group(WFourCC("mppn"), 4, 4, 128, 128));
    layout.AddPane(Group(WFourCC("omon"), 4, 4, 128, 128));
    // Above the hotbar, which must keep its clicks.
    layout.AddPane(BottomLeft(LayoutWriter::Group(WFourCC("chat"), 0, 150, 605, 210, kChatGroupLayout)));

    // The loot popup: resources and a table of 4 x 8 cells.
    const int32_t loot = WFourCC("loot");
    layout.AddPane(TopRight(Group(loot, 400, 30, 216, 260, false)));
    layout.AddPane(Child(Panel(WFourCC("lotP"), 0, 0, 216, 260), loot));
    const int32_t resources[] = {WFourCC("lgtx"), WFourCC("lwtx"), WFourCC("lstx"), WFourCC("lftx")};
    for (int i = 0; i < 4; ++i)
        layout.AddPane(Child(Text(resources[i], static_cast<int16_t>(8 + i * 52), 4, 48, 14, "0"), loot));
    layout.AddPane(Child(Table(WFourCC("ltbl"), 8, 22, 4 * kCell, 4 * kCell), loot));

    // The start button before deployment ends.
    const int32_t start = WFourCC("StCt");
    layout.AddPane(BottomLeft(Group(start, 270, 420, 100, 30)));
    layout.AddPane(Child(Button(WFourCC("stbt"), 0, 0, 100, kCmdStartGame, "$Battle.Hud.Start"), start));
    FitToWindow(layout, WindowFit::kAnchored);
    return layout.Build();
}

std::vector<uint8_t> BuildCurrentUnitPanelLayout()
{
    LayoutWriter layout = PanelScreen(180, 360, 200, 64, WFourCC("cmcP"), Anchor::kStart, Anchor::kEnd);
    LayoutPane special = ImageButton(WFourCC("sp03"), 6, 6, 40, kCmdSpecial, "");
    layout.AddPane(special);
    layout.AddPane(FillBar(WFourCC("spfb"), 6, 50, 40, 8));
    // Only its size matters: the health bar is drawn at a fixed point.
    layout.AddPane(Group(WFourCC("hebr"), 60, 6, 120, 10));
    return layout.Build();
}

std::vector<uint8_t> BuildReservePanelLayout()
{
    LayoutWriter layout = PanelScreen(180, 360, 200, 24, WFourCC("cmrP"), Anchor::kStart, Anchor::kEnd);
    layout.AddPane(Text(WFourCC("cmrT"), 6, 4, 188, 16, "$Battle.Hud.Reserve"));
    return layout.Build();
}

std::vector<uint8_t> BuildSpellPanelLayout()
{
    LayoutWriter layout = PanelScreen(180, 360, 200, 64, WFourCC("cmsP"), Anchor::kStart, Anchor::kEnd);
    layout.AddPane(ImageButton(WFourCC("spb5"), 6, 6, 40, kCmdSpecial, ""));
    return layout.Build();
}

std::vector<uint8_t> BuildBuildingPanelLayout()
{
    LayoutWriter layout = PanelScreen(180, 360, 6 * 44 + 8, 52, WFourCC("cmbP"), Anchor::kStart, Anchor::kEnd);
    for (int i = 0; i < 6; ++i)
    {
        LayoutPane button = ImageButton(WFourCC("btn1") + i, static_cast<int16_t>(4 + i * 44), 4, 40,
                                         kCmdBuildingAction, "");
        button.mVisible = false;
        layout.AddPane(button);
    }
    return layout.Build();
}

std::vector<uint8_t> BuildTopPanelLayout()
{
    LayoutWriter layout = PanelScreen(140, 0, 360, 24, WFourCC("tpsP"), Anchor::kMiddle, Anchor::kStart);
    return layout.Build();
}

std::vector<uint8_t> BuildSidePanelLayout()
{
    // Wide enough for an army's name in the small font.
    constexpr int16_t kWidth = 120;
    LayoutWriter layout =
        PanelScreen(600 - kWidth, 100, kWidth, 4 * 48 + 16, WFourCC("sidP"), Anchor::kEnd, Anchor::kStart);
    for (int slot = 0; slot < 4; ++slot)
    {
        const auto y = static_cast<int16_t>(4 + slot * 48);
        int32_t parent = 0;
        int16_t top = y;
        if (slot > 0)
        {
            parent = WFourCC("cp2p") + (slot - 1) * 0x100;  // 'cp2p', 'cp3p', 'cp4p'
            layout.AddPane(Group(parent, 0, y, kWidth, 46));
            top = 0;
        }
        const int32_t step = slot * 0x10000; // 'p1..' .. 'p4..'
        auto place = [&](LayoutPane pane) { layout.AddPane(parent != 0 ? Child(pane, parent) : pane); };
        LayoutPane name = Text(WFourCC("p1nm") + step, 22, top, kWidth - 24, 14, "");
        name.mFontId = WFourCC("SMAL");
        place(name);
        place(Sprite(WFourCC("p1fi") + step, 2, top, 18, 28));
        place(Text(WFourCC("p1cd") + step, 22, static_cast<int16_t>(top + 15), kWidth - 24, 14, ""));
        place(Text(WFourCC("p1sd") + step, 22, static_cast<int16_t>(top + 30), kWidth - 24, 14, ""));
    }
    layout.AddPane(Text(WFourCC("gfid"), 4, 4 * 48 + 2, kWidth - 8, 14, ""));
    return layout.Build();
}

std::vector<uint8_t> BuildLootCellLayout()
{
    LayoutWriter layout;
    layout.SetRect(0, 0, 0, kCell, kCell);
    layout.AddPane(Group(WFourCC("lcel"), 0, 0, kCell, kCell));
    for (const int32_t id : {WFourCC("itmQ"), WFourCC("itmT"), WFourCC("itmS")})
        layout.AddPane(Child(Sprite(id, 1, 1, kCell - 2, kCell - 2), WFourCC("lcel")));
    // A full line high, so the count stays inside the cell.
    LayoutPane count = Text(WFourCC("qtyT"), 0, kCell - 18, kCell, 18, "");
    count.mAlignment = kCentred;
    layout.AddPane(Child(count, WFourCC("lcel")));
    layout.AddPane(Child(Sprite(WFourCC("dice"), kCell - 18, 2, 16, 16), WFourCC("lcel")));
    return layout.Build();
}

std::vector<std::pair<std::string, std::vector<uint8_t>>> BattleHudLayoutFiles()
{
    return {{"gui/HUD/scr_battle.slb", BuildBattleHudLayout()},
            {"gui/HUD/scr_commands_current.slb", BuildCurrentUnitPanelLayout()},
            {"gui/HUD/scr_commands_reserve.slb", BuildReservePanelLayout()},
            {"gui/HUD/scr_commands_current_spell.slb", BuildSpellPanelLayout()},
            {"gui/HUD/scr_commands_current_building.slb", BuildBuildingPanelLayout()},
            {"gui/HUD/scr_top_screen_stuff.slb", BuildTopPanelLayout()},
            {"gui/HUD/scr_right_side.slb", BuildSidePanelLayout()},
            {"gui/hud/loot_cell.slb", BuildLootCellLayout()}};
}
