#include "tools/sampledata/CommunityLayouts.h"

#include "tools/sampledata/SampleLayoutParts.h"
#include "tools/writers/LayoutWriter.h"

using namespace sampleparts;

namespace
{
constexpr int32_t kCmdAccept = 900;
constexpr int32_t kCmdCancel = 901;
constexpr int32_t kCmdLink = 1051;
constexpr int32_t kCmdChapter = 1102;

LayoutPane CodeButton(int32_t code, int16_t x, int16_t y, int32_t command, const std::string& key)
{
    LayoutPane button = Button(code, x, y, 180, command, key);
    button.mCommandParam = code;
    return button;
}
} // namespace

std::vector<uint8_t> BuildHelpMenuLayout()
{
    constexpr int16_t kWidth = 420;
    constexpr int16_t kHeight = 300;
    LayoutWriter layout;
    layout.SetRect(0, 110, 90, kWidth, kHeight);
    layout.AddPane(Panel(WFourCC("baki"), 0, 0, kWidth, kHeight));
    layout.AddPane(Title(WFourCC("titl"), 0, 8, kWidth, "$.Gui.Common.Help.Title"));
    layout.AddPane(Text(WFourCC("mant"), 20, 40, 180, 20, "$.Gui.Common.Help.Manual"));
    const std::pair<int32_t, const char*> chapters[] = {
        {'BGNR', "Beginning"}, {'NATN', "Nation"}, {'BATL', "Battle"}, {'CARD', "Cards"}, {'QUES', "Quests"}};
    int16_t y = 66;
    for (const auto& [code, key] : chapters)
    {
        layout.AddPane(CodeButton(code, 20, y, kCmdChapter, std::string("$.Gui.Common.Help.") + key));
        layout.AddInputMap(code);
        y += 34;
    }
    const std::pair<int32_t, const char*> links[] = {{'EULA', "EULA"}, {'FAQ ', "FAQ"}, {'FRUM', "Forum"}, {'TOS ', "TOS"}};
    y = 66;
    for (const auto& [code, key] : links)
    {
        layout.AddPane(CodeButton(code, 220, y, kCmdLink, std::string("$.Gui.Common.Help.") + key));
        layout.AddInputMap(code);
        y += 34;
    }
    layout.AddPane(Button(WFourCC("back"), 160, kHeight - 40, 100, kCmdCancel, "$Common.Back"));
    layout.AddPane(Button(WFourCC("bbtn"), kWidth - 36, 6, 30, kCmdCancel, "X"));
    layout.AddInputMap(WFourCC("back"));
    return layout.Build();
}

std::vector<uint8_t> BuildHelpPageLayout(int16_t contentHeight)
{
    constexpr int16_t kWidth = 360;
    constexpr int16_t kViewHeight = 200;
    LayoutWriter layout;
    layout.SetRect(0, 140, 100, kWidth, kViewHeight + 80);
    layout.AddPane(Panel(WFourCC("bpid"), 0, 0, kWidth, kViewHeight + 80));
    LayoutPane view;
    view.mType = static_cast<uint32_t>(WFourCC("WScl"));
    view.mId = WFourCC("svid");
    view.mX = 10;
    view.mY = 10;
    view.mWidth = kWidth - 50;
    view.mHeight = kViewHeight;
    layout.AddPane(view);
    LayoutPane content = LayoutWriter::Group(WFourCC("gcid"), 0, 0, kWidth - 50, contentHeight);
    content.mParentId = WFourCC("svid");
    layout.AddPane(content);
    LayoutPane text = Text(WFourCC("text"), 0, 0, kWidth - 50, contentHeight, "");
    text.mParentId = WFourCC("gcid");
    text.mTextFlags = kPaneTextWordWrap;
    layout.AddPane(text);
    layout.AddPane(LayoutWriter::Group(WFourCC("said"), kWidth - 36, 10, 26, kViewHeight));
    LayoutPane holder = LayoutWriter::Group(WFourCC("slid"), 0, 0, 26, kViewHeight);
    holder.mParentId = WFourCC("said");
    layout.AddPane(holder);
    LayoutPane slider;
    slider.mType = static_cast<uint32_t>(WFourCC("WSli"));
    slider.mId = WFourCC("scon");
    slider.mParentId = WFourCC("slid");
    slider.mWidth = 20;
    slider.mHeight = kViewHeight;
    layout.AddPane(slider);
    AddCheckBox(layout, WFourCC("dont"), 12, kViewHeight + 24, "");
    layout.AddPane(Button(WFourCC("okbt"), kWidth - 120, kViewHeight + 40, 100, kCmdAccept, "$Common.OK"));
    layout.AddInputMap(WFourCC("okbt"));
    return layout.Build();
}

std::vector<std::pair<std::string, std::vector<uint8_t>>> CommunityLayoutFiles()
{
    return {{"gui/hud/scr_help.slb", BuildHelpMenuLayout()}};
}
