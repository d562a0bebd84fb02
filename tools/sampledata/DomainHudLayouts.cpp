#include "tools/sampledata/DomainHudLayouts.h"

#include "tools/sampledata/CommunityLayouts.h"
#include "tools/sampledata/SampleLayoutParts.h"
#include "tools/sampledata/StatusAdvisorLayouts.h"
#include "tools/writers/BuildingOptionTableWriter.h"
#include "tools/writers/LayoutWriter.h"

#include <array>
#include <iterator>
#include <string>

using namespace sampleparts;

namespace
{
constexpr int32_t kCmdCode = 1051;
// The program's logical screen: everything of the HUD lies inside it.
constexpr int16_t kScreenWidth = 640;
constexpr int16_t kScreenHeight = 480;
constexpr int32_t kCmdClose = 901;
constexpr int32_t kCmdPanelCode = 1102;
constexpr int32_t kCmdPreviousPage = 2100;
constexpr int32_t kCmdNextPage = 2101;
constexpr int32_t kCmdLineUp = 1020;
constexpr int32_t kCmdLineDown = 1021;
constexpr uint32_t kCmdUpgrade = 1104;
constexpr uint32_t kCmdMoveTerritory = 1107;
constexpr int16_t kBuildPanelWidth = 210;
constexpr int16_t kBuildGridWidth = 202; // four columns of 50
constexpr int16_t kBuildGridHeight = 150; // three rows a page
constexpr int16_t kBuildTextHeight = 46;
constexpr int16_t kBuildGridTop = kBuildTextHeight + 8;
constexpr int16_t kBuildPanelHeight = kBuildGridTop + kBuildGridHeight + 56;

// The build panel's buttons, one house colour each: the building records name no icon.
constexpr std::array<std::array<uint8_t, 3>, 9> kBuildIconColours = {{{200, 170, 90},
                                                                       {150, 110, 70},
                                                                       {120, 160, 90},
                                                                       {90, 140, 200},
                                                                       {200, 90, 80},
                                                                       {170, 120, 190},
                                                                       {210, 200, 110},
                                                                       {100, 190, 180},
                                                                       {190, 190, 190}}};

std::string BuildIconName(size_t index)
{
    return "gui/HUD/build_icon" + std::to_string(index % kBuildIconColours.size()) + ".spa";
}

// A button sending 1051 with its own id.
LayoutPane CodeButton(int32_t id, int16_t x, int16_t y, int16_t width, const std::string& key)
{
    LayoutPane button = Button(id, x, y, width, kCmdCode, key);
    button.mCommandParam = id;
    return button;
}

} // namespace

