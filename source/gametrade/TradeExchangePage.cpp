/*
 * Lets the player compose a deal of one item against gold and carry it out with the market. Cells
 * and resource buttons set the selection, Plus and Minus change slot 0 of the side that
 * mSetup.marketSells picks, and RefreshDeal works out mPrice and mTotal from the deal, or from the
 * selection while the deal is empty. Confirm uses those two values as they stand, so a change to
 * the deal must be followed by RefreshDeal. It adds the gold on the opposite side and runs the
 * request with mBusy set, which makes HandleCommand swallow commands.
 */
#include "source/gametrade/TradeExchangePage.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Interface/WSpriteButton.h"
#include "source/gametrade/CTradeConnectingScreen.h"
#include "source/gametrade/CTradeData.h"
#include "source/sharedNetwork/CCardList.h"
#include "source/sharedNetwork/CardDef.h"

namespace
{
// The deal's plus and minus buttons. Unlike the ids in the setup, these are the same for buying
// and selling.
constexpr int32_t kPlusId = 'adit';
constexpr int32_t kMinusId = 'sbit';
} // namespace

// The setup is kept by reference, not copied, so it must outlive the page.
CTradeExchangePage::CTradeExchangePage(WGraphicGroup* superGroup, const TradeExchangeSetup& setup)
    : CTradeCardTablePage(superGroup), mSetup(setup)
{
}

// Null without a card list, so callers have to check the result.
const CARDDEF* CTradeExchangePage::CardOf(uint32_t type)
{
    return gCardList != nullptr ? gCardList->GetCard(static_cast<int32_t>(type)) : nullptr;
}

// Returns a reference into mDeal, so changes made through it, as in Confirm, change the deal
// itself.
TradeItem& CTradeExchangePage::DealItem()
{
    TradeRecord& record = mDeal.GetRecord();
    return mSetup.marketSells ? record.mWanted[0] : record.mOffered[0];
}

void CTradeExchangePage::OnScreenLoaded(ScreenData* data)
{
    mCardTable.SetUp(*this, mSetup.cardTableId, mSetup.cardTableName, mSetup.cardSliderPaneId, mSetup.cardSliderName,
                     mSetup.cardScrollerId);
    m_ItemNameLabel = FindTradeWidget<WTextBox>(this, 'itlb', "m_ItemNameLabel");
    m_ItemQtyLabel = FindTradeWidget<WTextBox>(this, 'amdp', "m_ItemQtyLabel");
    m_CardCostText = FindTradeWidget<WTextBox>(this, mSetup.costTextId, "m_CardCostText");
    m_CardCostLabel = FindTradeWidget<WTextBox>(this, 'csdp', "m_CardCostLabel");
    m_TotalCostLabel = FindTradeWidget<WTextBox>(this, 'tcos', "m_TotalCostLabel");
    for (int i = 0; i < 3; ++i)
        mHighlights[i] = FindTradeWidget<WGraphic2D>(this, mSetup.highlightIds[i], mSetup.highlightNames[i]);
    ShowHighlight(-1);
    m_ConfirmButton = FindTradeWidget<WGraphic2D>(this, mSetup.confirmId, mSetup.confirmName);
    // A new page has nothing to confirm; Plus enables the button once the deal holds an item.
    if (m_ConfirmButton != nullptr)
        m_ConfirmButton->SetEnabled(false);
    m_ItemButton = FindTradeWidget<WSpriteButton>(this, mSetup.itemId, mSetup.itemName);

    CTradeBase::OnScreenLoaded(data);
    // The table and texts write to widgets, so they are filled only after the lookups above.
    FillTable();
    RefreshDeal();
    // Commands are accepted from here on, when the page is completely filled.
    mBusy = false;
}

void CTradeExchangePage::ShowHighlight(int index)
{
    for (int i = 0; i < 3; ++i)
        if (mHighlights[i] != nullptr)
            mHighlights[i]->SetVisible(i == index);
}

