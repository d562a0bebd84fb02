/*
 * Builds the layouts for help, chat, mail, the social list, guilds and the store.
 * CommunityLayoutFiles runs the builders and pairs each result with its path; BuildHelpPageLayout
 * stands apart, as it needs a content height from its caller. Most dialogs start from DialogFrame
 * and the table rows from RowFrame, then add panes by four-character id, with Child tying a pane
 * to its parent. Many buttons share a command and differ only in the parameter stored with it. A
 * dialog and its row layout rely on the same widths and columns, so they have to change together.
 */
#include "tools/sampledata/CommunityLayouts.h"

#include "tools/sampledata/PackOpenerLayouts.h"
#include "tools/sampledata/SampleLayoutParts.h"
#include "tools/writers/BoosterListWriter.h"
#include "tools/writers/LayoutWriter.h"

#include <iterator>
#include <tuple>

using namespace sampleparts;

namespace
{
// The command a button sends. kCmdLink and kCmdChapter are shared by unrelated buttons: kCmdLink
// serves help links, mail actions, guild actions and tabs, and kCmdChapter serves help chapters
// and the attachment dialog's resources. Their meaning therefore depends on the dialog and on the
// parameter.
constexpr int32_t kCmdAccept = 900;
constexpr int32_t kCmdCancel = 901;
constexpr int32_t kCmdLink = 1051;
constexpr int32_t kCmdChapter = 1102;
// The store's list and rows, beside the card pane.
constexpr int16_t kStoreRowWidth = 270;
// A mailbox row: the sender and the date over the subject, each a line of the main font.
constexpr int16_t kMailRowHeight = 40;
// The guild row's buttons: whisper to, and mail, the row's member (the dialog sets the row).
constexpr int32_t kCmdRowWhisper = 2104;
constexpr int32_t kCmdRowMail = 2105;
// The guild row's texts and the dialog's column titles over them: the small font lets a long
// rank and "Over 90 days ago" fit beside the row's buttons.
struct GuildColumn
{
    int32_t mId;
    int16_t mX;
    int16_t mWidth;
    const char* mTitle;
};
// Positions are relative to the row. Each column starts 4 after the one before it ends, and the
// last ends at 418 + 112 = 530, just short of the row's buttons at 532. Ids and titles do not pair
// by name: 'rank' is headed Number and 'levl' is headed Rank.
constexpr GuildColumn kGuildColumns[] = {{'natn', 26, 100, "Nation"}, {'rank', 130, 24, "Number"},
                                         {'levl', 158, 80, "Rank"},   {'gold', 242, 40, "Gold"},
                                         {'wood', 286, 40, "Wood"},   {'ston', 330, 40, "Stone"},
                                         {'food', 374, 40, "Food"},   {'last', 418, 112, "Last Seen"}};
// Index of the gold column above. BuildGuildLayout adds 0 to 3 to it to place the totals, so gold,
// wood, stone and food must stay together and in this order.
constexpr size_t kGuildGoldColumn = 3;

// Makes one code serve as both the pane id and the command parameter. The help menu's chapters
// share one command and its links another, so the parameter tells which of them was pressed.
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
    // The position already centres the window on a 640 by 480 screen: (640 - 420) / 2 = 110 and
    // (480 - 300) / 2 = 90.
    layout.SetRect(0, 110, 90, kWidth, kHeight);
    layout.AddPane(Panel(WFourCC("baki"), 0, 0, kWidth, kHeight));
    layout.AddPane(Title(WFourCC("titl"), 0, 8, kWidth, "$.Gui.Common.Help.Title"));
    layout.AddPane(Text(WFourCC("mant"), 20, 40, 180, 20, "$.Gui.Common.Help.Manual"));
    const std::pair<int32_t, const char*> chapters[] = {
        {'BGNR', "Beginning"}, {'NATN', "Nation"}, {'BATL', "Battle"}, {'CARD', "Cards"}, {'QUES', "Quests"}};
    // Five buttons, 34 apart, run from y 66 to 202, above the Back button at 260. The links start
    // again at 66 in a second column, whose x of 220 leaves 20 after the first column's 20 + 180.
    int16_t y = 66;
    for (const auto& [code, key] : chapters)
    {
        layout.AddPane(CodeButton(code, 20, y, kCmdChapter, std::string("$.Gui.Common.Help.") + key));
        layout.AddInputMap(code);
        y += 34;
    }
    // Three-letter codes are padded with a space. Without it the literal would have only three
    // characters and be a different number, so a different id and parameter.
    const std::pair<int32_t, const char*> links[] = {{'EULA', "EULA"}, {'FAQ ', "FAQ"}, {'FRUM', "Forum"}, {'TOS ', "TOS"}};
    y = 66;
    for (const auto& [code, key] : links)
    {
        layout.AddPane(CodeButton(code, 220, y, kCmdLink, std::string("$.Gui.Common.Help.") + key));
        layout.AddInputMap(code);
        y += 34;
    }
    // Back and the corner X send the same cancel command, but only Back is put in the input map.
    layout.AddPane(Button(WFourCC("back"), 160, kHeight - 40, 100, kCmdCancel, "$Common.Back"));
    layout.AddPane(Button(WFourCC("bbtn"), kWidth - 36, 6, 30, kCmdCancel, "X"));
    layout.AddInputMap(WFourCC("back"));
    FitToWindow(layout, WindowFit::kCentred);
    return layout.Build();
}

// The view stays 200 high while the content group and the text in it take contentHeight, so a
// longer page has to scroll: with 500, 300 of it lies out of view. The caller must pass a height
// that holds the wrapped text, because nothing here measures it.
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
    // The view covers x 10 to 320. The rest of the width leaves room for the slider's group, which
    // starts at 360 - 36 = 324.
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
    FitToWindow(layout, WindowFit::kCentred);
    return layout.Build();
}

