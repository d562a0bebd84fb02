/*
 * Keeps the chat's lines, draws them into a chat pane and a separate help pane, and drives the
 * connection to the chat server. A received or system line goes through AddLine, which limits and
 * masks it, to FileLine, which puts it in the tab lists that take it; Refresh then trims and draws
 * the shown list and PlaceSlider fits its slider. Update runs once a frame for visibility and
 * opacity, then lets the client and StepConnection work. Widgets are found by name when a group is
 * attached, and most drawing and typing methods do nothing while mChatboxGroup is null. The client
 * is the shared gChatClient, which this code creates and deletes.
 */
#include "source/gameiface/CChatBox.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Events/WCommander.h"
#include "corvalib/Events/WEventMap.h"
#include "corvalib/Graphics/WFont2d.h"
#include "corvalib/Graphics/WFontManager2d.h"
#include "corvalib/Graphics/WGraphic2DGroup.h"
#include "corvalib/Graphics/WTextLineBuffer.h"
#include "corvalib/Interface/WControl.h"
#include "corvalib/Interface/WEditText.h"
#include "corvalib/Interface/WScrollView.h"
#include "corvalib/Io/WInputEvent.h"
#include "corvalib/Utils/WDeltaTime.h"
#include "platform/win32/Win32Cursor.h"
#include "source/game/CGameCamera.h"
#include "source/game/CGameSettings.h"
#include "source/game/TextFilters.h"
#include "source/sharedNetwork/CChatClient.h"
#include "source/sharedNetwork/NationInfo.h"
#include "source/sharedNetwork/TextDatabase.h"

#include <algorithm>

namespace
{
// GetTabLines hands out a reference, so a tab outside the range needs a list that outlives the
// call.
const ChatLineList kNoLines;

// Lines of these channels skip the tab filters. FileLine deals with 'H' and 'B' on their own, so
// neither belongs here.
bool TakesEveryLine(char16_t channel)
{
    return channel == u'1' || channel == u'S' || channel == u'M' || channel == u'E' || channel == u'A';
}

// Gives null both when the name is missing and when the widget has another type. A null assertText
// marks the widget as optional: its absence is not logged, and the caller has to test the pointer.
// The id goes through "%s" so that it is not itself read as a format.
template <typename T>
T* FindWidget(WGraphicGroup* group, const char* id, const char* assertText)
{
    T* widget = group ? dynamic_cast<T*>(group->FindByName("%s", id)) : nullptr;
    if (widget == nullptr && assertText != nullptr)
        LogAssertFailure(assertText, __FILE__, __LINE__);
    return widget;
}
} // namespace

CChatBox::CChatBox(WGraphicGroup* group)
{
    FillMaps();
    if (group != nullptr)
        Attach(group, false);
}

// The client holds the address of mLost, so it is withdrawn before the box goes away. Tab lines
// are counted: one filed in three tabs is released three times here and freed at the third. Help
// lines sit in a single list and are deleted directly.
CChatBox::~CChatBox()
{
    if (gChatBox == this)
        gChatBox = nullptr;
    if (gChatClient != nullptr)
    {
        gChatClient->SetLostFlag(nullptr);
        delete gChatClient;
        gChatClient = nullptr;
    }
    for (auto& list : mTabs)
        for (CChatLine* line : list)
            ReleaseLine(line, true);
    for (CChatLine* line : mHelpLines)
        ReleaseLine(line, false);
}

// ---------------------------------------------------------------------------------------------
// Binding

void CChatBox::DetachFrom(const WGraphic* group)
{
    // Both sides are compared as WGraphic pointers. The test for a null group matters because a
    // failed cast is also null and would otherwise count as a match.
    if (mChatboxGroup != nullptr && group != nullptr && dynamic_cast<const WGraphic*>(mChatboxGroup) == group)
        Attach(nullptr, false);
}

// A null group only forgets the current one. The widget pointers keep their old values, which is
// why methods such as Refresh and IsTyping test mChatboxGroup before they touch a widget.
// FindWidgets needs the group to be set already, as it searches in mChatboxGroup.
void CChatBox::Attach(WGraphicGroup* group, bool hideTabs)
{
    if (group == nullptr)
    {
        mChatboxGroup = nullptr;
        return;
    }
    ReadChatSettings();
    mChatboxGroup = group;
    mHideTabs = hideTabs;
    FindWidgets(hideTabs);
}

void CChatBox::Reattach()
{
    if (mChatboxGroup == nullptr)
        return;
    // The first Attach clears the member, so the group has to be kept in a local for the second.
    WGraphicGroup* group = mChatboxGroup;
    Attach(nullptr, false);
    Attach(group, false);
}

void CChatBox::Reattach(uint32_t fontId)
{
    // The font comes from the settings, which the caller has already changed.
    (void)fontId;
    Reattach();
}

