/*
 * Runs the item shop: buying offers browsed from the trade server, and selling or enchanting the
 * nation's own items. One table serves the three modes, and switching the mode either requests a
 * page of offers or fills the table from the nation. A request starts a clock together with the id
 * of the message that ends the wait; until then commands go to the base class, and Update reports
 * a failed connection when the time runs out. Replies arrive in OnNetMessage, which refreshes the
 * table or starts the next wait. Offers are found by table row, own items by mFirstIndex plus the
 * row.
 */
#include "source/gameiface/CItemShopDialog.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Utils/WBytes.h"
#include "corvalib/Graphics/WTable.h"
#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Interface/WScrollView.h"
#include "corvalib/Interface/WScreenManager.h"
#include "corvalib/Interface/WSlider.h"
#include "corvalib/Interface/WSpriteButton.h"
#include "corvalib/Io/WInput.h"
#include "corvalib/Io/WInputEvent.h"
#include "corvalib/Utils/WDeltaTime.h"
#include "source/frontend/CMsgDialog.h"
#include "source/game/CGameSettings.h"
#include "source/game/CNation.h"
#include "source/game/CVeskApp.h"
#include "source/game/CVeskDomain.h"
#include "source/game/GameModeSeams.h"
#include "source/gameiface/CDomainHud.h"
#include "source/gameiface/CEnchantSelectDialog.h"
#include "source/gameiface/CItemFilterDialog.h"
#include "source/gameiface/DialogWidgets.h"
#include "source/gameiface/ItemDisplay.h"
#include "source/gametrade/CTradeConnectingScreen.h"
#include "source/gametrade/CTradeData.h"
#include "source/gametrade/TradeRecord.h"
#include "source/sharedNetwork/CDomainNetIOClient.h"
#include "source/sharedNetwork/CTextParam.h"
#include "source/sharedNetwork/CTradeNetIOClient.h"
#include "source/sharedNetwork/NationInfo.h"
#include "source/sharedNetwork/TextDatabase.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

namespace
{
constexpr uint32_t kMsgInvalidSelection = 2;
constexpr uint32_t kSellItemType = 10; // what the trade server's sell request names an item by
constexpr int32_t kTabIds[3] = {'buyT', 'selT', 'encT'};
constexpr int32_t kTabGroupIds[3] = {'buyC', 'selC', 'encC'};
constexpr const char* kActionKeys[3] = {"$Market.Buy", "$Market.Sell", "$Common.Continue"};

uint32_t PacketId(const uint8_t* packet) { return BytesReadU32(packet); }

// A resource amount as the server sent it may be any float: shown whole within the 32-bit range,
// not-a-number as 0.
std::string WholeAmount(float amount)
{
    if (std::isnan(amount))
        return "0";
    // Clamped as a double because INT32_MAX has no exact float: it would round up to 2147483648
    // and overflow in the cast. An amount of 3e9 is shown as 2147483647.
    return std::to_string(static_cast<int32_t>(std::clamp<double>(amount, INT32_MIN, INT32_MAX)));
}

bool CanRead(int32_t length, int32_t bytes) { return length >= bytes; }
} // namespace

CItemShopDialog::CItemShopDialog(CNation* nation, WGraphicGroup* hud) : WMenuScreen(hud), mNation(nation)
{
    // A login is pending only when the client is created here; a client that already exists is
    // taken over without a new login.
    if (gTradeClient == nullptr)
    {
        gTradeClient = new CTradeNetIOClient(gGameSettings != nullptr ? gGameSettings->mTradeServerIP : "");
        mLoginPending = true;
    }
    // Marks the client as this dialog's, one taken over included. The destructor ends the client
    // only while this code is still set.
    gTradeClient->SetOwnerCode(kOwnerCode);
    if (gTradeData == nullptr)
        gTradeData = new CTradeData();
    gTradeData->mLoggedIn = 0;
}

