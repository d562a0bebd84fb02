/*
 * Provides the card table, the widget helpers and the base page behaviour that the market pages
 * share. TradeCardTable is set up once, then filled from a list of card types; Fill derives the
 * columns and rows, and scrolling by wheel, slider or selection ends in ScrollTo, which keeps the
 * first visible row, the slider and the view in step. CTradeCardTablePage feeds messages, wheel
 * events and selection commands into that table and hands a picked cell to the derived page's
 * SelectCell. The free functions fill texts and buttons, taking stock, prices and server time from
 * gTradeData and mostly tolerating missing widgets.
 */
#include "source/gametrade/TradePageParts.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WGraphic2DGroup.h"
#include "corvalib/Graphics/WSprite.h"
#include "corvalib/Graphics/WTable.h"
#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Interface/WControl.h"
#include "corvalib/Interface/WMenuScreen.h"
#include "corvalib/Interface/WScrollView.h"
#include "corvalib/Interface/WSlider.h"
#include "corvalib/Interface/WSpriteButton.h"
#include "corvalib/Interface/WTextButton.h"
#include "corvalib/Io/WInputEvent.h"
#include "source/game/GameModeSeams.h"
#include "source/gametrade/CTradeData.h"
#include "source/gametrade/CTradeScreen.h"
#include "source/sharedNetwork/CDomainServerConstants.h"
#include "source/sharedNetwork/CTextParam.h"
#include "source/sharedNetwork/NetText.h"
#include "source/sharedNetwork/TextDatabase.h"

#include <algorithm>
#include <cstdio>
#include <string_view>


void TradeCardTable::SetUp(WMenuScreen& page, int32_t tableId, const char* tableName, int32_t sliderPaneId,
                           const char* sliderName, int32_t scrollerId)
{
    mTable = FindTradeWidget<WTable>(&page, tableId, tableName);
    if (mTable != nullptr)
        mTable->SetDrawSelection(false);
    mScroller = FindTradeWidget<WScrollView>(&page, scrollerId, "Scroller != NULL");
    // The slider reports with kSliderMessage, the message CTradeCardTablePage::ListenToMessage
    // answers by calling ScrollToSlider.
    mSlider = SetUpTradeSlider(page, sliderPaneId, sliderName, kSliderMessage);
}

WSlider* SetUpTradeSlider(WMenuScreen& page, int32_t paneId, const char* sliderName, int message)
{
    // A missing pane gives null here, and the nested lookups accept null, so the failure is logged
    // at each level and the result is a null slider.
    auto* top = FindTradeWidget<WGraphic2DGroup>(&page, paneId, "TopContainer");
    return SetUpTradeSliderIn(page, FindTradeWidget<WGraphic2DGroup>(top, 'slic', "Container"), sliderName, message);
}

WSlider* SetUpTradeSliderIn(WMenuScreen& page, WGraphic2DGroup* container, const char* sliderName, int message)
{
    auto* slider = FindTradeWidget<WSlider>(container, 'scon', sliderName);
    if (auto* fill = FindTradeWidget<WGraphic2D>(container, 'sfil', "SolidRect"))
        fill->SetVisible(false);
    if (slider == nullptr)
        return nullptr;
    // These labels are optional: the null name keeps a missing one out of the log.
    for (const int32_t id : {'slab', 'slla', 'shla'})
        if (auto* label = FindTradeWidget<WTextBox>(container, id, nullptr))
            label->SetText("", false);
    // The container cannot be null here, since the slider was found inside it.
    slider->BindBorder(container);
    slider->SetSuperCommander(&page);
    slider->SetRange(0, 0);
    slider->SetValue(0);
    slider->SetValueMessage(message);
    // The page starts listening after the range and value are set, so this initial setup does not
    // reach it as a scroll message.
    slider->AddListener(&page);
    page.AddInputMap(slider);
    return slider;
}

void TradeCardTable::Empty()
{
    if (mTable != nullptr)
        mTable->Clear();
    // The counts are cleared before ScrollTo, which clamps against mRows. With zero columns
    // CellIndex gives -1 and Select does nothing, so an empty table cannot be picked from.
    mColumns = 0;
    mRows = 0;
    mFirstVisibleRow = 0;
    if (mSlider != nullptr)
    {
        mSlider->SetRange(0, 0);
        mSlider->SetValue(0);
    }
    ScrollTo(0);
}