namespace
{
// Makes a pane of a type given as text. The four characters are packed with the first in the top
// byte, so "WScl" becomes 0x5753636C. The casts through uint8_t keep a negative char from
// spreading its sign into the higher bytes. Characters 0 to 3 are read without a check, so the
// string needs four of them.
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
    // BuildChatGroupLayout fills these by position and they share one type, so swapping two fields
    // or two values still compiles and quietly gives panes the wrong ids.
    int32_t frame, panel, view, text, inputView, input, sliderGroup, up, down;
    int32_t scrollParam; // what the up and down buttons carry
};

// Adds one complete chat pane whose left edge is x. Only the top-level panes add x to their
// position; those with a parent start from 0, because the parent has already been moved. The
// function runs twice on the same layout, so ids that must differ come in through ids.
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
    // The input line sits 2 below the 150 high text and ends at 174, inside the frame's 176.
    layout.AddPane(Custom("WScl", ids.inputView, 0, x, kTextHeight + 2, kWidth - 22, 22));
    LayoutPane input = Custom("WEdt", ids.input, ids.inputView, 0, 0, kWidth - 22, 22);
    input.mFontId = WFourCC("SMAL");
    input.mColours[0] = kText;
    input.mColours[3] = kFieldBack;
    input.mCommand = 0;
    layout.AddPane(input);
    // The strip on the right is 20 wide and shared by three parts: the up button at the top, this
    // group from y 22 to 128, and the down button from 128 on. That leaves 150 - 44 = 106 for the
    // slider.
    layout.AddPane(LayoutWriter::Group(ids.sliderGroup, x + kWidth - 20, 22, 20, kTextHeight - 44));
    LayoutPane slider = Custom("WSli", WFourCC("scon"), ids.sliderGroup, 0, 0, 20, kTextHeight - 44);
    layout.AddPane(slider);
    // These ids, like the slider's 'scon', are the same in both chat panes. Only the parent group
    // differs, so the parts have to be looked up through it.
    for (const int32_t id : {'sfil', 'slab', 'slla', 'shla'})
    {
        LayoutPane part = id == 'sfil' ? LayoutWriter::SolidRect(id, 0, 0, 20, kTextHeight - 44, kEdge)
                                       : Text(id, 0, 0, 20, 12, "");
        part.mParentId = ids.sliderGroup;
        layout.AddPane(part);
    }
    // The numbers 1020 and 1021 equal kCmdScrollUp and kCmdScrollDown, which are declared further
    // down. Both chat panes send them, so scrollParam is what tells the panes apart.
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
    // Two panes of 300 with 5 between them make up the width: the second starts at 305 and ends at
    // 605.
    layout.SetRect(0, 0, 0, 605, 210);
    AddChatPane(layout, {WFourCC("chtK"), WFourCC("chtP"), WFourCC("chtS"), WFourCC("cht1"), WFourCC("InpS"),
                         WFourCC("chtI"), WFourCC("chtR"), WFourCC("chtU"), WFourCC("chtD"), WFourCC("chat")},
                0);
    AddChatPane(layout, {WFourCC("hlpK"), WFourCC("hlpP"), WFourCC("hlpS"), WFourCC("hlpT"), WFourCC("hlsc"),
                         WFourCC("hlpI"), WFourCC("hlsl"), WFourCC("hlpU"), WFourCC("hlpD"), WFourCC("help")},
                305);
    layout.AddPane(LayoutWriter::SolidRect(WFourCC("chtB"), 0, 180, 300, 28, 0x00000080));
    // Each tab as wide as its name needs.
    const std::tuple<int32_t, const char*, int16_t> tabs[] = {
        {'tab1', "General", 62}, {'tab2', "Trade", 50}, {'tab3', "Guild", 50}, {'tab4', "Whisper", 68}};
    // Each tab starts 2 after the one before it, at 0, 64, 116 and 168, and the last ends at 236.
    // The two buttons after the loop stand at 250 and 276 regardless, so wider tabs must still end
    // before 250.
    int16_t x = 0;
    for (const auto& [id, name, width] : tabs)
    {
        LayoutPane tab = Button(id, x, 182, width, 2106, std::string("$.General.Chat.Tabs.") + name);
        tab.mCommandParam = id;
        layout.AddPane(tab);
        x = static_cast<int16_t>(x + width + 2);
    }
    // This button and the next send one command and name their pane by the same 'chat' and 'help'
    // codes that the scroll buttons carry.
    LayoutPane chat = Button(WFourCC("chtV"), 250, 182, 24, 1102, "C");
    chat.mCommandParam = WFourCC("chat");
    layout.AddPane(chat);
    LayoutPane help = Button(WFourCC("hlpV"), 276, 182, 24, 1102, "?");
    help.mCommandParam = WFourCC("help");
    layout.AddPane(help);
    return layout.Build();
}

namespace
{
constexpr int32_t kCmdScrollUp = 1020;
constexpr int32_t kCmdScrollDown = 1021;
constexpr int32_t kCmdDelete = 1111;
constexpr int32_t kCmdRemove = 2100;
constexpr int32_t kCmdAdd = 2101;

// Works on its own copy of the pane and returns it, so a button can be given its parameter inside
// an AddPane call.
LayoutPane WithParam(LayoutPane pane, int32_t param)
{
    pane.mCommandParam = param;
    return pane;
}

// A dialog's screen: its rectangle (inside the 640 x 480 screen), a bordered panel filling it and
// its title.
LayoutWriter DialogFrame(int32_t panel, int16_t x, int16_t y, int16_t width, int16_t height, const std::string& titleKey)
{
    // The writer is returned with the frame already in it, and callers add their panes afterwards
    // in coordinates relative to this rectangle. The window fit is chosen here, so the dialogs
    // built on this frame do not call FitToWindow themselves.
    LayoutWriter layout;
    layout.SetRect(0, x, y, width, height);
    layout.AddPane(Panel(panel, 0, 0, width, height));
    layout.AddPane(Title(WFourCC("titl"), 0, 8, width, titleKey));
    FitToWindow(layout, WindowFit::kAnchored);
    return layout;
}
// A table row: the group that holds the row's panes, as large as the row.
LayoutWriter RowFrame(int32_t group, int16_t width, int16_t height)
{
    // Callers pass the same group id to Child for the panes they add, which keeps a row's contents
    // under one parent.
    LayoutWriter layout;
    layout.SetRect(0, 0, 0, width, height);
    layout.AddPane(LayoutWriter::Group(group, 0, 0, width, height));
    return layout;
}
} // namespace

