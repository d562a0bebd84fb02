/*
 * Runs the price step of a new trade on a copy of the current trade that the add-trade page
 * stored. Loading copies that trade into mTrade, shows its offered items, then refreshes the
 * wanted slots and the card table. Send posts the trade and closes the page with a command that
 * depends on the outcome. Cancelling goes through Back, which stores the trade again so that the
 * add-trade page can reload it.
 */
#include "source/gametrade/CTradeAddBuyout.h"

#include "corvalib/Interface/WSpriteButton.h"
#include "source/gametrade/CTradeData.h"

namespace
{
// The composing slots are the wanted items here, so they use 'byo1' and 'byo2'; 'trd1' and 'trd2'
// are the offered items' buttons, which on the add-trade page are the composing slots themselves.
constexpr CTradeComposePage::Ids kIds = {
    {'byo1', 'byo2'}, {'ad1t', 'ad2t'}, {'sb1t', 'sb2t'}, {'it1l', 'it2l'}, {'am1d', 'am2d'}, 'sdbt'};
constexpr int32_t kTradeItemIds[2] = {'trd1', 'trd2'};
constexpr int32_t kAcceptOffersId = 'aofc';
} // namespace

CTradeAddBuyout::CTradeAddBuyout(WGraphicGroup* superGroup) : CTradeComposePage(superGroup, kIds) {}

void CTradeAddBuyout::OnScreenLoaded(ScreenData* data)
{
    if (gTradeData != nullptr)
        mTrade = CTradeEntry(gTradeData->mCurrentTrade);
    SetUpComposing();
    EnableSend(mTrade.CountOfferedItems() > 0);
    m_AcceptOffersButton = FindTradeWidget<WGraphic2D>(this, kAcceptOffersId, "m_AcceptOffersButton");
    if (m_AcceptOffersButton != nullptr)
        m_AcceptOffersButton->SetSelected(mTrade.GetRecord().mAcceptOffers);
    for (int32_t slot = 0; slot < 2; ++slot)
    {
        SetTradeTextKey(m_ItemNameLabel[slot], nullptr);
        SetTradeTextKey(m_ItemQtyLabel[slot], nullptr);
        m_TradeItemButton[slot] = FindTradeWidget<WSpriteButton>(this, kTradeItemIds[slot], "m_TradeItemButton[i]");
        const TradeItem& offered = mTrade.GetRecord().mOffered[slot];
        ShowTradeItemButton(m_TradeItemButton[slot], offered.mCount != 0 ? mTrade.GetOfferedIcon(slot) : "");
        if (offered.mCount != 0 && m_TradeItemButton[slot] != nullptr)
            m_TradeItemButton[slot]->SetTextA(std::to_string(offered.mCount).c_str());
    }
    SetUpNote();
    CTradeBase::OnScreenLoaded(data);
    RefreshItemSlots();
    FillTable();
    // Cleared last, because HandleCommand swallows every command while this is set.
    mBusy = false;
}

void CTradeAddBuyout::FillTable()
{
    FillComposingTable(false, true, TradeCardTable::CellCount::Free, true, true);
}

bool CTradeAddBuyout::OnButton(int32_t id)
{
    switch (id)
    {
    case 'sdbt': Send(); return true;
    case 'anbi': EditNote(); return true;
    case 'trd1':
    case 'trd2': SelectSlotItem(mTrade.GetRecord().mOffered[id == 'trd1' ? 0 : 1]); return true;
    default: return false;
    }
}

void CTradeAddBuyout::Send()
{
    switch (PostTrade("Sending trade to server (Add Buyout screen).\n"))
    {
    case PostOutcome::Refused: return;
    case PostOutcome::Posted:
        if (RequestCardList(false))
        {
            // Tells CTradeAddTrade::SetVisible to request the cards again and refill its table
            // when that page reappears.
            gTradeCardsChanged = true;
            // Must come before HandleCommand, which would otherwise drop the cancel and leave the
            // page open.
            mBusy = false;
            HandleCommand(kCmdCancel, nullptr);
            return;
        }
        ShowConnectionError();
        mBusy = false;
        // The trade was posted but the card list request failed. This command skips Back, and the
        // add-trade page passes it on to its own superior.
        HandleCommand(kCmdLeave, nullptr);
        return;
    case PostOutcome::Failed:
        mBusy = false;
        HandleCommand(kCmdCancel, nullptr);
        return;
    case PostOutcome::Other: mBusy = false; return;
    }
}

void CTradeAddBuyout::Back()
{
    // Both wanted slots are emptied before storing, so the add-trade page gets back the offer
    // without a price.
    mTrade.ClearWantedSlot(0);
    mTrade.ClearWantedSlot(1);
    mTrade.StoreAsCurrentTrade(true);
}

int CTradeAddBuyout::HandleCommand(int command, void* ioParam)
{
    if (mBusy)
        return 1;
    if (command == kCmdCancel)
        Back();
    else if (command == kCmdToggle && ioParam != nullptr && *static_cast<const int32_t*>(ioParam) == kAcceptOffersId)
    {
        TradeRecord& record = mTrade.GetRecord();
        record.mAcceptOffers = !record.mAcceptOffers;
        if (m_AcceptOffersButton != nullptr)
            m_AcceptOffersButton->SetSelected(record.mAcceptOffers);
        return 1;
    }
    return CTradeComposePage::HandleCommand(command, ioParam);
}