void CChatBox::FindWidgets(bool hideTabs)
{
    WGraphicGroup* group = mChatboxGroup;
    mChatPane = FindWidget<WGraphic2D>(group, "chtK", nullptr);
    mHelpPane = FindWidget<WGraphic2D>(group, "hlpK", nullptr);
    if (auto* graphic = dynamic_cast<WGraphic2D*>(group->GetGroupGraphic()))
        graphic->SetScale(2.0f, 2.0f);

    // A size of 0, or no settings at all, leaves the box without a font. Binding still goes on
    // after the log entry, so later code treats the line height as 0 and must not divide by it.
    const uint32_t fontId = gGameSettings ? gGameSettings->mChatFontSize : 0;
    mFont = fontId != 0 ? WFontManager2d::GetInstance()->GetFont(fontId) : nullptr;
    if (mFont == nullptr)
        LogAssertFailure("font", __FILE__, __LINE__);

    mChatText = FindWidget<WTextLineBuffer>(group, "cht1", "mChatText != NULL");
    mHelpText = FindWidget<WTextLineBuffer>(group, "hlpT", "mHelpText");
    for (WTextLineBuffer* pane : {mChatText, mHelpText})
    {
        if (pane == nullptr)
            continue;
        pane->SetFont(mFont);
        pane->SetBufferSize(kPaneBufferBytes);
        pane->Clear();
        float rect[4] = {};
        pane->GetRect(rect);
        const float lineHeight = mFont ? mFont->GetHeight() : 0.0f;
        // One line less than fits, cut to a whole number: a pane 200 high with lines of 16 gives
        // 12.5 - 1 = 11.5, so 11. Without a font the count is -1.
        pane->SetMaxVisibleLines(lineHeight > 0.0f ? static_cast<int>(rect[3] / lineHeight - 1.0f) : -1);
    }
    UpdateHoverArea();

    mChatScroll = FindWidget<WScrollView>(group, "chtS", "chatScroll != NULL");
    mHelpScroll = FindWidget<WScrollView>(group, "hlpS", "helpScroll != NULL");
    mInputText = FindWidget<WEditText>(group, "chtI", "mInputText != NULL");
    mHelpInput = FindWidget<WEditText>(group, "hlpI", nullptr);
    const std::pair<WScrollView*, std::pair<WEditText*, WTextLineBuffer*>> views[] = {
        {mChatScroll, {mInputText, mChatText}}, {mHelpScroll, {mHelpInput, mHelpText}}};
    // The input line's height plus 4 comes off the view before the pane copies the view's height,
    // so this order matters. A view of 200 with an input line of 20 gives 176 for both view and
    // pane. With no input line the pane simply takes the view's height.
    for (const auto& [view, parts] : views)
    {
        if (view == nullptr)
            continue;
        view->SetScrollOffset(0.0f, 0.0f);
        float viewRect[4] = {};
        view->GetRect(viewRect);
        if (parts.first != nullptr)
        {
            float inputRect[4] = {};
            parts.first->GetRect(inputRect);
            viewRect[3] -= inputRect[3] + 4.0f;
            view->SetRect(viewRect);
        }
        if (parts.second != nullptr)
        {
            float paneRect[4] = {};
            parts.second->GetRect(paneRect);
            paneRect[3] = viewRect[3];
            parts.second->SetRect(paneRect);
        }
    }
    BindInputLine(mInputText, kMsgChatTyped);
    BindInputLine(mHelpInput, kMsgHelpTyped);
    if (gChatClient != nullptr)
        gChatClient->SetChannelId(gChatClient->GetChannelLetter());

    BindSlider("chtR", &mChatSlider, "mChatSlider");
    BindSlider("hlsl", &mHelpSlider, "mHelpSlider");
    // The low byte of a colour is its opacity, as in Update, so this is black at 128 of 255.
    for (const char* id : {"chtP", "hlpP", "chtB"})
        if (auto* panel = FindWidget<WGraphic2D>(group, id, nullptr))
            panel->SetColor(0x00000080);
    mChatPanel = FindWidget<WGraphic2D>(group, "chtP", nullptr);
    mHelpPanel = FindWidget<WGraphic2D>(group, "hlpP", nullptr);
    // The results of these four lookups are dropped; they run only so that a missing arrow button
    // is logged.
    FindWidget<WGraphic2D>(group, "chtU", "upButton");
    FindWidget<WGraphic2D>(group, "hlpU", "upButton");
    FindWidget<WGraphic2D>(group, "chtD", "downButton");
    FindWidget<WGraphic2D>(group, "hlpD", "downButton");
    for (size_t tab = 0; tab < mTabButtons.size(); ++tab)
    {
        // Tab 0 is looked up as "tab1", tab 1 as "tab2" and so on; the final 0 ends the string.
        char id[5] = {'t', 'a', 'b', static_cast<char>('1' + tab), 0};
        mTabButtons[tab] = FindWidget<WControl>(group, id, nullptr);
    }
    mChatVisibleButton = FindWidget<WControl>(group, "chtV", "mChatVisibleButton");
    if (mChatVisibleButton != nullptr)
    {
        mChatVisibleButton->SetHelpText("Hide Chat", true);
        mChatVisibleButton->SetVisible(false);
    }
    mHelpButton = FindWidget<WControl>(group, "hlpV", nullptr);

    // Binding shows the first tab whatever was current.
    mCurrentTab = -1;
    mHelpTab = false;
    // With mCurrentTab at -1 the early return for an unchanged tab cannot apply, and no old button
    // is reset. During a battle SelectTab turns this 0 into the battle tab.
    SelectTab(0);
    if (mCurrentTab != 0 && mBattleId == 0)
        mCurrentTab = 0;
    // Binding empties the chat line and takes the keyboard from it, so the camera must not stay
    // held as it is while the player types.
    if (mChatVisible && gGameCamera)
        gGameCamera->SetActive(true);
    if (mChatVisible && mInputText != nullptr)
    {
        if (mInputText->IsTarget())
            WCommander::SwitchTarget(nullptr);
        mInputText->SetTextW(u"");
        OnChatTyped(u' ');
    }
    for (WControl* button : mTabButtons)
        if (button != nullptr)
            button->SetVisible(!hideTabs);
    // The panes were cleared above. If neither call below draws, the next Refresh that can draw
    // then rebuilds from the lists instead of adding a single line to an empty pane.
    mRefreshPending = true;
    ShowHelpChat(mHelpVisible);
    ShowChat(mChatVisible);
}