// Puts the message list on the left and the open message on the right, each in a scroll view with
// its own bar. The list is 280 high, which shows seven rows of kMailRowHeight. Its width of 230 is
// repeated in BuildMailboxRowLayout, and the two have to agree for the rows to fit.
std::vector<uint8_t> BuildMailboxLayout()
{
    constexpr int16_t kWidth = 560;
    constexpr int16_t kHeight = 380;
    constexpr int16_t kListHeight = 280;
    LayoutWriter layout = DialogFrame(WFourCC("mbxP"), 40, 60, kWidth, kHeight, "$.Gui.Domain.Pigeon Roost.Title");
    layout.AddPane(Typed("WScl", WFourCC("scid"), 10, 40, 230, kListHeight));
    layout.AddPane(Child(LayoutWriter::Group(WFourCC("maid"), 0, 0, 230, kMailRowHeight), WFourCC("scid")));
    layout.AddPane(Child(Table(WFourCC("taid"), 0, 0, 230, kListHeight), WFourCC("scid")));
    AddScrollBar(layout, WFourCC("sbid"), WFourCC("slid"), 242, 40, kListHeight);
    layout.AddPane(Typed("WScl", WFourCC("MaiS"), 270, 40, 260, 250));
    LayoutPane text = Child(Text(WFourCC("HisT"), 0, 0, 260, 250, ""), WFourCC("MaiS"));
    text.mTextFlags = kPaneTextWordWrap;
    layout.AddPane(text);
    // The attachment group has the same parent, position and size as the message text, so the two
    // occupy one area.
    layout.AddPane(Child(LayoutWriter::Group(WFourCC("Atta"), 0, 0, 260, 250), WFourCC("MaiS")));
    AddScrollBar(layout, WFourCC("SldG"), WFourCC("sldr"), 532, 40, 250);
    // The parameter is the id of the table to scroll, which leaves no doubt that these buttons
    // belong to the list and not to the message beside it.
    layout.AddPane(WithParam(Button(WFourCC("lsup"), 10, 326, 40, kCmdScrollUp, "^"), WFourCC("taid")));
    layout.AddPane(WithParam(Button(WFourCC("lsdn"), 54, 326, 40, kCmdScrollDown, "v"), WFourCC("taid")));
    // New and Reply send the same command and differ only in their codes. Delete has a command of
    // its own and needs no parameter.
    layout.AddPane(WithParam(Button(WFourCC("nwbt"), 270, 300, 90, kCmdLink, "$.Gui.Domain.Pigeon Roost.New"), 'NEWM'));
    layout.AddPane(WithParam(Button(WFourCC("rebt"), 364, 300, 90, kCmdLink, "$.Gui.Domain.Pigeon Roost.Reply"), 'REMA'));
    layout.AddPane(Button(WFourCC("debt"), 458, 300, 90, kCmdDelete, "$.Gui.Common.Delete"));
    layout.AddPane(Button(WFourCC("clbt"), 458, 340, 90, kCmdCancel, "$Common.Back"));
    for (const int32_t id : {'nwbt', 'rebt', 'debt', 'clbt'})
        layout.AddInputMap(id);
    return layout.Build();
}

// Two text lines of 18 fit the height of 40: sender and date at y 2, the subject from 20 to 38.
// The small square on the left takes x 2 to 12, and the texts start at 14, so they line up whether
// it is shown or not.
std::vector<uint8_t> BuildMailboxRowLayout()
{
    const int32_t row = WFourCC("mrow");
    LayoutWriter layout = RowFrame(row, 230, kMailRowHeight);
    layout.AddPane(Child(LayoutWriter::SolidRect(WFourCC("attI"), 2, 6, 10, 10, kTitle), row));
    layout.AddPane(Child(Text(WFourCC("foid"), 14, 2, 150, 18, ""), row));
    layout.AddPane(Child(Text(WFourCC("paid"), 168, 2, 60, 18, ""), row));
    layout.AddPane(Child(Text(WFourCC("sjid"), 14, 20, 214, 18, ""), row));
    return layout.Build();
}

