/*
 * Lets the player pick an item for one unit's weapon or armour slot and sends the pick to the
 * domain server. Loading the screen binds the widgets and requests the item list; the last part of
 * a list message then builds the grid. A cell's id is an index into mItemIds, so selection,
 * preview and accept all go from cell to index to item id. Selecting a cell updates the 3D view,
 * the OK button and the scroll position, and accepting sends the request and closes through the
 * cancel command. The slider and the scroll view are kept in step in both directions.
 */
#include "source/gameiface/CItemEquipDialog.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WFont2d.h"
#include "corvalib/Graphics/WSprite.h"
#include "corvalib/Graphics/WTable.h"
#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Interface/WScrollView.h"
#include "corvalib/Interface/WSlider.h"
#include "corvalib/Io/WInput.h"
#include "corvalib/Io/WInputEvent.h"
#include "corvalib/Utils/WBytes.h"
#include "source/game/CNation.h"
#include "source/game/GameModeSeams.h"
#include "source/gameiface/CardInfoPane.h"
#include "source/gameiface/DialogWidgets.h"
#include "source/gameiface/ItemDisplay.h"
#include "source/gameiface/TextboxHelpers.h"
#include "source/sharedNetwork/CCardList.h"
#include "source/sharedNetwork/CDomainNetIOClient.h"
#include "source/sharedNetwork/CTextParam.h"
#include "source/sharedNetwork/CardDef.h"
#include "source/sharedNetwork/NationInfo.h"
#include "source/sharedNetwork/NetText.h"
#include "source/sharedNetwork/TextDatabase.h"

#include <algorithm>
#include <string>

namespace
{
// Ids of the three component icons in a grid cell. The 'loot' group, which shows the item the unit
// holds, is filled through the same ids.
constexpr int32_t kCellIconIds[3] = {'itmQ', 'itmT', 'itmS'};
constexpr uint32_t kTextHighlight = ColourWord(128, 128, 255);

std::u16string Number(int64_t value) { return NetUtf8ToWide(std::to_string(value)); }

// The slot of the unit for the dialog's kind, as an item.
Item SlotItem(const UnitInfo& unit, bool weapon)
{
    return ItemFromIds(weapon ? unit.weapon : unit.armour);
}

// The fourth number of a slot is the enchantment. It is kept apart from the Item, which is made of
// the first three, and has to be passed along with it to get the full item text.
uint16_t SlotEnchant(const UnitInfo& unit, bool weapon)
{
    return static_cast<uint16_t>((weapon ? unit.weapon : unit.armour)[3]);
}
} // namespace

CItemEquipDialog::CItemEquipDialog(WGraphicGroup* parent, int32_t unitId, int32_t itemType)
    : WMenuScreen(parent), mUnitId(unitId), mItemType(itemType)
{
    WASSERT_TEXT(gTroopPictures != nullptr, "gTroopGraphicsList");
    // Index 0 stands for the empty slot even before the grid is built, and BuildItemTable starts
    // from the same single entry.
    mItemIds.assign(1, kEmptySlot);
}

UnitInfo* CItemEquipDialog::Unit() const
{
    CNation* const nation = itemdisplay::ModeNation();
    return nation != nullptr ? nation->FindUnit(mUnitId) : nullptr;
}

// Null when the unit is gone or the card list is not there, so callers test this one result
// instead of both causes.
const CARDDEF* CItemEquipDialog::Card() const
{
    const UnitInfo* const unit = Unit();
    return unit != nullptr && gCardList != nullptr ? gCardList->GetCard(unit->cardType) : nullptr;
}

void CItemEquipDialog::CloseForLostUnit()
{
    // Each further domain message finds the unit missing again, so the flag keeps the cancel from
    // being reported more than once.
    if (mClosing)
        return;
    mClosing = true;
    LogMessage("Item equip: unit %d is gone\n", mUnitId);
    ReportToSuper(kCmdCancel);
}

