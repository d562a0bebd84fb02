/*
 * Fills one shared table with friends, ignored names or chat filter rows, depending on the tab.
 * SelectTab clears and rebuilds the table each time, and FinishRows then sets the row sizes, the
 * slider range and the view. Adding or removing a name only sends a request through gChatClient;
 * the table changes when a list packet reaches OnNetMessage, which selects the current tab again.
 * The filter check boxes write straight to the chat box instead. The slider's value is the scroll
 * position and the view follows it.
 */
#include "source/gameiface/CSocialDialog.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WGraphic2DGroup.h"
#include "corvalib/Graphics/WTable.h"
#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Interface/WControl.h"
#include "corvalib/Interface/WScrollView.h"
#include "corvalib/Interface/WSlider.h"
#include "source/gameiface/CChatBox.h"
#include "source/gameiface/CTextInputBox.h"
#include "source/gameiface/DialogWidgets.h"
#include "source/sharedNetwork/CChatClient.h"
#include "source/sharedNetwork/CTextParam.h"
#include "source/sharedNetwork/TextDatabase.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// Both arrays are indexed by the kTab constants, so their order has to match: index 0 is friends,
// 1 ignore and 2 options.
constexpr int32_t kTabIds[3] = {'buyT', 'selT', 'encT'};
constexpr int32_t kTabGroupIds[3] = {'buyC', 'selC', 'encC'};
// Has to stay below 10, because a check box's command parameter keeps the column in its last
// decimal digit.
constexpr int32_t kCheckBoxes = 6;

// Expects exactly one bit. 0 or a mix such as 3 gives nullptr, and BuildFriends then leaves the
// faction text empty.
const char* FactionKey(uint8_t bit)
{
    switch (bit)
    {
    case 1: return "$.General.Common.Light";
    case 2: return "$.General.Common.Nature";
    case 4: return "$.General.Common.Magic";
    case 8: return "$.General.Common.War";
    case 16: return "$.General.Common.Machines";
    case 32: return "$.General.Common.Undead";
    default: return nullptr;
    }
}

// Builds the four-character id from its letters, so column 1 gives 'chn1'. The column becomes a
// single digit, which limits it to 1 to 9.
int32_t CheckBoxId(int32_t column)
{
    return static_cast<int32_t>(('c' << 24) | ('h' << 16) | ('n' << 8) | ('0' + column));
}

// Gives nullptr when there is no chat box or it is of another class, so callers have to check the
// result.
CChatBox* ChatBox()
{
    return dynamic_cast<CChatBox*>(gChatBox);
}
} // namespace

CSocialDialog::CSocialDialog(WGraphicGroup* parent) : WMenuScreen(parent) {}

// A missing widget is reported by its assert but does not stop the loading, so the other methods
// test these pointers again before use.
void CSocialDialog::OnScreenLoaded(ScreenData* data)
{
    WMenuScreen::OnScreenLoaded(data);
    mLeftSlider = BindScrollBar(*this, 'lsct', 'lsld', "mLeftSlider != NULL", kMsgScroll);
    mLeftSliderGroup = FindIn<WGraphic2D>(this, 'lsct');
    WASSERT_TEXT(mLeftSliderGroup != nullptr, "mLeftSliderGroup != NULL");
    mLeftScrollView = FindIn<WScrollView>(this, 'ltsv');
    WASSERT_TEXT(mLeftScrollView != nullptr, "mLeftScrollView != NULL");
    mLeftTable = FindIn<WTable>(this, 'ltbl');
    WASSERT_TEXT(mLeftTable != nullptr, "mLeftTable != NULL");
    mPageNavGroup = FindIn<WGraphic2D>(this, 'pnav');
    WASSERT_TEXT(mPageNavGroup != nullptr, "mPageNavGroup != NULL");
    const char* const tabTexts[3] = {"mTabs[TAB_FRIENDS ] != NULL", "mTabs[TAB_IGNORE ] != NULL",
                                     "mTabs[TAB_OPTIONS] != NULL"};
    const char* const groupTexts[3] = {"mTabGroups[TAB_FRIENDS] != NULL", "mTabGroups[TAB_IGNORE] != NULL",
                                       "mTabGroups[TAB_OPTIONS] != NULL"};
    for (size_t i = 0; i < 3; ++i)
    {
        mTabs[i] = FindIn<WGraphic2D>(this, kTabIds[i]);
        WASSERT_TEXT(mTabs[i] != nullptr, tabTexts[i]);
        mTabGroups[i] = FindIn<WGraphic2D>(this, kTabGroupIds[i]);
        WASSERT_TEXT(mTabGroups[i] != nullptr, groupTexts[i]);
    }
    mButtonContainer = FindIn<WGraphic2D>(this, 'btct');
    WASSERT_TEXT(mButtonContainer != nullptr, "mButtonContainer != NULL");
    mActionButton[0] = FindIn<WGraphic2D>(this, 'adbt');
    WASSERT_TEXT(mActionButton[0] != nullptr, "mActionButton[0] != NULL");
    mActionButton[1] = FindIn<WGraphic2D>(this, 'actb');
    WASSERT_TEXT(mActionButton[1] != nullptr, "mActionButton[1] != NULL");
    // The request goes out first, then the tab is filled with whatever the client already holds.
    // The answer rebuilds it later through OnNetMessage.
    if (gChatClient != nullptr)
        gChatClient->RequestSocialList(1);
    SelectTab(kTabFriends);
}