std::vector<uint8_t> BuildMailComposerLayout()
{
    constexpr int16_t kWidth = 520;
    constexpr int16_t kHeight = 380;
    LayoutWriter layout = DialogFrame(WFourCC("mnwP"), 60, 60, kWidth, kHeight, "$.Gui.Domain.Pigeon Roost.Compose");
    layout.AddPane(Text(0, 20, 44, 70, 16, "$.Gui.Domain.Pigeon Roost.To"));
    layout.AddPane(Field(WFourCC("neid"), 90, 40, 200, 0));
    layout.AddPane(Text(0, 20, 72, 70, 16, "$.Gui.Domain.Pigeon Roost.Subject"));
    layout.AddPane(Field(WFourCC("peid"), 90, 68, 400, 0));
    layout.AddPane(Typed("WScl", WFourCC("MaiS"), 20, 100, 450, 200));
    // Field takes no height, so the body is made like a one-line field and then raised to 200, the
    // full height of its scroll view, with word wrap switched on.
    LayoutPane body = Child(Field(WFourCC("boid"), 0, 0, 450, 0), WFourCC("MaiS"));
    body.mHeight = 200;
    body.mTextFlags = kPaneTextWordWrap;
    layout.AddPane(body);
    AddScrollBar(layout, WFourCC("SldG"), WFourCC("sldr"), 476, 100, 200);
    // Unlike the mailbox's scroll buttons, these carry no parameter, as the message body is the
    // one scroll view in this dialog.
    layout.AddPane(Button(WFourCC("bdup"), 476, 304, 20, kCmdScrollUp, "^"));
    layout.AddPane(Button(WFourCC("bdwn"), 498, 304, 20, kCmdScrollDown, "v"));
    layout.AddPane(WithParam(Button(WFourCC("atta"), 20, 340, 110, kCmdLink, "$.Gui.Domain.Pigeon Roost.Attach"), 'ATTA'));
    layout.AddPane(WithParam(Button(WFourCC("read"), 136, 340, 110, kCmdLink, "$.Gui.Domain.Pigeon Roost.Inbox"), 'RDML'));
    layout.AddPane(Button(WFourCC("sdbt"), 290, 340, 100, kCmdAccept, "$.Gui.Domain.Pigeon Roost.Send"));
    layout.AddPane(Button(WFourCC("cnbt"), 400, 340, 100, kCmdCancel, "$Common.Cancel"));
    // Registered in reading order: recipient, subject, body, then Send and Cancel. The Attach and
    // Inbox buttons are left out.
    for (const int32_t id : {'neid', 'peid', 'boid', 'sdbt', 'cnbt'})
        layout.AddInputMap(id);
    return layout.Build();
}

std::vector<uint8_t> BuildMailAttachmentLayout()
{
    constexpr int16_t kWidth = 560;
    constexpr int16_t kHeight = 360;
    LayoutWriter layout = DialogFrame(WFourCC("matP"), 40, 70, kWidth, kHeight, "$.Gui.Domain.Pigeon Roost.Attachments");
    layout.AddPane(Typed("WScl", WFourCC("grdV"), 10, 40, 300, 250));
    LayoutPane table = Child(Table(WFourCC("tabl"), 0, 0, 300, 250), WFourCC("grdV"));
    layout.AddPane(table);
    AddScrollBar(layout, 0, WFourCC("slid"), 314, 40, 250);
    // Each resource has a button, a border around it and the code the button sends. Keeping the
    // three in one row of the table stops them from getting out of step.
    const struct
    {
        int32_t button;
        int32_t border;
        int32_t code;
        const char* key;
    } resources[] = {{'gldR', 'gldB', 'GOLD', "$.General.Resources.Gold"},
                     {'wodR', 'wodB', 'WOOD', "$.General.Resources.Wood"},
                     {'stnR', 'stnB', 'STON', "$.General.Resources.Stone"},
                     {'fodR', 'fodB', 'FOOD', "$.General.Resources.Food"}};
    int16_t x = 350;
    // The border is 2 larger than the button's 46 on each side, so it is 50 wide, the same as the
    // step. Neighbouring borders touch without overlapping, and the fourth ends at 548, inside the
    // dialog's 560. They start hidden, so none of the resources looks selected at first.
    for (const auto& resource : resources)
    {
        LayoutPane border = LayoutWriter::SolidRect(resource.border, static_cast<int16_t>(x - 2), 38, 50, 30, kTitle);
        border.mVisible = false;
        layout.AddPane(border);
        layout.AddPane(WithParam(Button(resource.button, x, 40, 46, kCmdChapter, resource.key), resource.code));
        x = static_cast<int16_t>(x + 50);
    }
    layout.AddPane(Text(WFourCC("name"), 350, 80, 200, 16, ""));
    const struct
    {
        int32_t icon;
        int32_t add;
        int32_t remove;
    } slots[] = {{'itm1', 'i1++', 'i1--'}, {'itm2', 'i2++', 'i2--'}};
    int16_t y = 110;
    // Both slots use the same ids, 'icon' and 'qty ', for their picture and count, so these can be
    // told apart only through the slot's group. The add and remove buttons have ids of their own
    // and also carry the slot index, 0 or 1, because all the slots share the two commands.
    for (int32_t slot = 0; slot < 2; ++slot)
    {
        const int32_t icon = slots[slot].icon;
        layout.AddPane(LayoutWriter::Group(icon, 350, y, 50, 50));
        LayoutPane picture;
        picture.mType = kPaneSprite;
        picture.mId = WFourCC("icon");
        picture.mWidth = 50;
        picture.mHeight = 34;
        picture.mColours[0] = kText;
        layout.AddPane(Child(picture, icon));
        LayoutPane count = Text(WFourCC("qty "), 0, 35, 50, 14, "");
        count.mAlignment = kCentred;
        layout.AddPane(Child(count, icon));
        layout.AddPane(WithParam(Button(slots[slot].add, 410, y, 40, kCmdAdd, "+"), slot));
        layout.AddPane(WithParam(Button(slots[slot].remove, 410, static_cast<int16_t>(y + 28), 40, kCmdRemove, "-"), slot));
        y = static_cast<int16_t>(y + 70);
    }
    layout.AddPane(WithParam(Button(WFourCC("inbx"), 20, 316, 100, kCmdLink, "$.Gui.Domain.Pigeon Roost.Inbox"), 'RDML'));
    layout.AddPane(Button(WFourCC("okbt"), 330, 316, 100, kCmdAccept, "$Common.OK"));
    layout.AddPane(Button(WFourCC("cnbt"), 440, 316, 100, kCmdCancel, "$Common.Cancel"));
    for (const int32_t id : {'okbt', 'cnbt'})
        layout.AddInputMap(id);
    return layout.Build();
}