CItemShopDialog::~CItemShopDialog()
{
    if (gCDomainNetIO != nullptr)
        gCDomainNetIO->RequestExitItemShop();
    // If another owner has put its own code on the client, both the client and the trade data are
    // left to it. Otherwise the logout comes first, since it needs the client alive, and the
    // pointers are cleared for the null tests elsewhere.
    if (gTradeClient != nullptr && gTradeClient->GetOwnerCode() == kOwnerCode)
    {
        gTradeClient->LogOut();
        gTradeClient->SetOwnerCode(0);
        delete gTradeClient;
        gTradeClient = nullptr;
        delete gTradeData;
        gTradeData = nullptr;
    }
}

float CItemShopDialog::Gold() const
{
    return mNation != nullptr && mNation->GetNation() != nullptr ? mNation->GetNation()->mResources[kResGold] : 0.0f;
}

int32_t CItemShopDialog::NationLevel() const
{
    return mNation != nullptr && mNation->GetNation() != nullptr ? mNation->GetNation()->mLevel : 0;
}

void CItemShopDialog::OnScreenLoaded(ScreenData* data)
{
    WMenuScreen::OnScreenLoaded(data);
    // The running mode's nation takes the place of the one given to the constructor, which is kept
    // when the mode has none.
    if (CNation* const nation = itemdisplay::ModeNation())
        mNation = nation;
    mLevelLabel = itemdisplay::Localised("$General.Common.Level");

    auto* const sliderContainer = FindIn<WGraphicGroup>(this, 'lsld');
    WASSERT_TEXT(sliderContainer != nullptr, "sliderContainer != NULL");
    mLeftSlider = BindScrollBar(*this, 0, 'lsld', "mLeftSlider", kSliderMessage);
    mLeftSliderGroup = dynamic_cast<WGraphic2D*>(FindChildByID('lsct'));
    mLeftScrollView = dynamic_cast<WScrollView*>(FindChildByID('ltsv'));
    mLeftTable = dynamic_cast<WTable*>(FindChildByID('ltbl'));
    mPageNavGroup = dynamic_cast<WGraphic2D*>(FindChildByID('pnav'));
    mWaitingGroup = dynamic_cast<WGraphic2D*>(FindChildByID('wait'));
    mButtonMessage = dynamic_cast<WTextBox*>(FindChildByID('bmsg'));
    for (int mode = 0; mode < 3; ++mode)
    {
        mTabs[mode] = dynamic_cast<WGraphic2D*>(FindChildByID(kTabIds[mode]));
        mTabGroups[mode] = dynamic_cast<WGraphic2D*>(FindChildByID(kTabGroupIds[mode]));
    }
    mActionButton = dynamic_cast<WSpriteButton*>(FindChildByID('actb'));
    mItemName = dynamic_cast<WTextBox*>(FindChildByID('inme'));
    mItemDescription = dynamic_cast<WTextBox*>(FindChildByID('ides'));
    mItemMaterial = dynamic_cast<WTextBox*>(FindChildByID('imat'));
    mEnchantIcon = dynamic_cast<WGraphic2D*>(FindChildByID('enic'));
    WASSERT_TEXT(mLeftSliderGroup != nullptr, "mLeftSliderGroup");
    WASSERT_TEXT(mLeftScrollView != nullptr, "mLeftScrollView");
    WASSERT_TEXT(mLeftTable != nullptr, "mLeftTable");
    WASSERT_TEXT(mPageNavGroup != nullptr, "mPageNavGroup");
    WASSERT_TEXT(mWaitingGroup != nullptr, "mWaitingGroup");
    WASSERT_TEXT(mActionButton != nullptr, "mActionButton");
    if (mWaitingGroup != nullptr)
        mWaitingGroup->SetVisible(false);
    if (mNation != nullptr)
        ShowMoney();
    // Comes last because SwitchMode works on the widgets bound above. The sell list is filled from
    // the nation, so the opening view waits for no reply from the trade server.
    SwitchMode(kModeSell);
}

void CItemShopDialog::SetVisible(bool visible)
{
    WMenuScreen::SetVisible(visible);
}