// An item in the deal takes precedence over the selection, so picking another card does not change
// the texts while the deal is filled. The labels and mTotal are reset first, so a branch that sets
// nothing leaves them blank or 0.
void CTradeExchangePage::RefreshDeal()
{
    const TradeItem& item = DealItem();
    SetTradeTextKey(m_ItemNameLabel, nullptr);
    SetTradeTextKey(m_ItemQtyLabel, nullptr);
    SetTradeTextKey(m_CardCostText, "$Market.Cost Per Item");
    SetTradeNumber(m_CardCostLabel, 0);
    ShowTradeItemButton(m_ItemButton, "");
    mTotal = 0;

    const bool dealing = item.mCount != 0;
    const uint32_t type = dealing ? item.mType : static_cast<uint32_t>(mSelectedItemType);
    if (dealing)
        ShowTradeItemButton(m_ItemButton, mSetup.marketSells ? mDeal.GetWantedIcon(0) : mDeal.GetOfferedIcon(0));
    if (const char* name = TradeResourceNameKey(type))
    {
        const uint32_t step = StepOf(type, false);
        mPrice = static_cast<int32_t>(TradeResourceRate(type, mSetup.marketSells));
        SetTradeTextKey(m_ItemNameLabel, name);
        SetTradeResourceCost(m_CardCostText, static_cast<uint32_t>(mPrice), name);
        SetTradeNumber(m_CardCostLabel, step);
        if (dealing)
        {
            // A resource's count is kept in gold. With a step of 100 and a rate of 250, a count of
            // 300 is 3 steps: the quantity shows 750 units and the total 300 gold.
            const int64_t steps = item.mCount / step;
            SetTradeNumber(m_ItemQtyLabel, steps * mPrice);
            mTotal = static_cast<int32_t>(steps * step);
        }
    }
    else if (type == kTradeItemCard)
    {
        const uint32_t cardType = dealing ? item.mId : m_CardIndex;
        const CARDDEF* card = CardOf(cardType);
        SetTradeTextKey(m_ItemNameLabel, card != nullptr ? card->name.Get() : nullptr);
        SetTradeTextKey(m_CardCostText, "$Gui.Market.Cost Per Card");
        // A count of 0 asks for the price alone, for a card that is selected but not yet in the
        // deal.
        PriceCards(card, cardType, dealing ? item.mCount : 0);
        SetTradeNumber(m_CardCostLabel, mPrice);
        if (dealing)
            SetTradeNumber(m_ItemQtyLabel, item.mCount);
    }
    else if (dealing)
        WASSERT_TEXT(false, "0");
    else
        SetTradeTextKey(m_CardCostText, nullptr);

    SetTradeNumber(m_TotalCostLabel, mTotal);
    ShowTradeResourceAmounts(this, mSetup.resourceAmountIds);
}

void CTradeExchangePage::SelectCell(int32_t column, int32_t row)
{
    mCardTable.ShowSelection(true);
    ShowHighlight(-1);
    const std::vector<uint16_t>& types = TableCardTypes();
    mSelectedCell = mCardTable.CellIndex(column, row);
    if (mSelectedCell < 0 || mSelectedCell >= static_cast<int32_t>(types.size()))
    {
        // Past the last card: the last cell instead.
        mSelectedCell = static_cast<int32_t>(types.size()) - 1;
        mCardTable.Select(mSelectedCell);
        return;
    }
    m_CardIndex = types[static_cast<size_t>(mSelectedCell)];
    // This only reports an index outside the card list; the selection goes on, and CardOf's result
    // decides whether a name is shown.
    if (gCardList == nullptr || m_CardIndex >= gCardList->GetNumCardsLoaded())
        WASSERT_TEXT(false, "(int)m_CardIndex < gCardList->GetNumCardsLoaded()");
    mSelectedItemType = static_cast<int32_t>(kTradeItemCard);
    mCardTable.KeepInView(row);
    // Comes after m_CardIndex and mSelectedItemType are set, since an empty deal takes its texts
    // from them.
    RefreshDeal();
    UpdateCardDataPanel();
}

void CTradeExchangePage::SelectButton(int32_t id)
{
    if (id == mSetup.itemId)
    {
        // Clicking the deal's item drops the selection and shows its card in the panel. The deal's
        // texts are not redrawn here, so Plus and Minus call RefreshDeal before this click.
        mSelectedItemType = 0;
        mCardTable.ShowSelection(false);
        ShowHighlight(-1);
        const TradeItem& item = DealItem();
        m_CardIndex = static_cast<uint16_t>(item.mType == kTradeItemCard ? item.mId : 0);
        UpdateCardDataPanel();
        return;
    }
    for (int i = 0; i < mSetup.resourceButtonCount; ++i)
    {
        const TradeResourceButton& button = mSetup.resourceButtons[i];
        if (button.id != id)
            continue;
        mCardTable.ShowSelection(false);
        ShowHighlight(button.highlight);
        mSelectedItemType = static_cast<int32_t>(button.type);
        m_CardIndex = 0;
        // The selection is already stored at this point, because RefreshDeal reads it when the
        // deal is empty.
        if (!button.keepsDeal || DealItem().mCount == 0)
            RefreshDeal();
        UpdateCardDataPanel();
        return;
    }
    WASSERT_TEXT(false, "0");
}

void CTradeExchangePage::ClickItemButton()
{
    int32_t id = mSetup.itemId;
    HandleCommand(kCmdAccept, &id);
}

void CTradeExchangePage::Plus()
{
    if (!MayAddToDeal())
        return;
    // Gold is what the market pays and is paid in: it is not traded here.
    const bool gold = static_cast<uint32_t>(mSelectedItemType) == kTradeItemGold;
    if (!gold)
    {
        if (mSetup.marketSells)
            AddWantedItem(mDeal, 0, true);
        else
            AddOfferedItem(mDeal, 0,
                           static_cast<uint32_t>(mSelectedItemType) == kTradeItemCard ||
                               DealItem().mType == kTradeItemCard);
    }
    if (DealItem().mCount != 0 && m_ConfirmButton != nullptr)
        m_ConfirmButton->SetEnabled(true);
    RefreshDeal();
    // With gold selected the deal did not change, so the click is left out and the gold selection
    // stays.
    if (!gold)
        ClickItemButton();
}

