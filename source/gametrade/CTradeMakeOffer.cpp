/*
 * Lets the player answer one trade of the browse list with an offer of his own. Loading copies
 * that trade out of gTradeData, puts its id into the record being composed, draws its items on
 * four fixed buttons and blanks the player's own slots. Commands come through HandleCommand, item
 * and send clicks end in OnButton, and Send runs the request and reports back to the parent
 * screen. mBusy is set while the request runs, and commands are swallowed meanwhile.
 */
#include "source/gametrade/CTradeMakeOffer.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Interface/WSpriteButton.h"
#include "source/gametrade/CTradeConnectingScreen.h"
#include "source/gametrade/CTradeData.h"
#include "source/gametrade/CTradeScreen.h"

#include <string>

namespace
{
// The last id, 'sobt', is also spelled out in OnButton, so the two must change together.
constexpr CTradeComposePage::Ids kIds = {
    {'o1it', 'o2it'}, {'aibt', 'abid'}, {'sibt', 'subi'}, {'am1l', 'am1d'}, {'am2l', 'am2d'}, 'sobt'};
} // namespace

CTradeMakeOffer::CTradeMakeOffer(WGraphicGroup* superGroup) : CTradeComposePage(superGroup, kIds) {}

void CTradeMakeOffer::OnScreenLoaded(ScreenData* data)
{
    // The index is the row number that CTradeScreen::OpenPage stores before it creates this page,
    // not a trade's id. If either check fails, mChosenTrade keeps what it held and the setup below
    // still runs.
    if (gTradeData == nullptr)
        WASSERT_TEXT(false, "gTradeData");
    else if (gTradeData->GetTradeData() >= gTradeData->mTradesAvailableList.size())
        WASSERT_TEXT(false, "(int)gTradeData->GetTradeData() < gTradeData->mTradesAvailableList.size()");
    else
        mChosenTrade = gTradeData->mTradesAvailableList[gTradeData->GetTradeData()];
    // The composed record carries the chosen trade's id, which ties the offer to that trade.
    mTrade.GetRecord().mId = mChosenTrade.GetRecord().mId;
    ShowChosenTrade();
    SetUpComposing();
    for (int32_t slot = 0; slot < 2; ++slot)
    {
        SetTradeTextKey(m_ItemNameLabel[slot], nullptr);
        SetTradeNumber(m_ItemQtyLabel[slot], 0);
        ShowTradeItemButton(mSlotButtons[slot], "");
    }
    EnableSend(false);
    ShowResourceCaptions();
    CTradeBase::OnScreenLoaded(data);
    RefreshItemSlots();
    FillTable();
    mBusy = false;
}

// Walks two slots on two sides. A button takes its id first and is then blanked, so a slot beyond
// the trade's item count stays empty: with one offered item, slot 1 stops at 1 >= 1.
void CTradeMakeOffer::ShowChosenTrade()
{
    const TradeRecord& record = mChosenTrade.GetRecord();
    for (int32_t slot = 0; slot < 2; ++slot)
    {
        for (const bool offered : {true, false})
        {
            const int32_t id = offered ? (slot == 0 ? 't1it' : 't2it') : (slot == 0 ? 'r1it' : 'r2it');
            auto* button = FindTradeWidget<WSpriteButton>(this, id, offered ? "tradeItemSprtBtn" : "buyoutItemSprtBtn");
            if (button == nullptr)
                continue;
            // The buttons carry the side and slot, as in the browser's rows.
            const auto buttonId = static_cast<int32_t>(CTradeScreen::ItemButtonId(
                offered ? CTradeScreen::kOfferedPrefix : CTradeScreen::kWantedPrefix, 0, slot));
            button->SetID(buttonId);
            button->SetCommand(kCmdAccept);
            // The same packed id serves as the command's parameter, from which OnButton reads side
            // and slot. The row part is 0 because just one trade is shown.
            button->SetCommandParam(buttonId);
            const int32_t shown = offered ? mChosenTrade.CountOfferedItems() : mChosenTrade.CountWantedItems();
            const TradeItem& item = offered ? record.mOffered[slot] : record.mWanted[slot];
            ShowTradeItemButton(button, "");
            if (slot >= shown)
                continue;
            ShowTradeItemButton(button, offered ? mChosenTrade.GetOfferedIcon(slot) : mChosenTrade.GetWantedIcon(slot));
            button->SetTextA(std::to_string(item.mCount).c_str());
            button->SetEnabled(true);
        }
    }
}

void CTradeMakeOffer::FillTable()
{
    FillComposingTable(true, false, TradeCardTable::CellCount::Unbound, false, false);
}

bool CTradeMakeOffer::OnButton(int32_t id)
{
    const uint32_t prefix = static_cast<uint32_t>(id) >> 16;
    const TradeRecord& chosen = mChosenTrade.GetRecord();
    if (prefix == CTradeScreen::kOfferedPrefix || prefix == CTradeScreen::kWantedPrefix)
    {
        // Any nonzero low byte counts as slot 1, which keeps the index within the two items.
        const int32_t slot = (id & 0xFF) != 0 ? 1 : 0;
        ShowItemCard(prefix == CTradeScreen::kOfferedPrefix ? chosen.mOffered[slot] : chosen.mWanted[slot]);
        return true;
    }
    if (prefix == CTradeScreen::kOfferPrefix || prefix == CTradeScreen::kCancelPrefix ||
        prefix == CTradeScreen::kNotePrefix)
    {
        UpdateCardDataPanel();
        return true;
    }
    if (id == 'sobt')
    {
        Send();
        return true;
    }
    return false;
}

// The kind and state of the request travel in gTradeData, so both are set before RunTradeRequest.
// A result that is neither failed nor done shows no message but still returns to the browser.
void CTradeMakeOffer::Send()
{
    if (gTradeData == nullptr || !mTrade.StoreAsCurrentTrade(false))
    {
        ShowMessage("$Market.Trade Fail", "$Market.Trade Fail Details");
        return;
    }
    gTradeData->mRequestType = 1;
    gTradeData->mRequestState = CTradeConnectingScreen::kStateSubmit;
    mBusy = true;
    LogMessage("Sending trade offer to server (Make Offer screen).\n");
    const int32_t result = RunTradeRequest("$Market.Submitting Offer", true);
    if (result == kTradeRequestFailed)
    {
        ShowConnectionError();
        // Cleared before the leave command, which HandleCommand would otherwise swallow.
        mBusy = false;
        HandleCommand(kCmdLeave, nullptr);
        return;
    }
    if (result == kTradeRequestDone)
    {
        ShowMessage("$Market.Success", "$Market.Offer Submit");
        // Makes the browser fetch the card list and search again when it is shown next.
        gTradeCardsChanged = true;
    }
    mBusy = false;
    ReportToSuper(0);
}

int CTradeMakeOffer::HandleCommand(int command, void* ioParam)
{
    if (mBusy)
        return 1;
    switch (command)
    {
    case kCmdCancel: ReportToSuper(0); return 1;
    case kCmdPageCode:
        LeaveForTradePage(*this, ioParam);
        return 1;
    case kCmdToggle:
    {
        // The base applies the toggle first; the slots and the table are then redrawn from the new
        // state.
        const int handled = CTradeComposePage::HandleCommand(command, ioParam);
        RefreshItemSlots();
        FillTable();
        return handled;
    }
    default: return CTradeComposePage::HandleCommand(command, ioParam);
    }
}