void CItemShopDialog::ShowMoney()
{
    if (mNation == nullptr || mNation->GetNation() == nullptr)
        return;
    const NationInfo& record = *mNation->GetNation();
    if (auto* const gold = dynamic_cast<WTextBox*>(FindChildByID('gold')))
        gold->SetTextA(WholeAmount(record.mResources[kResGold]).c_str());
    if (auto* const shards = dynamic_cast<WTextBox*>(FindChildByID('bonu')))
        shards->SetTextA(WholeAmount(record.mResources[kResMana]).c_str());
}

// mWaitTime is both clock and flag: 0 means that nothing is awaited, any other value is the time
// waited so far. A new wait replaces the earlier one, clock and message id alike.
void CItemShopDialog::StartWaiting(uint32_t messageId)
{
    if (mWaitingGroup != nullptr)
        mWaitingGroup->SetVisible(true);
    // At least one frame's step, so that the clock runs even on a frame without time.
    mWaitTime = std::max(gFrameDeltaSeconds, 1e-6f);
    mAwaitedMessage = messageId;
}

void CItemShopDialog::BrowseFirstPage()
{
    ClearTable();
    mFirstIndex = 0;
    if (gTradeClient != nullptr)
        gTradeClient->BrowseItemShop(0, static_cast<uint16_t>(mPageSize), static_cast<uint32_t>(mFilter));
    StartWaiting(PACKET_ID_BROWSE_ITEMS);
}

void CItemShopDialog::SwitchMode(int32_t mode)
{
    // Refuses the mode already shown, which is why ChangeFilter drops the mode before calling
    // here. The range test also covers the other values kCmdCode may carry, since the mode indexes
    // the tab, group and button text arrays.
    if (mode == mMode || mode < kModeBuy || mode > kModeEnchant)
        return;
    for (int tab = 0; tab < 3; ++tab)
    {
        if (mTabs[tab] != nullptr)
            mTabs[tab]->SetSelected(false);
        if (mTabGroups[tab] != nullptr)
            mTabGroups[tab]->SetVisible(false);
    }
    if (mLeftSliderGroup != nullptr)
        mLeftSliderGroup->SetVisible(false);
    if (mPageNavGroup != nullptr)
        mPageNavGroup->SetVisible(true);
    if (mActionButton != nullptr)
    {
        mActionButton->SetEnabled(false);
        mActionButton->SetTextByKey(kActionKeys[mode]);
    }
    if (mButtonMessage != nullptr)
        mButtonMessage->SetTextA("");
    ShowDetails(nullptr);
    if (mTabs[mode] != nullptr)
        mTabs[mode]->SetSelected(true);
    if (mTabGroups[mode] != nullptr)
        mTabGroups[mode]->SetVisible(true);
    mMode = mode;
    if (mode == kModeBuy)
        BrowseFirstPage();
    else
    {
        mFirstIndex = 0;
        FillOwnList(mode == kModeSell);
        // Own items need no reply, so a wait left over from browsing is stopped; otherwise it
        // would run out and report a connection error.
        mWaitTime = 0.0f;
        if (mWaitingGroup != nullptr)
            mWaitingGroup->SetVisible(false);
    }
    // However filling the list left the button, a switch ends with it disabled, and DoAction does
    // nothing in that state.
    if (mActionButton != nullptr)
        mActionButton->SetEnabled(false);
}

bool CItemShopDialog::ModeGoesOn() const
{
    return CVeskApp::DomainModeGoesOn();
}