void TradeCardTable::Fill(WMenuScreen& page, const std::vector<uint16_t>& cardTypes, CellCount count,
                          bool pictureFallback)
{
    Empty();
    if (mTable == nullptr || cardTypes.empty())
        return;
    const float width = mScroller != nullptr ? mScroller->GetWidthf() : mTable->GetWidthf();
    // Only whole columns count: a width of 320 gives 6 columns of 50 and leaves 20 unused. A width
    // under 50 gives none, and the table stays empty.
    mColumns = static_cast<int32_t>(width / static_cast<float>(kCellSize));
    if (mColumns <= 0)
    {
        WASSERT_TEXT(false, "numCols > 0");
        mColumns = 0;
        return;
    }
    // Rounds up so that a partly filled last row is counted: 13 cards in 6 columns give (13 + 5) /
    // 6 = 3 rows.
    mRows = (static_cast<int32_t>(cardTypes.size()) + mColumns - 1) / mColumns;
    mTable->AddColumns(mColumns);
    mTable->AddRows(mRows);
    for (int32_t column = 0; column < mColumns; ++column)
        mTable->SetColumnWidth(column, kCellSize);
    for (int32_t row = 0; row < mRows; ++row)
        mTable->SetRowHeight(row, kCellSize);

    // The layout needs a parent to load into, so the cell is loaded under the scroll view, or
    // under the table when there is no view, and detached again below.
    WGraphic2D* holder = mScroller != nullptr ? static_cast<WGraphic2D*>(mScroller) : mTable;
    for (size_t index = 0; index < cardTypes.size(); ++index)
    {
        const uint16_t type = cardTypes[index];
        WGraphic2D* cell = WMenuScreen::LoadPanes(kCellLayout, holder, &page);
        // A cell that fails to load leaves its place empty. Later cards keep their positions,
        // because these come from the index in the list.
        if (cell == nullptr)
            continue;
        // The table owns and draws its cells.
        if (auto* group = dynamic_cast<WGraphicGroup*>(holder))
            group->RemoveChild(cell);
        // The cell carries its card type as its id, so the type can be read back from the widget.
        cell->SetID(type);
        if (auto* picture = FindTradeWidget<WSprite>(cell, 'crdi', "ImgBox"))
        {
            const char* name = gTroopPictures != nullptr ? gTroopPictures->FindTroopPicture(type) : nullptr;
            // The fallback is tried only when the card has no picture of its own. If troop type 0
            // has none either, the case is logged like any other missing picture.
            if (name == nullptr && pictureFallback && gTroopPictures != nullptr)
                name = gTroopPictures->FindTroopPicture(0);
            if (name != nullptr)
                picture->LoadImage(name);
            else
                WASSERT_TEXT(false, "cardTroop");
        }
        if (auto* quantity = FindTradeWidget<WTextBox>(cell, 'cdrq', "cardQty"))
        {
            int32_t shown = gTradeData != nullptr ? gTradeData->GetFreeCards(type) : 0;
            // Cards bound in armies are taken off the free count: 5 free with 2 bound shows 3. The
            // difference is narrowed to 16 bits before it is shown.
            if (count == CellCount::Unbound && gTradeData != nullptr)
                shown = static_cast<int16_t>(shown - gTradeData->GetBoundCards(type));
            SetTradeNumber(quantity, shown);
        }
        // Cells run left to right, then down. With 6 columns, index 13 lands in column 1 of row 2,
        // matching CellIndex and Select.
        mTable->SetGraphicCell(static_cast<int>(index % static_cast<size_t>(mColumns)),
                               static_cast<int>(index / static_cast<size_t>(mColumns)), cell);
    }
    mTable->LayoutCells();
    // The slider counts first visible rows, so its maximum is the row count less the four on show:
    // 7 rows give 0 to 3, and four or fewer give 0 to 0.
    if (mSlider != nullptr)
        mSlider->SetRange(0, std::max(mRows - kVisibleRows, 0));
    int flags = 0;
    mTable->SetSelection(0, 0, &flags);
    ScrollTo(0);
}

int32_t TradeCardTable::CellIndex(int32_t column, int32_t row) const
{
    // With 6 columns, column 1 of row 2 gives 13. In a partly filled last row the result can lie
    // past the last card, so compare it with the list's size before using it as an index.
    return mColumns > 0 ? row * mColumns + column : -1;
}

void TradeCardTable::Select(int32_t cell)
{
    if (mTable == nullptr || mColumns <= 0 || cell < 0)
        return;
    // Undoes CellIndex: the remainder is the column and the quotient the row. The check above also
    // keeps this from dividing by zero.
    int flags = 0;
    mTable->SetSelection(cell % mColumns, cell / mColumns, &flags);
    KeepInView(cell / mColumns);
}

void TradeCardTable::ShowSelection(bool shown)
{
    if (mTable != nullptr)
        mTable->SetDrawSelection(shown);
}