namespace
{
// The social list and its rows; wide enough for the six chat channels' columns of the option rows.
constexpr int16_t kSocialListWidth = 440;
// The option row's check box columns: the first box's left edge and the step between boxes.
constexpr int16_t kChannelLeft = 124;
// Used by the column titles in BuildSocialLayout and by the boxes in BuildSocialOptionRowLayout,
// which is what keeps them in line. The sixth box starts at 124 + 5 × 52 = 384, inside the list's
// 440.
constexpr int16_t kChannelStep = 52;
} // namespace

std::vector<uint8_t> BuildSocialLayout()
{
    constexpr int16_t kWidth = kSocialListWidth + 50;
    constexpr int16_t kHeight = 380;
    constexpr int16_t kListHeight = 240;
    LayoutWriter layout = DialogFrame(WFourCC("socP"), 75, 80, kWidth, kHeight, "$.Gui.Domain.Social.Title");
    const std::pair<int32_t, const char*> tabs[] = {
        {'buyT', "$.Gui.Domain.Social.Friends"}, {'selT', "$.Gui.Domain.Social.Ignore"}, {'encT', "$.Gui.Domain.Social.Options"}};
    int16_t x = 10;
    // The tab's index is its parameter: 0 for friends, 1 for ignored players, 2 for the options.
    for (int32_t i = 0; i < 3; ++i)
    {
        layout.AddPane(Tab(tabs[i].first, x, 36, kCmdLink, i, tabs[i].second));
        x = static_cast<int16_t>(x + kTabWidth + 4);
    }
    // The hints take the small font to stay on their one line above the list.
    const std::pair<int32_t, const char*> hints[] = {{'buyC', "$.Gui.Domain.Social.Friends Hint"},
                                                     {'selC', "$.Gui.Domain.Social.Ignore Hint"}};
    // The two hint groups and the options group after them have the same rectangle above the list.
    // The layout hides none of them, so it is left to the dialog to show the one that suits the
    // chosen tab.
    for (const auto& [group, key] : hints)
    {
        layout.AddPane(LayoutWriter::Group(group, 10, 64, kSocialListWidth, 14));
        LayoutPane hint = Text(0, 0, 0, kSocialListWidth, 14, key);
        hint.mFontId = WFourCC("SMAL");
        layout.AddPane(Child(hint, group));
    }
    // The options group titles the six check box columns of the option rows, each title centred
    // over its box.
    const int32_t options = WFourCC("encC");
    layout.AddPane(LayoutWriter::Group(options, 10, 64, kSocialListWidth, 14));
    const char* const channels[] = {"General", "Trade", "Guild", "Whisper", "Custom", "Conflict"};
    for (int16_t i = 0; i < 6; ++i)
    {
        // A title is as wide as the step between boxes, so titles meet without overlapping.
        // Starting it half a step left of the box's centre puts the centred text over the box, for
        // whatever value kCheckBoxSize has.
        const auto boxCentre = static_cast<int16_t>(kChannelLeft + kChannelStep * i + kCheckBoxSize / 2);
        LayoutPane title = Text(0, static_cast<int16_t>(boxCentre - kChannelStep / 2), 0, kChannelStep, 14,
                                std::string("$.Gui.Domain.Social.") + channels[i]);
        title.mFontId = WFourCC("SMAL");
        title.mAlignment = kCentred;
        layout.AddPane(Child(title, options));
    }
    layout.AddPane(Typed("WScl", WFourCC("ltsv"), 10, 82, kSocialListWidth, kListHeight));
    layout.AddPane(Child(Table(WFourCC("ltbl"), 0, 0, kSocialListWidth, kListHeight), WFourCC("ltsv")));
    // The scroll bar and the two row buttons share this x, 10 + 440 + 6 = 456. The Back button is
    // placed from it as well, so a change to kSocialListWidth moves them all.
    constexpr int16_t kBarX = 10 + kSocialListWidth + 6;
    AddScrollBar(layout, WFourCC("lsct"), WFourCC("lsld"), kBarX, 82, kListHeight);
    layout.AddPane(Button(WFourCC("lsup"), kBarX, 326, 24, 2102, "^"));
    layout.AddPane(Button(WFourCC("lsdn"), kBarX, 352, 24, 2103, "v"));
    layout.AddPane(LayoutWriter::Group(WFourCC("pnav"), 10, 326, 100, 26));
    const int32_t buttons = WFourCC("btct");
    layout.AddPane(LayoutWriter::Group(buttons, 10, 330, 250, 30));
    // Both buttons belong to the group, so their positions count from its corner and one parent
    // can show or hide the pair. Remove sends 900, the value of kCmdAccept, and Add sends 910.
    layout.AddPane(Child(Button(WFourCC("adbt"), 0, 0, 120, 910, "$.Gui.Domain.Social.Add"), buttons));
    layout.AddPane(Child(Button(WFourCC("actb"), 126, 0, 120, 900, "$.Gui.Domain.Social.Remove"), buttons));
    layout.AddPane(Button(WFourCC("clbt"), static_cast<int16_t>(kBarX - 96), 344, 90, kCmdCancel, "$Common.Back"));
    for (const int32_t id : {'adbt', 'actb', 'clbt'})
        layout.AddInputMap(id);
    return layout.Build();
}

// The texts end at 210, 326 and 436, each a little before the next begins and the last inside the
// list's 440. The coloured square at the left edge has its own id, so it can be switched apart
// from the name.
std::vector<uint8_t> BuildSocialRowLayout()
{
    const int32_t row = WFourCC("srow");
    LayoutWriter layout = RowFrame(row, kSocialListWidth, 22);
    layout.AddPane(Child(LayoutWriter::SolidRect(WFourCC("onln"), 4, 6, 10, 10, 0x40E040FF), row));
    layout.AddPane(Child(Text(WFourCC("name"), 20, 3, 190, 16, ""), row));
    layout.AddPane(Child(Text(WFourCC("fact"), 216, 3, 110, 16, ""), row));
    layout.AddPane(Child(Text(WFourCC("levl"), 330, 3, 106, 16, ""), row));
    return layout.Build();
}