void CItemEquipDialog::OnScreenLoaded(ScreenData* data)
{
    WMenuScreen::OnScreenLoaded(data);
    WASSERT_TEXT(Unit() != nullptr, "mUnit && \"Unit must be set for item equip dialog!\"");
    WASSERT_TEXT(mItemType != kItemTypeInvalid, "mItemType != kItemTypeInvalid && \"Item type must be set for item equip dialog!\"");
    // The answer comes back through OnNetMessage. The grid stays unbuilt until then, and
    // HandleCommand leaves commands to the base class.
    if (gCDomainNetIO != nullptr)
    {
        if (IsWeapon())
            gCDomainNetIO->RequestWeaponList();
        else
            gCDomainNetIO->RequestArmorList();
    }
    mLevelLabel = itemdisplay::Localised("$General.Common.Level");
    mItemTable = dynamic_cast<WTable*>(FindChildByID('thtb'));
    mScrollView = dynamic_cast<WScrollView*>(FindChildByID('thct'));
    mSliderGroup = dynamic_cast<WGraphic2D*>(FindChildByID('slid'));
    WASSERT_TEXT(mItemTable != nullptr, "mItemTable");
    WASSERT_TEXT(mScrollView != nullptr, "mScrollView");
    mSlider = FindIn<WSlider>(mSliderGroup, 'scon');
    WASSERT_TEXT(mSlider != nullptr, "mSlider");
    if (mSlider != nullptr)
    {
        mSlider->SetSuperCommander(this);
        // A provisional range: AddItemCell sets the real one from the height of the rows as cells
        // are added.
        mSlider->SetRange(0, 50);
        // Changes of the value arrive in ListenToMessage under this number, and the scroll view is
        // moved there.
        mSlider->SetValueMessage(kSliderMessage);
        mSlider->AddListener(this);
    }
    ShowUnitInfo();
    UpdateSelection();
    // With the unit gone the screen has still been set up, its item texts cleared, before the
    // cancel is reported.
    if (Unit() == nullptr)
        CloseForLostUnit();
}

// Shows the unit's card and the item its slot holds now. It reads the unit's record, not the
// grid's selection, so picking a cell does not change these texts. If the slot holds no usable
// item, or there is no item manager, the name and description are cleared.
void CItemEquipDialog::ShowUnitInfo()
{
    const CARDDEF* const card = Card();
    WASSERT_TEXT(card != nullptr, "card");
    if (card != nullptr)
    {
        if (auto* const name = dynamic_cast<WTextBox*>(FindChildByID('nmtx')))
            name->SetTextW(itemdisplay::Localised(card->name.Get() != nullptr ? card->name.Get() : "").c_str());
        cardinfo::ShowCardLook(this, *card);
    }
    auto* const viewer = dynamic_cast<WGraphic2D*>(FindChildByID('uvew'));
    WASSERT_TEXT(viewer != nullptr, "viewer != NULL");
    if (viewer != nullptr)
    {
        viewer->SetVisible(true);
        mViewer.SetUp(viewer, 1.0f);
    }
    WGraphic* const picture = FindChildByID('upic');
    WASSERT_TEXT(picture != nullptr, "unit2DPic != NULL");
    if (picture != nullptr)
        picture->SetVisible(false);

    auto* const nameBox = dynamic_cast<WTextBox*>(FindChildByID('cwni'));
    auto* const descriptionBox = dynamic_cast<WTextBox*>(FindChildByID('cwdp'));
    WASSERT_TEXT(nameBox != nullptr && descriptionBox != nullptr, "textBox != NULL");
    const UnitInfo* const unit = Unit();
    const Item item = unit != nullptr ? SlotItem(*unit, IsWeapon()) : Item{};
    if (unit != nullptr && CVeskViewerPane::IsItemUsable(item) && gItemManager != nullptr)
    {
        ItemText text;
        float effects[NUM_ITEM_EFFECTS] = {};
        // The separator here is a comma, for the description box; BuildItemTable passes a line
        // break, since its texts end up in tooltips.
        gItemManager->GetItemText(item, SlotEnchant(*unit, IsWeapon()), text, true, effects, u", ", &kTextHighlight);
        if (nameBox != nullptr)
        {
            nameBox->SetUnicode(true);
            nameBox->SetTextW(text.mName);
        }
        if (descriptionBox != nullptr)
            descriptionBox->SetTextW(text.mText);
        auto* const group = dynamic_cast<WGraphicGroup*>(FindChildByID('loot'));
        WASSERT_TEXT(group != nullptr, "group");
        if (group != nullptr)
        {
            FindChildByID('loot')->SetVisible(true);
            itemdisplay::ShowComponentIcons(group, kCellIconIds, item, itemdisplay::kWhite);
        }
        return;
    }
    if (nameBox != nullptr)
        nameBox->SetTextA("");
    if (descriptionBox != nullptr)
        descriptionBox->SetTextA("");
}