void TradeCardTable::KeepInView(int32_t row)
{
    // Moves only as far as needed. From first row 0, rows 0 to 3 are in view; row 6 scrolls to 6 -
    // 4 + 1 = 3, which makes it the last one shown.
    if (row < mFirstVisibleRow)
        ScrollTo(row);
    else if (row >= mFirstVisibleRow + kVisibleRows)
        ScrollTo(row - kVisibleRows + 1);
}

void TradeCardTable::ScrollRows(int32_t rows)
{
    // No range check is needed here, because ScrollTo clamps the sum at both ends.
    ScrollTo(mFirstVisibleRow + rows);
}

void TradeCardTable::ScrollToSlider()
{
    if (mSlider != nullptr)
        ScrollTo(mSlider->GetValue());
}

void TradeCardTable::ScrollTo(int32_t row)
{
    // The upper limit leaves the last four rows in view; with four rows or fewer it is 0 and the
    // table does not scroll.
    mFirstVisibleRow = std::clamp(row, 0, std::max(mRows - kVisibleRows, 0));
    // The slider's own message comes back here with the same row: nothing more moves.
    if (mSlider != nullptr && mSlider->GetValue() != mFirstVisibleRow)
        mSlider->SetValue(mFirstVisibleRow);
    // The view's offset is in layout units and runs negative downwards: first row 3 gives -150.
    if (mScroller != nullptr)
        mScroller->SetScrollOffset(0.0f, -static_cast<float>(mFirstVisibleRow * kCellSize));
}

const char* TradeResourceNameKey(uint32_t itemType)
{
    switch (itemType)
    {
    case kTradeItemFood: return "$General.Resources.Food";
    case kTradeItemGold: return "$General.Resources.Gold";
    case kTradeItemStone: return "$General.Resources.Stone";
    case kTradeItemWood: return "$General.Resources.Wood";
    default: return nullptr;
    }
}

uint32_t TradeResourceRate(uint32_t itemType, bool sale)
{
    const ResourcePriceList* prices = gTradeData != nullptr ? gTradeData->GetPriceList() : nullptr;
    // The rates are indexed by distance from food, so the four resource types must be consecutive,
    // with food lowest and wood highest. The lower bound also keeps the unsigned subtraction below
    // from wrapping.
    if (prices == nullptr || itemType < kTradeItemFood || itemType > kTradeItemWood)
        return 0;
    const size_t index = itemType - kTradeItemFood;
    return sale ? prices->mSaleRates[index] : prices->mPurchaseRates[index];
}

void SetTradeNumber(WTextBox* text, int64_t value)
{
    // The longest 64-bit value takes 20 characters with its sign, so 24 bytes hold it and the
    // terminator.
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "%lld", static_cast<long long>(value));
    if (text != nullptr)
        text->SetText(buffer, false);
}

void SetTradeResourceCost(WTextBox* text, uint32_t amount, const char* resourceKey)
{
    if (text == nullptr)
        return;
    std::u16string name;
    // The resource name is translated first, because it goes into the sentence as finished text;
    // the parameter takes UTF-8, hence the conversion from the wide string.
    gTextDatabase.Localize(resourceKey != nullptr ? resourceKey : "", name);
    CTextParamList params;
    params.emplace_back("amount", CParamValue::FromUnsigned(amount));
    params.emplace_back("resource", CParamValue(NetWideToUtf8(name)));
    std::u16string sentence;
    gTextDatabase.LocalizeWithParams("$Gui.Market.Cost Per Resource", sentence, params);
    text->SetText(sentence.c_str(), true);
}

void SetTradeTextKey(WTextBox* text, const char* key)
{
    if (text == nullptr)
        return;
    // A null or empty key clears the text without a lookup, so a reused widget does not keep its
    // previous wording.
    if (key == nullptr || *key == 0)
        text->SetText("", false);
    else
        text->SetTextByKey(key);
}

void ShowTradeItemButton(WSpriteButton* button, const std::string& icon)
{
    if (button == nullptr)
        return;
    button->SetTextA("");
    // The old picture is dropped before the new one is set, so a button hidden for lack of an icon
    // does not hold on to the last item's image.
    button->GetSprite().ClearImage();
    button->SetVisible(!icon.empty());
    if (!icon.empty())
        button->SetImage(icon.c_str());
}

