/*
 * Lets the player pick card types as search criteria by moving them between two scrolling tables.
 * mCriteria holds the working choice: it is loaded from gTradeData, changed by ClickCard, and
 * written back by Accept only when it differs. Fill rebuilds either table from the loaded cards
 * through a filter, so a click or a faction change alters the state first and then refills. The
 * sliders hold the scroll positions, and ApplySliders copies them to the views.
 */
#include "source/gametrade/CTradeAdvancedSearch.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WGraphic2DGroup.h"
#include "corvalib/Graphics/WSprite.h"
#include "corvalib/Graphics/WTable.h"
#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Interface/WScrollView.h"
#include "corvalib/Interface/WSlider.h"
#include "corvalib/Io/WInputEvent.h"
#include "source/game/GameModeSeams.h"
#include "source/gametrade/CTradeData.h"
#include "source/gametrade/TradePageParts.h"
#include "source/sharedNetwork/CCardList.h"
#include "source/sharedNetwork/CTextParam.h"
#include "source/sharedNetwork/CardDef.h"
#include "source/sharedNetwork/NationInfo.h"
#include "source/sharedNetwork/TextDatabase.h"

#include <algorithm>

namespace
{
constexpr int kCardSliderMessage = 2001;
constexpr int kCriteriaSliderMessage = 2002;

// Index 2 gives 0x04, while the all-factions index gives the seven low bits together.
uint32_t FactionMask(int32_t index)
{
    return index == CTradeAdvancedSearch::kAllFactions ? 0x7Fu : 1u << index;
}
} // namespace

int32_t CTradeAdvancedSearch::FactionIndexOf(uint32_t factionByte)
{
    int32_t index = 0;
    // The highest set bit wins: 0x05 has bits 0 and 2 and gives index 2. A byte of 0 gives index
    // 0.
    for (int32_t bit = 0; bit < 8; ++bit)
        if ((factionByte & (1u << bit)) != 0)
            index = bit;
    // A neutral nation, or any bit past the six factions, searches every faction.
    return std::min(index, kAllFactions);
}

// Any widget may be missing from the layout; the pointer then stays null, and the code that uses
// the list tests for that.
void CTradeAdvancedSearch::SetUpList(CardList& list, int32_t container, int message, int32_t view, int32_t table,
                                     int32_t group)
{
    auto* box = FindTradeWidget<WGraphic2DGroup>(this, container, "container");
    list.mSlider = SetUpTradeSliderIn(*this, box, "slider", message);
    if (list.mSlider != nullptr)
        list.mSlider->SetFillColors(0, 0);
    list.mView = FindTradeWidget<WScrollView>(this, view, "view");
    list.mTable = FindTradeWidget<WTable>(this, table, "table");
    list.mSliderGroup = FindTradeWidget<WGraphic2D>(this, group, "sliderGroup");
}

void CTradeAdvancedSearch::OnScreenLoaded(ScreenData* data)
{
    WMenuScreen::OnScreenLoaded(data);
    if (gTradeData != nullptr)
    {
        // Starts from the saved criteria, so changes left unaccepted on an earlier visit do not
        // return.
        mCriteria.clear();
        for (const auto& [type, included] : gTradeData->mSearchCardTypes)
            mCriteria[type] = included ? 1 : 0;
    }
    SetUpList(mCards, 'stsl', kCardSliderMessage, 'stsv', 'sttb', 'stsg');
    SetUpList(mCriteriaList, 'ctsl', kCriteriaSliderMessage, 'ctsv', 'cttb', 'ctsg');
    for (size_t i = 0; i < kFactionIds.size(); ++i)
        mFactionButtons[i] = FindTradeWidget<WGraphic2D>(this, kFactionIds[i], "factionButton");
    // Without a current nation the byte is 0, which selects the first faction.
    mFactionIndex = FactionIndexOf(gpCurrNationRef != nullptr ? (gpCurrNationRef->mValue16 & 0xFF) : 0);
    if (mFactionButtons[static_cast<size_t>(mFactionIndex)] != nullptr)
        mFactionButtons[static_cast<size_t>(mFactionIndex)]->SetSelected(true);
    FillCardTable();
    FillCriteriaTable();
    ApplySliders();
}

