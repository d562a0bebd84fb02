#include "source/gametrade/CTradeBuy.h"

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

namespace
{
constexpr int32_t kBuyId = 'bibt';
constexpr int32_t kItemId = 'bitd';
constexpr int32_t kPlusId = 'adit';
constexpr int32_t kMinusId = 'sbit';

// The resource buttons: the player's amounts, and the middle ones' highlights.
struct ResourceButton
{
    int32_t id;
    uint32_t type;
    int highlight; // 0 food, 1 stone, 2 wood, -1 none
};
constexpr ResourceButton kResourceButtons[] = {
    {'pfbt', kTradeItemFood, 0},  {'pgbt', kTradeItemGold, -1},  {'psbt', kTradeItemStone, 1},
    {'pwbt', kTradeItemWood, 2},  {'bfbt', kTradeItemFood, -1},  {'bsbt', kTradeItemStone, -1},
    {'bwbt', kTradeItemWood, -1},
};

const CARDDEF* CardOf(uint32_t type)
{
    return gCardList != nullptr ? gCardList->GetCard(static_cast<int32_t>(type)) : nullptr;
}
} // namespace

CTradeBuy::CTradeBuy(WGraphicGroup* superGroup) : CTradeCardTablePage(superGroup) {}

void CTradeBuy::OnScreenLoaded(ScreenData* data)
{
    mCardTable.SetUp(*this, 'bctb', "m_AllCardsSelectTable", 'bslp', "m_AllCardsSelectSlider", 'bscv');
    m_ItemNameLabel = FindTradeWidget<WTextBox>(this, 'itlb', "m_ItemNameLabel");
    m_ItemQtyLabel = FindTradeWidget<WTextBox>(this, 'amdp', "m_ItemQtyLabel");
    m_CardCostText = FindTradeWidget<WTextBox>(this, 'cslb', "m_CardCostText");
    m_CardCostLabel = FindTradeWidget<WTextBox>(this, 'csdp', "m_CardCostLabel");
    m_TotalCostLabel = FindTradeWidget<WTextBox>(this, 'tcos', "m_TotalCostLabel");
    for (WTextBox* text : {m_ItemNameLabel, m_ItemQtyLabel, m_CardCostLabel, m_TotalCostLabel})
        if (text != nullptr)
            text->SetText("", false);
    m_PlyrFoodBackground = FindTradeWidget<WGraphic2D>(this, 'pfrb', "m_PlyrFoodBackground");
    m_PlyrStoneBackground = FindTradeWidget<WGraphic2D>(this, 'psrb', "m_PlyrStoneBackground");
    m_PlyrWoodBackground = FindTradeWidget<WGraphic2D>(this, 'pwrb', "m_PlyrWoodBackground");
    for (WGraphic2D* highlight : {m_PlyrFoodBackground, m_PlyrStoneBackground, m_PlyrWoodBackground})
        if (highlight != nullptr)
            highlight->SetVisible(false);
    m_BuyButton = FindTradeWidget<WGraphic2D>(this, kBuyId, "m_BuyButton");
    if (m_BuyButton != nullptr)
        m_BuyButton->SetEnabled(false);
    m_BuyItemButton = FindTradeWidget<WSpriteButton>(this, kItemId, "m_BuyItemButton");

    CTradeBase::OnScreenLoaded(data);
    FillTable();
    RefreshPurchase();
    mBusy = false;
}

void CTradeBuy::FillTable()
{
    BuildActiveCardList(false, true);
    m_AllCardsList.clear();
    for (const uint16_t type : GetActiveCardTypes())
        if (const CARDDEF* card = CardOf(type); card != nullptr && card->marketSale == 1)
            m_AllCardsList.push_back(type);
    mSelectedCell = 0;
    mCardTable.Fill(*this, m_AllCardsList);
}