void CTradeExchangePage::Minus()
{
    if (mSetup.marketSells)
        RemoveWantedItem(mDeal, 0);
    else
        RemoveOfferedItem(mDeal, 0);
    if (DealItem().mCount == 0 && m_ConfirmButton != nullptr)
        m_ConfirmButton->SetEnabled(false);
    // Cleared before the refresh: once the last step is removed, the texts would otherwise fall
    // back to the old selection instead of going blank.
    mSelectedItemType = 0;
    RefreshDeal();
    ClickItemButton();
}

void CTradeExchangePage::Confirm()
{
    TradeItem& item = DealItem();
    // Together with the gold check below, this ensures that gTradeData is not null when the
    // request is written: a sale is stopped here, a purchase there.
    if (item.mCount == 0 || (gTradeData == nullptr && !mSetup.marketSells))
    {
        ShowMessage("$Market.No Item", "$Market.No Item Selected");
        return;
    }
    // Buying pays gold the player must hold.
    if (mSetup.marketSells && (gTradeData == nullptr || gTradeData->mGold < mTotal))
    {
        ShowMessage("$Domain.Not Enough", "$Market.Not Enough Gold");
        return;
    }
    mBusy = true;
    uint32_t gold = static_cast<uint32_t>(mTotal);
    // Only resources need converting; a card's count is already the number of cards, and its gold
    // is mTotal.
    if (TradeResourceNameKey(item.mType) != nullptr)
    {
        // The request names the resource units. A purchase pays the count composed in steps; a
        // sale asks for the gold the page showed.
        const uint32_t step = StepOf(item.mType, false);
        const uint32_t steps = item.mCount / step;
        // The gold must be taken before the count is overwritten with units. With a step of 100, a
        // rate of 250 and a count of 300, the gold is 300 and the count becomes 750.
        gold = mSetup.marketSells ? item.mCount : steps * step;
        item.mCount = steps * static_cast<uint32_t>(mPrice);
    }
    if (mSetup.marketSells)
        mDeal.SetOfferedSlot(0, kTradeItemGold, gold, 0);
    else
        mDeal.SetWantedSlot(0, kTradeItemGold, gold, 0);
    // Stored only now, when both sides are complete: the item in its units and the gold opposite.
    mDeal.StoreAsCurrentTrade(true);
    gTradeData->mRequestType = mSetup.requestType;
    gTradeData->mRequestState = CTradeConnectingScreen::kStateSubmit;
    LogMessage("%s", mSetup.logLine);
    const int32_t result = RunTradeRequest(mSetup.progressKey, true);
    // The card list is requested only if the trade request did not fail, and the table is refilled
    // after it has arrived, so that it shows the cards held after the deal.
    if (result != kTradeRequestFailed && RequestCardList(false))
    {
        ShowMessage("$Market.Success", mSetup.successBody);
        FillTable();
        // Emptied before the refresh, which would otherwise show the finished deal again.
        mDeal.Clear();
        RefreshDeal();
        mBusy = false;
        return;
    }
    ShowMessage(mSetup.failureSubject, "$Error.Cannot Connect");
    // Must be cleared before the commands below, since HandleCommand would swallow them and the
    // page would stay open.
    mBusy = false;
    if (!mSetup.logOutOnFailure)
    {
        HandleCommand(kCmdCancel, nullptr);
        return;
    }
    if (m_ExitButton == nullptr)
        WASSERT_TEXT(false, "m_ExitButton");
    int32_t exitId = 'exbt';
    HandleCommand(kCmdLeave, &exitId);
}

int CTradeExchangePage::HandleCommand(int command, void* ioParam)
{
    if (mBusy)
        return 1;
    // Read before the command is known, so a non-null ioParam must point to at least 32 bits for
    // every command.
    const int32_t id = ioParam != nullptr ? *static_cast<const int32_t*>(ioParam) : 0;
    switch (command)
    {
    case kCmdAccept:
        if (id == mSetup.confirmId)
            Confirm();
        else
            SelectButton(id);
        return 1;
    case kCmdPlus:
    case kCmdMinus:
        if (id == mSetup.rowUpId || id == mSetup.rowDownId)
        {
            // Here the command gives the direction, not the id: plus scrolls up one row and minus
            // down one.
            mCardTable.ScrollRows(command == kCmdPlus ? -1 : 1);
            return 1;
        }
        // An idle id of 0 means none, so a missing ioParam, which also reads as 0, must not match
        // it.
        if (id != 0 && (id == mSetup.idleArrowIds[0] || id == mSetup.idleArrowIds[1]))
            return 1;
        if (command == kCmdPlus && id == kPlusId)
            Plus();
        else if (command == kCmdMinus && id == kMinusId)
            Minus();
        else
            WASSERT_TEXT(false, "0");
        // Plus and minus on the deal also go on to the base class, while row and idle arrows end
        // above.
        break;
    case kCmdPageCode: LeaveForTradePage(*this, ioParam); return 1;
    default: break;
    }
    return CTradeCardTablePage::HandleCommand(command, ioParam);
}