std::vector<uint8_t> BuildDomainHudLayout()
{
    LayoutWriter layout;
    layout.SetRect(0, 0, 0, kScreenWidth, kScreenHeight);

    // The HUD's own controls: the top bar and the panel buttons.
    const int32_t own = WFourCC("DomG");
    layout.AddPane(Group(own, 0, 0, kScreenWidth, 60));
    layout.AddPane(Child(Panel(WFourCC("topP"), 0, 0, kScreenWidth, 60), own));
    struct Resource
    {
        int32_t mId;
        int16_t mX;
    };
    // Right of the flag, which shows at its picture's size.
    const Resource resources[] = {{WFourCC("stnT"), 72},  {WFourCC("wodT"), 130}, {WFourCC("fodT"), 188},
                                  {WFourCC("gldT"), 246}, {WFourCC("popT"), 304}, {WFourCC("mnsT"), 362},
                                  {WFourCC("creT"), 420}, {WFourCC("hapT"), 504}};
    for (const Resource& resource : resources)
        layout.AddPane(Child(Text(resource.mId, resource.mX, 6, 56, 16, ""), own));
    LayoutPane face;
    face = Typed("WSSt", WFourCC("hapi"), 480, 4, 20, 20);
    face.mText = "gui/HUD/happiness.spa";
    layout.AddPane(Child(face, own));
    LayoutPane flag;
    flag.mType = kPaneSprite;
    flag.mId = WFourCC("flag");
    flag.mX = 4;
    flag.mY = 4;
    flag.mWidth = 32;
    flag.mHeight = 52;
    flag.mColours[0] = kText;
    layout.AddPane(Child(flag, own));
    layout.AddPane(Child(Text(WFourCC("nnme"), 72, 26, 110, 14, ""), own));
    layout.AddPane(Child(Text(WFourCC("gnme"), 72, 42, 110, 14, ""), own));
    layout.AddPane(Child(FillBar(WFourCC("xpbr"), 184, 30, 100, 10), own));
    // Under the bar to the territory button: room for a high level's "1,234,567/1,300,000 XP".
    layout.AddPane(Child(Text(WFourCC("expT"), 184, 42, 166, 14, ""), own));
    // Wide enough for "Level" and two digits on one line.
    layout.AddPane(Child(Text(WFourCC("lvlT"), 288, 30, 62, 14, ""), own));
    // The territory button flips its panel through the panel command.
    LayoutPane territoryButton = CodeButton(WFourCC("bnTR"), 352, 30, 92, "$Domain Hud.Territories");
    territoryButton.mCommand = kCmdPanelCode;
    territoryButton.mCommandParam = WFourCC("mpid");
    layout.AddPane(Child(territoryButton, own));
    LayoutPane build = CodeButton(WFourCC("bnBD"), 448, 30, 92, "$Domain Hud.Build");
    build.mCommandParam = WFourCC("bldS"); // the build panel's toggle
    layout.AddPane(Child(build, own));
    LayoutPane menuButton = CodeButton(WFourCC("bnMU"), 544, 30, 92, "$Domain Hud.Menu");
    menuButton.mCommandParam = WFourCC("DMNU"); // the menu's toggle
    layout.AddPane(Child(menuButton, own));
    // The new-mail button opens the mailbox.
    LayoutPane newMail = CodeButton(WFourCC("mbid"), 580, 4, 56, "$Domain Hud.Mail");
    newMail.mCommandParam = WFourCC("RDML");
    layout.AddPane(Child(newMail, own));

    AddDomainDialogButtons(layout);
    AddCommunityButtons(layout);
    // The item shop, under the advisors' row and clear of the panels the top bar opens.
    LayoutPane itemShop = CodeButton(WFourCC("ITEM"), kCodeButtonLeft, 84, kCodeButtonWidth, "$Domain Hud.Item Shop.Title");
    itemShop.mHeight = 20;
    layout.AddPane(itemShop);
    // The quest map beside it: the menu keeps its length, so its entries stay where they are.
    LayoutPane quests = CodeButton(WFourCC("QUST"), kCodeButtonLeft + kCodeButtonWidth + 2, 84, kCodeButtonWidth, "$Quests.Title");
    quests.mHeight = 20;
    layout.AddPane(quests);

    layout.AddPane(Group(WFourCC("banH"), 0, 64, 200, 40));
    layout.AddPane(Child(Text(WFourCC("banT"), 0, 0, 200, 16, ""), WFourCC("banH")));
    // The chat box binds the controls of the shared chat group, nested here.
    layout.AddPane(AnchorPane(LayoutWriter::Group(WFourCC("chat"), 0, 250, 605, 210, kChatGroupLayout), Anchor::kStart,
                              Anchor::kEnd));

    // The loading box.
    const int32_t info = WFourCC("nfoG");
    layout.AddPane(AnchorPane(Group(info, 170, 210, 300, 60), Anchor::kMiddle, Anchor::kMiddle));
    layout.AddPane(Child(Panel(WFourCC("nfoP"), 0, 0, 300, 60), info));
    layout.AddPane(Child(Text(WFourCC("conT"), 10, 8, 280, 16, ""), info));
    layout.AddPane(Child(FillBar(WFourCC("pbid"), 10, 34, 280, 12), info));
    // The tip under the button rows, where two lines leave the chat and the tournament clear.
    LayoutPane tip = Text(WFourCC("tipT"), kCodeButtonLeft, 132, 566, 34, "");
    tip.mTextFlags = kPaneTextWordWrap;
    layout.AddPane(tip);

    // The tournament indicator: the timer while a tournament is announced, else the button.
    const int32_t tournament = WFourCC("touG");
    layout.AddPane(AnchorPane(Group(tournament, 446, 444, 190, 30), Anchor::kEnd, Anchor::kEnd));
    layout.AddPane(Child(Text(WFourCC("touT"), 0, 6, 190, 16, ""), tournament));
    // The button opens the tournament dialog.
    LayoutPane play = CodeButton(WFourCC("pytr"), 446, 444, 190, "$Domain Hud.Tournament");
    play.mCommandParam = WFourCC("TOUR");
    layout.AddPane(AnchorPane(play, Anchor::kEnd, Anchor::kEnd));

    // The panels the top bar opens, last, so that they lie over the rest.
    // The territory panel: the capital in the middle, the outer territories around it.
    const int32_t territories = WFourCC("mpid");
    layout.AddPane(Group(territories, 336, 64, 300, 110, false)); // opened by its button
    layout.AddPane(Child(Panel(WFourCC("mpiP"), 0, 0, 300, 110), territories));
    for (const TerritoryPlace& place : kTerritoryPlaces)
    {
        const auto x = static_cast<int16_t>(6 + place.mColumn * 98);
        const auto y = static_cast<int16_t>(6 + place.mRow * 34);
        layout.AddPane(Child(CodeButton(place.mId, x, y, 92, place.mKey), territories));
    }

    // The main menu.
    const int32_t menu = WFourCC("mnuC");
    const std::pair<int32_t, const char*> entries[] = {{'warS', "$BattleFinder.Title"},
                                                       {'RAID', "$BattleFinder.Raid.Title"},
                                                       {'optS', "$Domain Hud.Options"},
                                                       {'CARD', "$Domain Hud.Cards"},
                                                       {'grvS', "$Domain Hud.Graveyard"},
                                                       {'hstS', "$Domain Hud.History"},
                                                       {'RDML', "$Domain Hud.Mailbox"},
                                                       {'SOCI', "$Domain Hud.Friends"},
                                                       {'NMGT', "$Domain Hud.Leave"}};
    constexpr auto kMenuHeight = static_cast<int16_t>(6 + std::size(entries) * 38);
    layout.AddPane(Group(menu, 486, 64, 150, kMenuHeight, false));
    layout.AddPane(Child(Panel(WFourCC("mnuP"), 0, 0, 150, kMenuHeight), menu));
    int16_t entryY = 6;
    for (const auto& [code, key] : entries)
    {
        layout.AddPane(Child(CodeButton(code, 6, entryY, 138, key), menu));
        entryY = static_cast<int16_t>(entryY + 38);
    }
    FitToWindow(layout, WindowFit::kAnchored);
    return layout.Build();
}

