/*
 * Builds three small dialogs as layout files in memory. The builders share a pattern: set the
 * dialog's rectangle, add the panel and title, add the controls, centre the dialog in the window
 * and return the built bytes. Controls are tied to the dialog code by their four-character ids and
 * by the command numbers they send, so both must stay in step with whatever handles them.
 * DialogLayoutFiles pairs the results with their paths.
 */
#include "tools/sampledata/DialogLayouts.h"

#include "tools/sampledata/SampleLayoutParts.h"
#include "tools/writers/LayoutWriter.h"

using namespace sampleparts;

namespace
{
constexpr int32_t kCmdAccept = 900;
constexpr int32_t kCmdCancel = 901;
constexpr int32_t kCmdTerritory = 1051;

// A dialog's panel fills the dialog's rectangle.
LayoutPane DialogPanel(int16_t width, int16_t height)
{
    return Panel(WFourCC("back"), 0, 0, width, height);
}

// A dialog's title runs across the top of its panel.
LayoutPane DialogTitle(int32_t id, int16_t width, const std::string& key)
{
    // The title is inset by 12 on both sides, hence the 24. The cast is needed because int16_t
    // arithmetic yields an int.
    return Title(id, 12, 10, static_cast<int16_t>(width - 24), key);
}
} // namespace

std::vector<uint8_t> BuildTextInputBoxLayout()
{
    constexpr int16_t kWidth = 360;
    constexpr int16_t kHeight = 160;
    LayoutWriter layout;
    layout.SetRect(0, 140, 160, kWidth, kHeight);
    layout.AddPane(DialogPanel(kWidth, kHeight));
    layout.AddPane(DialogTitle(WFourCC("ttex"), kWidth, ""));
    layout.AddPane(Text(WFourCC("prom"), 12, 40, kWidth - 24, 20, ""));
    layout.AddPane(Field(WFourCC("etex"), 12, 66, kWidth - 24, kCmdAccept)); // Enter accepts
    // The two buttons cover 60 to 170 and 190 to 300, which leaves 60 free on either side of the
    // 360 wide dialog.
    layout.AddPane(Button(WFourCC("okbt"), 60, 116, 110, kCmdAccept, "$Common.OK"));
    layout.AddPane(Button(WFourCC("cnbt"), 190, 116, 110, kCmdCancel, "$Common.Cancel"));
    layout.AddInputMap(WFourCC("okbt"));
    layout.AddInputMap(WFourCC("cnbt"));
    FitToWindow(layout, WindowFit::kCentred);
    return layout.Build();
}

std::vector<uint8_t> BuildTerritoryPopupLayout()
{
    constexpr int16_t kCell = 90;
    constexpr int16_t kGap = 6;
    constexpr int16_t kTop = 40;
    // Three cells with a gap before, between and after them: 270 + 24 = 294. The height is 40 + 3
    // x 32 + 40 = 176, where the last 40 holds the OK button.
    constexpr int16_t kWidth = kCell * 3 + kGap * 4;
    constexpr int16_t kHeight = kTop + (26 + kGap) * 3 + 40;
    LayoutWriter layout;
    layout.SetRect(0, 170, 130, kWidth, kHeight);
    layout.AddPane(DialogPanel(kWidth, kHeight));
    layout.AddPane(DialogTitle(WFourCC("titl"), kWidth, "$Territory Popup.Title"));
    for (const TerritoryPlace& place : kTerritoryPlaces)
    {
        // Columns advance by 96 and rows by 32: column 2, row 1 lands at (198, 72) and ends at
        // 288, one gap short of the right edge.
        LayoutPane button = Button(place.mId, static_cast<int16_t>(kGap + place.mColumn * (kCell + kGap)),
                                   static_cast<int16_t>(kTop + place.mRow * (26 + kGap)), kCell, kCmdTerritory,
                                   place.mKey);
        // The territory buttons and OK all send the same command, so the parameter is what tells
        // the receiver which one was pressed.
        button.mCommandParam = place.mId;
        layout.AddPane(button);
    }
    LayoutPane ok = Button(WFourCC("okbt"), (kWidth - 110) / 2, kHeight - 34, 110, kCmdTerritory, "$Common.OK");
    ok.mCommandParam = WFourCC("okbt");
    layout.AddPane(ok);
    FitToWindow(layout, WindowFit::kCentred);
    return layout.Build();
}

std::vector<uint8_t> BuildLoginQueueLayout()
{
    constexpr int16_t kWidth = 320;
    constexpr int16_t kHeight = 130;
    LayoutWriter layout;
    layout.SetRect(0, 160, 170, kWidth, kHeight);
    layout.AddPane(DialogPanel(kWidth, kHeight));
    layout.AddPane(DialogTitle(WFourCC("titl"), kWidth, "$Login Queue.Title"));
    LayoutPane position = Text(WFourCC("qpos"), 12, 48, kWidth - 24, 20, "$Login Queue.Waiting");
    position.mAlignment = 1;
    layout.AddPane(position);
    layout.AddPane(Button(WFourCC("cnbt"), (kWidth - 110) / 2, 88, 110, kCmdCancel, "$Common.Cancel"));
    layout.AddInputMap(WFourCC("cnbt"));
    FitToWindow(layout, WindowFit::kCentred);
    return layout.Build();
}

// The layouts are built afresh on each call, and the caller owns the bytes.
std::vector<std::pair<std::string, std::vector<uint8_t>>> DialogLayoutFiles()
{
    return {{"gui/HUD/scr_guildtextbox.slb", BuildTextInputBoxLayout()},
            {"gui/hud/popup_territory.slb", BuildTerritoryPopupLayout()},
            {"gui/HUD/scr_login_queue.slb", BuildLoginQueueLayout()}};
}