// Also serves as the refresh: OnNetMessage calls it with the tab already shown. An index out of
// range changes nothing.
void CSocialDialog::SelectTab(int index)
{
    if (index < kTabFriends || index > kTabOptions)
        return;
    for (WGraphic2D* tab : mTabs)
    {
        if (tab != nullptr)
        {
            tab->SetSelected(false);
            tab->SetVisible(true);
        }
    }
    if (mTabs[static_cast<size_t>(index)] != nullptr)
        mTabs[static_cast<size_t>(index)]->SetSelected(true);
    // The tabs' groups share one place: only the picked tab's shows.
    for (size_t i = 0; i < mTabGroups.size(); ++i)
        if (mTabGroups[i] != nullptr)
            mTabGroups[i]->SetVisible(i == static_cast<size_t>(index));
    // Hidden before the rows are built; FinishRows shows it again if they overflow the view. When
    // a builder returns early it simply stays hidden.
    if (mLeftSliderGroup != nullptr)
        mLeftSliderGroup->SetVisible(false);
    if (mPageNavGroup != nullptr)
        mPageNavGroup->SetVisible(false);
    if (mButtonContainer != nullptr)
        mButtonContainer->SetVisible(index != kTabOptions);
    // Toggle, AddName, RemoveSelected and the pick command all branch on this value, so it has to
    // name the tab whose rows are in the table.
    mTab = index;
    switch (index)
    {
    case kTabFriends: BuildFriends(); break;
    case kTabIgnore: BuildIgnore(); break;
    default: BuildOptions(); break;
    }
    // The rebuilt rows may hold other names than before, so an earlier pick no longer counts.
    // Remove stays disabled until the next pick.
    EnableRemove(false);
}

void CSocialDialog::EnableRemove(bool enabled)
{
    if (mActionButton[1] != nullptr)
        mActionButton[1]->SetEnabled(enabled);
}

bool CSocialDialog::ResetTable(size_t rows)
{
    WASSERT_TEXT(mLeftTable != nullptr, "mLeftTable!=NULL");
    if (mLeftTable == nullptr)
        return false;
    // Cleared before the row count is looked at, so a list that has become empty also loses its
    // old rows.
    mLeftTable->Clear();
    if (rows == 0 || mLeftScrollView == nullptr)
        return false;
    mLeftTable->AddColumns(1);
    mLeftTable->AddRows(static_cast<int>(rows));
    return true;
}

// The size of `heights` is used as the index of the new row, so it must hold one entry for each
// row added so far. Call it only after ResetTable returned true, since the table is used
// unchecked. On failure nullptr comes back and `heights` is unchanged.
WGraphic2D* CSocialDialog::AddNameRow(const std::u16string& name, std::vector<float>& heights)
{
    WGraphic2D* row = AddTableCell(*mLeftTable, kRowLayout, mLeftScrollView, this, 0, static_cast<int>(heights.size()));
    WASSERT_TEXT(row != nullptr, "rowData != NULL");
    if (row == nullptr)
        return nullptr;
    // Scroll uses this as the size of one step.
    mRowHeight = row->GetHeightf();
    heights.push_back(mRowHeight);
    auto* nameBox = FindIn<WTextBox>(row, 'name');
    WASSERT_TEXT(nameBox != nullptr, "textBox != NULL");
    if (nameBox != nullptr)
        nameBox->SetTextW(name.c_str());
    return row;
}