// The help line is optional, hence the null check. After this the field's changes reach
// ListenToMessage under the given message number.
void CChatBox::BindInputLine(WEditText* field, int message)
{
    if (field == nullptr)
        return;
    field->SetMaxLength(static_cast<int32_t>(kMaxLineLength));
    field->AddListener(this);
    field->SetValueMessage(message);
}

// Looks for the slider inside its own container, not in the whole box, since both containers use
// the same inner names. Without the container the out pointer becomes null, so no slider from an
// earlier binding is left in it.
void CChatBox::BindSlider(const char* container, WControl** outSlider, const char* assertText)
{
    auto* holder = FindWidget<WGraphic2DGroup>(mChatboxGroup, container, "Container");
    *outSlider = holder ? FindWidget<WControl>(holder, "scon", assertText) : nullptr;
    if (holder != nullptr)
    {
        if (auto* fill = FindWidget<WGraphic2D>(holder, "sfil", nullptr); fill && holder == mChatboxGroup)
            fill->SetVisible(false);
        for (const char* label : {"slab", "slla", "shla"})
            if (auto* text = FindWidget<WGraphic2D>(holder, label, nullptr))
                text->SetVisible(false);
    }
    // Old listeners go first, so binding the same slider again does not register the box twice.
    if (*outSlider != nullptr)
    {
        (*outSlider)->RemoveAllListeners();
        (*outSlider)->SetValueMessage(kMsgSliderMoved);
        (*outSlider)->AddListener(this);
    }
}

// The area that counts as hovering over the box. It starts 50 higher and is 50 taller than the
// group's graphic, so the bottom edge stays where it is. It depends on both visibility flags, so
// ShowChat and ShowHelpChat compute it again.
void CChatBox::UpdateHoverArea()
{
    float rect[4] = {};
    if (auto* graphic = mChatboxGroup ? dynamic_cast<WGraphic2D*>(mChatboxGroup->GetGroupGraphic()) : nullptr)
        graphic->GetRect(rect);
    mHoverArea[0] = rect[0];
    mHoverArea[1] = rect[1] - 50.0f;
    // Doubled to cover the help pane when both are shown: a width of 300 becomes 600, or 322 with
    // the chat alone.
    mHoverArea[2] = (mHelpVisible && mChatVisible) ? rect[2] * 2.0f : rect[2] + 22.0f;
    mHoverArea[3] = rect[3] + 50.0f;
}

// ---------------------------------------------------------------------------------------------
// Connection

void CChatBox::Connect()
{
    // A client that is already logged in moves the state straight to logged in, so StepConnection
    // neither asks for a login again nor repeats the "connected" line.
    mState = ChatState::kConnecting;
    if (gChatClient == nullptr)
    {
        gChatClient = new CChatClient(gGameSettings ? gGameSettings->mChatServerIP : "");
        gChatClient->SetIgnoreTrialSetting(gGameSettings ? &gGameSettings->mIgnoreTrialAccounts : nullptr);
    }
    else if (gChatClient->IsConnected() && gChatClient->IsLoggedIn())
        mState = ChatState::kLoggedIn;
    if (gpCurrNationRef != nullptr)
        gChatClient->SetOwnNationName(gpCurrNationRef->mName);
    // The client now holds a pointer into this box. Disconnect and the destructor take it back
    // before either side is deleted.
    gChatClient->SetLostFlag(&mLost);
    // StepConnection dials only once the timer is below zero, so the first attempt comes after
    // kRetrySeconds of frame time and not at once.
    mTimer = kRetrySeconds;
    if (auto* graphic = mChatboxGroup ? mChatboxGroup->GetGroupGraphic() : nullptr)
        graphic->SetVisible(true);
}

void CChatBox::Disconnect()
{
    if (gChatClient == nullptr)
        return;
    mBattleId = 0;
    // The widgets found at binding stay, so giving the group back binds the box again.
    mChatboxGroup = nullptr;
    // Withdrawn before the logout, so that leaving on purpose is not reported through mLost as a
    // lost connection.
    gChatClient->SetLostFlag(nullptr);
    gChatClient->Logout();
    delete gChatClient;
    gChatClient = nullptr;
}

// The id is kept even when the client is not ready; StepConnection then joins the battle's chat
// once the login succeeds.
void CChatBox::SetBattleChannel(int32_t battleId)
{
    mBattleId = battleId;
    if (battleId != 0 && gChatClient != nullptr && gChatClient->IsConnected() && gChatClient->IsLoggedIn())
        gChatClient->JoinBattleChat(battleId);
}

// Zero ends the hold that keeps SelectTab and Update on the battle tab, and a nonzero value keeps
// it. The tab on screen is not changed here.
void CChatBox::CloseBattleTab(int32_t flag)
{
    mBattleId = flag;
}