void CTradeBuy::RefreshPurchase()
{
    const TradeItem& item = mPurchase.GetRecord().mWanted[0];
    SetTradeTextKey(m_ItemNameLabel, nullptr);
    SetTradeTextKey(m_ItemQtyLabel, nullptr);
    SetTradeTextKey(m_CardCostText, "$Market.Cost Per Item");
    SetTradeNumber(m_CardCostLabel, 0);
    ShowTradeItemButton(m_BuyItemButton, "");
    mTotalCost = 0;

    const bool buying = item.mCount != 0;
    const uint32_t type = buying ? item.mType : static_cast<uint32_t>(mSelectedItemType);
    if (buying)
        ShowTradeItemButton(m_BuyItemButton, mPurchase.GetWantedIcon(0));
    if (const char* name = TradeResourceNameKey(type))
    {
        const uint32_t step = StepOf(type, false);
        mPrice = static_cast<int32_t>(TradeResourceRate(type, true));
        SetTradeTextKey(m_ItemNameLabel, name);
        SetTradeResourceCost(m_CardCostText, static_cast<uint32_t>(mPrice), name);
        SetTradeNumber(m_CardCostLabel, step);
        if (buying)
        {
            const int64_t steps = item.mCount / step;
            SetTradeNumber(m_ItemQtyLabel, steps * mPrice);
            mTotalCost = static_cast<int32_t>(steps * step);
        }
    }
    else if (type == kTradeItemCard)
    {
        const CARDDEF* card = CardOf(buying ? item.mId : m_CardIndex);
        mPrice = card != nullptr ? card->tradeValue : 0;
        SetTradeTextKey(m_ItemNameLabel, card != nullptr ? card->name.Get() : nullptr);
        SetTradeTextKey(m_CardCostText, "$Gui.Market.Cost Per Card");
        SetTradeNumber(m_CardCostLabel, mPrice);
        if (buying)
        {
            SetTradeNumber(m_ItemQtyLabel, item.mCount);
            mTotalCost = mPrice * static_cast<int32_t>(item.mCount);
        }
    }
    else if (buying)
        WASSERT_TEXT(false, "0");
    else
        SetTradeTextKey(m_CardCostText, nullptr);

    SetTradeNumber(m_TotalCostLabel, mTotalCost);
    ShowTradeResourceAmounts(this, {'pfbt', 'psbt', 'pwbt'});
}

void CTradeBuy::SelectCell(int32_t column, int32_t row)
{
    for (WGraphic2D* highlight : {m_PlyrFoodBackground, m_PlyrStoneBackground, m_PlyrWoodBackground})
        if (highlight != nullptr)
            highlight->SetVisible(false);
    mCardTable.ShowSelection(true);
    mSelectedCell = mCardTable.CellIndex(column, row);
    if (mSelectedCell < 0 || mSelectedCell >= static_cast<int32_t>(m_AllCardsList.size()))
    {
        // Past the last card: the last cell instead.
        mSelectedCell = static_cast<int32_t>(m_AllCardsList.size()) - 1;
        mCardTable.Select(mSelectedCell);
        return;
    }
    m_CardIndex = m_AllCardsList[static_cast<size_t>(mSelectedCell)];
    if (gCardList == nullptr || m_CardIndex >= gCardList->GetNumCardsLoaded())
        WASSERT_TEXT(false, "(int)m_CardIndex < gCardList->GetNumCardsLoaded()");
    mSelectedItemType = static_cast<int32_t>(kTradeItemCard);
    mCardTable.KeepInView(row);
    RefreshPurchase();
    UpdateCardDataPanel();
}

void CTradeBuy::SelectButton(int32_t id)
{
    if (id == kItemId)
    {
        mSelectedItemType = 0;
        mCardTable.ShowSelection(false);
        for (WGraphic2D* highlight : {m_PlyrFoodBackground, m_PlyrStoneBackground, m_PlyrWoodBackground})
            if (highlight != nullptr)
                highlight->SetVisible(false);
        const TradeItem& item = mPurchase.GetRecord().mWanted[0];
        m_CardIndex = static_cast<uint16_t>(item.mType == kTradeItemCard ? item.mId : 0);
        UpdateCardDataPanel();
        return;
    }
    for (const ResourceButton& button : kResourceButtons)
    {
        if (button.id != id)
            continue;
        mCardTable.ShowSelection(false);
        WGraphic2D* const highlights[] = {m_PlyrFoodBackground, m_PlyrStoneBackground, m_PlyrWoodBackground};
        for (int i = 0; i < 3; ++i)
            if (highlights[i] != nullptr)
                highlights[i]->SetVisible(i == button.highlight);
        mSelectedItemType = static_cast<int32_t>(button.type);
        m_CardIndex = 0;
        if (id != 'bfbt' || mPurchase.GetRecord().mWanted[0].mCount == 0)
            RefreshPurchase();
        UpdateCardDataPanel();
        return;
    }
    WASSERT_TEXT(false, "0");
}

