/*
 * Lets the player pick an enchantment for one nation item and asks the server to apply it.
 * OnScreenLoaded fills a table with the armour or weapon enchants of the item catalogue, one
 * sprite per record, and the sprite's ID is the only link back to its record. HandleCommand stores
 * the cell the player selects in mColumn and mRow, and ShowEnchant then refreshes the name,
 * effects, costs and button. Activating a cell asks for confirmation before taking the same accept
 * path as kCmdAccept, which sends the request and reports to the owner.
 */
#include "source/gameiface/CEnchantSelectDialog.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WSprite.h"
#include "corvalib/Graphics/WTable.h"
#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Interface/WScrollView.h"
#include "corvalib/Interface/WSpriteButton.h"
#include "source/frontend/CMsgDialog.h"
#include "source/gameiface/DialogWidgets.h"
#include "source/gameiface/ItemDisplay.h"
#include "source/gameiface/TextboxHelpers.h"
#include "source/sharedNetwork/CDomainNetIOClient.h"
#include "source/sharedNetwork/CItemManager.h"
#include "source/sharedNetwork/CTextParam.h"
#include "source/sharedNetwork/NetText.h"
#include "source/sharedNetwork/TextDatabase.h"

#include <string>

namespace
{
constexpr int32_t kIconIds[3] = {'icoq', 'icom', 'icos'};

// Gives null both for a missing child and for one of another type, after the assertion. Code using
// the results therefore tests them again.
template <typename T>
T* FindChecked(WMenuScreen& screen, int32_t id, const char* assertion)
{
    auto* const found = dynamic_cast<T*>(screen.FindChildByID(id));
    WASSERT_TEXT(found != nullptr, assertion);
    return found;
}

Item ItemOf(const NationItem& item)
{
    return Item{item.ids[0], item.ids[1], item.ids[2]};
}
} // namespace

CEnchantSelectDialog::CEnchantSelectDialog(WGraphicGroup* parent, const NationItem& item)
    : WMenuScreen(parent), mItem(item)
{
}

// Decides which catalogue table is used. OnScreenLoaded and EnchantOfCell must both go by it, or
// the IDs on the sprites would be looked up in the wrong table.
bool CEnchantSelectDialog::IsArmour() const
{
    return itemdisplay::IsArmour(ItemOf(mItem));
}

// The record holds only the last part of a text key: "Fire" would be looked up as
// "$General.Items.Enchants.Fire". A record without a key gets an empty name.
std::u16string CEnchantSelectDialog::EnchantName(const ItemEnchant& record) const
{
    const char* const key = record.mName.Get();
    if (key == nullptr)
        return {};
    return itemdisplay::Localised(("$General.Items.Enchants." + std::string(key)).c_str());
}

