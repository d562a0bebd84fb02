/*
 * Lists the offers the player has made, each in a row with the trade it answers, and withdraws one
 * on request. The list page base is served through SendListRequest and OnListReply, and replies
 * lead to FillTable, which rebuilds the rows from gTradeData. Trade and offer share one index
 * there, so the row number packed into a button id is what links a click to its data.
 * ClickRowButton unpacks it and shows an item or calls Withdraw, after which the list is asked for
 * again.
 */
#include "source/gametrade/CTradeMyOffers.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WTable.h"
#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Interface/WSpriteButton.h"
#include "source/gametrade/CTradeConnectingScreen.h"
#include "source/gametrade/CTradeData.h"
#include "source/gametrade/CTradeScreen.h"
#include "source/gametrade/TradePageParts.h"
#include "source/sharedNetwork/CTradeNetIOClient.h"


namespace
{
constexpr int kSliderMessage = 2000;
// These id pairs are indexed by item slot, 0 or 1.
constexpr int32_t kTradeOfferedIds[2] = {'tr1i', 'tr2i'};
constexpr int32_t kTradeWantedIds[2] = {'buy1', 'buy2'};
constexpr int32_t kOfferIds[2] = {'mof1', 'mof2'};
} // namespace

CTradeMyOffers::CTradeMyOffers(WGraphicGroup* superGroup)
    : CTradeListPage(superGroup, CTradeConnectingScreen::kStateMyOffersCount)
{
    // Registered in the body because mOffers is constructed only after the base constructor has
    // returned.
    AddRowList(mOffers);
}

void CTradeMyOffers::OnScreenLoaded(ScreenData* data)
{
    mOffers.SetUp(*this, 'oftb', "m_OfferTable", 'slpn', "m_OfferSlider", kSliderMessage, 'scvr');
    mOffers.Reset(0);
    CTradeListPage::OnScreenLoaded(data);
}

void CTradeMyOffers::SendListRequest()
{
    if (gTradeClient != nullptr)
        gTradeClient->RequestMyOffersData();
}

void CTradeMyOffers::OnListReply(uint32_t id)
{
    // A count of 0 is drawn at once, since no offer message is due that would trigger it. With a
    // higher count the drawing waits for the offer messages, and each of them rebuilds the whole
    // table.
    if ((id == kTradeMyOffersCount && gTradeData->mNumMyOffers == 0) || id == kTradeMyOffer)
    {
        FillTable();
        HideProgress();
    }
}

void CTradeMyOffers::FillTable()
{
    if (gTradeData == nullptr)
    {
        WASSERT_TEXT(false, "gTradeData");
        return;
    }
    // A negative count is taken as an empty list.
    const int32_t count = std::max(gTradeData->mNumMyOffers, 0);
    mOffers.Reset(count);
    for (int32_t i = 0; i < count; ++i)
    {
        const CTradeEntry trade = gTradeData->GetOfferedTrade(i);
        const CTradeEntry offer = gTradeData->GetOffer(i);
        WGraphic2D* row = WMenuScreen::LoadPanesFitted(kRowLayout, this);
        if (row == nullptr)
        {
            WASSERT_TEXT(false, "rowData");
            // A row that fails to load leaves its index unused. Later rows keep their own index,
            // so button ids still match the data.
            continue;
        }
        ShowTradeTimeLeft(FindTradeWidget<WTextBox>(row, 'tmtx', "tradeTimeTextBox"), trade.GetRecord().mPostTime);
        for (int32_t slot = 0; slot < 2; ++slot)
        {
            struct Item
            {
                int32_t paneId;
                const char* name;
                uint32_t kind;
                // Refers to the trade or offer copied at the top of this pass, which outlives the
                // items array.
                const CTradeEntry& entry;
                bool wanted;
            };
            const Item items[3] = {{kTradeOfferedIds[slot], "tradeItemButton", CTradeScreen::kOfferedPrefix, trade, false},
                                   {kTradeWantedIds[slot], "buyoutItemButton", CTradeScreen::kWantedPrefix, trade, true},
                                   {kOfferIds[slot], "offerItemButton", CTradeScreen::kOfferPrefix, offer, false}};
            for (const Item& item : items)
            {
                // An id of 0 means the button could not be given one, and its item is then passed
                // as not shown. Otherwise the item count decides: with one item, slot 0 is shown
                // and slot 1 is not.
                const uint32_t id = RowButtonId(item.kind, i, slot);
                const TradeRecord& record = item.entry.GetRecord();
                const bool shown = slot < (item.wanted ? item.entry.CountWantedItems() : item.entry.CountOfferedItems());
                ShowTradeRowItem(FindTradeWidget<WSpriteButton>(row, item.paneId, item.name), id, id != 0 && shown,
                                 item.wanted ? item.entry.GetWantedIcon(slot) : item.entry.GetOfferedIcon(slot),
                                 item.wanted ? record.mWanted[slot].mCount : record.mOffered[slot].mCount, "%u");
            }
        }
        // Slot 2 lies past the two item slots; ClickRowButton does not read the slot of a cancel
        // button.
        ShowTradeRowButton(FindTradeWidget<WGraphic2D>(row, 'cobt', "cancelButton"),
                           RowButtonId(CTradeScreen::kCancelPrefix, i, 2));
        mOffers.Put(i, row);
    }
    mOffers.Finish();
    m_CardIndex = 0;
    UpdateCardDataPanel();
}