// Drives the trade client, the delayed login and the reply clock once per frame. Several paths
// return early, and the base class's update is skipped on that frame.
void CItemShopDialog::Update()
{
    if (gTradeClient == nullptr)
    {
        LogMessage("gTradeClient is NULL in cycle update of Trade Screen.\n");
        return;
    }
    WASSERT_TEXT(gTradeData != nullptr, "gTradeData");
    gTradeClient->Update(gFrameDeltaSeconds);
    mLoginTimer -= gFrameDeltaSeconds;
    // The login starts once the timer has run out, the client has a peer and no login result is
    // there yet. Until a peer shows up this is tried again on each frame.
    if (mLoginTimer < 0.0f && mLoginPending && gTradeClient != nullptr)
    {
        if (gTradeClient->GetPeerCount() != 0 && gTradeClient->GetLoginResultFlag() == 0)
        {
            const int32_t state = gTradeData != nullptr ? gTradeData->mRequestState : 0;
            // A login is already under way in the shared trade data, so the dialog looks again
            // after kLoginRetrySeconds instead of starting a second one.
            if (state == CTradeConnectingScreen::kStateLogin || state == CTradeConnectingScreen::kStateLogin + 1)
            {
                mLoginTimer = kLoginRetrySeconds;
                return;
            }
            if (gTradeData == nullptr)
            {
                LogMessage("Request log in to trade server (Trade screen).\n");
                return;
            }
            gTradeData->mRequestState = CTradeConnectingScreen::kStateLogin;
            // Cleared before the request runs, so a later frame does not start the login again.
            mLoginPending = false;
            if (RunTradeRequest("$Loading.Logging In", true) == kTradeRequestFailed)
            {
                Tell("$Error.Connection Error", "$Error.Cannot Connect", "$Common.OK");
                // The mode may have ended while the message was shown, so the cancel is sent only
                // if it still goes on.
                if (ModeGoesOn())
                    HandleCommand(kCmdCancel, nullptr);
                return;
            }
        }
        else if (gTradeClient->GetPeerCount() == 0)
            LogMessage("Trade Connection not established yet.\n");
    }
    if (mWaitTime != 0.0f)
    {
        mWaitTime += gFrameDeltaSeconds;
        if (mWaitTime >= kWaitSeconds)
        {
            // Reset before the message is shown, so that the same wait is not reported twice.
            mWaitTime = 0.0f;
            mAwaitedMessage = 0;
            Tell("$Error.Connection Error", "$Error.Cannot Connect", "$Common.OK");
            if (ModeGoesOn())
            {
                ReportToSuper(kCmdCancel);
                return;
            }
        }
    }
    WMenuScreen::Update();
}

// Gives -1 for a missing table, for no selection and for a row outside the table, so callers need
// one test. The row counts within the page shown, not within the whole list.
int32_t CItemShopDialog::SelectedRow() const
{
    int column = -1;
    int row = -1;
    if (mLeftTable == nullptr || !mLeftTable->GetSelection(&column, &row))
        return -1;
    return row >= 0 && row < TableRowCount(*mLeftTable) ? row : -1;
}

int CItemShopDialog::HandleCommand(int command, void* ioParam)
{
    // While a reply is awaited, no purchase, page turn or change of mode can start. Cancel is not
    // affected, as it goes to the base class in either case.
    if (mWaitTime != 0.0f)
        return WMenuScreen::HandleCommand(command, ioParam);
    switch (command)
    {
    case WTable::kCmdSelectionChanged:
    {
        const auto* const selection = static_cast<const WTableSelection*>(ioParam);
        const int32_t row = selection != nullptr ? selection->mRow : -1;
        // Without a valid row the command is treated as an activation: DoAction then reads the
        // table's own selection and tells the player if there is none.
        if (mLeftTable == nullptr || row < 0 || row >= TableRowCount(*mLeftTable))
            return HandleCommand(WTable::kCmdActivated, ioParam);
        if (mMode == kModeBuy)
            SelectBuyRow(row);
        else if (mMode == kModeSell)
            SelectSellRow(row);
        else if (mMode == kModeEnchant)
            EnableAction();
        mLeftTable->ScrollToSelection(mLeftScrollView);
        if (mLeftSlider != nullptr && mLeftScrollView != nullptr)
            mLeftSlider->SetValue(static_cast<int32_t>(-mLeftScrollView->GetScrollOffsetY()));
        return 1;
    }
    case WTable::kCmdActivated:
    {
        // Activating a row asks for confirmation before buying or selling. An accept without a
        // parameter, or with a value other than 1, goes ahead without the question.
        int32_t askFirst = 1;
        return HandleCommand(kCmdAccept, &askFirst);
    }
    case kCmdAccept:
        DoAction(ioParam != nullptr && *static_cast<const int32_t*>(ioParam) == 1);
        return 1;
    case kCmdCode:
    {
        // One command carries the enchant code, the filter code or a mode number. A missing
        // parameter becomes -1, which SwitchMode ignores.
        const int32_t value = ioParam != nullptr ? *static_cast<const int32_t*>(ioParam) : -1;
        if (static_cast<uint32_t>(value) == kCodeEnchant)
            OpenEnchantSelect();
        else if (static_cast<uint32_t>(value) == kCodeFilter)
            ChangeFilter();
        else
            SwitchMode(value);
        return 1;
    }
    case kCmdPageBack:
    case kCmdPageOn:
        if (ioParam == nullptr)
            return 1;
        TurnPage(command, *static_cast<const int32_t*>(ioParam));
        return 1;
    case kCmdScrollUp:
    case kCmdScrollDown:
        ScrollBy(command == kCmdScrollUp ? -mRowHeight : mRowHeight);
        SyncScroll();
        return 1;
    default:
        return WMenuScreen::HandleCommand(command, ioParam);
    }
}

