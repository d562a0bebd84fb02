#include "tools/sampledata/CommunityLayouts.h"

#include "tools/sampledata/SampleLayoutParts.h"
#include "tools/writers/BoosterListWriter.h"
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

namespace
{
LayoutPane Custom(const char* type, int32_t id, int32_t parent, int16_t x, int16_t y, int16_t width, int16_t height)
{
    LayoutPane pane;
    pane.mType = static_cast<uint32_t>((uint32_t(uint8_t(type[0])) << 24) | (uint32_t(uint8_t(type[1])) << 16) |
                                       (uint32_t(uint8_t(type[2])) << 8) | uint32_t(uint8_t(type[3])));
    pane.mId = id;
    pane.mParentId = parent;
    pane.mX = x;
    pane.mY = y;
    pane.mWidth = width;
    pane.mHeight = height;
    return pane;
}

// One pane of the chat group: its frame, background, text in a scroll view, input line in a
// scroll view of its own, slider and up and down buttons.
struct ChatPaneIds
{
    int32_t frame, panel, view, text, inputView, input, sliderGroup, up, down;
    int32_t scrollParam; // what the up and down buttons carry
};

void AddChatPane(LayoutWriter& layout, const ChatPaneIds& ids, int16_t x)
{
    constexpr int16_t kWidth = 300;
    constexpr int16_t kTextHeight = 150;
    layout.AddPane(LayoutWriter::SolidRect(ids.frame, x, 0, kWidth, kTextHeight + 26, 0xFFFFFF40));
    layout.AddPane(LayoutWriter::SolidRect(ids.panel, x, 0, kWidth, kTextHeight + 26, 0x00000080));
    layout.AddPane(Custom("WScl", ids.view, 0, x, 0, kWidth - 22, kTextHeight + 26));
    LayoutPane text = Custom("WTlb", ids.text, ids.view, 0, 0, kWidth - 22, kTextHeight);
    text.mFontId = WFourCC("SMAL");
    text.mColours[0] = kText;
    layout.AddPane(text);
    layout.AddPane(Custom("WScl", ids.inputView, 0, x, kTextHeight + 2, kWidth - 22, 22));
    LayoutPane input = Custom("WEdt", ids.input, ids.inputView, 0, 0, kWidth - 22, 22);
    input.mFontId = WFourCC("SMAL");
    input.mColours[0] = kText;
    input.mColours[3] = kFieldBack;
    input.mCommand = 0;
    layout.AddPane(input);
    layout.AddPane(LayoutWriter::Group(ids.sliderGroup, x + kWidth - 20, 22, 20, kTextHeight - 44));
    LayoutPane slider = Custom("WSli", WFourCC("scon"), ids.sliderGroup, 0, 0, 20, kTextHeight - 44);
    layout.AddPane(slider);
    for (const int32_t id : {'sfil', 'slab', 'slla', 'shla'})
    {
        LayoutPane part = id == 'sfil' ? LayoutWriter::SolidRect(id, 0, 0, 20, kTextHeight - 44, kEdge)
                                       : Text(id, 0, 0, 20, 12, "");
        part.mParentId = ids.sliderGroup;
        layout.AddPane(part);
    }
    LayoutPane up = Button(ids.up, x + kWidth - 20, 0, 20, 1020, "^");
    up.mCommandParam = ids.scrollParam;
    layout.AddPane(up);
    LayoutPane down = Button(ids.down, x + kWidth - 20, kTextHeight - 22, 20, 1021, "v");
    down.mCommandParam = ids.scrollParam;
    layout.AddPane(down);
}
} // namespace

std::vector<uint8_t> BuildChatGroupLayout()
{
    LayoutWriter layout;
    layout.SetRect(0, 0, 0, 605, 210);
    AddChatPane(layout, {WFourCC("chtK"), WFourCC("chtP"), WFourCC("chtS"), WFourCC("cht1"), WFourCC("InpS"),
                         WFourCC("chtI"), WFourCC("chtR"), WFourCC("chtU"), WFourCC("chtD"), 0},
                0);
    AddChatPane(layout, {WFourCC("hlpK"), WFourCC("hlpP"), WFourCC("hlpS"), WFourCC("hlpT"), WFourCC("hlsc"),
                         WFourCC("hlpI"), WFourCC("hlsl"), WFourCC("hlpU"), WFourCC("hlpD"), WFourCC("help")},
                305);
    layout.AddPane(LayoutWriter::SolidRect(WFourCC("chtB"), 0, 180, 300, 28, 0x00000080));
    const std::pair<int32_t, const char*> tabs[] = {{'tab1', "General"}, {'tab2', "Trade"}, {'tab3', "Guild"}, {'tab4', "Whisper"}};
    int16_t x = 0;
    for (const auto& [id, name] : tabs)
    {
        LayoutPane tab = Button(id, x, 182, 60, 2106, std::string("$.General.Chat.Tabs.") + name);
        tab.mCommandParam = id;
        layout.AddPane(tab);
        x += 62;
    }
    LayoutPane chat = Button(WFourCC("chtV"), 250, 182, 24, 1102, "C");
    chat.mCommandParam = WFourCC("chat");
    layout.AddPane(chat);
    LayoutPane help = Button(WFourCC("hlpV"), 276, 182, 24, 1102, "?");
    help.mCommandParam = WFourCC("help");
    layout.AddPane(help);
    return layout.Build();
}

std::vector<std::pair<std::string, std::vector<uint8_t>>> CommunityLayoutFiles()
{
    // Two pack types for the store's packs tab.
    const std::vector<BoosterListEntry> boosters = {
        {1, "$General.Store.Packs.Starter", "$General.Store.Packs.Starter Description", "gui/HUD/pack_starter"},
        {2, "$General.Store.Packs.Veteran", "$General.Store.Packs.Veteran Description", "gui/HUD/pack_veteran"},
    };
    return {{"gui/hud/scr_help.slb", BuildHelpMenuLayout()},
            {kChatGroupLayout, BuildChatGroupLayout()},
            {"general/boosters.slb", BuildBoosterList(boosters)}};
}
