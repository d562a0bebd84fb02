/*
 * Shows the player's posted trades in one table and the offers on the selected trade in another,
 * and lets him cancel a trade or accept or reject an offer. Replies are counted until all trades
 * are in, and the trade table is drawn once. Selecting a trade refills the offer table and
 * disables the answer buttons; selecting an offer enables them. Both selections are plain row
 * numbers into gTradeData, so they mean something only until the list is reloaded, which follows
 * each completed action.
 */
#include "source/gametrade/CTradeMyTrades.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WTable.h"
#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Interface/WSpriteButton.h"
#include "source/gametrade/CTradeConnectingScreen.h"
#include "source/gametrade/CTradeData.h"
#include "source/gametrade/CTradeScreen.h"
#include "source/gametrade/TradePageParts.h"
#include "source/sharedNetwork/CTradeNetIOClient.h"
#include "source/sharedNetwork/NetText.h"
#include "source/sharedNetwork/TextDatabase.h"

#include <cstdio>

// Shared by both tables: RowScrollStep returns it, and FillTradeTable replaces the default with
// the height of a built trade row.
int32_t gTradeScrollStep = kDefaultTradeScrollStep;

namespace
{
// The two sliders need different messages so that their lists can be told apart.
constexpr int kTradeSliderMessage = 2000;
constexpr int kOfferSliderMessage = 2001;
// The answer of Ask that means yes; any other value counts as no.
constexpr int32_t kYes = 910;
constexpr int32_t kTradeOfferedIds[2] = {'ti1d', 'ti2d'};
constexpr int32_t kTradeWantedIds[2] = {'rq1d', 'rq2d'};
constexpr int32_t kOfferIds[2] = {'oit1', 'oit2'};
} // namespace

CTradeMyTrades::CTradeMyTrades(WGraphicGroup* superGroup)
    : CTradeListPage(superGroup, CTradeConnectingScreen::kStateMyTradesCount)
{
    AddRowList(mTrades);
    AddRowList(mOffers);
}

void CTradeMyTrades::OnScreenLoaded(ScreenData* data)
{
    mTradesReceived = 0;
    mTrades.SetUp(*this, 'ttrb', "m_TradeTable", 'trsi', "m_TradeSlider", kTradeSliderMessage, 'trct');
    mOffers.SetUp(*this, 'oftb', "m_OfferTable", 'oslp', "m_OfferSlider", kOfferSliderMessage, 'osct');
    mTrades.Reset(0);
    m_AcceptTradeButton = FindTradeWidget<WGraphic2D>(this, 'acbt', "m_AcceptTradeButton");
    m_RejectTradeButton = FindTradeWidget<WGraphic2D>(this, 'rfbt', "m_RejectTradeButton");
    // Nothing can be answered until an offer row has been picked.
    EnableAnswers(false);
    CTradeListPage::OnScreenLoaded(data);
}

void CTradeMyTrades::EnableAnswers(bool enabled)
{
    for (WGraphic2D* button : {m_AcceptTradeButton, m_RejectTradeButton})
        if (button != nullptr)
            button->SetEnabled(enabled);
}

void CTradeMyTrades::SendListRequest()
{
    // Restarts the count for each request. Without this, a reload after 3 trades would go on with
    // 4 and never equal the announced 3.
    mTradesReceived = 0;
    if (gTradeClient != nullptr)
        gTradeClient->RequestMyTradesData();
}

// An announced count of 0 draws both tables empty at once. Otherwise the trade messages are
// counted and the last one draws: with 3 trades, the first two only raise mTradesReceived. The
// increment sits behind the id test, so other messages do not count.
void CTradeMyTrades::OnListReply(uint32_t id)
{
    if (id == kTradeMyTradesCount && gTradeData->mNumMyTrades == 0)
    {
        HideProgress();
        FillTradeTable();
        FillOfferTable();
    }
    else if (id == kTradeMyTrade && ++mTradesReceived == gTradeData->mNumMyTrades)
    {
        FillTradeTable();
        HideProgress();
    }
}