// A parameter of 1 jumps to the first or last page, any other value moves by one page. With 45
// items and pages of 10 the last page starts at (45 - 1) / 10 * 10 = 40; with 40 items it starts
// at 30, not at an empty page. The step forward has no upper bound here, but in buy mode a reply
// whose total lies below the start goes back to the first page.
void CItemShopDialog::TurnPage(int command, int32_t parameter)
{
    if (command == kCmdPageBack)
        mFirstIndex = parameter == 1 ? 0 : std::max(0, mFirstIndex - mPageSize);
    else if (parameter == 1)
        mFirstIndex = mTotalCount > 0 ? (mTotalCount - 1) / mPageSize * mPageSize : 0;
    else
        mFirstIndex += mPageSize;
    if (mMode == kModeBuy)
    {
        if (gTradeClient != nullptr)
            gTradeClient->BrowseItemShop(static_cast<uint16_t>(mFirstIndex), static_cast<uint16_t>(mPageSize),
                                         static_cast<uint32_t>(mFilter));
        StartWaiting(PACKET_ID_BROWSE_ITEMS);
    }
    else
        FillOwnList(mMode == kModeSell);
}

// Carries out the current mode's action on the selected row. Buying and selling may ask first,
// then send a request and start a wait; enchanting opens its dialog through kCmdCode.
void CItemShopDialog::DoAction(bool askFirst)
{
    const int32_t row = SelectedRow();
    if (row < 0)
    {
        Tell("$Market.Invalid Item", "$Market.Invalid Selection", "$Common.OK");
        return;
    }
    if (mActionButton == nullptr || !mActionButton->IsEnabled())
        return;
    // Disabled before anything is asked or sent, so a second accept is turned away by the test
    // above and cannot repeat the deal.
    mActionButton->SetEnabled(false);
    if (mMode == kModeBuy)
    {
        if (static_cast<size_t>(row) >= mOffers.size())
            return;
        // A copy, so that the purchase does not depend on mOffers staying the same while the
        // question is open.
        const Offer offer = mOffers[static_cast<size_t>(row)];
        if (askFirst)
        {
            std::u16string body;
            gTextDatabase.LocalizeWithParams("$.Gui.Market.Buy Item Prompt", body,
                                             {CTextParam("item", CParamValue(std::u16string_view(offer.mText.mName))),
                                              CTextParam("gold", CParamValue::FromUnsigned(offer.mPrice))});
            if (Ask(itemdisplay::Localised("$.Gui.Market.Buy Item"), body, itemdisplay::Localised("$.Gui.Market.Buy"),
                    itemdisplay::Localised("$.Gui.Common.Cancel")) != kCmdAccept)
                return;
        }
        if (gTradeClient != nullptr)
            gTradeClient->BuyItem(offer.mId);
        StartWaiting(PACKET_ID_BUY_ITEM);
        // The price comes off the local record before any reply, so the gold shown drops at once.
        // A later resources message draws the amount again from the record.
        if (mNation != nullptr && mNation->GetNation() != nullptr)
            mNation->GetNation()->mResources[kResGold] -= static_cast<float>(offer.mPrice);
        ShowMoney();
        return;
    }
    if (mMode == kModeSell)
    {
        // Own items are paged locally: with the page starting at 20, row 3 is item 23.
        const NationItem* const item = OwnItemAt(mFirstIndex + row);
        if (item == nullptr)
            return;
        // Taken out before the question, and the item pointer is not used after the answer,
        // because a list message may rebuild the own items in between.
        const uint32_t itemId = item->itemId;
        if (askFirst)
        {
            std::u16string body;
            gTextDatabase.LocalizeWithParams("$Gui.Market.Sell Item Prompt", body,
                                             {CTextParam("item", CParamValue(std::u16string_view(item->text.mName))),
                                              CTextParam("gold", CParamValue::FromInt(SellPrice(*item)))});
            if (Ask(itemdisplay::Localised("$Gui.Market.Sell Item"), body, itemdisplay::Localised("$Gui.Market.Sell"),
                    itemdisplay::Localised("$Gui.Common.Cancel")) != kCmdAccept)
                return;
        }
        // A sale is finished by the item lists, not by a result message: the wait ends with the
        // armour list, whose last part refills the own items.
        StartWaiting(kTradeArmorList);
        TradeRecord record;
        record.mOffered[0] = {itemId, kSellItemType, 1};
        if (gTradeClient != nullptr)
            gTradeClient->SubmitTrade(record, 3);
        return;
    }
    if (mMode == kModeEnchant)
    {
        uint32_t code = kCodeEnchant;
        HandleCommand(kCmdCode, &code);
    }
}

