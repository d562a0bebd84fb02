// The item shop's lists: the offers of the buy tab and the own items of the sell and enchant tabs,
// their rows, paging, selection and the detail pane.
#include "source/gameiface/CItemShopDialog.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WFont2d.h"
#include "corvalib/Graphics/WSprite.h"
#include "corvalib/Graphics/WTable.h"
#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Interface/WScrollView.h"
#include "corvalib/Interface/WSlider.h"
#include "corvalib/Interface/WSpriteButton.h"
#include "corvalib/Utils/WBytes.h"
#include "source/game/CNation.h"
#include "source/gameiface/DialogWidgets.h"
#include "source/gameiface/ItemDisplay.h"
#include "source/gameiface/TextboxHelpers.h"
#include "source/sharedNetwork/CTextParam.h"
#include "source/sharedNetwork/NationInfo.h"
#include "source/sharedNetwork/NetText.h"
#include "source/sharedNetwork/TextDatabase.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace
{
// Fills the shop's table and detail pane from two sources: offers decoded from a browse reply, and
// the nation's own weapons and armour held as list positions. Both fill methods take the same
// path: clear the table, reserve rows, build each through AddRow, lay out the cells, then reset
// scrolling and the page controls. Offer rows index mOffers directly, while own rows are offset by
// mFirstIndex. Selecting a row enables or disables the action button and shows that item's text.
// The paging fields must be set before a fill, since the rows and page line are worked out from
// them.
constexpr int32_t kIconIds[3] = {'icoq', 'icom', 'icos'};

// Takes 64 bits so that an unsigned 32-bit price above 2,147,483,647 prints as a positive number.
std::u16string Number(int64_t value)
{
    return NetUtf8ToWide(std::to_string(value));
}

// The level is computed from the item's text record, not from its ids, so the text must be filled
// in before a level is asked for.
int ItemLevel(const ItemText& text)
{
    return CItemManager::ComputeComponentScore(text);
}

// Shows a text in a box of the row, wide.
void SetRowText(WGraphicGroup* row, int32_t id, const std::u16string& text)
{
    if (auto* const box = FindIn<WTextBox>(row, id))
        box->SetTextW(text.c_str());
}
} // namespace

// Negative when a has the higher level, which puts it first in a sort. Levels 12 and 7 give 7 - 12
// = -5, so the level 12 item leads; equal levels give 0.
int CompareItemLevels(const NationItem& a, const NationItem& b)
{
    return ItemLevel(b.text) - ItemLevel(a.text);
}

// The index counts through the whole filtered and sorted list, not the visible page: row 3 of a
// page starting at 20 is index 23. The pointer leads into the nation's own vector, so use it at
// once and don't keep it across a change to that list.
const NationItem* CItemShopDialog::OwnItemAt(int32_t index) const
{
    if (index < 0 || static_cast<size_t>(index) >= mOwnItems.size() || mNation == nullptr ||
        mNation->GetNation() == nullptr)
        return nullptr;
    const OwnItem& own = mOwnItems[static_cast<size_t>(index)];
    const std::vector<NationItem>& list = own.mArmour ? mNation->GetNation()->mArmour : mNation->GetNation()->mWeapons;
    return own.mIndex < list.size() ? &list[own.mIndex] : nullptr;
}

int32_t CItemShopDialog::SellPrice(const NationItem& item)
{
    return static_cast<int32_t>(CItemManager::ComputeItemValueOf(item.text));
}

// Rebuilds the positions from scratch, leaving the list empty when there is no nation record. Run
// it again after the filter or the nation's lists change, because a stored position says nothing
// about which item now sits there.
void CItemShopDialog::BuildOwnItems()
{
    mOwnItems.clear();
    if (mNation == nullptr || mNation->GetNation() == nullptr)
        return;
    const NationInfo& record = *mNation->GetNation();
    const auto collect = [&](const std::vector<NationItem>& list, bool armour) {
        // Entries with id 0xFFFFFFFF are passed over but still counted by i, so the stored
        // positions match the unfiltered list. A filter of -1 becomes a mask with all 32 bits set
        // and admits every item that has at least one type bit.
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i].itemId != 0xFFFFFFFFu &&
                (itemdisplay::ItemTypeBits(list[i].text) & static_cast<uint32_t>(mFilter)) != 0)
                mOwnItems.push_back({armour, i});
    };
    collect(record.mWeapons, false);
    collect(record.mArmour, true);
    // Highest level first; equal levels keep the lists' order.
    std::stable_sort(mOwnItems.begin(), mOwnItems.end(), [&](const OwnItem& a, const OwnItem& b) {
        const auto& listA = a.mArmour ? record.mArmour : record.mWeapons;
        const auto& listB = b.mArmour ? record.mArmour : record.mWeapons;
        return CompareItemLevels(listA[a.mIndex], listB[b.mIndex]) < 0;
    });
}