// One step per frame: connect, log in, stay, and after a loss start over with a new client. The
// caller must make sure gChatClient is not null. Update calls this after the client's own Update
// has returned, so deleting the client in the lost state does not pull it from under a running
// method.
void CChatBox::StepConnection()
{
    // A loss counts only while logged in and with the timer run out. Login sets the timer to 0 and
    // this test comes before the subtraction, so a loss is taken up two frames after login at the
    // earliest.
    if (mState == ChatState::kLoggedIn && mLost != 0 && mTimer < 0.0f)
        mState = ChatState::kLost;
    mTimer -= gFrameDeltaSeconds;
    switch (mState)
    {
    case ChatState::kConnecting:
        if (gChatClient->IsConnected())
        {
            mState = ChatState::kLoggingIn;
            // With the timer at 0 the next step goes below zero and sends the login request at
            // once; kRetrySeconds applies only between repeats.
            mTimer = 0.0f;
        }
        else if (mTimer < 0.0f)
        {
            gChatClient->Connect();
            mTimer = kRetrySeconds;
        }
        break;
    case ChatState::kLoggingIn:
        if (gChatClient->IsLoggedIn())
        {
            mState = ChatState::kLoggedIn;
            mTimer = 0.0f;
            // Connect may have run before the nation was known, so the name is given again at
            // login.
            if (gpCurrNationRef != nullptr)
                gChatClient->SetOwnNationName(gpCurrNationRef->mName);
            if (mBattleId != 0)
                gChatClient->JoinBattleChat(mBattleId);
            gChatClient->RequestSocialList(1);
            gChatClient->RequestSocialList(2);
            AddSystemText("$General.Chat.Chat Connected");
        }
        else if (mTimer < 0.0f)
        {
            gChatClient->RequestLogin();
            mTimer = kRetrySeconds;
        }
        break;
    case ChatState::kLoggedIn:
        break;
    case ChatState::kLost:
    {
        AddSystemText("$General.Chat.Chat Disconnected");
        mState = ChatState::kConnecting;
        mTimer = kRetrySeconds;
        mLost = 0;
        // Disconnect clears mChatboxGroup, so the group is kept and put back before Connect, which
        // shows its graphic. mLost is zeroed above, before the new client receives its address.
        WGraphicGroup* group = mChatboxGroup;
        Disconnect();
        mChatboxGroup = group;
        Connect();
        mState = ChatState::kConnecting;
        mTimer = kRetrySeconds;
        break;
    }
    }
}

// ---------------------------------------------------------------------------------------------
// Lines

int CChatBox::HistoryLimit() const
{
    // A setting of 0 still keeps 20 lines and one of 10000 keeps 5000; the default applies only
    // when there are no settings.
    return gGameSettings ? std::clamp(gGameSettings->mChatEntryHistory, 20, 5000) : kDefaultHistory;
}

// Moves the strings out of the message, which is destroyed on return. The new line belongs to
// AddLine from then on.
void CChatBox::AddChatMessage(std::unique_ptr<ChatMessage> message)
{
    if (!message)
        return;
    auto* line = new CChatLine;
    line->mSender = std::move(message->mSender);
    line->mChannel = message->mChannel;
    line->mText = std::move(message->mText);
    AddLine(line);
}

// Channel 'E' is one of those that skip the filters, so a system line lands in every tab but not
// in the help list.
void CChatBox::AddSystemLine(std::u16string_view text)
{
    auto* line = new CChatLine;
    line->mChannel = u'E';
    line->mText = text;
    AddLine(line);
}

void CChatBox::AddSystemText(const char* key)
{
    std::u16string text;
    gTextDatabase.Localize(key, text);
    AddSystemLine(text);
}

// Takes ownership of the line.
void CChatBox::AddLine(CChatLine* line)
{
    if (line == nullptr)
        return;
    // Raised before the line is shortened, masked or routed, so listeners are told even of a line
    // that no tab takes.
    WEventMap::TriggerEvent(kEventLineFiled, nullptr, nullptr, line->mChannel, -1);
    if (line->mText.size() > kMaxLineLength)
    {
        size_t keep = kMaxLineLength;
        // Never split a surrogate pair.
        if (line->mText[keep - 1] >= 0xD800 && line->mText[keep - 1] <= 0xDBFF)
            --keep;
        line->mText.resize(keep);
    }
    if (gGameSettings && gGameSettings->mFilterLanguage)
        MaskDirtyWords(line->mText);
    // FileLine may delete the line, so it must not be used after this call.
    FileLine(line);
}

// Routes a line by its channel: 'H' to the help list, 'B' to the battle tab alone, the rest to the
// tabs that take them. Each tab that stores the line adds one reference, while the help list adds
// none, and this must match the `counted` argument given to ReleaseLine and TrimList.
void CChatBox::FileLine(CChatLine* line)
{
    if (line->mChannel == u'H')
    {
        mHelpLines.push_back(line);
        Refresh(line, true);
        return;
    }
    bool redraw = false;
    bool taken = false;
    for (int tab = 0; tab < kChatTabCount; ++tab)
    {
        // The filters of all tabs lie in one flat array, so those of tab 2 begin at 2 *
        // kChatFiltersPerTab.
        const auto* filter = &mFilters[static_cast<size_t>(tab * kChatFiltersPerTab)];
        const auto code = static_cast<int32_t>(line->mChannel);
        const bool takes = line->mChannel == u'B'
                               ? tab == kBattleTab
                               : TakesEveryLine(line->mChannel) ||
                                     std::find(filter, filter + kChatFiltersPerTab, code) != filter + kChatFiltersPerTab;
        if (!takes)
            continue;
        auto& list = mTabs[static_cast<size_t>(tab)];
        list.push_back(line);
        ++line->mReferences;
        taken = true;
        if (tab == mCurrentTab && !mHelpTab)
            redraw = true;
        else
            TrimList(list, true); // the shown list is trimmed by its redraw, in step with its pane
    }
    if (!taken)
    {
        // Nobody keeps a pointer to it: the chat client copies what it needs before handing over.
        delete line;
        return;
    }
    // The line still exists at this point: it is the newest entry, and a trim keeps at least 21
    // and drops from the front.
    if (redraw)
        Refresh(line, false);
}