void CItemShopDialog::OpenEnchantSelect()
{
    if (mMode != kModeEnchant)
        return;
    // Nothing opens without a selected item or outside a domain mode, since the dialog is shown on
    // that mode's HUD.
    const int32_t row = SelectedRow();
    const NationItem* const item = row >= 0 ? OwnItemAt(mFirstIndex + row) : nullptr;
    auto* const mode = CVeskDomain::Current();
    auto* const hud = mode != nullptr ? dynamic_cast<CDomainHud*>(mode->GetHud()) : nullptr;
    if (item == nullptr || hud == nullptr)
        return;
    auto* const dialog = new CEnchantSelectDialog(nullptr, *item);
    if (LoadDialog(dialog, CEnchantSelectDialog::kLayout) != nullptr)
        hud->ShowDialog(dialog, false);
}

// The modal result is the mask itself: the filter dialog reports the edited mask, or the given one
// on cancel. Without a screen manager the given mask comes back too, so the caller has no failure
// to handle.
int32_t CItemShopDialog::RunFilter(int32_t mask)
{
    auto* const mode = dynamic_cast<CVeskGame*>(gVeskGame);
    WScreenManager* const manager = mode != nullptr ? mode->GetScreenManager() : nullptr;
    if (manager == nullptr)
        return mask;
    return manager->ShowModal(CItemFilterDialog::kLayout, new CItemFilterDialog(nullptr, mask), kNoScreenID);
}

void CItemShopDialog::ChangeFilter()
{
    const int32_t mask = RunFilter(mFilter);
    // The run may have ended the mode (and with it this dialog's world): touch nothing then.
    if (!ModeGoesOn())
        return;
    mFilter = mask;
    mFirstIndex = 0;
    BuildOwnItems();
    const int32_t previous = mMode;
    // SwitchMode ignores the mode already active, so it is dropped first; switching back then
    // reloads the tab with the new filter from the first page.
    mMode = kModeNone;
    SwitchMode(previous);
}

void CItemShopDialog::ScrollBy(int32_t delta)
{
    if (mLeftSlider != nullptr)
        NudgeScrollBar(*mLeftSlider, delta);
}

// The slider holds the position and the view follows with the opposite sign, a value of 120 giving
// an offset of -120. ScrollBy moves just the slider, so its callers call this right after it.
void CItemShopDialog::SyncScroll()
{
    if (mLeftScrollView != nullptr && mLeftSlider != nullptr)
        mLeftScrollView->SetScrollOffset(0.0f, -static_cast<float>(mLeftSlider->GetValue()));
}

void CItemShopDialog::ListenToMessage(int message, void* ioParam)
{
    if (message == kSliderMessage)
        SyncScroll();
    (void)ioParam;
}