void CTradeMyTrades::FillTradeTable()
{
    if (gTradeData == nullptr)
    {
        WASSERT_TEXT(false, "gTradeData");
        return;
    }
    const int32_t count = std::max(gTradeData->mNumMyTrades, 0);
    mTrades.Reset(count);
    for (int32_t i = 0; i < count; ++i)
    {
        const MyTradeEntry* mine = gTradeData->GetMyTrade(i);
        WGraphic2D* row = WMenuScreen::LoadPanesFitted(kTradeRowLayout, this);
        // Either a missing entry or a row that failed to load skips this index; the other rows
        // keep theirs, so their button ids stay right.
        if (mine == nullptr || row == nullptr)
        {
            WASSERT_TEXT(false, "rowData");
            continue;
        }
        gTradeScrollStep = static_cast<int32_t>(row->GetHeightf());
        const CTradeEntry& trade = mine->mTrade;
        const TradeRecord& record = trade.GetRecord();
        ShowTradeTimeLeft(FindTradeWidget<WTextBox>(row, 'trtl', "tradeTimeTextBox"), record.mPostTime);
        SetTradeNumber(FindTradeWidget<WTextBox>(row, 'trol', "numOffersTextBox"), mine->mNumOffers);
        for (int32_t slot = 0; slot < 2; ++slot)
        {
            // An id of 0 means none could be made for this row, and the item is then passed as not
            // shown.
            const uint32_t offeredId = RowButtonId(CTradeScreen::kOfferedPrefix, i, slot);
            ShowTradeRowItem(FindTradeWidget<WSpriteButton>(row, kTradeOfferedIds[slot], "tradeItemButton"), offeredId,
                             offeredId != 0 && slot < trade.CountOfferedItems(), trade.GetOfferedIcon(slot),
                             record.mOffered[slot].mCount, " %u");
            const uint32_t wantedId = RowButtonId(CTradeScreen::kWantedPrefix, i, slot);
            ShowTradeRowItem(FindTradeWidget<WSpriteButton>(row, kTradeWantedIds[slot], "buyoutItemButton"), wantedId,
                             wantedId != 0 && slot < trade.CountWantedItems(), trade.GetWantedIcon(slot),
                             record.mWanted[slot].mCount, " %u");
        }
        ShowTradeRowButton(FindTradeWidget<WGraphic2D>(row, 'trcb', "cancelTradeButton"),
                           RowButtonId(CTradeScreen::kCancelPrefix, i, 0));
        mTrades.Put(i, row);
    }
    mTrades.Finish();
    // After a reload this brings the selected row number back into view, whichever trade now
    // stands there.
    mTrades.KeepRowVisible(mSelectedTradeRow);
    m_CardIndex = 0;
    UpdateCardDataPanel();
}

void CTradeMyTrades::FillOfferTable()
{
    // Emptied before the lookup, so offers of the formerly selected trade are gone even when no
    // trade is found.
    mOffers.Reset(0);
    const MyTradeEntry* mine = gTradeData != nullptr && gTradeData->mNumMyTrades >= 1
                                   ? gTradeData->GetMyTrade(mSelectedTradeRow)
                                   : nullptr;
    if (mine == nullptr)
    {
        mOffers.Finish();
        return;
    }
    mOffers.Reset(mine->mNumOffers);
    // The list pointer is tested along with the count, so a trade that announces offers but has no
    // list yet gets no rows.
    for (int32_t u = 0; u < mine->mNumOffers && mine->mOfferList != nullptr; ++u)
    {
        const CTradeEntry& offer = mine->mOfferList[u];
        WGraphic2D* row = WMenuScreen::LoadPanesFitted(kOfferRowLayout, this);
        if (row == nullptr)
        {
            WASSERT_TEXT(false, "rowData");
            continue;
        }
        for (int32_t slot = 0; slot < 2; ++slot)
        {
            const uint32_t id = RowButtonId(CTradeScreen::kOfferPrefix, u, slot);
            ShowTradeRowItem(FindTradeWidget<WSpriteButton>(row, kOfferIds[slot], "offerItemButton"), id,
                             id != 0 && slot < offer.CountOfferedItems(), offer.GetOfferedIcon(slot),
                             offer.GetRecord().mOffered[slot].mCount, " %u");
        }
        mOffers.Put(u, row);
    }
    mOffers.Finish();
    // Row 0 becomes the selected offer, but SelectTradeRow leaves the answer buttons off until the
    // player picks a row himself.
    mSelectedOfferRow = 0;
    m_CardIndex = 0;
    UpdateCardDataPanel();
}