// `counted` is true for the tab lists and false for the help list, whose lines never had their
// count raised. A line held by two tabs goes from 2 to 1 on the first release and is deleted on
// the second.
void CChatBox::ReleaseLine(CChatLine* line, bool counted)
{
    if (!counted)
    {
        delete line;
        return;
    }
    if (--line->mReferences <= 0)
        delete line;
}

// The reference shows the live list, so lines added or trimmed later change what the caller sees,
// and a trim can delete lines it still points to.
const ChatLineList& CChatBox::GetTabLines(int tab) const
{
    if (tab < 0 || tab >= kChatTabCount)
        return kNoLines;
    return mTabs[static_cast<size_t>(tab)];
}

// With dropLines false only the drawn text goes. The lists stay, so the next full redraw brings
// the lines back.
void CChatBox::ClearTabs(bool dropLines)
{
    if (dropLines)
    {
        for (auto& list : mTabs)
        {
            for (CChatLine* line : list)
                ReleaseLine(line, true);
            list.clear();
        }
        for (CChatLine* line : mHelpLines)
            ReleaseLine(line, false);
        mHelpLines.clear();
    }
    if (mChatboxGroup == nullptr)
        return;
    if (mChatText != nullptr)
        mChatText->Clear();
    if (mHelpText != nullptr)
        mHelpText->Clear();
}

// Keeps one entry more than the limit and drops the oldest, which are at the front. With a limit
// of 20 and 24 entries, 21 stay and the first 3 are released.
void CChatBox::TrimList(ChatLineList& list, bool counted)
{
    const size_t keep = static_cast<size_t>(HistoryLimit()) + 1;
    if (list.size() <= keep)
        return;
    const size_t drop = list.size() - keep;
    for (size_t i = 0; i < drop; ++i)
        ReleaseLine(list[i], counted);
    list.erase(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(drop));
}

// The chat pane shows the help lines while the help tab is selected, even when `help` is false.
// The clamp turns the -1 of "no tab yet" into the first tab.
ChatLineList& CChatBox::ListFor(bool help)
{
    if (help || mHelpTab)
        return mHelpLines;
    return mTabs[static_cast<size_t>(std::clamp(mCurrentTab, 0, kChatTabCount - 1))];
}

// Given a line, it only adds that one, after taking `trimmed` lines off the top so that the pane
// stays in step with its trimmed list. A null line means clearing the pane and drawing the whole
// list; `trimmed` is then unused.
void CChatBox::DrawList(WTextLineBuffer* pane, const ChatLineList& list, const CChatLine* line,
                        size_t trimmed)
{
    std::u16string text;
    if (line != nullptr)
    {
        for (size_t i = 0; i < trimmed; ++i)
            pane->RemoveFirstLine();
        FormatLine(*line, text, true);
        pane->AddText(text.c_str(), true);
        return;
    }
    pane->Clear();
    for (const CChatLine* each : list)
    {
        FormatLine(*each, text, true);
        pane->AddText(text.c_str(), true);
    }
}

// `line` is a newly filed line to append, or null for a full redraw. `help` says that the help
// list changed; the chat pane follows in that case only if the help tab is selected.
void CChatBox::Refresh(const CChatLine* line, bool help)
{
    const WGraphic* groupGraphic = mChatboxGroup ? mChatboxGroup->GetGroupGraphic() : nullptr;
    if (mChatboxGroup == nullptr || (groupGraphic != nullptr && !groupGraphic->IsVisible()))
    {
        mRefreshPending = true;
        // The lists keep their limit while nothing is drawn; the next redraw rebuilds.
        TrimList(mHelpLines, false);
        for (auto& list : mTabs)
            TrimList(list, true);
        return;
    }
    // Lines were filed while nothing could be drawn, so adding just the newest would leave gaps.
    if (mRefreshPending)
    {
        mRefreshPending = false;
        line = nullptr;
    }
    // Pane lines taken by the lines a trim is about to drop: a text may hold line breaks.
    const auto paneLinesDropped = [&](const ChatLineList& list) {
        // Must be the same figure as in TrimList, and the count must be taken before the trim
        // deletes the lines. With a limit of 20 and 22 entries, only the first is counted: "a\nb"
        // takes two pane lines, and so does "a\nb\n". A full redraw counts nothing, because it
        // starts from a cleared pane.
        const size_t keep = static_cast<size_t>(HistoryLimit()) + 1;
        size_t count = 0;
        std::u16string text;
        for (size_t i = 0; line != nullptr && i + keep < list.size(); ++i)
        {
            FormatLine(*list[i], text, true);
            count += static_cast<size_t>(std::count(text.begin(), text.end(), u'\n'));
            if (text.empty() || text.back() != u'\n')
                ++count;
        }
        return count;
    };
    size_t helpTrimmed = 0;
    if (help)
    {
        helpTrimmed = paneLinesDropped(mHelpLines);
        TrimList(mHelpLines, false);
        if (mHelpText != nullptr && mHelpVisible)
        {
            DrawList(mHelpText, mHelpLines, line, helpTrimmed);
            PlaceSlider(mHelpSlider, mHelpText, mHelpScroll);
        }
        if (!mHelpTab)
            return;
    }
    // If this is the help list it was already trimmed above, so the count from before that trim is
    // used again; a second count would find nothing to drop.
    ChatLineList& list = ListFor(false);
    size_t trimmed = helpTrimmed;
    if (&list != &mHelpLines)
    {
        trimmed = paneLinesDropped(list);
        TrimList(list, true);
    }
    // A hidden pane is skipped although its list has been trimmed; ShowChat redraws it in full
    // when it comes back.
    if (mChatText != nullptr && mChatVisible)
    {
        DrawList(mChatText, list, line, trimmed);
        PlaceSlider(mChatSlider, mChatText, mChatScroll);
    }
}