void CTradeMyOffers::ClickRowButton(uint32_t id)
{
    const auto [kind, row, slot] = DecodeRowButton(id);
    mOffers.Select(row);
    mSelectedRow = row;
    // The row comes from the button, so it is checked against the current count before it is used
    // as an index.
    if (gTradeData == nullptr || row >= gTradeData->mNumMyOffers)
        return;
    const CTradeEntry trade = gTradeData->GetOfferedTrade(row);
    const CTradeEntry offer = gTradeData->GetOffer(row);
    if (kind == CTradeScreen::kOfferedPrefix)
        ShowItemCard(trade.GetRecord().mOffered[slot]);
    else if (kind == CTradeScreen::kWantedPrefix)
        ShowItemCard(trade.GetRecord().mWanted[slot]);
    else if (kind == CTradeScreen::kOfferPrefix)
        ShowItemCard(offer.GetRecord().mOffered[slot]);
    else if (kind == CTradeScreen::kCancelPrefix)
        Withdraw(trade, offer);
}

// The caller has already checked gTradeData and passes its own copies of the entries. Action 8 is
// named by two ids, the trade's and the offer's. A failed request leaves the list as it is; after
// any other result the list is requested again.
void CTradeMyOffers::Withdraw(const CTradeEntry& trade, const CTradeEntry& offer)
{
    gTradeData->mActionId = trade.GetRecord().mId;
    gTradeData->mActionSubId = offer.GetRecord().mId;
    const int32_t result =
        RunRowAction(8, "Requesting cancel offer to server (My Trades screen).\n", "$Loading.Cancelling", true);
    if (result == kTradeRequestFailed)
        return;
    if (result == kTradeRequestDone)
        ShowMessage("$Market.Trade Update", "$Market.Offer Removed");
    ShowProgress();
    RequestListAgain(kReloadSeconds);
}

int CTradeMyOffers::HandleCommand(int command, void* ioParam)
{
    if (mBusy)
        return 1;
    // Meaningful for button commands only; a selection change passes a WTableSelection and casts
    // the pointer itself.
    const int32_t id = ioParam != nullptr ? *static_cast<const int32_t*>(ioParam) : 0;
    switch (command)
    {
    case WTable::kCmdSelectionChanged:
        if (ioParam != nullptr)
        {
            mSelectedRow = static_cast<const WTableSelection*>(ioParam)->mRow;
            mOffers.KeepRowVisible(mSelectedRow);
        }
        return 1;
    case kCmdAccept:
    {
        if (IsRowButton(id))
        {
            ClickRowButton(static_cast<uint32_t>(id));
            return 1;
        }
        break;
    }
    // Scrolls the list and then still passes the command on to the base.
    case kCmdScrollUp:
    case kCmdScrollDown: mOffers.ScrollBy(command == kCmdScrollUp ? -RowScrollStep() : RowScrollStep()); break;
    default: break;
    }
    return CTradeListPage::HandleCommand(command, ioParam);
}