std::vector<uint8_t> BuildSocialOptionRowLayout()
{
    const int32_t row = WFourCC("orow");
    LayoutWriter layout = RowFrame(row, kSocialListWidth, 24);
    layout.AddPane(Child(Text(WFourCC("name"), 4, 4, 110, 16, ""), row));
    const int32_t boxes[] = {'chn1', 'chn2', 'chn3', 'chn4', 'chn5', 'chn6'};
    // Box i stands under title i of BuildSocialLayout. The list and the group of titles both start
    // at x 10, so the same offsets line up without a correction.
    for (int16_t i = 0; i < 6; ++i)
        AddCheckBox(layout, boxes[i], static_cast<int16_t>(kChannelLeft + kChannelStep * i), 3, "", row);
    return layout.Build();
}

// Combines the member list, a line of totals below it and three toolbars at the foot. The
// headings, the totals and the rows from BuildGuildRowLayout take their columns from
// kGuildColumns, so one change there moves all three. The headings and totals add 10 because they
// belong to the dialog, while the rows lie inside a list that starts at x 10.
std::vector<uint8_t> BuildGuildLayout()
{
    constexpr int16_t kWidth = 620;
    constexpr int16_t kHeight = 420;
    constexpr int16_t kListHeight = 240;
    LayoutWriter layout = DialogFrame(WFourCC("gldP"), 10, 30, kWidth, kHeight, "$.Gui.Guilds.Title");
    // Each title over its column of the rows, in the rows' smaller font.
    for (const GuildColumn& column : kGuildColumns)
    {
        LayoutPane head = Text(0, static_cast<int16_t>(10 + column.mX), 36, column.mWidth, 14,
                               std::string("$.Gui.Guilds.Columns.") + column.mTitle);
        head.mFontId = WFourCC("SMAL");
        layout.AddPane(head);
    }
    layout.AddPane(Typed("WScl", WFourCC("scrv"), 10, 54, 570, kListHeight));
    layout.AddPane(Child(Table(WFourCC("tabl"), 0, 0, 570, kListHeight), WFourCC("scrv")));
    AddScrollBar(layout, 0, WFourCC("sldr"), 586, 54, kListHeight);
    // The guild's totals under the resource columns.
    const int32_t totals[] = {'bgld', 'bwod', 'bstn', 'bfod'};
    // Total i goes under column 3 + i, so 'bgld' lands at 10 + 242 = 252, under the gold. The
    // total text before it ends at 220 and stays clear of them.
    for (size_t i = 0; i < std::size(totals); ++i)
    {
        const GuildColumn& column = kGuildColumns[kGuildGoldColumn + i];
        LayoutPane total = Text(totals[i], static_cast<int16_t>(10 + column.mX), 300, column.mWidth, 14, "");
        total.mFontId = WFourCC("SMAL");
        layout.AddPane(total);
    }
    layout.AddPane(Text(WFourCC("totM"), 20, 300, 200, 14, ""));

    const int32_t toolbars = WFourCC("btct");
    layout.AddPane(LayoutWriter::Group(toolbars, 10, 320, 470, 90));
    layout.AddPane(Child(LayoutWriter::SolidRect(WFourCC("btbg"), 0, 0, 470, 90, 0x00000060), toolbars));
    // One entry for each toolbar. They are stacked 30 apart and fill the 90 high group, and each
    // has its own group, so a toolbar can be shown or hidden as a whole.
    const struct
    {
        int32_t bar;
        int16_t y;
        std::vector<std::pair<int32_t, const char*>> buttons;
    } bars[] = {{'MemT', 0, {{'chat', "Chat"}, {'mail', "Mail"}, {'mAll', "Mail All"}, {'leav', "Leave"}}},
                {'OffT', 30, {{'invi', "Invite"}, {'prom', "Promote"}, {'demo', "Demote"}, {'remo', "Remove"}}},
                {'gmTb', 60, {{'leav', "Disband"}}}};
    for (const auto& bar : bars)
    {
        layout.AddPane(Child(LayoutWriter::Group(bar.bar, 0, bar.y, 470, 30), toolbars));
        int16_t x = 4;
        // Steps of 116 put four buttons at 4, 120, 236 and 352. The fourth ends at 462, inside the
        // 470 wide bar, so there is no room for a fifth. The id swap applies to any button of
        // 'gmTb', which means that bar can hold only one before ids repeat.
        for (const auto& [code, key] : bar.buttons)
        {
            // The disband button shares the leave code; its own id keeps the ids apart.
            const int32_t id = bar.bar == 'gmTb' ? 'disb' : code;
            layout.AddPane(Child(WithParam(Button(id, x, 2, 110, kCmdLink, std::string("$.Gui.Guilds.") + key), code), bar.bar));
            x = static_cast<int16_t>(x + 116);
        }
    }
    layout.AddPane(Button(WFourCC("clbt"), 510, 380, 90, kCmdCancel, "$Common.Back"));
    layout.AddInputMap(WFourCC("clbt"));
    return layout.Build();
}

// Adds to a writer the caller owns and does not build it, so the buttons become part of the
// caller's screen.
void AddCommunityButtons(LayoutWriter& layout)
{
    AddCodeButtonRow(layout, 108, {{'GLDB', "$Domain Hud.Guild"}, {'STOR', "$Domain Hud.Store"}, {'HLPM', "$Domain Hud.Help"}});
}