std::vector<uint8_t> BuildBuildPanelLayout(std::span<const uint32_t> codes)
{
    LayoutWriter layout;
    // Kept where drawn in any window: under the HUD's top left buttons, as the HUD keeps them.
    layout.SetRect(0, 4, 110, kBuildPanelWidth, kBuildPanelHeight);
    layout.AddPane(Panel(WFourCC("bdbg"), 0, 0, kBuildPanelWidth, kBuildPanelHeight));
    // The chosen type and why it cannot stand where the pointer is: up to three small lines beside
    // the close button, as the longest placement errors wrap once.
    LayoutPane chosen = Text(WFourCC("bltx"), 6, 4, 170, kBuildTextHeight, "");
    chosen.mFontId = WFourCC("SMAL");
    chosen.mTextFlags = kPaneTextWordWrap;
    layout.AddPane(chosen);
    layout.AddPane(Button(WFourCC("clos"), 180, 4, 26, kCmdClose, "$Domain Hud.Close Panel"));
    const int32_t container = WFourCC("coct");
    layout.AddPane(Group(container, 4, kBuildGridTop, kBuildGridWidth, kBuildGridHeight));
    layout.AddPane(Child(Typed("WScl", WFourCC("btct"), 0, 0, kBuildGridWidth, kBuildGridHeight), container));
    // The standard types' buttons, each carrying its type's code; the panel lays them out.
    for (size_t i = 0; i < codes.size(); ++i)
    {
        LayoutPane button = Typed("WSBt", static_cast<int32_t>(codes[i]),
                                  static_cast<int16_t>((i % 4) * 50), static_cast<int16_t>((i / 4) * 50), 48, 48);
        button.mType = kPaneSpriteButton;
        button.mCommandParam = static_cast<int32_t>(codes[i]);
        button.mImage2 = BuildIconName(i);
        button.mPaneFlags |= kPaneFlagFitImage;
        button.mFontId = WFourCC("MAIN"); // the free count
        button.mParentId = WFourCC("btct");
        layout.AddPane(button);
    }
    const int32_t page = WFourCC("Page");
    layout.AddPane(Group(page, 4, kBuildGridTop + kBuildGridHeight + 4, kBuildGridWidth, 20));
    layout.AddPane(Child(Button(WFourCC("pglf"), 0, 0, 40, kCmdPreviousPage, "$Domain Hud.Previous"), page));
    layout.AddPane(Child(Text(WFourCC("ptxt"), 80, 4, 50, 14, ""), page));
    layout.AddPane(Child(Button(WFourCC("pgri"), 162, 0, 40, kCmdNextPage, "$Domain Hud.Next"), page));
    constexpr int16_t kActionsTop = kBuildGridTop + kBuildGridHeight + 28;
    LayoutPane undo = Button(WFourCC("undo"), 6, kActionsTop, 96, kCmdPanelCode, "$Domain Hud.Undo");
    undo.mCommandParam = WFourCC("undo");
    layout.AddPane(undo);
    LayoutPane clear = Button(WFourCC("Rest"), 108, kActionsTop, 96, kCmdPanelCode, "$Domain Hud.Clear");
    clear.mCommandParam = WFourCC("Rest");
    layout.AddPane(clear);
    return layout.Build();
}

