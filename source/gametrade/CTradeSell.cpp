#include "source/gametrade/CTradeSell.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WTable.h"
#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Interface/WSpriteButton.h"
#include "corvalib/Interface/WTextButton.h"
#include "corvalib/Io/WInputEvent.h"
#include "source/gametrade/CTradeConnectingScreen.h"
#include "source/gametrade/CTradeData.h"
#include "source/sharedNetwork/CCardList.h"
#include "source/sharedNetwork/CardDef.h"

#include <algorithm>
#include <cstdio>

namespace
{
constexpr int32_t kSellId = 'sibt';
constexpr int32_t kItemId = 'slii';
constexpr int32_t kPlusId = 'adit';
constexpr int32_t kMinusId = 'sbit';
// Above this the gold of a sale would not fit the server's count.
constexpr int64_t kMaxSaleGold = 134217720;

struct ResourceButton
{
    int32_t id;
    uint32_t type;
};
// In highlight order: food, stone, wood.
constexpr ResourceButton kResourceButtons[] = {
    {'fobt', kTradeItemFood}, {'stbt', kTradeItemStone}, {'wobt', kTradeItemWood}};

const CARDDEF* CardOf(uint32_t type)
{
    return gCardList != nullptr ? gCardList->GetCard(static_cast<int32_t>(type)) : nullptr;
}

} // namespace

CTradeSell::CTradeSell(WGraphicGroup* superGroup) : CTradeCardTablePage(superGroup) {}

int32_t CTradeSell::CardPrice(const CARDDEF& card, bool selectedOnly)
{
    const ResourcePriceList* prices = gTradeData != nullptr ? gTradeData->GetPriceList() : nullptr;
    return MarketCardPrice(IsSpellCard(card), card.tierCode, card.tradeValue,
                           prices != nullptr ? prices->mCardSaleFraction : 0.0f, selectedOnly);
}

void CTradeSell::OnScreenLoaded(ScreenData* data)
{
    mCardTable.SetUp(*this, 'cdtb', "mCardSelectTable", 'slpn', "mCardSelectSlider", 'scct');
    m_ItemNameLabel = FindTradeWidget<WTextBox>(this, 'itlb', "m_ItemNameLabel");
    m_ItemQtyLabel = FindTradeWidget<WTextBox>(this, 'amdp', "m_ItemQtyLabel");
    m_CardCostText = FindTradeWidget<WTextBox>(this, 'tclb', "m_CardCostText");
    m_CardCostLabel = FindTradeWidget<WTextBox>(this, 'csdp', "m_CardCostLabel");
    m_TotalCostLabel = FindTradeWidget<WTextBox>(this, 'tcos', "m_TotalCostLabel");
    SetTradeTextKey(m_ItemNameLabel, nullptr);
    for (WTextBox* text : {m_ItemQtyLabel, m_CardCostLabel, m_TotalCostLabel})
        SetTradeNumber(text, 0);
    m_FoodBackground = FindTradeWidget<WGraphic2D>(this, 'fobk', "m_FoodBackground");
    m_StoneBackground = FindTradeWidget<WGraphic2D>(this, 'stbk', "m_StoneBackground");
    m_WoodBackground = FindTradeWidget<WGraphic2D>(this, 'wobk', "m_WoodBackground");
    ShowHighlight(-1);
    m_SellButton = FindTradeWidget<WGraphic2D>(this, kSellId, "m_SellButton");
    if (m_SellButton != nullptr)
        m_SellButton->SetEnabled(false);
    m_SellItemButton = FindTradeWidget<WSpriteButton>(this, kItemId, "m_SellItemButton");
    ShowTradeItemButton(m_SellItemButton, "");

    CTradeBase::OnScreenLoaded(data);
    FillTable();
    RefreshSale();
    mBusy = false;
}

void CTradeSell::ShowHighlight(int index)
{
    WGraphic2D* const highlights[] = {m_FoodBackground, m_StoneBackground, m_WoodBackground};
    for (int i = 0; i < 3; ++i)
        if (highlights[i] != nullptr)
            highlights[i]->SetVisible(i == index);
}

void CTradeSell::FillTable()
{
    BuildActiveCardList(true, false);
    mSelectedCell = 0;
    if (GetActiveCardTypes().empty())
    {
        m_CardIndex = 0;
        UpdateCardDataPanel();
    }
    mCardTable.Fill(*this, GetActiveCardTypes());
}