// The icon ends at 20, the column texts run from 26 to 530, and the two buttons take 532 to 568 of
// the row's 570. The width of 570 is also that of the list in BuildGuildLayout.
std::vector<uint8_t> BuildGuildRowLayout()
{
    const int32_t row = WFourCC("grow");
    LayoutWriter layout = RowFrame(row, 570, 24);
    LayoutPane faction;
    faction.mType = kPaneSprite;
    faction.mId = WFourCC("fact");
    faction.mX = 4;
    faction.mY = 4;
    faction.mWidth = 16;
    faction.mHeight = 16;
    faction.mColours[0] = kText;
    layout.AddPane(Child(faction, row));
    for (const GuildColumn& column : kGuildColumns)
    {
        LayoutPane text = Text(column.mId, column.mX, 4, column.mWidth, 16, "");
        text.mFontId = WFourCC("SMAL");
        layout.AddPane(Child(text, row));
    }
    // 20 high, inside the row: the next row is drawn right under it.
    LayoutPane whisper = Child(Button(WFourCC("whis"), 532, 2, 18, kCmdRowWhisper, "w"), row);
    LayoutPane mail = Child(Button(WFourCC("mail"), 550, 2, 18, kCmdRowMail, "m"), row);
    // Button sets its own height, so it has to be replaced before the panes are handed to the
    // layout.
    whisper.mHeight = mail.mHeight = 20;
    layout.AddPane(whisper);
    layout.AddPane(mail);
    return layout.Build();
}

// Shows who sent the invitation and lets the reader page through members with the arrow buttons
// before answering. The name and the body wrap, each in a box 40 high.
std::vector<uint8_t> BuildGuildInviteLayout()
{
    constexpr int16_t kWidth = 360;
    constexpr int16_t kHeight = 260;
    LayoutWriter layout = DialogFrame(WFourCC("ginP"), 220, 140, kWidth, kHeight, "$.Gui.Guilds.Invitation");
    LayoutPane name = Text(WFourCC("name"), 20, 40, 320, 40, "");
    name.mTextFlags = kPaneTextWordWrap;
    layout.AddPane(name);
    LayoutPane body = Text(WFourCC("body"), 20, 84, 320, 40, "$.Gui.Guilds.Invitation Body");
    body.mTextFlags = kPaneTextWordWrap;
    layout.AddPane(body);
    LayoutPane faction;
    faction.mType = kPaneSprite;
    faction.mId = WFourCC("mfac");
    faction.mX = 20;
    faction.mY = 140;
    faction.mWidth = 32;
    faction.mHeight = 32;
    faction.mColours[0] = kText;
    layout.AddPane(faction);
    layout.AddPane(Text(WFourCC("mnam"), 60, 142, 200, 16, ""));
    layout.AddPane(Text(WFourCC("mlev"), 60, 160, 200, 16, ""));
    // 2100 and 2101 are the values that kCmdRemove and kCmdAdd have in the attachment dialog. Here
    // they belong to the arrows, so a command's meaning depends on the dialog that receives it.
    layout.AddPane(Button(WFourCC("left"), 20, 184, 40, 2100, "<"));
    layout.AddPane(Button(WFourCC("righ"), 300, 184, 40, 2101, ">"));
    layout.AddPane(Button(WFourCC("okbt"), 20, 220, 100, kCmdAccept, "$.Gui.Guilds.Accept"));
    // Declining sends its own command, 911, while Back sends the plain cancel, so closing the
    // dialog can be told apart from refusing.
    layout.AddPane(Button(WFourCC("nobt"), 130, 220, 100, 911, "$.Gui.Guilds.Decline"));
    layout.AddPane(Button(WFourCC("clbt"), 240, 220, 100, kCmdCancel, "$Common.Back"));
    for (const int32_t id : {'okbt', 'nobt', 'clbt'})
        layout.AddInputMap(id);
    return layout.Build();
}

namespace
{
// A square sprite with only its id, place, size and tint set. It names no image, so the picture
// has to be supplied elsewhere.
LayoutPane Picture(int32_t id, int16_t x, int16_t y, int16_t size)
{
    LayoutPane picture;
    picture.mType = kPaneSprite;
    picture.mId = id;
    picture.mX = x;
    picture.mY = y;
    picture.mWidth = size;
    picture.mHeight = size;
    picture.mColours[0] = kText;
    return picture;
}
} // namespace