int CItemShopDialog::HandleInputEvent(int type, WInputEventData data)
{
    if (type == kInputWheel && mLeftScrollView != nullptr && gInputHandler != nullptr)
    {
        float rect[4] = {};
        mLeftScrollView->GetScreenRect(rect);
        // The wheel is taken only while the mouse is over the list; elsewhere the event goes on to
        // the base class.
        if (PointInRect(gInputHandler->GetMouseX(), gInputHandler->GetMouseY(), rect) != 0)
        {
            // A positive wheel code moves the list up: code 1 with a row height of 40 changes the
            // slider by -40.
            ScrollBy(-data.mCode * mRowHeight);
            SyncScroll();
            return 1;
        }
    }
    return WMenuScreen::HandleInputEvent(type, data);
}

bool CItemShopDialog::IsLastPart(const uint8_t* packet, int32_t length) const
{
    // Byte 4 holds the part's number from 0 and byte 5 the number of parts, so 0 and 1 mark a list
    // sent in one piece. A packet too short for both bytes does not count as a last part.
    return length >= 6 && packet[4] + 1 == packet[5];
}

void CItemShopDialog::OnNetMessage(const uint8_t* packet, int32_t length, int32_t source)
{
    if (IsCleared() || length < 4 || (source != kNetSourceDomain && source != kNetSourceTrade))
        return;
    const uint32_t id = PacketId(packet);
    // The wait is ended before the message is handled, because several cases below start the next
    // one; in the other order that new wait would be wiped out.
    if (mAwaitedMessage != 0 && id == mAwaitedMessage)
    {
        if (mWaitingGroup != nullptr)
            mWaitingGroup->SetVisible(false);
        mWaitTime = 0.0f;
        mAwaitedMessage = 0;
    }
    switch (id)
    {
    case kMsgInvalidSelection:
        Tell("$Error.Error", "$Market.Invalid Selection", "$Common.OK");
        break;
    case DomainMsg::kResources:
        ShowMoney();
        break;
    case kTradeWeaponList:
        // An unfinished weapon list waits for its next part, a finished one for the armour list.
        // Each part restarts the clock, so the time limit covers the gap between messages and not
        // the whole transfer.
        StartWaiting(IsLastPart(packet, length) ? kTradeArmorList : kTradeWeaponList);
        break;
    case kTradeArmorList:
        if (!IsLastPart(packet, length))
        {
            StartWaiting(kTradeArmorList);
            break;
        }
        // The armour list is the last one awaited, so the own items are rebuilt once, after its
        // final part.
        RefillOwnAfterLists();
        break;
    case PACKET_ID_BUY_ITEM:
        HandlePurchaseResult(packet, length);
        break;
    case PACKET_ID_BROWSE_ITEMS:
        // Offers are taken from the trade server alone, while the other cases accept either
        // source.
        if (source == kNetSourceTrade)
            HandleBrowseReply(packet, length);
        break;
    default:
        break;
    }
}

// Rebuilds the own items in each mode, but fills the table only where they are shown, so a page of
// offers is not overwritten. The scroll position is kept within the new range: 300 with a new
// maximum of 240 becomes 240.
void CItemShopDialog::RefillOwnAfterLists()
{
    BuildOwnItems();
    if (mMode != kModeSell && mMode != kModeEnchant)
        return;
    const int32_t kept = mLeftSlider != nullptr ? mLeftSlider->GetValue() : 0;
    FillOwnList(mMode == kModeSell);
    if (mLeftSlider != nullptr)
        mLeftSlider->SetValue(std::clamp(kept, mLeftSlider->GetMinimum(), mLeftSlider->GetMaximum()));
    SyncScroll();
}