void CTradeSell::RefreshSale()
{
    const TradeItem& item = mSale.GetRecord().mOffered[0];
    SetTradeTextKey(m_ItemNameLabel, nullptr);
    SetTradeTextKey(m_ItemQtyLabel, nullptr);
    SetTradeTextKey(m_CardCostText, "$Market.Cost Per Item");
    SetTradeNumber(m_CardCostLabel, 0);
    ShowTradeItemButton(m_SellItemButton, "");
    mTotal = 0;

    const bool selling = item.mCount != 0;
    const uint32_t type = selling ? item.mType : static_cast<uint32_t>(mSelectedItemType);
    if (selling)
        ShowTradeItemButton(m_SellItemButton, mSale.GetOfferedIcon(0));
    if (const char* name = TradeResourceNameKey(type))
    {
        const uint32_t step = StepOf(type, false);
        mPrice = static_cast<int32_t>(TradeResourceRate(type, false));
        SetTradeTextKey(m_ItemNameLabel, name);
        SetTradeResourceCost(m_CardCostText, static_cast<uint32_t>(mPrice), name);
        SetTradeNumber(m_CardCostLabel, step);
        if (selling)
        {
            const int64_t steps = item.mCount / step;
            SetTradeNumber(m_ItemQtyLabel, steps * mPrice);
            mTotal = static_cast<int32_t>(steps * step);
        }
    }
    else if (type == kTradeItemCard)
    {
        const uint32_t cardType = selling ? item.mId : m_CardIndex;
        const CARDDEF* card = CardOf(cardType);
        const int32_t free = gTradeData != nullptr ? gTradeData->GetFreeCards(static_cast<int32_t>(cardType)) : 0;
        const int32_t bound = gTradeData != nullptr ? gTradeData->GetBoundCards(static_cast<int32_t>(cardType)) : 0;
        SetTradeTextKey(m_ItemNameLabel, card != nullptr ? card->name.Get() : nullptr);
        SetTradeTextKey(m_CardCostText, "$Gui.Market.Cost Per Card");
        if (selling)
        {
            const int32_t w = card != nullptr ? CardPrice(*card, false) : 0;
            const int64_t count = item.mCount;
            const int64_t unbound = std::max(free - bound, 0);
            SetTradeNumber(m_ItemQtyLabel, count);
            // Only unbound cards earn gold: spread over every card sold.
            if (count > unbound)
            {
                mTotal = static_cast<int32_t>(w * unbound);
                mPrice = static_cast<int32_t>(mTotal / count);
            }
            else if (free > bound)
            {
                mPrice = w;
                mTotal = static_cast<int32_t>(w * count);
            }
            else
                mPrice = mTotal = 0;
        }
        else
            mPrice = free > bound ? (card != nullptr ? CardPrice(*card, true) : 0) : 1;
        SetTradeNumber(m_CardCostLabel, mPrice);
    }
    else if (selling)
        WASSERT_TEXT(false, "0");
    else
        SetTradeTextKey(m_CardCostText, nullptr);

    SetTradeNumber(m_TotalCostLabel, mTotal);
    ShowTradeResourceAmounts(this, {'fobt', 'stbt', 'wobt'});
}

void CTradeSell::SelectCell(int32_t column, int32_t row)
{
    mCardTable.ShowSelection(true);
    ShowHighlight(-1);
    const std::vector<uint16_t>& types = GetActiveCardTypes();
    mSelectedCell = mCardTable.CellIndex(column, row);
    if (mSelectedCell < 0 || mSelectedCell >= static_cast<int32_t>(types.size()))
    {
        mSelectedCell = static_cast<int32_t>(types.size()) - 1;
        mCardTable.Select(mSelectedCell);
        return;
    }
    m_CardIndex = types[static_cast<size_t>(mSelectedCell)];
    if (gCardList == nullptr || m_CardIndex >= gCardList->GetNumCardsLoaded())
        WASSERT_TEXT(false, "(int)m_CardIndex < gCardList->GetNumCardsLoaded()");
    mSelectedItemType = static_cast<int32_t>(kTradeItemCard);
    mCardTable.KeepInView(row);
    RefreshSale();
    UpdateCardDataPanel();
}