void CEnchantSelectDialog::OnScreenLoaded(ScreenData* data)
{
    WMenuScreen::OnScreenLoaded(data);
    mScrollView = FindChecked<WScrollView>(*this, 'tblS', "mScrollView != NULL");
    mTable = FindChecked<WTable>(*this, 'tabl', "mTable != NULL");
    mEnchantButton = FindChecked<WSpriteButton>(*this, 'enBT', "mEnchantButton != NULL");
    mEnchantName = FindChecked<WTextBox>(*this, 'ecnm', "mEnchantName != NULL");
    mEnchantDesc = FindChecked<WTextBox>(*this, 'ecds', "mEnchantDesc != NULL");
    mGoldCost = FindChecked<WTextBox>(*this, 'gold', "mGoldCost != NULL");
    mManaShardCost = FindChecked<WTextBox>(*this, 'mana', "mManaShardCost != NULL");
    mItemName = FindChecked<WTextBox>(*this, 'name', "mItemName != NULL");
    mItemDescription = FindChecked<WTextBox>(*this, 'desc', "mItemDescription != NULL");
    for (const int32_t id : {'buyT', 'selT'})
        if (WGraphic* const tab = FindChildByID(id))
            tab->SetEnabled(false);
    if (WGraphic* const prices = FindChildByID('$cnt'))
        prices->SetVisible(false);

    // A nation level equal to the score is enough; only a lower one gives the icons the too-high
    // colour.
    const int level = CItemManager::ComputeComponentScore(mItem.text);
    itemdisplay::ShowComponentIcons(this, kIconIds, ItemOf(mItem),
                                    itemdisplay::NationLevel() < level ? itemdisplay::kTooHigh : itemdisplay::kWhite);

    const ItemListFile* const file = gItemManager != nullptr ? gItemManager->GetItems() : nullptr;
    if (mTable == nullptr || mScrollView == nullptr || file == nullptr)
        return;
    const ItemTableRef<ItemEnchant>& table = IsArmour() ? file->mArmorEnchants : file->mWeaponEnchants;
    const int32_t count = table.mCount;
    // At least one column, however narrow the view.
    const int columns = std::max(1, static_cast<int>(mScrollView->GetWidthf() / kCellSize));
    // Record 0 gets no cell, so count - 1 sprites need room, and this always suffices. With 10
    // records and 4 columns it gives 3 rows, filled 4, 4 and 1; an exact fit can leave an empty
    // row at the end.
    const int rows = count / columns + 1;
    mTable->Clear();
    mTable->AddColumns(columns);
    mTable->AddRows(rows);
    mTable->SetCellMargins(1.0f, 1.0f);
    int column = 0;
    int row = 0;
    for (int32_t i = 1; i < count && row < rows; ++i)
    {
        const ItemEnchant& record = table.mRecords.Get()[i];
        auto* const sprite = new WSprite(nullptr);
        // Only the low 16 bits are kept, so 0x20005 becomes 5. EnchantOfCell must mask the record
        // IDs in the same way to find the record again.
        sprite->SetID(static_cast<int>(record.mId & 0xFFFFu));
        if (const char* const image = record.mImage.Get(); image != nullptr && image[0] != '\0')
            sprite->LoadImage(image);
        std::u16string effects;
        if (gItemManager != nullptr)
            gItemManager->GetEffectLines(record, effects, u"\n");
        const std::u16string help = EnchantName(record) + u"\n\n" + effects;
        sprite->SetHelpText(help.c_str(), true);
        mTable->SetGraphicCell(column, row, sprite);
        if (++column >= columns)
        {
            column = 0;
            ++row;
        }
    }
    for (int c = 0; c < columns; ++c)
        mTable->SetColumnWidth(c, kCellSize);
    for (int r = 0; r < rows; ++r)
        mTable->SetRowHeight(r, kCellSize);
    mTable->LayoutCells();
    // The table's own selection is not a click: nothing is remembered until the player picks.
    mSettingUp = true;
    int flags = 0;
    mTable->SetSelection(0, 0, &flags);
    mSettingUp = false;
}

// Resolves a cell through its sprite's ID. The result is null for a negative column, an empty cell
// such as those after the last sprite, or a missing catalogue. The pointer leads into the
// catalogue's own records, so the caller must not delete it.
const ItemEnchant* CEnchantSelectDialog::EnchantOfCell(int column, int row) const
{
    WGraphic2D* const cell = mTable != nullptr && column >= 0 ? mTable->FindCellGraphic(column, row) : nullptr;
    if (cell == nullptr || gItemManager == nullptr || gItemManager->GetItems() == nullptr)
        return nullptr;
    const ItemListFile& file = *gItemManager->GetItems();
    const ItemTableRef<ItemEnchant>& table = IsArmour() ? file.mArmorEnchants : file.mWeaponEnchants;
    // Looked up strictly: the catalogue's look-up answers its first record for an unknown id.
    for (int32_t i = 1; i < table.mCount; ++i)
        if ((table.mRecords.Get()[i].mId & 0xFFFFu) == static_cast<uint32_t>(cell->GetID()))
            return &table.mRecords.Get()[i];
    return nullptr;
}

// Looked up afresh on each call from the stored cell, so no record pointer is kept between
// commands.
const ItemEnchant* CEnchantSelectDialog::PickedEnchant() const
{
    return EnchantOfCell(mColumn, mRow);
}

void CEnchantSelectDialog::ShowEnchant()
{
    const ItemEnchant* const record = PickedEnchant();
    if (record == nullptr)
    {
        if (mEnchantName != nullptr)
            mEnchantName->SetTextA("ERROR");
        return;
    }
    const float gold = itemdisplay::NationGold();
    const float shards = itemdisplay::NationShards();
    // Having exactly the cost is enough: a cost of 500 is short at 499 gold but not at 500.
    const bool goldShort = static_cast<float>(record->mGoldCost) > gold;
    const bool shardsShort = static_cast<float>(record->mShardCost) > shards;
    if (mEnchantName != nullptr)
        mEnchantName->SetTextW(EnchantName(*record).c_str());
    std::u16string effects;
    if (gItemManager != nullptr)
        gItemManager->GetEffectLines(*record, effects, u"\n");
    if (mEnchantDesc != nullptr)
        mEnchantDesc->SetTextW(effects.c_str());
    const auto showCost = [](WTextBox* box, uint32_t cost, bool shortOf) {
        if (box == nullptr)
            return;
        box->SetTextA(std::to_string(cost).c_str());
        box->SetHighlightColor(itemdisplay::kUnaffordable);
        // Set on every call, so the highlight goes away when an affordable enchant is picked after
        // one that was too expensive.
        box->SetUseHighlight(shortOf);
    };
    showCost(mGoldCost, record->mGoldCost, goldShort);
    showCost(mManaShardCost, record->mShardCost, shardsShort);
    // Both costs must be covered. The state also matters to kCmdActivated, which does nothing
    // while the button is disabled.
    if (mEnchantButton != nullptr)
        mEnchantButton->SetEnabled(!goldShort && !shardsShort);
    if (mItemName != nullptr && gItemManager != nullptr)
    {
        // The name is built with the picked enchant's ID and so follows the selection, whereas the
        // description below starts from the text stored with the item.
        ItemText text;
        gItemManager->GetItemText(ItemOf(mItem), static_cast<uint16_t>(record->mId), text, true, nullptr, u", ",
                                  &itemdisplay::kHighlight);
        mItemName->SetTextW(text.mName);
    }
    if (mItemDescription != nullptr)
    {
        const int level = CItemManager::ComputeComponentScore(mItem.text);
        std::u16string description = mItem.text.mText;
        // With a nation level of 4 and a score of 6, the description starts with a coloured
        // "Requires Level 6", then a comma and the item's own text.
        if (itemdisplay::NationLevel() < level)
            description = ColouredText(u"Requires Level " + NetUtf8ToWide(std::to_string(level)), itemdisplay::kTooHigh) +
                          u", " + description;
        mItemDescription->SetTextW(description.c_str());
    }
}