// Rebuilds the grid from the nation's current list and can run again whenever a new list arrives.
// Items are first sorted into buckets by usability and quality, then laid out row by row after the
// empty-slot cell, and finally the cell of the item the unit holds is selected.
void CItemEquipDialog::BuildItemTable()
{
    CNation* const nation = itemdisplay::ModeNation();
    const UnitInfo* const unit = Unit();
    const CARDDEF* const card = Card();
    // Leaves before anything is cleared, so a grid built earlier stays as it was.
    if (mItemTable == nullptr || nation == nullptr || unit == nullptr || card == nullptr)
        return;
    if (mItemType != kItemTypeWeapon && mItemType != kItemTypeArmour)
    {
        WASSERT_TEXT(false, "0");
        return;
    }
    const std::vector<NationItem>& list = IsWeapon() ? nation->GetNation()->mWeapons : nation->GetNation()->mArmour;
    // Texts, ids and table are emptied together because cell ids index mItemIds; clearing just one
    // of them would make the cells name the wrong items.
    mItemTexts.clear();
    mItemIds.assign(1, kEmptySlot);

    mItemTable->Clear();
    // Counts the whole cells that fit across: a pane 320 wide gives 320 / 50 = 6 columns, while
    // one 30 wide would give 0 without the lower bound.
    const WGraphic2D* const pane = mScrollView;
    // At least one column, however narrow the pane.
    const int columns = std::max(1, static_cast<int>((pane != nullptr ? pane->GetWidthf() : 0.0f) / kCellSize));
    mItemTable->AddColumns(columns);
    AddItemCell(0, 0, 0, nullptr);

    const ItemListFile* const file = gItemManager != nullptr ? gItemManager->GetItems() : nullptr;
    const int32_t qualities =
        file != nullptr ? (IsWeapon() ? file->mWeaponQuality.mCount : file->mArmorQuality.mCount) : 0;
    // Without a quality table only the empty-slot cell is built.
    WASSERT_TEXT(qualities != 0, "numItemQualities != 0");
    if (qualities > 0)
    {
        // [usable][quality position]: insertion keeps equal keys in list order.
        std::vector<std::vector<Entry>> buckets[2];
        buckets[0].resize(static_cast<size_t>(qualities));
        buckets[1].resize(static_cast<size_t>(qualities));
        for (const NationItem& owned : list)
        {
            Entry entry{owned.itemId, Item{owned.ids[0], owned.ids[1], owned.ids[2]}, owned.ids[3], {}, false};
            // Has to come first for each entry: the usability test below reads the text's
            // components, and AddItemCell later takes the level and the tooltip from it.
            gItemManager->GetItemText(entry.mItem, entry.mEnchant, entry.mText, true, nullptr, u"\n", &kTextHighlight);
            // Usable means that the card's troop flags and the item's type bits share at least one
            // bit.
            entry.mUsable = (card->flagsTroops & itemdisplay::ItemTypeBits(entry.mText)) != 0;
            const int position = IsWeapon() ? gItemManager->FindWeaponComponentIndex(CItemManager::kQuality, owned.ids[0])
                                            : gItemManager->FindArmorComponentIndex(CItemManager::kQuality, owned.ids[0]);
            // The clamp keeps the index inside the bucket list whatever the lookup returns: with 5
            // qualities, -1 goes into bucket 0 and 7 into bucket 4.
            auto& bucket = buckets[entry.mUsable ? 0 : 1][static_cast<size_t>(std::clamp(position, 0, qualities - 1))];
            // Sorts by enchantment first and by the special component second, highest first.
            // Enchantment 2 with special 5 gives 0x00020005 and so goes before enchantment 1 with
            // special 9, 0x00010009.
            const uint32_t key = static_cast<uint32_t>(owned.ids[3]) << 16 | owned.ids[2];
            const auto at = std::find_if(bucket.begin(), bucket.end(), [&](const Entry& other) {
                return (static_cast<uint32_t>(other.mEnchant) << 16 | other.mItem.mSpecial) < key;
            });
            bucket.insert(at, entry);
        }
        int row = 0;
        // Column 0 of the first row is taken by the empty-slot cell. With a single column the
        // first item wraps to row 1 at once.
        int column = 1;
        int selectRow = 0;
        int selectColumn = 0;
        const uint32_t held = itemdisplay::UnitItemId(*unit, IsWeapon());
        // Bucket 0, the usable items, comes before bucket 1, and the qualities run backwards so
        // that the highest position is laid out first.
        for (const auto& usableOrNot : buckets)
            for (auto quality = usableOrNot.rbegin(); quality != usableOrNot.rend(); ++quality)
                for (const Entry& entry : *quality)
                {
                    if (column >= columns)
                    {
                        column = 0;
                        ++row;
                    }
                    mItemTexts.push_back(entry.mText);
                    mItemIds.push_back(entry.mId);
                    // The index equals the entry's place in mItemIds, which is one more than its
                    // place in mItemTexts because of the empty-slot entry.
                    const int index = static_cast<int>(mItemIds.size()) - 1;
                    // An unusable item gets an index but no cell. As the unusable ones come last,
                    // the cells that are shown follow each other without gaps.
                    if (entry.mUsable)
                        AddItemCell(row, column, index, &entry);
                    // An id of 0 means that the slot holds nothing; the selection then stays on
                    // the empty-slot cell at row 0, column 0.
                    if (held != 0 && entry.mId == held)
                    {
                        selectRow = row;
                        selectColumn = column;
                    }
                    ++column;
                }
        int rows = 0;
        int ignored = 0;
        // The rows are counted after the loop because AddItemCell adds them as cells need them.
        mItemTable->GetDimensions(&ignored, &rows);
        for (int c = 0; c < columns; ++c)
            mItemTable->SetColumnWidth(c, kCellSize);
        for (int r = 0; r < rows; ++r)
            mItemTable->SetRowHeight(r, kCellSize);
        mItemTable->LayoutCells();
        int flags = 0;
        mItemTable->SetSelection(selectColumn, selectRow, &flags);
    }
    // Set at the end, so commands sent during the first build still go to the base class; during a
    // later rebuild the flag is already on. It is also set when there are no qualities, so that
    // the empty-slot cell can be picked.
    mGridBuilt = true;
}