void CTradeSell::SelectButton(int32_t id)
{
    if (id == kItemId)
    {
        mSelectedItemType = 0;
        mCardTable.ShowSelection(false);
        ShowHighlight(-1);
        const TradeItem& item = mSale.GetRecord().mOffered[0];
        m_CardIndex = static_cast<uint16_t>(item.mType == kTradeItemCard ? item.mId : 0);
        UpdateCardDataPanel();
        return;
    }
    for (int i = 0; i < 3; ++i)
    {
        if (kResourceButtons[i].id != id)
            continue;
        mCardTable.ShowSelection(false);
        ShowHighlight(i);
        mSelectedItemType = static_cast<int32_t>(kResourceButtons[i].type);
        m_CardIndex = 0;
        RefreshSale();
        UpdateCardDataPanel();
        return;
    }
    WASSERT_TEXT(false, "0");
}

void CTradeSell::ClickItemButton()
{
    int32_t id = kItemId;
    HandleCommand(kCmdAccept, &id);
}

void CTradeSell::Plus()
{
    const TradeItem& item = mSale.GetRecord().mOffered[0];
    const int64_t count = item.mCount;
    if (count != 0)
    {
        if ((count + 1) * mPrice > kMaxSaleGold)
            return;
        if (item.mType == kTradeItemCard)
        {
            if (HeldOf(kTradeItemCard, item.mId, true) < count + 1)
                return;
        }
        else if (HeldOf(item.mType, 0, true) < (count / StepOf(item.mType, false) + 1) * mPrice)
            return;
    }
    const bool gold = static_cast<uint32_t>(mSelectedItemType) == kTradeItemGold;
    if (!gold)
        AddOfferedItem(mSale, 0,
                       static_cast<uint32_t>(mSelectedItemType) == kTradeItemCard || item.mType == kTradeItemCard);
    if (item.mCount != 0 && m_SellButton != nullptr)
        m_SellButton->SetEnabled(true);
    RefreshSale();
    if (!gold)
        ClickItemButton();
}

void CTradeSell::Minus()
{
    RemoveOfferedItem(mSale, 0);
    if (mSale.GetRecord().mOffered[0].mCount == 0 && m_SellButton != nullptr)
        m_SellButton->SetEnabled(false);
    mSelectedItemType = 0;
    RefreshSale();
    ClickItemButton();
}

void CTradeSell::Sell()
{
    TradeItem& item = mSale.GetRecord().mOffered[0];
    if (item.mCount == 0 || gTradeData == nullptr)
    {
        ShowMessage("$Market.No Item", "$Market.No Item Selected");
        return;
    }
    mBusy = true;
    uint32_t goldReceived = static_cast<uint32_t>(mTotal);
    if (TradeResourceNameKey(item.mType) != nullptr)
    {
        // The resource units go in the request; the gold asked is what the page showed.
        const uint32_t steps = item.mCount / StepOf(item.mType, false);
        goldReceived = steps * StepOf(item.mType, false);
        item.mCount = steps * static_cast<uint32_t>(mPrice);
    }
    mSale.SetWantedSlot(0, kTradeItemGold, goldReceived, 0);
    mSale.StoreAsCurrentTrade(true);
    gTradeData->mRequestType = 3;
    gTradeData->mRequestState = CTradeConnectingScreen::kStateSubmit;
    LogMessage("Sending sell trade to server (Sell screen).\n");
    const int32_t result = RunTradeRequest("$Market.Submitting Offer", true);
    if (result != kTradeRequestFailed && RequestCardList(false))
    {
        ShowMessage("$Market.Success", "$Market.Transaction Complete");
        FillTable();
        mSale.Clear();
        RefreshSale();
        mBusy = false;
        return;
    }
    ShowMessage("$Error.Connection Error", "$Error.Cannot Connect");
    mBusy = false;
    HandleCommand(kCmdCancel, nullptr);
}

int CTradeSell::HandleCommand(int command, void* ioParam)
{
    if (mBusy)
        return 1;
    const int32_t id = ioParam != nullptr ? *static_cast<const int32_t*>(ioParam) : 0;
    switch (command)
    {
    case kCmdAccept:
        if (id == kSellId)
            Sell();
        else
            SelectButton(id);
        return 1;
    case kCmdPlus:
    case kCmdMinus:
        if (id == 'upar' || id == 'dnar')
        {
            mCardTable.ScrollRows(command == kCmdPlus ? -1 : 1);
            return 1;
        }
        if (command == kCmdPlus && id == kPlusId)
            Plus();
        else if (command == kCmdMinus && id == kMinusId)
            Minus();
        else
            WASSERT_TEXT(false, "0");
        break;
    case kCmdPageCode: LeaveForTradePage(*this, ioParam); return 1;
    default: break;
    }
    return CTradeCardTablePage::HandleCommand(command, ioParam);
}