// Returns the command ShowWide reports; the caller goes on only for kCmdAccept, so any other
// answer leaves things as they are.
int32_t CEnchantSelectDialog::Ask(const std::u16string& subject, const std::u16string& body, const std::u16string& yes,
                                  const std::u16string& no)
{
    CMsgDialog dialog;
    return dialog.ShowWide(subject.c_str(), body.c_str(), yes.c_str(), kCmdAccept, no.c_str(), kCmdCancel);
}

int CEnchantSelectDialog::HandleCommand(int command, void* ioParam)
{
    switch (command)
    {
    case WTable::kCmdSelectionChanged:
    {
        if (mSettingUp)
            return 1;
        const auto* const selection = static_cast<const WTableSelection*>(ioParam);
        // A cell is stored only once it has resolved to a record. Selecting an empty cell puts the
        // table back on the stored one, and if that raises this command again, it ends in this
        // first branch instead of looping.
        if (selection != nullptr && EnchantOfCell(selection->mColumn, selection->mRow) != nullptr)
        {
            mColumn = selection->mColumn;
            mRow = selection->mRow;
            ShowEnchant();
        }
        else if (mTable != nullptr && mColumn >= 0)
        {
            int flags = 0;
            mTable->SetSelection(mColumn, mRow, &flags);
        }
        return 1;
    }
    case WTable::kCmdActivated:
    {
        // Works on the stored cell and ignores ioParam, so the selection must have been handled
        // before the activation.
        const ItemEnchant* const record = PickedEnchant();
        if (record == nullptr || mEnchantButton == nullptr || !mEnchantButton->IsEnabled())
            return 1;
        std::u16string body;
        // The enchant's key is replaced by an empty string when null, because a string_view must
        // not be built from a null pointer.
        gTextDatabase.LocalizeWithParams(
            "$.Gui.Market.Enchant Item Prompt", body,
            {CTextParam("item", CParamValue(std::u16string_view(mItem.text.mName))),
             CTextParam("enchant", CParamValue(std::string_view(record->mName.Get() != nullptr ? record->mName.Get() : ""))),
             CTextParam("gold", CParamValue::FromUnsigned(record->mGoldCost)),
             CTextParam("shards", CParamValue::FromUnsigned(record->mShardCost))});
        if (Ask(itemdisplay::Localised("$.Gui.Market.Enchant Item"), body, itemdisplay::Localised("$.Gui.Market.Enchant"),
                itemdisplay::Localised("$.Gui.Common.Cancel")) == kCmdAccept)
            return HandleCommand(kCmdAccept, nullptr);
        return 1;
    }
    case kCmdAccept:
    {
        // Without a picked enchant nothing is sent or reported, so the owner does not hear of an
        // acceptance.
        const ItemEnchant* const record = PickedEnchant();
        if (record == nullptr)
            return 1;
        if (gCDomainNetIO != nullptr)
            gCDomainNetIO->RequestEnchantItem(mItem.itemId, record->mId & 0xFFFFu);
        // Reported right after the request without waiting for the server's answer, so it means
        // that the player accepted, not that the item was enchanted.
        ReportToSuper(kCmdAccept);
        return 1;
    }
    case kCmdCancel:
        // The owner tells a cancel by -1, as an acceptance reports kCmdAccept.
        ReportToSuper(-1);
        return 1;
    default:
        return WMenuScreen::HandleCommand(command, ioParam);
    }
}