// Fits a slider to its pane after the text has changed. The slider counts lines, and its maximum
// stands for the newest text.
void CChatBox::PlaceSlider(WControl* slider, WTextLineBuffer* pane, WScrollView* view)
{
    if (slider == nullptr || pane == nullptr)
        return;
    pane->UpdateWindow();
    // Read before the range changes. A player at the end keeps following new lines, while one who
    // has scrolled up stays put: at 10 of 19, one more line gives 10 of 20.
    const bool atEnd = slider->GetValue() >= slider->GetMaximum();
    float rect[4] = {};
    pane->GetRect(rect);
    const float lineHeight = mFont ? mFont->GetHeight() : 0.0f;
    const int visible = lineHeight > 0.0f ? static_cast<int>(rect[3] / lineHeight - 1.0f) : pane->GetLineCount();
    // A pane 200 high with lines of 16 shows 11, so 30 lines give a maximum of 19. Without a font
    // every line counts as visible and the maximum is 0.
    const int maximum = std::max(0, pane->GetLineCount() - visible);
    slider->SetRange(0, maximum);
    if (atEnd || slider->GetValue() > maximum)
        slider->SetValue(maximum);
    ApplyScroll();
    if (view != nullptr)
    {
        float viewRect[4] = {};
        view->GetRect(viewRect);
        // Puts the pane's lower end one line and 2 units above the view's: with both 176 high and
        // lines of 16, the position is 176 - 176 - 16 - 2 = -18.
        pane->SetPosition(rect[0], viewRect[3] - rect[3] - lineHeight - 2.0f);
    }
}

// The pane counts back from the newest line and the slider runs the other way, so the value is
// turned round: at 10 of 19 the pane scrolls back 9 lines. Both panes are set on each call.
void CChatBox::ApplyScroll()
{
    if (mChatSlider != nullptr && mChatText != nullptr)
        mChatText->SetScrollBackLines(mChatSlider->GetMaximum() - mChatSlider->GetValue());
    if (mHelpSlider != nullptr && mHelpText != nullptr)
        mHelpText->SetScrollBackLines(mHelpSlider->GetMaximum() - mHelpSlider->GetValue());
}

// A negative number moves towards older lines. The clamp stops at either end of the slider's
// range.
void CChatBox::MoveSlider(bool help, int lines)
{
    WControl* slider = help ? mHelpSlider : mChatSlider;
    if (slider == nullptr)
        return;
    slider->SetValue(std::clamp(slider->GetValue() + lines, slider->GetMinimum(), slider->GetMaximum()));
    ApplyScroll();
}

// ---------------------------------------------------------------------------------------------
// Tabs and visibility

void CChatBox::SelectTab(int index)
{
    // Indexes above 5 are refused even during a battle; any other, negative ones included, then
    // becomes the battle tab.
    if (index > 5)
        return;
    if (mBattleId != 0)
        index = kBattleTab;
    else if (index < 0 || index >= kChatTabCount)
        return;
    // The same tab still has work to do when the help tab covers it, since the pane must change
    // back from the help lines.
    if (index == mCurrentTab && !mHelpTab)
        return;
    // Button value 1 is the unselected state and 0 the selected one. Tabs from 4 up have no
    // button, and the -1 set while binding has none to reset.
    if (mCurrentTab >= 0 && mCurrentTab < 4 && mTabButtons[static_cast<size_t>(mCurrentTab)] != nullptr)
        mTabButtons[static_cast<size_t>(mCurrentTab)]->SetValue(1);
    mHelpTab = false;
    mCurrentTab = index;
    if (index < 4 && mTabButtons[static_cast<size_t>(index)] != nullptr)
        mTabButtons[static_cast<size_t>(index)]->SetValue(0);
    if (gChatClient == nullptr)
        return;
    // Tried in this order, and the first kind the tab has decides where typed lines go. If it has
    // none of them, the client's channel stays as it was.
    const std::pair<int, char16_t> sendChannels[] = {{0, u'1'}, {1, u'T'}, {2, u'G'}};
    for (const auto& [kind, code] : sendChannels)
    {
        if (TabHasChannel(index, kind))
        {
            gChatClient->SelectChannelById(code);
            break;
        }
    }
    Refresh(nullptr, false);
}

// mCurrentTab is left alone, so mHelpTab alone decides that the chat pane draws the help lines
// until SelectTab clears it.
void CChatBox::SelectHelpTab()
{
    mHelpTab = true;
    if (gChatClient != nullptr)
        gChatClient->SelectChannelById(u'H');
    Refresh(nullptr, true);
}