void CSocialDialog::BuildFriends()
{
    std::vector<float> heights;
    // Without a chat client the count is 0 and ResetTable returns false, so the loop below can use
    // gChatClient unchecked.
    if (ResetTable(gChatClient != nullptr ? gChatClient->GetFriends().size() : 0))
    {
        std::u16string level;
        // Looked up once, as the same word goes in front of each online friend's number.
        gTextDatabase.Localize("$General.Common.Level", level);
        for (const auto& [name, info] : gChatClient->GetFriends())
        {
            WGraphic2D* row = AddNameRow(name, heights);
            if (row == nullptr)
                break;
            auto* nameBox = FindIn<WTextBox>(row, 'name');
            const bool online = info.mOnline != 0;
            // The highlight colour is the box's own colour with its lowest byte set to 0x40, so
            // 0xFFCC00FF becomes 0xFFCC0040.
            if (nameBox != nullptr)
            {
                // Offline friends are drawn faded.
                nameBox->SetHighlightColor((*nameBox->GetColorPointer() & 0xFFFFFF00u) | 0x40u);
                nameBox->SetUseHighlight(!online);
            }
            if (auto* mark = FindIn<WGraphic2D>(row, 'onln'))
                mark->SetVisible(online);
            auto* faction = FindIn<WTextBox>(row, 'fact');
            auto* levelBox = FindIn<WTextBox>(row, 'levl');
            const char* factionKey = FactionKey(info.mFactionBit);
            if (faction != nullptr)
            {
                if (online && factionKey != nullptr)
                    faction->SetTextByKey(factionKey);
                else
                    faction->SetTextW(u"");
            }
            if (levelBox != nullptr)
            {
                const std::string number = std::to_string(info.mValue);
                // Digits are plain ASCII, so widening them one by one gives valid UTF-16. With
                // "Level" and 12 the text is "Level 12"; an offline friend gets an empty one.
                const std::u16string text = online ? level + u" " + std::u16string(number.begin(), number.end()) : u"";
                levelBox->SetTextW(text.c_str());
            }
        }
    }
    // Runs for an empty list too, which sets the slider's range to 0 and hides the bar.
    FinishRows(heights);
}

void CSocialDialog::BuildIgnore()
{
    std::vector<float> heights;
    if (ResetTable(gChatClient != nullptr ? gChatClient->GetIgnoreList().size() : 0))
    {
        for (const std::u16string& name : gChatClient->GetIgnoreList())
        {
            WGraphic2D* row = AddNameRow(name, heights);
            if (row == nullptr)
                break;
            // The row layout is shared with the friends tab; these parts carry online state,
            // faction and level, which an ignored name does not have.
            for (const int32_t id : {'onln', 'fact', 'levl'})
                if (auto* part = FindIn<WGraphic2D>(row, id))
                    part->SetVisible(false);
        }
    }
    FinishRows(heights);
}

void CSocialDialog::BuildOptions()
{
    if (!ResetTable(kOptionRows))
        return;
    // May be null; the rows are still built, with all their boxes unselected.
    const CChatBox* chat = ChatBox();
    std::vector<float> heights;
    for (int i = 0; i < kOptionRows; ++i)
    {
        WGraphic2D* row = AddTableCell(*mLeftTable, kOptionRowLayout, mLeftScrollView, this, 0, i);
        if (row == nullptr)
            break;
        mRowHeight = row->GetHeightf();
        auto* nameBox = FindIn<WTextBox>(row, 'name');
        WASSERT_TEXT(nameBox != nullptr, "textBox != NULL");
        if (nameBox != nullptr)
        {
            std::u16string text;
            // Rows before the battle tab are numbered from 1, so row 0 is shown as chat tab 1.
            if (i < CChatBox::kBattleTab)
            {
                CTextParamList params;
                params.emplace_back("number", CParamValue::FromInt(i + 1));
                gTextDatabase.LocalizeWithParams("$Gui.Domain.Social.Chat Tab", text, params);
            }
            else
            {
                gTextDatabase.Localize("$Gui.Domain.Social.Battle Chat", text);
            }
            nameBox->SetTextW(text.c_str());
        }
        for (int32_t column = 1; column <= kCheckBoxes; ++column)
        {
            auto* box = FindIn<WControl>(row, CheckBoxId(column));
            if (box == nullptr)
                continue;
            // Packs row and column into one number that Toggle takes apart again: row 2, column 3
            // gives 23.
            box->SetCommandParam(column + 10 * i);
            box->SetSelected(chat != nullptr && chat->TabHasChannel(i, column - 1));
        }
        heights.push_back(mRowHeight);
    }
    FinishRows(heights);
    // FinishRows may have shown the bar for an overflow; the options tab keeps it hidden
    // regardless.
    if (mLeftSliderGroup != nullptr)
        mLeftSliderGroup->SetVisible(false);
}

