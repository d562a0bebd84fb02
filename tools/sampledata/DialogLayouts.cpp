#include "tools/sampledata/DialogLayouts.h"

#include "tools/writers/LayoutWriter.h"

namespace
{
// Colours: alpha in the low byte, then red, green and blue (as the other sample layouts).
constexpr uint32_t kPanel = 0x3A2A20F0;
constexpr uint32_t kEdge = 0xB0A080FF;
constexpr uint32_t kTitle = 0x60D0F0FF;
constexpr uint32_t kText = 0xFFFFFFFF;
constexpr uint32_t kFieldBack = 0x101010FF;
constexpr int32_t kCmdAccept = 900;
constexpr int32_t kCmdCancel = 901;
constexpr int32_t kCmdTerritory = 1051;
constexpr int32_t kCentred = 4;

LayoutPane Panel(int16_t width, int16_t height)
{
    LayoutPane panel = LayoutWriter::SolidRect(WFourCC("back"), 0, 0, width, height, kPanel);
    panel.mBorderMode = 1;
    panel.mBorderColour = kEdge;
    return panel;
}

LayoutPane Title(int32_t id, int16_t width, const std::string& key)
{
    LayoutPane title = LayoutWriter::TextBox(id, 12, 10, static_cast<int16_t>(width - 24), 24, key);
    title.mFontId = WFourCC("MED2");
    title.mAlignment = 1;
    title.mColours[0] = kTitle;
    return title;
}

LayoutPane Button(int32_t id, int16_t x, int16_t y, int16_t width, int32_t command, const std::string& key)
{
    LayoutPane button = LayoutWriter::TextButton(id, x, y, width, 26, command, key);
    button.mFontId = WFourCC("MAIN");
    button.mAlignment = kCentred;
    button.mBorderMode = 1;
    button.mBorderColour = kEdge;
    return button;
}
} // namespace

std::vector<uint8_t> BuildTextInputBoxLayout()
{
    constexpr int16_t kWidth = 360;
    constexpr int16_t kHeight = 160;
    LayoutWriter layout;
    layout.SetRect(0, 140, 160, kWidth, kHeight);
    layout.AddPane(Panel(kWidth, kHeight));
    layout.AddPane(Title(WFourCC("ttex"), kWidth, ""));
    LayoutPane prompt = LayoutWriter::TextBox(WFourCC("prom"), 12, 40, kWidth - 24, 20, "");
    prompt.mFontId = WFourCC("MAIN");
    prompt.mColours[0] = kText;
    layout.AddPane(prompt);
    LayoutPane field;
    field.mType = static_cast<uint32_t>(WFourCC("WEdt"));
    field.mId = WFourCC("etex");
    field.mX = 12;
    field.mY = 66;
    field.mWidth = kWidth - 24;
    field.mHeight = 22;
    field.mFontId = WFourCC("MAIN");
    field.mColours[0] = kText;       // the text
    field.mColours[3] = kFieldBack;  // the background
    field.mCommand = kCmdAccept;     // Enter accepts
    layout.AddPane(field);
    layout.AddPane(Button(WFourCC("okbt"), 60, 116, 110, kCmdAccept, "$Common.OK"));
    layout.AddPane(Button(WFourCC("cnbt"), 190, 116, 110, kCmdCancel, "$Common.Cancel"));
    layout.AddInputMap(WFourCC("okbt"));
    layout.AddInputMap(WFourCC("cnbt"));
    return layout.Build();
}

std::vector<uint8_t> BuildTerritoryPopupLayout()
{
    constexpr int16_t kCell = 90;
    constexpr int16_t kGap = 6;
    constexpr int16_t kTop = 40;
    constexpr int16_t kWidth = kCell * 3 + kGap * 4;
    constexpr int16_t kHeight = kTop + (26 + kGap) * 3 + 40;
    LayoutWriter layout;
    layout.SetRect(0, 170, 130, kWidth, kHeight);
    layout.AddPane(Panel(kWidth, kHeight));
    layout.AddPane(Title(WFourCC("titl"), kWidth, "$Territory Popup.Title"));
    // Compass order: the home territory in the middle, the outer ones around it.
    struct Place
    {
        int32_t mId;
        int mColumn;
        int mRow;
        const char* mKey;
    };
    const Place places[] = {
        {WFourCC("t1bt"), 0, 0, "$.General.Territories.Northwest"}, {WFourCC("t2bt"), 1, 0, "$.General.Territories.North"},
        {WFourCC("t3bt"), 2, 0, "$.General.Territories.Northeast"}, {WFourCC("t4bt"), 0, 1, "$.General.Territories.West"},
        {WFourCC("ctbt"), 1, 1, "$.General.Territories.Home"},      {WFourCC("t5bt"), 2, 1, "$.General.Territories.East"},
        {WFourCC("t6bt"), 0, 2, "$.General.Territories.Southwest"}, {WFourCC("t7bt"), 1, 2, "$.General.Territories.South"},
        {WFourCC("t8bt"), 2, 2, "$.General.Territories.Southeast"},
    };
    for (const Place& place : places)
    {
        LayoutPane button = Button(place.mId, static_cast<int16_t>(kGap + place.mColumn * (kCell + kGap)),
                                   static_cast<int16_t>(kTop + place.mRow * (26 + kGap)), kCell, kCmdTerritory,
                                   place.mKey);
        button.mCommandParam = place.mId;
        layout.AddPane(button);
    }
    LayoutPane ok = Button(WFourCC("okbt"), (kWidth - 110) / 2, kHeight - 34, 110, kCmdTerritory, "$Common.OK");
    ok.mCommandParam = WFourCC("okbt");
    layout.AddPane(ok);
    return layout.Build();
}

std::vector<uint8_t> BuildLoginQueueLayout()
{
    constexpr int16_t kWidth = 320;
    constexpr int16_t kHeight = 130;
    LayoutWriter layout;
    layout.SetRect(0, 160, 170, kWidth, kHeight);
    layout.AddPane(Panel(kWidth, kHeight));
    layout.AddPane(Title(WFourCC("titl"), kWidth, "$Login Queue.Title"));
    LayoutPane position = LayoutWriter::TextBox(WFourCC("qpos"), 12, 48, kWidth - 24, 20, "$Login Queue.Waiting");
    position.mFontId = WFourCC("MAIN");
    position.mAlignment = 1;
    position.mColours[0] = kText;
    layout.AddPane(position);
    layout.AddPane(Button(WFourCC("cnbt"), (kWidth - 110) / 2, 88, 110, kCmdCancel, "$Common.Cancel"));
    layout.AddInputMap(WFourCC("cnbt"));
    return layout.Build();
}

std::vector<std::pair<std::string, std::vector<uint8_t>>> DialogLayoutFiles()
{
    return {{"gui/HUD/scr_guildtextbox.slb", BuildTextInputBoxLayout()},
            {"gui/hud/popup_territory.slb", BuildTerritoryPopupLayout()},
            {"gui/HUD/scr_login_queue.slb", BuildLoginQueueLayout()}};
}