// The row is stored first because FillOfferTable reads it to find the trade whose offers it draws.
void CTradeMyTrades::SelectTradeRow(int32_t row)
{
    mSelectedTradeRow = row;
    mTrades.KeepRowVisible(row);
    FillOfferTable();
    EnableAnswers(false);
}

void CTradeMyTrades::SelectOfferRow(int32_t row)
{
    mSelectedOfferRow = row;
    mOffers.KeepRowVisible(row);
    EnableAnswers(true);
}

// Returns a pointer into gTradeData's own list, good only until that list is replaced, or null
// when there is no trade, no offer list or the row is outside 0 to mNumOffers - 1.
const CTradeEntry* CTradeMyTrades::SelectedOffer() const
{
    const MyTradeEntry* mine = gTradeData != nullptr ? gTradeData->GetMyTrade(mSelectedTradeRow) : nullptr;
    if (mine == nullptr || mine->mOfferList == nullptr || mSelectedOfferRow < 0 || mSelectedOfferRow >= mine->mNumOffers)
        return nullptr;
    return &mine->mOfferList[mSelectedOfferRow];
}

void CTradeMyTrades::ClickRowButton(uint32_t id)
{
    const auto [kind, row, slot] = DecodeRowButton(id);
    // Rows of this page have no note button, so such an id is reported and dropped.
    if (kind == CTradeScreen::kNotePrefix)
    {
        WASSERT_TEXT(false, "0");
        return;
    }
    if (kind == CTradeScreen::kOfferPrefix)
    {
        mOffers.Select(row);
        SelectOfferRow(row);
        if (const CTradeEntry* offer = SelectedOffer())
            ShowItemCard(offer->GetRecord().mOffered[slot]);
        return;
    }
    // Skipped for the row already selected, because SelectTradeRow would rebuild the offers and
    // drop the player's chosen offer.
    if (row != mSelectedTradeRow)
    {
        mTrades.Select(row);
        SelectTradeRow(row);
    }
    // Looked up after the selection, so it is the trade whose button was clicked. CancelTrade
    // relies on the same selected row.
    const MyTradeEntry* mine = gTradeData != nullptr ? gTradeData->GetMyTrade(mSelectedTradeRow) : nullptr;
    if (mine == nullptr)
        return;
    const TradeRecord& record = mine->mTrade.GetRecord();
    if (kind == CTradeScreen::kOfferedPrefix)
        ShowItemCard(record.mOffered[slot]);
    else if (kind == CTradeScreen::kWantedPrefix)
        ShowItemCard(record.mWanted[slot]);
    else if (kind == CTradeScreen::kCancelPrefix)
        CancelTrade();
}

void CTradeMyTrades::CancelTrade()
{
    const MyTradeEntry* mine = gTradeData != nullptr ? gTradeData->GetMyTrade(mSelectedTradeRow) : nullptr;
    // The question comes before any state is changed, so a no leaves the page untouched.
    if (mine == nullptr || Ask("$Market.Cancel Trade", "$Market.Cancel Prompt") != kYes)
        return;
    gTradeData->mActionId = mine->mTrade.GetRecord().mId;
    mBusy = true;
    const int32_t result =
        RunRowAction(5, "Requesting cancel trade to server (My Trades screen).\n", "$Loading.Cancelling", false);
    if (result == kTradeRequestFailed)
        return;
    if (result == kTradeRequestDone)
        ShowMessage("$Market.Trade Update", "$Market.Trade removed");
    // The reload moves another trade into the selected row: no offer of this one may be answered.
    EnableAnswers(false);
    mOffers.Reset(0);
    ShowProgress();
    // Busy until the list is asked for again.
    RequestListAgain(mRequestCountdown);
    // Tells the browser to fetch the card list again when it is shown next.
    gTradeCardsChanged = true;
}