void CChatBox::ShowChat(bool visible)
{
    mChatVisible = visible;
    if (mChatPane != nullptr)
        mChatPane->SetVisible(visible);
    if (mHelpPane != nullptr)
        mHelpPane->SetVisible(visible && mHelpVisible);
    if (mChatVisibleButton != nullptr)
    {
        mChatVisibleButton->SetValue(visible ? 0 : 1);
        mChatVisibleButton->SetHelpTextByKey("$.General.Chat.Toggle Chat");
    }
    if (mChatText != nullptr)
        mChatText->SetVisible(visible);
    // While the chat was hidden its list went on growing without being drawn, so showing it needs
    // a full redraw.
    if (visible)
        Refresh(nullptr, false);
    UpdateHoverArea();
}

// The wish to see the help chat is remembered even while the whole chat is hidden; the pane
// appears only when both flags are set.
void CChatBox::ShowHelpChat(bool visible)
{
    mHelpVisible = visible;
    const bool shown = visible && mChatVisible;
    if (mChatboxGroup != nullptr)
    {
        UpdateHoverArea();
        if (mHelpPane != nullptr)
            mHelpPane->SetVisible(shown);
        if (mHelpButton != nullptr)
        {
            mHelpButton->SetValue(visible ? 0 : 1);
            mHelpButton->SetHelpTextByKey("$.General.Chat.Toggle Help Chat");
        }
    }
    // The setting has the opposite sense of `visible`. It is written only on a change, so binding,
    // which passes the current state, does not save the settings each time.
    if (gGameSettings && gGameSettings->mHideHelpChat != !visible)
    {
        gGameSettings->mHideHelpChat = !visible;
        gGameSettings->WriteUserSettings();
    }
    if (shown)
        Refresh(nullptr, true);
}

void CChatBox::SetInputColour(uint32_t colour)
{
    if (mChatboxGroup != nullptr && mInputText != nullptr)
        mInputText->GetTextBox().SetColor(colour);
}

// ---------------------------------------------------------------------------------------------
// Typing

bool CChatBox::IsTyping() const
{
    // The help line counts only while the help chat is visible, and nothing counts while the chat
    // is hidden.
    if (mChatboxGroup == nullptr || !mChatVisible)
        return false;
    if (mInputText != nullptr && mInputText->IsTarget())
        return true;
    return mHelpVisible && mHelpInput != nullptr && mHelpInput->IsTarget();
}

std::u16string CChatBox::GetInputText(bool helpLine) const
{
    const WEditText* field = helpLine ? mHelpInput : mInputText;
    if (field == nullptr)
        return {};
    const auto* text = static_cast<const char16_t*>(field->GetTextBuffer());
    return text ? std::u16string(text) : std::u16string();
}

// Works in a fixed order: move the keyboard, send what is in the line, then put in the new text.
// Setting the text first would send the new text in place of the typed one. Returns 0 without
// doing anything while the chat is hidden or no group is attached.
int CChatBox::SetInputFocus(const char16_t* text, bool focus, bool send, bool helpLine)
{
    if (mChatboxGroup == nullptr || !mChatVisible)
        return 0;
    // While the player types, the arrow keys scroll the chat and the camera holds still.
    if (gGameCamera)
        gGameCamera->SetActive(!focus);
    if (focus)
    {
        if (mInputText != nullptr)
            WCommander::SwitchTarget(mInputText);
    }
    else if (helpLine && mHelpInput != nullptr && mHelpInput->IsTarget())
        WCommander::SwitchTarget(nullptr);
    else if (mInputText != nullptr && mInputText->IsTarget())
        WCommander::SwitchTarget(nullptr);
    // A line that ParseCommand accepts is not sent as chat.
    if (send && !ParseCommand())
        SendInput(helpLine);
    return text != nullptr ? SetInputText(text, helpLine) : 0;
}

// Which line has the keyboard must be read first, because SetInputFocus may take it away. The
// result is the state afterwards, so it is false while the chat is hidden.
bool CChatBox::ToggleInput(const char16_t* text)
{
    const bool helpLine = mHelpInput != nullptr && mHelpInput->IsTarget();
    SetInputFocus(text, !IsTyping(), true, helpLine);
    return IsTyping();
}

int CChatBox::SetInputText(const char16_t* text, bool helpLine)
{
    if (mChatboxGroup == nullptr || text == nullptr)
        return 0;
    if (helpLine)
    {
        if (mHelpInput != nullptr)
            mHelpInput->SetTextW(text);
        return 1;
    }
    if (mInputText == nullptr)
        return 0;
    mInputText->SetTextW(text);
    OnChatTyped(u' ');
    return 1;
}

void CChatBox::SendInput(bool helpLine)
{
    if (mChatboxGroup == nullptr)
    {
        LogAssertFailure("mChatboxGroup != NULL", __FILE__, __LINE__);
        return;
    }
    WEditText* field = helpLine ? mHelpInput : mInputText;
    if (field == nullptr)
        return;
    std::u16string text = GetInputText(helpLine);
    if (text.empty())
        return;
    if (text.size() > 8093)
        text.resize(8093);
    // The field is emptied below whether or not the client was ready to take the line.
    if (gChatClient != nullptr && gChatClient->IsConnected() && gChatClient->IsLoggedIn())
        gChatClient->SendChatLine(text, helpLine);
    field->SetTextW(u"");
}

// ---------------------------------------------------------------------------------------------
// Frame and HUD