// Rows of 300 in all in a view 200 high give a range of 0 to 100 and a visible bar; rows of 150
// give 0 and none. Without a view the height counts as 0, so any rows overflow. The position goes
// back to the top, also when a new list from the server caused the rebuild.
void CSocialDialog::FinishRows(const std::vector<float>& heights)
{
    float total = 0.0f;
    for (const float height : heights)
        total += height;
    // SetSizes gets one width for the single column and one height for each row that was really
    // added.
    if (mLeftTable != nullptr && !heights.empty())
    {
        const float width = mLeftTable->GetWidthf();
        mLeftTable->SetSizes(1, &width, static_cast<int>(heights.size()), heights.data());
    }
    float viewHeight = 0.0f;
    if (mLeftScrollView != nullptr)
        viewHeight = mLeftScrollView->GetHeightf();
    const bool overflow = total > viewHeight;
    if (mLeftSlider != nullptr)
    {
        mLeftSlider->SetRange(0, overflow ? static_cast<int32_t>(total - viewHeight) : 0);
        mLeftSlider->SetValue(0);
    }
    if (mLeftSliderGroup != nullptr)
        mLeftSliderGroup->SetVisible(overflow);
    if (mLeftScrollView != nullptr)
        mLeftScrollView->SetScrollOffset(0.0f, 0.0f);
}

void CSocialDialog::Scroll(int32_t rows)
{
    if (mLeftSlider == nullptr)
        return;
    // Two rows of height 24 move the slider by 48. Before any row has been built the height is 0
    // and nothing moves.
    const int32_t value = NudgeScrollBar(*mLeftSlider, static_cast<int32_t>(static_cast<float>(rows) * mRowHeight));
    if (mLeftScrollView != nullptr)
        mLeftScrollView->SetScrollOffset(0.0f, -static_cast<float>(value));
}

// Splits the number packed by BuildOptions: 23 is row 2, column 3. A value such as 20 gives column
// 0 and is refused, as are columns past the last check box, rows past the last option and any call
// from another tab.
void CSocialDialog::Toggle(int32_t value)
{
    const int32_t row = value / 10;
    const int32_t column = value % 10;
    if (mTab != kTabOptions || mLeftTable == nullptr || row < 0 || row >= kOptionRows || column < 1 ||
        column > kCheckBoxes)
        return;
    auto* box = FindIn<WGraphic2D>(mLeftTable->FindCellGraphic(0, row), CheckBoxId(column));
    if (box == nullptr)
        return;
    // The box is flipped first and then read back, so the chat box receives the new state and not
    // the old one.
    box->SetSelected(!box->IsSelected());
    if (CChatBox* chat = ChatBox())
        chat->SetTabChannel(row, column, box->IsSelected());
}

// Acts on the table's selection, but only while the remove button is enabled. The command can
// arrive without a click on that button, so its state is tested here as well.
void CSocialDialog::RemoveSelected()
{
    int column = -1;
    int row = -1;
    if (mTab == kTabOptions || mLeftTable == nullptr || !mLeftTable->GetSelection(&column, &row))
        return;
    // Nothing picked yet (Enter before any pick): nothing to remove.
    auto* nameBox = FindIn<WTextBox>(mLeftTable->FindCellGraphic(0, row), 'name');
    if (nameBox == nullptr || gChatClient == nullptr || !mActionButton[1] || !mActionButton[1]->IsEnabled())
        return;
    // The name is read back from the row's own text box, so the entry removed is the one the
    // player sees, whatever the client's list holds by now.
    const auto* name = static_cast<const char16_t*>(nameBox->GetTextBuffer());
    if (name == nullptr || name[0] == u'\0')
        return;
    // The second argument makes this a removal, from the list of the current tab. The row itself
    // stays until a rebuild.
    gChatClient->AddSocialEntry(std::u16string(name).c_str(),
                                mTab == kTabFriends ? CChatClient::kRemoveFriend : CChatClient::kRemoveIgnore);
}