std::vector<uint8_t> BuildHistoryLayout()
{
    LayoutWriter layout;
    layout.SetRect(0, 70, 40, 500, 400);
    layout.AddPane(Panel(WFourCC("hsbg"), 0, 0, 500, 400));
    layout.AddPane(Title(WFourCC("titl"), 12, 8, 476, "$Domain Hud.History"));
    layout.AddPane(Typed("WScl", WFourCC("HisS"), 12, 40, 440, 300));
    LayoutPane text = Child(Text(WFourCC("HisT"), 0, 0, 440, 1200, ""), WFourCC("HisS"));
    text.mTextFlags = kPaneTextWordWrap;
    layout.AddPane(text);
    layout.AddPane(Typed("WSli", WFourCC("sldr"), 462, 40, 20, 300));
    layout.AddPane(Button(WFourCC("lnup"), 12, 354, 100, kCmdLineUp, "$Domain Hud.Up"));
    layout.AddPane(Button(WFourCC("lndn"), 120, 354, 100, kCmdLineDown, "$Domain Hud.Down"));
    layout.AddPane(Button(WFourCC("clos"), 388, 354, 100, kCmdClose, "$Domain Hud.Close"));
    layout.AddInputMap(WFourCC("clos"));
    FitToWindow(layout, WindowFit::kCentred);
    return layout.Build();
}

std::vector<uint8_t> BuildBuildingOptionsLayout()
{
    LayoutWriter layout;
    layout.SetRect(0, 396, 284, 240, 192);
    layout.AddPane(Panel(WFourCC("bobg"), 0, 0, 240, 192));
    layout.AddPane(Text(WFourCC("bltx"), 8, 6, 224, 16, ""));
    layout.AddPane(FillBar(WFourCC("hlbr"), 8, 26, 224, 8));
    LayoutPane marker = Text(WFourCC("uctx"), 8, 38, 224, 14, "$Domain Hud.Under Construction");
    layout.AddPane(marker);
    LayoutPane figures = Text(WFourCC("txid"), 8, 56, 224, 60, "");
    figures.mTextFlags = kPaneTextWordWrap;
    layout.AddPane(figures);
    // 'btnA' .. 'btnH': two rows of four.
    for (int k = 0; k < 8; ++k)
    {
        LayoutPane button = Button(WFourCC("btnA") + k, static_cast<int16_t>(8 + (k % 4) * 57),
                                   static_cast<int16_t>(122 + (k / 4) * 32), 53, 0, "");
        button.mType = kPaneSpriteButton;
        layout.AddPane(button);
    }
    FitToWindow(layout, WindowFit::kAnchored);
    return layout.Build();
}

std::vector<uint8_t> BuildSampleBuildingOptionTable()
{
    BuildingOptionWriterRecord keep;
    keep.mTypeId = WFourCC("keep");
    keep.mOptions[0] = {"$Domain.Building Buttons.Move To Wilderness", "", 1, kCmdMoveTerritory,
                        "$Domain.Building Buttons.Move To Wilderness Tip", {}};
    keep.mOptions[1] = {"$Domain.Building Buttons.Upgrade", "", 1, kCmdUpgrade, "$Domain.Building Buttons.Upgrade Tip",
                        {{"level", "2"}}};
    BuildingOptionWriterRecord farm;
    farm.mTypeId = WFourCC("b007");
    farm.mOptions[0] = {"$Domain.Building Buttons.Upgrade", "", 1, kCmdUpgrade, "$Domain.Building Buttons.Upgrade Tip",
                        {{"level", "2"}}};
    // The stronghold holds the market.
    BuildingOptionWriterRecord market;
    market.mTypeId = WFourCC("Sthd");
    market.mOptions[0] = {"$Domain.Building Buttons.Market", "", WFourCC("TRAD"), kCmdCode,
                          "$Domain.Building Buttons.Market Tip", {}};
    return BuildBuildingOptionTable({keep, farm, market});
}

std::vector<std::pair<std::string, std::vector<uint8_t>>> DomainHudLayoutFiles()
{
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files = {
        {"gui/HUD/domain_hud.slb", BuildDomainHudLayout()},
        {"gui/HUD/scr_build.slb", BuildBuildPanelLayout()},
        {"gui/HUD/history_dialog.slb", BuildHistoryLayout()},
        {"gui/HUD/scr_building_options.slb", BuildBuildingOptionsLayout()},
        {"gui/HUD/button_list.slb", BuildSampleBuildingOptionTable()}};
    for (size_t i = 0; i < kBuildIconColours.size(); ++i)
        files.emplace_back(BuildIconName(i), BuildStateImage(48, 48, &kBuildIconColours[i]));
    return files;
}
