/*
 * Lets the player compose an offer and either post it from here or carry it to the add-buyout
 * page. The two pages exchange the trade through gTradeData's current trade: OpenAddBuyout stores
 * it, and SetVisible reads it back when this page reappears after a cancel. The result left in the
 * hud decides whether this page resumes or passes the command on to its superior. HandleCommand
 * ignores everything while mBusy is set.
 */
#include "source/gametrade/CTradeAddTrade.h"

#include "corvalib/Debug/WLog.h"
#include "source/gameiface/CDomainHud.h"
#include "source/gametrade/CTradeAddBuyout.h"
#include "source/gametrade/CTradeData.h"

namespace
{
constexpr CTradeComposePage::Ids kIds = {
    {'trd1', 'trd2'}, {'ad1t', 'ad2t'}, {'sb1t', 'sb2t'}, {'it1l', 'it2l'}, {'am1d', 'am2d'}, 'sdbt'};
} // namespace

CTradeAddTrade::CTradeAddTrade(WGraphicGroup* superGroup) : CTradeComposePage(superGroup, kIds) {}

void CTradeAddTrade::OnScreenLoaded(ScreenData* data)
{
    SetUpComposing();
    // Sending starts disabled; unlike the add-buyout page, this one does not take over an offer
    // when it loads.
    EnableSend(false);
    SetUpNote();
    CTradeBase::OnScreenLoaded(data);
    RefreshItemSlots();
    FillTable();
    mBusy = false;
}

void CTradeAddTrade::FillTable()
{
    FillComposingTable(true, false, TradeCardTable::CellCount::Unbound, false, true);
}

// Each slot refresh also redraws the note, so a trade reloaded in SetVisible shows its own note.
void CTradeAddTrade::RefreshItemSlots()
{
    CTradeComposePage::RefreshItemSlots();
    ShowNote();
}

void CTradeAddTrade::SetVisible(bool visible)
{
    CTradeComposePage::SetVisible(visible);
    auto* hud = dynamic_cast<CDomainHud*>(GetSuperCommander());
    // Hiding returns here with mBelowPricePage still set, so the flag lasts until the page is
    // shown again.
    if (!visible || !mBelowPricePage || hud == nullptr)
        return;
    mBelowPricePage = false;
    const int32_t result = hud->mLastDialogResult;
    if (result == kCmdCancel && gTradeData != nullptr)
    {
        mTrade = CTradeEntry(gTradeData->mCurrentTrade);
        // Commands that arrive during the refresh are dropped by HandleCommand; the earlier state
        // is then put back instead of assuming false.
        const bool busy = mBusy;
        mBusy = true;
        RefreshItemSlots();
        mBusy = busy;
        // Set by CTradeAddBuyout::Send after a successful post, and cleared here so that the cards
        // are requested once per post.
        if (gTradeCardsChanged)
        {
            gTradeCardsChanged = false;
            mBusy = true;
            RequestCardList(true);
            FillTable();
            mBusy = busy;
        }
    }
    else if (result == CTradeBase::kCmdLeave || result == kCmdPageCode)
        ReportToSuper(result);
}

bool CTradeAddTrade::OnButton(int32_t id)
{
    switch (id)
    {
    case 'sdbt': Post(); return true;
    case 'anbi': EditNote(); return true;
    default: return false;
    }
}

void CTradeAddTrade::Post()
{
    switch (PostTrade("Sending trade to server (Add Trade screen).\n"))
    {
    case PostOutcome::Refused: return;
    case PostOutcome::Posted:
        if (RequestCardList(false))
        {
            RefreshItemSlots();
            FillTable();
            mBusy = false;
            return;
        }
        ShowConnectionError();
        // The trade went out but the card list could not be requested, so the page closes the same
        // way as after a failed post.
        [[fallthrough]];
    case PostOutcome::Failed:
        mBusy = false;
        HandleCommand(kCmdCancel, nullptr);
        return;
    case PostOutcome::Other: mBusy = false; return;
    }
}

CTradeAddBuyout* CTradeAddTrade::NewAddBuyout()
{
    return new CTradeAddBuyout(nullptr);
}

void CTradeAddTrade::OpenAddBuyout()
{
    // Stored before the price page loads, because its OnScreenLoaded copies the current trade.
    mTrade.StoreAsCurrentTrade(true);
    auto* hud = dynamic_cast<CDomainHud*>(GetSuperCommander());
    if (hud == nullptr)
    {
        WASSERT_TEXT(false, "screenManager");
        return;
    }
    CTradeAddBuyout* page = NewAddBuyout();
    WMenuScreen::LoadScreen(CTradeAddBuyout::kLayout, nullptr, page, false);
    mBelowPricePage = true;
    hud->ShowDialog(page, false);
}

int CTradeAddTrade::HandleCommand(int command, void* ioParam)
{
    if (mBusy)
        return 1;
    if (command == kCmdPageCode)
    {
        // The card selection is reset for either destination, before the page code is looked at.
        m_CardIndex = 0;
        UpdateCardDataPanel();
        if (ioParam != nullptr && *static_cast<const uint32_t*>(ioParam) == 'ADRQ')
            OpenAddBuyout();
        else
            LeaveForTradePage(*this, ioParam);
        return 1;
    }
    return CTradeComposePage::HandleCommand(command, ioParam);
}