// Adds one cell, with a null entry standing for the empty slot. It also recomputes the slider's
// range from the rows so far, so the last cell added leaves the final range.
void CItemEquipDialog::AddItemCell(int row, int column, int index, const Entry* entry)
{
    // Cells arrive in row order, so the row wanted is at most one past the last and adding a
    // single row is enough.
    if (row >= TableRowCount(*mItemTable))
        mItemTable->AddRow();
    WGraphic2D* const cell = AddTableCell(*mItemTable, kCellLayout, mScrollView, this, column, row);
    WASSERT_TEXT(cell != nullptr, "cellGraphic");
    if (cell == nullptr)
        return;
    cell->SetVisible(true);
    // HandleCommand reads this id back to find the item, so it has to match the cell's place in
    // mItemIds.
    cell->SetID(index);
    auto* const group = dynamic_cast<WGraphicGroup*>(cell);
    if (entry == nullptr)
    {
        if (auto* const type = FindIn<WSprite>(group, 'itmT'))
        {
            type->LoadImage("cards/item_icons/unequip.spa");
            type->SetHelpTextByKey("$.Gui.Items.No item");
        }
        cell->SetEnabled(true);
    }
    else
    {
        CNation* const nation = itemdisplay::ModeNation();
        const UnitInfo* const holder = nation != nullptr ? itemdisplay::FindItemHolder(*nation, entry->mId, IsWeapon()) : nullptr;
        const int level = CItemManager::ComputeComponentScore(entry->mText);
        uint32_t tint = itemdisplay::NationLevel() < level ? itemdisplay::kTooHigh : itemdisplay::kWhite;
        std::u16string type;
        if (entry->mText.mMaterial != nullptr)
            CItemManager::GetItemTypeText(*entry->mText.mMaterial, type);
        // Put together before the holder check below changes the tint, so the level line is
        // coloured by the level alone.
        std::u16string tooltip = std::u16string(entry->mText.mName) + u"\n" +
                                 ColouredText(mLevelLabel + u" " + Number(level), tint, tint != itemdisplay::kWhite) +
                                 u"\n" + type;
        if (holder != nullptr)
        {
            std::u16string message;
            if (holder->unitId == mUnitId)
            {
                message = itemdisplay::Localised("$.Gui.Items.Currently Equipped");
                tint = kHolderTint;
            }
            else
            {
                // The holder's level is stored counting from 0, so a stored 4 is shown as 5.
                gTextDatabase.LocalizeWithParams(
                    "$.Gui.Items.Already Equipped", message,
                    {CTextParam("unitname", CParamValue(std::u16string_view(holder->name))),
                     CTextParam("level", CParamValue::FromInt(holder->level + 1))});
                tint = itemdisplay::kTooHigh;
            }
            tooltip += u"\n\n" + ColouredText(message, tint);
        }
        // HandleCommand copies this state into mUsable. A disabled cell can still be selected to
        // read about it, but accepting then sends nothing.
        cell->SetEnabled(holder == nullptr);
        tooltip += u"\n\n" + std::u16string(entry->mText.mText);
        itemdisplay::ShowComponentIcons(group, kCellIconIds, entry->mItem, tint);
        if (auto* const typeSprite = FindIn<WSprite>(group, 'itmT'))
            typeSprite->SetHelpText(tooltip.c_str(), true);
    }
    int rows = TableRowCount(*mItemTable);
    if (rows == 0)
    {
        if (mSliderGroup != nullptr)
            mSliderGroup->SetVisible(false);
        if (mScrollView != nullptr)
            mScrollView->SetScrollOffset(0.0f, 0.0f);
        return;
    }
    // The part of the rows that does not fit: 7 rows of 50 in a view 300 high leave 50, so the
    // slider runs from 0 to 50. A negative result gives the range 0 to 0 and hides the slider.
    const float overflow = static_cast<float>(rows) * kCellSize - (mScrollView != nullptr ? mScrollView->GetHeightf() : 0.0f);
    if (mSlider != nullptr)
        mSlider->SetRange(0, std::max(0, static_cast<int32_t>(overflow)));
    if (mSliderGroup != nullptr)
        mSliderGroup->SetVisible(overflow > 0.0f);
    // Less than one whole unit is cut to a slider range of 0, so the view and the slider both go
    // back to the top.
    if (overflow < 1.0f)
    {
        if (mScrollView != nullptr)
            mScrollView->SetScrollOffset(0.0f, 0.0f);
        if (mSlider != nullptr)
            mSlider->SetValue(0);
    }
}