void CTradeBuy::ClickItemButton()
{
    int32_t id = kItemId;
    HandleCommand(kCmdAccept, &id);
}

void CTradeBuy::Plus()
{
    // Gold is what the market is paid in: it is not for sale.
    const bool gold = static_cast<uint32_t>(mSelectedItemType) == kTradeItemGold;
    if (!gold)
        AddWantedItem(mPurchase, 0, true);
    if (mPurchase.GetRecord().mWanted[0].mCount != 0 && m_BuyButton != nullptr)
        m_BuyButton->SetEnabled(true);
    RefreshPurchase();
    if (!gold)
        ClickItemButton();
}

void CTradeBuy::Minus()
{
    RemoveWantedItem(mPurchase, 0);
    if (mPurchase.GetRecord().mWanted[0].mCount == 0 && m_BuyButton != nullptr)
        m_BuyButton->SetEnabled(false);
    mSelectedItemType = 0;
    RefreshPurchase();
    ClickItemButton();
}

void CTradeBuy::Leave()
{
    if (m_ExitButton == nullptr)
        WASSERT_TEXT(false, "m_ExitButton");
    int32_t id = 'exbt';
    HandleCommand(kCmdLeave, &id);
}

void CTradeBuy::Buy()
{
    TradeItem& item = mPurchase.GetRecord().mWanted[0];
    if (item.mCount == 0)
    {
        ShowMessage("$Market.No Item", "$Market.No Item Selected");
        return;
    }
    if (gTradeData == nullptr || gTradeData->mGold < mTotalCost)
    {
        ShowMessage("$Domain.Not Enough", "$Market.Not Enough Gold");
        return;
    }
    mBusy = true;
    uint32_t goldPaid = static_cast<uint32_t>(mTotalCost);
    if (TradeResourceNameKey(item.mType) != nullptr)
    {
        // The request names the resource units; the gold is the count composed in steps.
        goldPaid = item.mCount;
        item.mCount = item.mCount / StepOf(item.mType, false) * static_cast<uint32_t>(mPrice);
    }
    mPurchase.SetOfferedSlot(0, kTradeItemGold, goldPaid, 0);
    mPurchase.StoreAsCurrentTrade(true);
    gTradeData->mRequestType = 2;
    gTradeData->mRequestState = CTradeConnectingScreen::kStateSubmit;
    LogMessage("Sending buy trade to server (Buy screen).\n");
    const int32_t result = RunTradeRequest("$Market.Submitting Trade", true);
    if (result != kTradeRequestFailed && RequestCardList(false))
    {
        ShowMessage("$Market.Success", "$Market.Purchase Success");
        FillTable();
        mPurchase.Clear();
        RefreshPurchase();
        mBusy = false;
        return;
    }
    ShowMessage("$Market.Trade Fail", "$Error.Cannot Connect");
    mBusy = false;
    Leave();
}

int CTradeBuy::HandleCommand(int command, void* ioParam)
{
    if (mBusy)
        return 1;
    const int32_t id = ioParam != nullptr ? *static_cast<const int32_t*>(ioParam) : 0;
    switch (command)
    {
    case kCmdAccept:
        if (id == kBuyId)
            Buy();
        else
            SelectButton(id);
        return 1;
    case kCmdPlus:
    case kCmdMinus:
        if (id == 'bupa' || id == 'bdpa')
        {
            mCardTable.ScrollRows(command == kCmdPlus ? -1 : 1);
            return 1;
        }
        if (id == 'pupa' || id == 'pdpa')
            return 1;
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