// The caller must ensure that count entries of 16 bytes are readable, as no length is checked
// here. The previous offers are replaced, so pointers into them, including their texts, are no
// longer valid.
void CItemShopDialog::ReceiveOffers(uint32_t count, const uint8_t* entries)
{
    LogMessage("Received %u Item Shop items", count);
    mOffers.assign(count, Offer{});
    for (uint32_t i = 0; i < count; ++i)
    {
        // Entry 3 starts at byte 48. Within an entry the id is at 0, the price at 4, the three
        // item parts at 8, 10 and 12, and the enchantment at 14.
        const uint8_t* const at = entries + static_cast<size_t>(i) * kOfferEntrySize;
        Offer& offer = mOffers[i];
        offer.mId = BytesReadU32(at);
        offer.mPrice = BytesReadU32(at + 4);
        offer.mItem = Item{BytesReadU16(at + 8), BytesReadU16(at + 10), BytesReadU16(at + 12)};
        offer.mEnchant = BytesReadU16(at + 14);
        // Without an item manager the offer keeps its id and price but its text stays empty.
        // Effects are put on separate lines here because this text also goes to the detail pane.
        if (gItemManager != nullptr)
            gItemManager->GetItemText(offer.mItem, offer.mEnchant, offer.mText, true, offer.mEffects, u"\n",
                                      &itemdisplay::kHighlight);
        // The log takes narrow text, so each character outside ASCII is written as a question
        // mark.
        std::string name;
        for (const char16_t* c = offer.mText.mName; *c != 0; ++c)
            name += *c < 0x80 ? static_cast<char>(*c) : '?';
        LogMessage("%u. [%u] %s", i, offer.mId, name.c_str());
    }
}

void CItemShopDialog::ClearTable()
{
    if (mLeftTable == nullptr)
        return;
    // The table keeps its selection through a clear; the new rows are other items.
    int flags = 0;
    mLeftTable->SetSelection(-1, -1, &flags);
    // The column is added again after each clear, before any rows, and takes the scroll view's
    // width.
    mLeftTable->Clear();
    mLeftTable->AddColumns(1);
    if (mLeftScrollView != nullptr)
        mLeftTable->SetColumnWidth(0, mLeftScrollView->GetWidthf());
}

// Builds one row for either list. It returns null when the table or scroll view is missing; a cell
// that is not a group comes back unfilled, and callers still count its height. An itemId of 0
// means the item is not the nation's own, which keeps the equipped mark hidden.
WGraphic2D* CItemShopDialog::AddRow(int32_t row, const Item& item, uint16_t enchant, const ItemText& fullText,
                                    uint32_t itemId)
{
    if (mLeftTable == nullptr || mLeftScrollView == nullptr)
        return nullptr;
    WGraphic2D* const cell = AddTableCell(*mLeftTable, kRowLayout, mLeftScrollView, this, 0, row);
    WASSERT_TEXT(cell != nullptr, "rowData != NULL");
    auto* const group = dynamic_cast<WGraphicGroup*>(cell);
    if (group == nullptr)
        return cell;
    mRowHeight = static_cast<int16_t>(cell->GetHeightf());
    const int level = ItemLevel(fullText);
    // Strictly below: a level 5 nation sees a level 5 item in normal colours and a level 6 item
    // marked as too high.
    const bool low = NationLevel() < level;

    // A second text is made for the row's name, with the parts joined by commas; the full text
    // passed in uses line breaks.
    ItemText shortText;
    if (gItemManager != nullptr)
        gItemManager->GetItemText(item, enchant, shortText, true, nullptr, u", ", &itemdisplay::kHighlight);
    SetRowText(group, 'name', shortText.mName);
    itemdisplay::ShowComponentIcons(group, kIconIds, item, low ? itemdisplay::kTooHigh : itemdisplay::kWhite);

    std::u16string type;
    if (fullText.mMaterial != nullptr)
        CItemManager::GetItemTypeText(*fullText.mMaterial, type);
    const std::u16string levelLine = mLevelLabel + u" " + Number(level);
    SetRowText(group, 'desc',
               ColouredText(levelLine, itemdisplay::kTooHigh, low) + u", " + type + u", " + fullText.mText);

    // The mark is more than decoration: SelectSellRow reads its visibility to decide whether the
    // item may be sold.
    if (auto* const mark = FindIn<WSprite>(group, 'eico'))
    {
        const bool weapon = !itemdisplay::IsArmour(item);
        const bool held = mNation != nullptr && itemdisplay::FindItemHolder(*mNation, itemId, weapon) != nullptr;
        mark->SetVisible(held && itemId != 0);
        if (held && itemId != 0)
            mark->LoadImage(weapon ? "gui/general/weapon_equipped.spa" : "gui/general/armor_equipped.spa");
    }
    return cell;
}