void CItemEquipDialog::UpdateSelection()
{
    if (WGraphic* const ok = FindChildByID('okbt'))
        ok->SetEnabled(mUsable);
    if (mItemTable != nullptr && mScrollView != nullptr)
    {
        mItemTable->ScrollToSelection(mScrollView);
        // The view's offset grows negative as the list moves down while the slider counts up from
        // 0: an offset of -120 becomes the value 120. ListenToMessage does the reverse.
        if (mSlider != nullptr)
            mSlider->SetValue(static_cast<int32_t>(-mScrollView->GetScrollOffsetY()));
    }
}

// Moves the view by one average row and stops at both ends. With 10 rows in a table 500 high and a
// view 200 high, the step is 50 and the lowest top is 300, so a step down from 280 ends at 300.
void CItemEquipDialog::ScrollRows(int direction)
{
    if (mItemTable == nullptr || mScrollView == nullptr)
        return;
    // At least 1, because the row count divides the table's height below.
    const int rows = std::max(1, TableRowCount(*mItemTable));
    float view[4] = {};
    mScrollView->GetViewRect(view);
    const float step = mItemTable->GetHeightf() / static_cast<float>(rows);
    const float lowest = std::max(0.0f, mItemTable->GetHeightf() - mScrollView->GetHeightf());
    view[1] = std::clamp(view[1] + static_cast<float>(direction) * step, 0.0f, lowest);
    mScrollView->ScrollRectIntoView(view);
}