// Rebuilds one table with a row for each loaded card that `listed` accepts, then sizes the slider
// to the summed row heights. The slider goes back to 0 when the rows scroll, so a caller that
// wants to keep its position must save it first, as ClickCard does.
template <typename Filter>
void CTradeAdvancedSearch::Fill(CardList& list, Filter listed)
{
    if (list.mTable == nullptr)
        return;
    list.mTable->Clear();
    list.mTable->AddColumns(1);
    float total = 0.0f;
    const int32_t types = gCardList != nullptr ? gCardList->GetNumCardsLoaded() : 0;
    for (int32_t type = 0; type < types; ++type)
    {
        const CARDDEF* card = gCardList->GetCard(type);
        // Cards with the not-offered status appear in neither table, even when mCriteria contains
        // them.
        if (card == nullptr || card->status == kCardStatusNotOffered || !listed(*card))
            continue;
        WGraphic2DGroup* row = WMenuScreen::LoadPanesFitted(kRowLayout, this);
        if (row == nullptr)
        {
            WASSERT_TEXT(false, "rowData");
            // A row that fails to load is left out and the remaining cards are still listed.
            continue;
        }
        if (auto* icon = FindTradeWidget<WSprite>(row, 'tico', "troopIcon"))
        {
            const char* picture = gTroopPictures != nullptr ? gTroopPictures->FindTroopPicture(type) : nullptr;
            if (picture != nullptr)
                icon->LoadImage(picture);
            else
                icon->ClearImage();
        }
        SetTradeNumber(FindTradeWidget<WTextBox>(row, 'tqty', "textBox"),
                       static_cast<int16_t>(gTradeData != nullptr ? gTradeData->GetFreeCards(type) : 0));
        SetTradeTextKey(FindTradeWidget<WTextBox>(row, 'tnme', "textBox"), card->name.Get());
        if (auto* cp = FindTradeWidget<WTextBox>(row, 'trCP', "textBox"))
        {
            std::u16string text;
            gTextDatabase.LocalizeWithValue("$General.Common.Num CP",
                                            CTextParam("number", CParamValue::FromInt(card->CPCost)), text);
            cp->SetText(text.c_str(), true);
        }
        int32_t rows = 0;
        int32_t columns = 0;
        // The row count taken before AddRows is the index of the new row, 0 for the first.
        list.mTable->GetDimensions(&columns, &rows);
        list.mTable->AddRows(1);
        // ClickCard reads this ID back as the key into mCriteria, while the filters look up
        // card.Type. The card's index in gCardList and its Type must therefore be equal.
        row->SetID(type);
        // Read before the table lays the row out to its current height.
        const auto height = static_cast<int16_t>(row->GetHeightf());
        list.mTable->SetRowHeight(rows, height);
        list.mTable->SetGraphicCell(0, rows, row);
        total += height;
    }
    list.mTable->LayoutCells();
    if (list.mView != nullptr)
        list.mView->SetScrollOffset(0.0f, 0.0f);
    const float visible = list.mView != nullptr ? list.mView->GetHeightf() : 0.0f;
    // The test for a positive total keeps the slider group hidden for an empty table, even when
    // there is no view and the visible height is 0.
    const bool scrolls = visible <= total && total > 0.0f;
    if (list.mSliderGroup != nullptr)
        list.mSliderGroup->SetVisible(scrolls);
    if (scrolls && list.mSlider != nullptr)
    {
        // The range is the part that does not fit: ten rows of 40 in a view of 300 give 0 to 100.
        list.mSlider->SetRange(0, static_cast<int32_t>(total - visible));
        list.mSlider->SetValue(0);
    }
    ApplySliders();
}

void CTradeAdvancedSearch::FillCardTable()
{
    const uint32_t mask = FactionMask(mFactionIndex);
    Fill(mCards, [&](const CARDDEF& card) {
        // The faction bits must equal the mask exactly, so index 2 lists cards with 0x04 alone and
        // all-factions lists cards with all seven bits. A type counts as unchosen when it is
        // absent from mCriteria or its flag is 0.
        const auto chosen = mCriteria.find(static_cast<uint32_t>(card.Type));
        return (card.factions & 0x7F) == mask && (chosen == mCriteria.end() || chosen->second == 0);
    });
}

void CTradeAdvancedSearch::FillCriteriaTable()
{
    // The faction plays no part here, so chosen cards stay listed when another faction is
    // selected.
    Fill(mCriteriaList, [&](const CARDDEF& card) {
        const auto chosen = mCriteria.find(static_cast<uint32_t>(card.Type));
        return chosen != mCriteria.end() && chosen->second != 0;
    });
}

void CTradeAdvancedSearch::ApplySliders()
{
    for (const CardList* list : {&mCards, &mCriteriaList})
        if (list->mView != nullptr)
            list->mView->SetScrollOffset(0.0f, list->mSlider != nullptr ? -static_cast<float>(list->mSlider->GetValue()) : 0.0f);
}

void CTradeAdvancedSearch::ScrollList(CardList& list, int32_t delta)
{
    if (list.mSlider != nullptr)
        list.mSlider->SetValue(
            std::clamp(list.mSlider->GetValue() + delta, list.mSlider->GetMinimum(), list.mSlider->GetMaximum()));
    ApplySliders();
}