// Returns the list to the top and sets the slider to the hidden height. A 500 high list in a 300
// high view gives a range of 0 to 200; a list that fits gives 0 and hides the slider group.
void CItemShopDialog::ResetScrolling(float listHeight)
{
    const float viewHeight = mLeftScrollView != nullptr ? mLeftScrollView->GetHeightf() : 0.0f;
    const bool overflows = listHeight > viewHeight;
    if (mLeftSlider != nullptr)
    {
        mLeftSlider->SetRange(0, overflows ? static_cast<int32_t>(listHeight - viewHeight) : 0);
        mLeftSlider->SetValue(0);
    }
    if (mLeftSliderGroup != nullptr)
        mLeftSliderGroup->SetVisible(overflows);
    if (mLeftScrollView != nullptr)
        mLeftScrollView->SetScrollOffset(0.0f, 0.0f);
}

// Shows the offers already received and leaves mFirstIndex and mTotalCount alone, so both must
// describe this page before the call.
void CItemShopDialog::FillOfferList()
{
    ClearTable();
    ShowDetails(nullptr);
    if (mOffers.empty())
    {
        if (mActionButton != nullptr)
            mActionButton->SetEnabled(false);
        return;
    }
    float height = 0.0f;
    const float gold = Gold();
    if (mLeftTable != nullptr)
        mLeftTable->AddRows(static_cast<int>(mOffers.size()));
    for (size_t i = 0; i < mOffers.size(); ++i)
    {
        const Offer& offer = mOffers[i];
        // Id 0 marks the row as an offer, so no equipped mark appears.
        WGraphic2D* const row = AddRow(static_cast<int32_t>(i), offer.mItem, offer.mEnchant, offer.mText, 0);
        if (row == nullptr)
            continue;
        height += row->GetHeightf();
        SetRowText(dynamic_cast<WGraphicGroup*>(row), 'gold',
                   ColouredText(Number(offer.mPrice), itemdisplay::kUnaffordable, gold < static_cast<float>(offer.mPrice)));
    }
    if (mLeftTable != nullptr)
        mLeftTable->LayoutCells();
    ResetScrolling(height);
    UpdatePageNav();
}

// The positions are rebuilt only when there are none. After a filter or list change the caller has
// to empty or rebuild them first, or the old selection of items is shown again.
void CItemShopDialog::FillOwnList(bool showPrices)
{
    ClearTable();
    ShowDetails(nullptr);
    if (mOwnItems.empty())
        BuildOwnItems();
    if (mOwnItems.empty())
    {
        mTotalCount = 0;
        if (mActionButton != nullptr)
            mActionButton->SetEnabled(false);
        UpdatePageNav();
        return;
    }
    // With 45 items and a page size of 20, a page starting at 40 gets min(20, 5) = 5 rows.
    mTotalCount = static_cast<int32_t>(mOwnItems.size());
    // A page that starts past a shrunken list stays empty; no row reads past the end.
    const int32_t rows = mFirstIndex < mTotalCount ? std::min(mPageSize, mTotalCount - mFirstIndex) : 0;
    float height = 0.0f;
    if (mLeftTable != nullptr)
        mLeftTable->AddRows(rows);
    for (int32_t i = 0; i < rows; ++i)
    {
        // An item that is gone leaves its row unfilled instead of moving later ones up, so row i
        // still stands for index mFirstIndex + i when it is selected.
        const NationItem* const item = OwnItemAt(mFirstIndex + i);
        if (item == nullptr)
            continue;
        WGraphic2D* const row =
            AddRow(i, Item{item->ids[0], item->ids[1], item->ids[2]}, item->ids[3], item->text, item->itemId);
        if (row == nullptr)
            continue;
        height += row->GetHeightf();
        auto* const group = dynamic_cast<WGraphicGroup*>(row);
        if (auto* const price = FindIn<WGraphic2D>(group, '$cnt'))
            price->SetVisible(showPrices);
        if (showPrices)
            SetRowText(group, 'gold', Number(SellPrice(*item)));
    }
    if (mLeftTable != nullptr)
        mLeftTable->LayoutCells();
    ResetScrolling(height);
    UpdatePageNav();
}