void ShowTradeRowItem(WSpriteButton* button, uint32_t id, bool shown, const std::string& icon, uint32_t count,
                      const char* countFormat)
{
    if (button == nullptr)
        return;
    button->SetTextA("");
    button->GetSprite().ClearImage();
    // The id and command parameter are set even when the item is not shown, so the button never
    // keeps those of a row it served before.
    button->SetID(static_cast<int>(id));
    button->SetCommand(WMenuScreen::kCmdAccept);
    button->SetCommandParam(static_cast<int32_t>(id));
    button->SetVisible(false);
    if (!shown)
        return;
    button->SetImage(icon.c_str());
    char text[16];
    // The format must take exactly one unsigned value: "x%u" with 12 gives "x12". Text beyond 15
    // characters is cut off.
    std::snprintf(text, sizeof text, countFormat, count);
    button->SetTextA(text);
    button->SetVisible(true);
}

void ShowTradeRowButton(WGraphic2D* button, uint32_t id)
{
    if (button == nullptr)
        return;
    button->SetID(static_cast<int>(id));
    WControl* control = nullptr;
    // The parameter is what tells the command's receiver which row was meant. A graphic that is
    // not a control only gets the id.
    if (button->AsControl(&control) && control != nullptr)
        control->SetCommandParam(static_cast<int32_t>(id));
    // A button without an id of its own would act on another row.
    button->SetVisible(id != 0);
}

void ShowTradeTimeLeft(WTextBox* text, uint32_t postTime)
{
    if (text == nullptr || gTradeData == nullptr)
        return;
    const float lifetime =
        gDomainServerValues != nullptr ? static_cast<float>(gDomainServerValues->tradeLifetimeHours) : 0.0f;
    const char* key = CTradeScreen::TimeLeftKey(postTime, gTradeData->mServerTime, lifetime);
    text->SetTextByKey(key);
    // Compares the characters, not the pointers, so the key must not be null. The colour is set
    // only for an expired trade; otherwise the text keeps the one it has.
    if (std::string_view(key) == "$Market.Status.Expired")
        text->SetColor(CTradeScreen::kExpiredColour);
}

void ShowTradeResourceAmounts(WGraphic* page, const int32_t (&foodStoneWoodIds)[3])
{
    // The order is food, stone, wood and must match the ids passed in. Gold is left out, so this
    // is not the order of the resource types.
    const int32_t amounts[3] = {gTradeData != nullptr ? gTradeData->mFood : 0, gTradeData != nullptr ? gTradeData->mStone : 0,
                                gTradeData != nullptr ? gTradeData->mWood : 0};
    for (int i = 0; i < 3; ++i)
    {
        char text[16];
        std::snprintf(text, sizeof text, "%d", amounts[i]);
        if (auto* button = FindTradeWidget<WTextButton>(page, foodStoneWoodIds[i], "resButton"))
            button->SetTextA(text);
    }
}

void LeaveForTradePage(WMenuScreen& page, void* ioParam)
{
    if (ioParam == nullptr)
    {
        WASSERT_TEXT(false, "ioParam");
        return;
    }
    // The code is stored before the page reports 1051, so it is in place when the report is acted
    // on. ioParam must point to a 32-bit page code.
    if (gTradeData != nullptr)
        gTradeData->mNextPageCode = *static_cast<const uint32_t*>(ioParam);
    page.ReportToSuper(1051);
}

bool TradeCardTable::ScrollByWheel(int type, int32_t steps)
{
    // False lets the caller pass the event on, so a wheel turn away from the highlighted table
    // still reaches the base page.
    if (type != kInputWheel || mTable == nullptr || !mTable->GetHighlight())
        return false;
    ScrollRows(-steps);
    return true;
}

void CTradeCardTablePage::ListenToMessage(int message, void* ioParam)
{
    if (mBusy)
        return;
    if (message == TradeCardTable::kSliderMessage)
        mCardTable.ScrollToSlider();
    else
        CTradeBase::ListenToMessage(message, ioParam);
}

int CTradeCardTablePage::HandleInputEvent(int type, WInputEventData data)
{
    if (mBusy)
        return 1;
    if (mCardTable.ScrollByWheel(type, static_cast<int32_t>(data.mCode)))
        return 1;
    return CTradeBase::HandleInputEvent(type, data);
}

int CTradeCardTablePage::HandleCommand(int command, void* ioParam)
{
    if (mBusy)
        return 1;
    if (command != WTable::kCmdSelectionChanged)
        return CTradeBase::HandleCommand(command, ioParam);
    // A selection command without its cell is logged and ends here; it is not passed to the base.
    if (ioParam == nullptr)
    {
        WASSERT_TEXT(false, "ioParam");
        return 1;
    }
    const auto* cell = static_cast<const WTableSelection*>(ioParam);
    SelectCell(cell->mColumn, cell->mRow);
    return 1;
}