void CTradeAdvancedSearch::ClickCard(int32_t row)
{
    // Both tables send the same selection command with just a row, so the target commander tells
    // them apart. The null test keeps a missing table from matching a missing commander.
    const bool fromCards = gTargetCommander != nullptr && gTargetCommander == mCards.mTable;
    const bool fromCriteria = gTargetCommander != nullptr && gTargetCommander == mCriteriaList.mTable;
    WTable* table = fromCards ? mCards.mTable : fromCriteria ? mCriteriaList.mTable : nullptr;
    WTableCell cell;
    if (table == nullptr || !table->GetCell(0, row, &cell) || cell.graphic == nullptr)
        return;
    // A click in the card table chooses the type and a click in the criteria table drops it.
    // Dropped types stay in the map with 0.
    mCriteria[static_cast<uint32_t>(cell.graphic->GetID())] = fromCards ? 1 : 0;
    // Both positions are read before the refills, which can reset the sliders.
    const int32_t cardValue = mCards.mSlider != nullptr ? mCards.mSlider->GetValue() : 0;
    const int32_t criteriaValue = mCriteriaList.mSlider != nullptr ? mCriteriaList.mSlider->GetValue() : 0;
    FillCardTable();
    FillCriteriaTable();
    for (const auto& [list, value] : {std::pair{&mCards, cardValue}, std::pair{&mCriteriaList, criteriaValue}})
        if (list->mSlider != nullptr)
            list->mSlider->SetValue(std::clamp(value, list->mSlider->GetMinimum(), list->mSlider->GetMaximum()));
    ApplySliders();
}

void CTradeAdvancedSearch::Accept()
{
    std::map<uint32_t, bool> chosen;
    for (const auto& [type, flag] : mCriteria)
        chosen[type] = flag != 0;
    // An unchanged choice ends as a cancel, so the superior receives 0 and not kCmdAccept.
    if (gTradeData == nullptr || chosen == gTradeData->mSearchCardTypes)
    {
        HandleCommand(kCmdCancel, nullptr);
        return;
    }
    gTradeData->mSearchCardTypes = chosen;
    ReportToSuper(kCmdAccept);
}

int CTradeAdvancedSearch::HandleCommand(int command, void* ioParam)
{
    // Read for every command, but a selection change passes a WTableSelection, and its case does
    // not use this value.
    const int32_t value = ioParam != nullptr ? *static_cast<const int32_t*>(ioParam) : 0;
    switch (command)
    {
    case WTable::kCmdSelectionChanged:
        if (ioParam != nullptr)
            ClickCard(static_cast<const WTableSelection*>(ioParam)->mRow);
        return 1;
    case kCmdAccept: Accept(); return 1;
    case kCmdCancel: ReportToSuper(0); return 1;
    case kCmdFaction:
    {
        // The range test also protects the index into mFactionButtons below.
        if (value == mFactionIndex || value < 0 || value > kAllFactions)
            return 1;
        if (mFactionButtons[static_cast<size_t>(mFactionIndex)] != nullptr)
            mFactionButtons[static_cast<size_t>(mFactionIndex)]->SetSelected(false);
        if (mFactionButtons[static_cast<size_t>(value)] != nullptr)
            mFactionButtons[static_cast<size_t>(value)]->SetSelected(true);
        mFactionIndex = value;
        // The criteria table does not depend on the faction and needs no refill.
        FillCardTable();
        return 1;
    }
    case kCmdScrollUp:
    case kCmdScrollDown:
        // A value of 0, which a null parameter also gives, scrolls the card list; any other value
        // scrolls the criteria.
        ScrollList(value == 0 ? mCards : mCriteriaList, command == kCmdScrollUp ? -kScrollStep : kScrollStep);
        break;
    default: break;
    }
    return WMenuScreen::HandleCommand(command, ioParam);
}

int CTradeAdvancedSearch::HandleInputEvent(int type, WInputEventData data)
{
    if (type != kInputWheel)
        return 1;
    // The sign is turned round so that a positive wheel code lowers the slider value and scrolls
    // towards the top.
    const int32_t delta = -kScrollStep * static_cast<int32_t>(data.mCode);
    if (gTargetCommander != nullptr && gTargetCommander == mCards.mTable)
        ScrollList(mCards, delta);
    else if (gTargetCommander != nullptr && gTargetCommander == mCriteriaList.mTable)
        ScrollList(mCriteriaList, delta);
    return 1;
}

void CTradeAdvancedSearch::ListenToMessage(int message, void* /*ioParam*/)
{
    // Either slider's message updates both views, which is harmless because each view takes its
    // own slider's value.
    if (message == kCardSliderMessage || message == kCriteriaSliderMessage)
        ApplySliders();
}