// Lays out three columns below the tabs and funds: categories at x 10 to 120, the goods list at
// 126 to 396 with its bar from 400, and the card pane against the right edge. The dialog takes up
// the full 640 width, so a wider kStoreRowWidth would push the bar towards the card pane.
std::vector<uint8_t> BuildStoreLayout()
{
    constexpr int16_t kWidth = 640;
    constexpr int16_t kHeight = 440;
    constexpr int16_t kListHeight = 300;
    LayoutWriter layout = DialogFrame(WFourCC("stoP"), 0, 20, kWidth, kHeight, "$.Gui.Store.Title");
    const int32_t tabs = WFourCC("Tabs");
    layout.AddPane(LayoutWriter::Group(tabs, 10, 34, 320, 26));
    const std::pair<int32_t, const char*> tabButtons[] = {
        {'crdT', "$.Gui.Store.Credits"}, {'tokT', "$.Gui.Store.Tokens"}, {'redT', "$.Gui.Store.Packs"}};
    // The tabs are children of the group, so they start from 0 and advance by their width plus 4.
    // As in the social dialog, the index is the parameter.
    for (int32_t i = 0; i < 3; ++i)
        layout.AddPane(Child(Tab(tabButtons[i].first, static_cast<int16_t>(i * (kTabWidth + 4)), 0, kCmdLink, i,
                                 tabButtons[i].second),
                             tabs));
    // The categories are text cells, drawn in the table's own font.
    LayoutPane categories = Table(WFourCC("catT"), 10, 66, 110, kListHeight);
    categories.mFontId = WFourCC("MAIN");
    layout.AddPane(categories);
    layout.AddPane(Typed("WScl", WFourCC("Scro"), 126, 66, kStoreRowWidth, kListHeight));
    layout.AddPane(Child(Table(WFourCC("tabl"), 0, 0, kStoreRowWidth, kListHeight), WFourCC("Scro")));
    AddScrollBar(layout, 0, WFourCC("Slid"), 126 + kStoreRowWidth + 4, 66, kListHeight);
    const int32_t coins = WFourCC("Coin");
    layout.AddPane(LayoutWriter::Group(coins, 360, 34, 270, 26));
    layout.AddPane(Child(Picture(WFourCC("coin"), 0, 2, 20), coins));
    layout.AddPane(Child(Text(WFourCC("cqty"), 24, 5, 80, 16, ""), coins));
    layout.AddPane(Child(Button(WFourCC("cnbt"), 110, 0, 160, 1056, "$.Gui.Market.Purchase Credits"), coins));
    // The picked card beside the list, under the funds and above the buttons.
    AddCardPane(layout, kWidth - kCardPaneWidth - 4, 66, 104);
    // Starts hidden, and only this group is marked so; the panel and text inside it keep their
    // normal state. Its x of 220 centres it across the dialog: (640 - 200) / 2.
    LayoutPane waiting = LayoutWriter::Group(WFourCC("Wait"), 220, 180, 200, 40);
    waiting.mVisible = false;
    layout.AddPane(waiting);
    layout.AddPane(Child(Panel(WFourCC("waiP"), 0, 0, 200, 40), WFourCC("Wait")));
    layout.AddPane(Child(Text(WFourCC("waiT"), 10, 12, 180, 16, "$.Gui.Store.Waiting"), WFourCC("Wait")));
    layout.AddPane(Button(WFourCC("okbt"), 400, 400, 110, kCmdAccept, "$.Gui.Market.Buy"));
    layout.AddPane(Button(WFourCC("clbt"), 520, 400, 100, kCmdCancel, "$Common.Back"));
    for (const int32_t id : {'okbt', 'clbt'})
        layout.AddInputMap(id);
    return layout.Build();
}

std::vector<uint8_t> BuildStoreRowLayout()
{
    const int32_t row = WFourCC("srow");
    // Tall enough for a name of two lines ("Masterwork Steel Axe of Speed") over an item's
    // description: its level, type and effect lines, with the price beside it.
    LayoutWriter layout = RowFrame(row, kStoreRowWidth, 116);
    // Three pictures share one square, so an item's image can be put together from layers or use
    // just one of them.
    layout.AddPane(Child(Picture(WFourCC("icon"), 4, 4, 40), row));
    layout.AddPane(Child(Picture(WFourCC("icn2"), 4, 4, 40), row));
    layout.AddPane(Child(Picture(WFourCC("icn3"), 4, 4, 40), row));
    LayoutPane name = Text(WFourCC("name"), 52, 4, 214, 36, "");
    name.mTextFlags = kPaneTextWordWrap;
    layout.AddPane(Child(name, row));
    LayoutPane description = Text(WFourCC("desc"), 52, 42, 150, 72, "");
    description.mTextFlags = kPaneTextWordWrap;
    layout.AddPane(Child(description, row));
    layout.AddPane(Child(Picture(WFourCC("pico"), 206, 44, 20), row));
    // The price and the quantity have the same rectangle, so a row has room for one of them at a
    // time. Both end at 268, inside the row's 270.
    layout.AddPane(Child(Text(WFourCC("pric"), 228, 45, 40, 18, ""), row));
    layout.AddPane(Child(Text(WFourCC("qtyT"), 228, 45, 40, 18, ""), row));
    return layout.Build();
}

// Returns each layout with the path it is stored under, along with the pack list and three plain
// icons. The icons are 20 by 20, the size of the price and coin pictures in the store layouts.
// BuildHelpPageLayout is not among them because its height depends on the page it is made for.
std::vector<std::pair<std::string, std::vector<uint8_t>>> CommunityLayoutFiles()
{
    // Two pack types for the store's packs tab.
    const std::vector<BoosterListEntry> boosters = {
        {1, "$General.Store.Packs.Starter", "$General.Store.Packs.Starter Description", "gui/HUD/pack_starter"},
        {2, "$General.Store.Packs.Veteran", "$General.Store.Packs.Veteran Description", "gui/HUD/pack_veteran"},
    };
    return {{"gui/hud/scr_help.slb", BuildHelpMenuLayout()},
            {kChatGroupLayout, BuildChatGroupLayout()},
            {"gui/HUD/scr_mailbox.slb", BuildMailboxLayout()},
            {"gui/hud/mailbox_row.slb", BuildMailboxRowLayout()},
            {"gui/HUD/scr_mailnew.slb", BuildMailComposerLayout()},
            {"gui/HUD/scr_mail_attachment.slb", BuildMailAttachmentLayout()},
            {"gui/HUD/scr_social.slb", BuildSocialLayout()},
            {"gui/hud/social_row.slb", BuildSocialRowLayout()},
            {"gui/hud/scr_social_optionrow.slb", BuildSocialOptionRowLayout()},
            {"gui/HUD/scr_guild.slb", BuildGuildLayout()},
            {"gui/HUD/guild_row.slb", BuildGuildRowLayout()},
            {"gui/HUD/scr_guild_invite.slb", BuildGuildInviteLayout()},
            {"gui/hud/scr_store.slb", BuildStoreLayout()},
            {"gui/HUD/store_row.slb", BuildStoreRowLayout()},
            // The store's price icons and the tokens tab's coin (the credits' coin is the market's).
            {"gui/general/resource_icon_credit.spa", SolidImage(20, 20, {170, 60, 170, 255})},
            {"gui/general/resource_icon_tournament_token.spa", SolidImage(20, 20, {210, 170, 60, 255})},
            {"gui/general/resource_tournament_token.spa", SolidImage(20, 20, {210, 170, 60, 255})},
            {"general/boosters.slb", BuildBoosterList(boosters)}};
}