// Counts the table's present rows, so it has to run after they are added. For a start of 40, 5
// rows and 45 items the line reads 41-45 of 45; the back buttons are enabled and the forward ones
// are not, as 40 + 20 is not below 45.
void CItemShopDialog::UpdatePageNav()
{
    if (mPageNavGroup == nullptr)
        return;
    const int32_t rows = mLeftTable != nullptr ? TableRowCount(*mLeftTable) : 0;
    if (auto* const text = FindIn<WTextBox>(mPageNavGroup, 'cptx'))
    {
        std::u16string line;
        gTextDatabase.LocalizeWithParams(
            "$General.Common.Num-Num of Num", line,
            {CTextParam("number1", CParamValue::FromUnsigned(static_cast<uint32_t>(mFirstIndex + 1))),
             CTextParam("number2", CParamValue::FromUnsigned(static_cast<uint32_t>(mFirstIndex + rows))),
             CTextParam("number3", CParamValue::FromUnsigned(static_cast<uint32_t>(mTotalCount)))});
        text->SetTextW(line.c_str());
    }
    const bool back = mFirstIndex > 0;
    const bool on = mFirstIndex + mPageSize < mTotalCount;
    for (const auto& [id, enabled] : {std::pair{'fpbt', back}, {'ppbt', back}, {'npbt', on}, {'lpbt', on}})
        if (auto* const button = FindIn<WGraphic2D>(mPageNavGroup, id))
            button->SetEnabled(enabled);
}

// Null clears the pane. If one of the three boxes is missing, nothing is changed.
void CItemShopDialog::ShowDetails(const ItemText* text)
{
    if (mItemName == nullptr || mItemDescription == nullptr || mItemMaterial == nullptr)
        return;
    if (text == nullptr)
    {
        mItemName->SetTextA("");
        mItemDescription->SetTextA("");
        mItemMaterial->SetTextA("");
        return;
    }
    mItemName->SetTextW(text->mName);
    const WFont2d* const font = mItemName->GetFont();
    // Measured after the new name is set, since a long name can wrap and push the other two boxes
    // down. A name at 100 with two lines of 18 puts them at 136; without a font they stay level
    // with the name.
    const float offset =
        static_cast<float>(mItemName->CountLines()) * (font != nullptr ? font->GetLineAdvance() : 0.0f);
    const float y = mItemName->GetYf() + offset;
    mItemDescription->SetTextW(text->mText);
    mItemDescription->SetRect(mItemDescription->GetXf(), y, mItemDescription->GetWidthf(), mItemDescription->GetHeightf());
    std::u16string type;
    if (text->mMaterial != nullptr)
        CItemManager::GetItemTypeText(*text->mMaterial, type);
    mItemMaterial->SetTextW(type.c_str());
    mItemMaterial->SetRect(mItemMaterial->GetXf(), y, mItemMaterial->GetWidthf(), mItemMaterial->GetHeightf());
}

// The offers held are just the current page, so the row is used without mFirstIndex. Gold equal to
// the price is enough to enable the button; a row outside the page changes nothing.
void CItemShopDialog::SelectBuyRow(int32_t row)
{
    if (row < 0 || static_cast<size_t>(row) >= mOffers.size())
        return;
    const Offer& offer = mOffers[static_cast<size_t>(row)];
    if (mActionButton != nullptr)
        mActionButton->SetEnabled(Gold() >= static_cast<float>(offer.mPrice));
    ShowDetails(&offer.mText);
}

// Depends on the row having been built by AddRow, whose mark tells whether the item is equipped.
// An equipped item disables the button and explains why; otherwise the message is cleared so an
// earlier one does not linger.
void CItemShopDialog::SelectSellRow(int32_t row)
{
    WGraphic2D* const cell = mLeftTable != nullptr ? mLeftTable->FindCellGraphic(0, row) : nullptr;
    WASSERT_TEXT(cell != nullptr, "graphic != NULL");
    auto* const mark = FindIn<WSprite>(cell, 'eico');
    WASSERT_TEXT(mark != nullptr, "sprite != NULL");
    const bool equipped = mark != nullptr && mark->IsVisible();
    if (mActionButton != nullptr)
        mActionButton->SetEnabled(!equipped);
    if (mButtonMessage != nullptr)
    {
        if (equipped)
            mButtonMessage->SetTextByKey("$Market.Item Shop.Cannot Be Sold Equipped");
        else
            mButtonMessage->SetTextA("");
    }
    const NationItem* const item = OwnItemAt(mFirstIndex + row);
    ShowDetails(item != nullptr ? &item->text : nullptr);
}

// Enables the button whatever the selected item's price or equipped state, unlike the two row
// handlers above.
void CItemShopDialog::EnableAction()
{
    if (mActionButton != nullptr)
        mActionButton->SetEnabled(true);
}