int CItemEquipDialog::HandleCommand(int command, void* ioParam)
{
    if (!mGridBuilt)
        return WMenuScreen::HandleCommand(command, ioParam);
    switch (command)
    {
    case WTable::kCmdSelectionChanged:
    {
        const auto* const selection = static_cast<const WTableSelection*>(ioParam);
        WGraphic2D* const cell = selection != nullptr && mItemTable != nullptr
                                     ? mItemTable->FindCellGraphic(selection->mColumn, selection->mRow)
                                     : nullptr;
        const UnitInfo* const unit = Unit();
        // Both ends of the index are tested because mItemIds is read with it here and again on
        // accept.
        if (cell != nullptr && cell->GetID() >= 0 && static_cast<size_t>(cell->GetID()) < mItemIds.size())
        {
            mSelectedIndex = cell->GetID();
            mUsable = mSelectedIndex == 0 || cell->IsEnabled();
            if (unit != nullptr)
            {
                // The candidate in the dialog's slot, the other slot as the unit has it.
                Item candidate{0, kItemNoId, 0};
                // For the empty-slot cell and for disabled cells the candidate keeps its no-item
                // value, so the preview shows the slot empty. The nation needs no test of its own
                // here: Unit() found the unit through it.
                if (mSelectedIndex > 0 && cell->IsEnabled())
                    for (const NationItem& owned : IsWeapon() ? itemdisplay::ModeNation()->GetNation()->mWeapons
                                                              : itemdisplay::ModeNation()->GetNation()->mArmour)
                        if (owned.itemId == static_cast<uint32_t>(mItemIds[static_cast<size_t>(mSelectedIndex)]))
                            candidate = Item{owned.ids[0], owned.ids[1], owned.ids[2]};
                const Item other = SlotItem(*unit, !IsWeapon());
                // The viewer takes the weapon first and the armour second, so the candidate
                // changes places with the dialog's kind.
                mViewer.ShowUnit(Card(), IsWeapon() ? &candidate : &other, IsWeapon() ? &other : &candidate);
            }
        }
        else if (mItemTable != nullptr)
        {
            int flags = 0;
            // A selection without a valid cell is undone by going back to the position stored
            // last. Clearing mUsable makes UpdateSelection disable the OK button.
            mItemTable->SetSelection(mLastColumn, mLastRow, &flags);
            mUsable = false;
        }
        int column = 0;
        int row = 0;
        // Read from the table and not from the message, so the stored position is the one in force
        // after a selection was put back.
        if (mItemTable != nullptr && mItemTable->GetSelection(&column, &row))
        {
            mLastColumn = static_cast<int16_t>(column);
            mLastRow = static_cast<int16_t>(row);
        }
        UpdateSelection();
        return 1;
    }
    case WTable::kCmdActivated:
    case kCmdAccept:
    {
        // Nothing picked yet: no item is named, so nothing is sent.
        if (mUsable && mSelectedIndex >= 0 && static_cast<size_t>(mSelectedIndex) < mItemIds.size())
        {
            const UnitInfo* const unit = Unit();
            // The empty slot's id of -1 goes out as 0xFFFFFFFF.
            if (unit != nullptr && gCDomainNetIO != nullptr)
                gCDomainNetIO->RequestEquipItem(*unit, static_cast<uint32_t>(mItemIds[static_cast<size_t>(mSelectedIndex)]),
                                                IsWeapon());
        }
        // Accepting ends in the cancel command whether or not a request went out.
        return HandleCommand(kCmdCancel, nullptr);
    }
    case kCmdScrollUp:
    case kCmdScrollDown:
        ScrollRows(command == kCmdScrollUp ? -1 : 1);
        return 1;
    default:
        return WMenuScreen::HandleCommand(command, ioParam);
    }
}

int CItemEquipDialog::HandleInputEvent(int type, WInputEventData data)
{
    if (WheelZoomsViewer(mViewer, type, data))
        return 1;
    return WMenuScreen::HandleInputEvent(type, data);
}

void CItemEquipDialog::ListenToMessage(int message, void* ioParam)
{
    if (message == kSliderMessage && mScrollView != nullptr && mSlider != nullptr)
        mScrollView->SetScrollOffset(0.0f, -static_cast<float>(mSlider->GetValue()));
    (void)ioParam;
}

void CItemEquipDialog::OnNetMessage(const uint8_t* packet, int32_t length, int32_t source)
{
    if (IsCleared() || source != kNetSourceDomain || length < 4)
        return;
    const uint32_t id = BytesReadU32(packet);
    // Tested on each domain message, not just on item lists, since any of them may have followed
    // the unit's removal.
    if (Unit() == nullptr)
    {
        CloseForLostUnit();
        return;
    }
    // Byte 4 is the part's number counted from 0 and byte 5 the number of parts: 2 and 3 mark the
    // last of three. Building on an earlier part would show an incomplete list.
    if ((id == DomainMsg::kWeaponList || id == DomainMsg::kArmorList) && length >= 6 && packet[4] + 1 == packet[5])
        BuildItemTable();
}