// Both ids are copied into gTradeData before the request, the trade's as the action and the
// offer's as its sub id. Action 6 accepts and 7 rejects.
void CTradeMyTrades::AnswerOffer(bool accept)
{
    const MyTradeEntry* mine = gTradeData != nullptr ? gTradeData->GetMyTrade(mSelectedTradeRow) : nullptr;
    const CTradeEntry* offer = SelectedOffer();
    if (mine == nullptr || offer == nullptr)
        return;
    gTradeData->mActionId = mine->mTrade.GetRecord().mId;
    gTradeData->mActionSubId = offer->GetRecord().mId;
    // Set before the question, so the page ignores its own commands while the dialog is open; a no
    // has to clear it again.
    mBusy = true;
    if (Ask(accept ? "$Market.Accept Trade" : "$Market.Reject Trade",
            accept ? "$Market.Accept prompt" : "$Market.Reject Prompt") != kYes)
    {
        mBusy = false;
        return;
    }
    // Off before the request goes out, so the same offer cannot be answered twice.
    EnableAnswers(false);
    const int32_t result =
        RunRowAction(accept ? 6 : 7, "Requesting trade action (accept or reject) to server (My Trades screen).\n",
                     accept ? "Accepting offer..." : "Rejecting offer...", true);
    if (result == kTradeRequestFailed)
        return;
    if (result == kTradeRequestDone)
    {
        const char* done = accept ? "The offer has been accepted.\n\nYou will receive an Email when the transaction is "
                                    "complete."
                                  : "The offer has been rejected.";
        std::u16string subject;
        gTextDatabase.Localize("$Gui.Market.Trade Update", subject);
        ShowWideMessage(subject, NetUtf8ToWide(std::string(done) + "\n\nHit OK to refresh data."));
        ShowProgress();
        // The old rows go away at once, as their row numbers may not fit the reloaded list.
        mTrades.Reset(0);
        mOffers.Reset(0);
    }
    RequestListAgain(mRequestCountdown);
    gTradeCardsChanged = true;
    mBusy = false;
}

int CTradeMyTrades::HandleCommand(int command, void* ioParam)
{
    if (mBusy)
        return 1;
    const int32_t id = ioParam != nullptr ? *static_cast<const int32_t*>(ioParam) : 0;
    switch (command)
    {
    case WTable::kCmdSelectionChanged:
    {
        if (ioParam == nullptr)
            return 1;
        const auto* cell = static_cast<const WTableSelection*>(ioParam);
        // Both tables send the same command, so the sender decides which selection changed. The
        // null test keeps an unknown sender from matching an offer table that was not found.
        if (WTable::cLastSender != nullptr && WTable::cLastSender == mOffers.GetTable())
            SelectOfferRow(cell->mRow);
        else
            SelectTradeRow(cell->mRow);
        return 1;
    }
    case kCmdAccept:
    {
        if (IsRowButton(id))
            ClickRowButton(static_cast<uint32_t>(id));
        else if (id == 'acbt' || id == 'rfbt')
            AnswerOffer(id == 'acbt');
        else
            break;
        return 1;
    }
    case kCmdScrollUp:
    case kCmdScrollDown:
    {
        // The command gives the direction and the button id picks the table: 'tupr' and 'tdnr'
        // move the trades, 'oupr' and 'odnr' the offers.
        const int32_t step = command == kCmdScrollUp ? -RowScrollStep() : RowScrollStep();
        if (id == 'tupr' || id == 'tdnr')
            mTrades.ScrollBy(step);
        else if (id == 'oupr' || id == 'odnr')
            mOffers.ScrollBy(step);
        else
            WASSERT_TEXT(false, "0");
        break;
    }
    default: break;
    }
    return CTradeListPage::HandleCommand(command, ioParam);
}