void CSocialDialog::AddName()
{
    if (mTab == kTabOptions)
        return;
    std::u16string title;
    std::u16string prompt;
    gTextDatabase.Localize(mTab == kTabFriends ? "$Gui.Domain.Social.Add Friend" : "$Gui.Domain.Social.Ignore Nation",
                           title);
    gTextDatabase.Localize("$Gui.Common.Enter Nation Name", prompt);
    const std::u16string name = ShowTextInputBox(title.c_str(), prompt.c_str(), kNameChars, nullptr, 0);
    // An empty answer from the input box sends nothing.
    if (name.empty() || gChatClient == nullptr)
        return;
    gChatClient->AddSocialEntry(name.c_str(), mTab == kTabFriends ? CChatClient::kAddFriend : CChatClient::kAddIgnore);
}

int CSocialDialog::HandleCommand(int command, void* ioParam)
{
    // A missing parameter reads as 0, which is also a valid tab and row, so the cases that need a
    // value test ioParam as well.
    const int32_t value = ioParam != nullptr ? *static_cast<const int32_t*>(ioParam) : 0;
    switch (command)
    {
    case kCmdTab:
        if (ioParam != nullptr && value >= kTabFriends && value <= kTabOptions)
        {
            SelectTab(value);
            return 1;
        }
        break;
    case kCmdScrollUp:
    case kCmdScrollDown:
        Scroll(command == kCmdScrollUp ? -1 : 1);
        return 1;
    case kCmdToggle:
        if (ioParam != nullptr)
            Toggle(value);
        return 1;
    case kCmdPick:
    {
        if (ioParam == nullptr)
            return 1;
        // The table's pick carries the row in its upper 16 bits.
        const int32_t row = value >> 16;
        // A pick such as 0x00020000 means row 2. It is compared with the table's present size,
        // since the number alone does not show that such a row exists.
        int columns = 0;
        int rows = 0;
        if (mLeftTable != nullptr)
            mLeftTable->GetDimensions(&columns, &rows);
        if (row >= 0 && row < rows)
            EnableRemove(mTab != kTabOptions);
        else
            Toggle(value);
        return 1;
    }
    case kCmdRemove:
        RemoveSelected();
        return 1;
    case kCmdAdd:
        AddName();
        return 1;
    default:
        break;
    }
    return WMenuScreen::HandleCommand(command, ioParam);
}

int CSocialDialog::HandleInputEvent(int type, WInputEventData data)
{
    if (type == kInputWheel)
    {
        // A positive wheel code scrolls up while positive rows scroll down, hence the minus.
        Scroll(-data.mCode);
        return 1;
    }
    return WMenuScreen::HandleInputEvent(type, data);
}

void CSocialDialog::ListenToMessage(int message, void* ioParam)
{
    if (message == kMsgScroll)
    {
        // The slider has already moved when this message comes, so its value is read directly and
        // ioParam is not needed.
        if (mLeftScrollView != nullptr && mLeftSlider != nullptr)
            mLeftScrollView->SetScrollOffset(0.0f, -static_cast<float>(mLeftSlider->GetValue()));
        return;
    }
    WMenuScreen::ListenToMessage(message, ioParam);
}

void CSocialDialog::OnNetMessage(const uint8_t* packet, int32_t length, int32_t source)
{
    // Four bytes are the least that can hold the id copied below.
    if (IsCleared() || source != kNetSourceChat || packet == nullptr || length < 4)
        return;
    uint32_t id = 0;
    std::memcpy(&id, packet, sizeof id);
    // Either list rebuilds the shown tab, whichever one it belongs to. The packet's contents are
    // not read here; the builders take the names from gChatClient, which has to hold the new list
    // by then.
    if (id == kChatFriendsList || id == kChatIgnoreList)
        SelectTab(mTab);
}