void CItemShopDialog::HandlePurchaseResult(const uint8_t* packet, int32_t length)
{
    // Eight bytes are needed: four for the message id and four for the result code.
    if (!CanRead(length, 8))
    {
        LogMessage("Item shop: purchase result of %d bytes refused\n", length);
        return;
    }
    switch (BytesReadU32(packet + 4))
    {
    // After a purchase the same page is requested again, with its start index and filter
    // unchanged. In enchant mode the result is followed by a wait for the item lists, beginning
    // with the weapons.
    case 0:
        if (mMode == kModeBuy)
        {
            if (gTradeClient != nullptr)
                gTradeClient->BrowseItemShop(static_cast<uint16_t>(mFirstIndex), static_cast<uint16_t>(mPageSize),
                                             static_cast<uint32_t>(mFilter));
            StartWaiting(PACKET_ID_BROWSE_ITEMS);
        }
        else if (mMode == kModeEnchant)
            StartWaiting(kTradeWeaponList);
        break;
    case 1:
        // The last argument turns the key lookup off, so these strings are shown as they stand.
        Tell("INSUFFICIENT FUNDS", "You do not have the necessary resources to complete the transaction", "OK",
             false);
        break;
    case 2:
        Tell("$Market.Insufficient Funds", "$Market.Insufficient Funds Details", "$Common.OK");
        break;
    default:
        break;
    }
}

void CItemShopDialog::HandleBrowseReply(const uint8_t* packet, int32_t length)
{
    // The header has to be complete before the count and the total are read from it.
    if (!CanRead(length, kOfferHeaderSize))
    {
        LogMessage("Item shop: browse reply of %d bytes refused\n", length);
        return;
    }
    const uint32_t count = BytesReadU32(packet + 4);
    const uint32_t total = BytesReadU32(packet + 8);
    // Refuses a count that needs more bytes than the packet has left. The product is taken in 64
    // bits, since in 32 bits a huge count could wrap to a small size and pass. With a total of 0
    // the entries are not read, so the count does not matter.
    if (total > 0 && static_cast<uint64_t>(count) * kOfferEntrySize > static_cast<uint64_t>(length - kOfferHeaderSize))
    {
        LogMessage("Item shop: browse reply of %u entries in %d bytes refused\n", count, length);
        return;
    }
    // Limited to the signed range because TurnPage calculates with it as an int32_t.
    mTotalCount = static_cast<int32_t>(std::min<uint32_t>(total, INT32_MAX));
    // The list has become shorter than the page's start. Asking again from 0 cannot repeat this
    // without end, since 0 is not above any total.
    if (mFirstIndex > mTotalCount)
    {
        LogMessage("Browse Item Shop Failed: Start > Total");
        BrowseFirstPage();
        return;
    }
    if (total > 0)
    {
        ReceiveOffers(count, packet + kOfferHeaderSize);
        FillOfferList();
        return;
    }
    LogMessage("Browse Item Shop 0 items");
    // Table and offers are emptied together, because DoAction uses the row as an index into
    // mOffers.
    ClearTable();
    mOffers.clear();
    if (auto* const text = FindIn<WTextBox>(mPageNavGroup, 'cptx'))
    {
        std::u16string line;
        gTextDatabase.LocalizeWithParams("$General.Common.Num of Num", line,
                                         {CTextParam("number1", CParamValue::FromUnsigned(0)),
                                          CTextParam("number2", CParamValue::FromUnsigned(0))});
        text->SetTextW(line.c_str());
    }
}

// Returns the code of the button chosen. Callers compare it with kCmdAccept, so any other result
// counts as a refusal.
int32_t CItemShopDialog::Ask(const std::u16string& subject, const std::u16string& body, const std::u16string& yes,
                             const std::u16string& no)
{
    CMsgDialog dialog;
    return dialog.ShowWide(subject.c_str(), body.c_str(), yes.c_str(), kCmdAccept, no.c_str(), kCmdCancel);
}

// Shows a message with one button. With lookUp the three strings are text keys, without it they
// are the text itself.
void CItemShopDialog::Tell(const char* subject, const char* body, const char* button, bool lookUp)
{
    CMsgDialog dialog;
    if (lookUp)
    {
        dialog.Show(subject, body, button, kCmdAccept);
        return;
    }
    // Widens each char to one UTF-16 unit, which is right for ASCII text but would not decode
    // multi-byte UTF-8.
    const auto wide = [](const char* text) { return std::u16string(text, text + std::char_traits<char>::length(text)); };
    dialog.ShowWide(wide(subject).c_str(), wide(body).c_str(), wide(button).c_str(), kCmdAccept);
}