void CChatBox::Update()
{
    mHovered = false;
    // The line can lose the keyboard without the box (a screen opening, a click elsewhere): the
    // camera moves again then, or it would stay still until the next chat line.
    if (gGameCamera && !gGameCamera->IsActive() && !IsTyping())
        gGameCamera->SetActive(true);
    // Without a client the box is hidden until Connect shows it again. Refresh notices the hidden
    // graphic, goes on trimming the lists and leaves the drawing for later.
    if (gChatClient == nullptr || mChatboxGroup == nullptr)
    {
        if (auto* graphic = mChatboxGroup ? mChatboxGroup->GetGroupGraphic() : nullptr)
            graphic->SetVisible(false);
        return;
    }
    if (mChatPanel != nullptr && mHelpPanel != nullptr)
    {
        win32::POINT point;
        win32::GetCursorPos(&point);
        mHovered = PointInRect(static_cast<float>(point.x), static_cast<float>(point.y), mHoverArea) != 0;
        const bool typing = IsTyping();
        const bool active = mChatVisible && (mHovered || typing);
        mChatPanel->SetVisible(active);
        if (mInputText != nullptr)
            mInputText->SetVisible(active);
        if (mHelpInput != nullptr)
            mHelpInput->SetVisible(active && mHelpVisible);
        mHelpPanel->SetVisible(active && mHelpVisible);
        if (mHelpButton != nullptr)
            mHelpButton->SetVisible(active);
        // Runs each frame but returns at once when the battle tab is already shown. It also takes
        // the box back from the help tab.
        if (mBattleId != 0)
            SelectTab(kBattleTab);
        if (mHelpText != nullptr)
            mHelpText->SetVisible(mChatVisible && mHelpVisible);
        const float opacity = gGameSettings ? (active ? gGameSettings->mChatHoverOpacity : gGameSettings->mChatOpacity)
                                            : (active ? 0.5f : 0.0f);
        // White with the opacity in the low byte: 0.5 gives 127.5, cut to 127, so 0xFFFFFF7F. The
        // clamp keeps a setting outside 0 to 1 from spilling into the colour bytes.
        const uint32_t colour = 0xFFFFFF00u | static_cast<uint32_t>(std::clamp(255.0f * opacity, 0.0f, 255.0f));
        if (mChatPane != nullptr)
            mChatPane->SetColor(colour);
        if (mHelpPane != nullptr)
            mHelpPane->SetColor(colour);
        // `active` is false while the chat is hidden, so hovering alone has to bring up the button
        // that shows the chat again.
        if (mChatVisibleButton != nullptr)
            mChatVisibleButton->SetVisible(mChatVisible ? active : (mHovered || typing));
    }
    gChatClient->Update(gFrameDeltaSeconds);
    // The client's update may report a loss that ends in a new client; take it as it is now.
    if (gChatClient != nullptr)
        StepConnection();
}

// Returns 1 when the command was taken. While the chat is hidden only the HUD button works, as it
// is what brings the chat back. A null param reads as 0, which makes the scroll commands move the
// chat pane.
int CChatBox::HandleCommand(int command, void* param)
{
    if (mChatboxGroup == nullptr)
        return 0;
    const int32_t value = param ? *static_cast<const int32_t*>(param) : 0;
    if (!mChatVisible && command != kCommandHudButton)
        return 0;
    switch (command)
    {
    case kCommandScrollUp:
        MoveSlider(value == static_cast<int32_t>('help'), -3);
        return 1;
    case kCommandScrollDown:
        MoveSlider(value == static_cast<int32_t>('help'), 3);
        return 1;
    case kCommandTab:
        // The four-character codes differ only in their last character, so subtracting 'tab1'
        // gives the index: 'tab3' becomes 2.
        if (value == static_cast<int32_t>('tabH'))
            SelectHelpTab();
        else if (value >= static_cast<int32_t>('tab1') && value <= static_cast<int32_t>('tab4'))
            SelectTab(value - static_cast<int32_t>('tab1'));
        else
            return 0;
        return 1;
    case kCommandHudButton:
        if (value == static_cast<int32_t>('chat'))
            ShowChat(!mChatVisible);
        else if (value == static_cast<int32_t>('help'))
            ShowHelpChat(!mHelpVisible);
        else
            return 0;
        return 1;
    default:
        return 0;
    }
}

// Takes the two arrow keys on key down and returns false for everything else, so the caller can
// tell that the key was not used.
bool CChatBox::HandleInput(int type, int key)
{
    constexpr int kKeyUp = 30;
    constexpr int kKeyDownArrow = 31;
    if (mChatboxGroup == nullptr || !mChatVisible || type != kInputKeyDown || mChatSlider == nullptr)
        return false;
    if (key != kKeyUp && key != kKeyDownArrow)
        return false;
    const int step = mFont ? std::max(1, static_cast<int>(mFont->GetHeight())) : 1;
    MoveSlider(false, key == kKeyUp ? -step : step);
    return true;
}

// Receives the messages set up by BindInputLine and BindSlider. Both sliders send the same one,
// which works because ApplyScroll sets both panes. A typed character arrives as a 32-bit value
// behind `param` and is cut to 16 bits; a null param counts as character 0.
void CChatBox::ListenToMessage(int message, void* param)
{
    if (mChatboxGroup == nullptr)
        return;
    switch (message)
    {
    case kMsgSliderMoved:
        ApplyScroll();
        break;
    case kMsgChatTyped:
        OnChatTyped(param ? static_cast<char16_t>(*static_cast<const int32_t*>(param)) : u'\0');
        break;
    case kMsgHelpTyped:
        KeepEndVisible(mHelpInput, "hlsc");
        break;
    default:
        break;
    }
}
