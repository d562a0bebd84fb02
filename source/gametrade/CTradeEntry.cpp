/*
 * Composes and holds one trade record, keeping an icon name beside each item slot. The slot
 * setters change the record and then rebuild the icons through UpdateIcons. StoreAsCurrentTrade
 * tidies the finished record and copies it into gTradeData, from where the request runner submits
 * it.
 */
#include "source/gametrade/CTradeEntry.h"

#include "corvalib/Debug/WLog.h"
#include "source/game/TextFilters.h"
#include "source/gametrade/CTradeData.h"

namespace
{
bool ValidSlot(int32_t i)
{
    if (i == 0 || i == 1)
        return true;
    LogMessage("Trade entry: slot %d refused\n", i);
    return false;
}

int32_t CountFilled(const TradeItem (&slots)[2])
{
    // A slot is filled by its count, not its type: an item with a type and count 0 is not counted.
    return (slots[0].mCount != 0 ? 1 : 0) + (slots[1].mCount != 0 ? 1 : 0);
}

// A lone item in slot 1 moves into slot 0.
void PackSlots(TradeItem (&slots)[2])
{
    if (CountFilled(slots) == 1 && slots[0].mCount == 0)
    {
        slots[0] = slots[1];
        slots[1] = TradeItem{};
    }
}
} // namespace

CTradeEntry::CTradeEntry(const TradeRecord& record)
{
    Set(record);
}

void CTradeEntry::Set(const TradeRecord& record)
{
    // The record passed in must not be this entry's own, since Clear would empty it before the
    // copy.
    Clear();
    mRecord = record;
    MaskDirtyWords(mRecord.mNote);
    UpdateIcons();
}

void CTradeEntry::Clear()
{
    for (int i = 0; i < 2; ++i)
    {
        mRecord.mOffered[i] = TradeItem{};
        mRecord.mWanted[i] = TradeItem{};
        mOfferedIcons[i].clear();
        mWantedIcons[i].clear();
    }
    mRecord.mNote.clear();
}

void CTradeEntry::UpdateIcons()
{
    for (int i = 0; i < 2; ++i)
    {
        // Goes by type, so a slot with a type and count 0 still gets an icon.
        mOfferedIcons[i] = mRecord.mOffered[i].mType != kTradeItemNone ? GetTradeItemIcon(mRecord.mOffered[i]) : "";
        mWantedIcons[i] = mRecord.mWanted[i].mType != kTradeItemNone ? GetTradeItemIcon(mRecord.mWanted[i]) : "";
    }
}

int32_t CTradeEntry::CountOfferedItems() const
{
    return CountFilled(mRecord.mOffered);
}

int32_t CTradeEntry::CountWantedItems() const
{
    return CountFilled(mRecord.mWanted);
}

void CTradeEntry::ClearWantedSlot(int32_t i)
{
    if (!ValidSlot(i))
        return;
    mRecord.mWanted[i] = TradeItem{};
    UpdateIcons();
}

void CTradeEntry::SetOfferedSlot(int32_t i, uint32_t type, uint32_t count, uint32_t id)
{
    if (!ValidSlot(i))
        return;
    // TradeItem is filled in the order id, type, count, while the parameters come as type, count,
    // id.
    mRecord.mOffered[i] = TradeItem{id, type, count};
    UpdateIcons();
}

void CTradeEntry::SetWantedSlot(int32_t i, uint32_t type, uint32_t count, uint32_t id)
{
    if (!ValidSlot(i))
        return;
    mRecord.mWanted[i] = TradeItem{id, type, count};
    UpdateIcons();
}

bool CTradeEntry::StoreAsCurrentTrade(bool allowNothingOffered)
{
    // Tested before packing, so a refused entry keeps its slots as they were.
    if (CountOfferedItems() == 0 && !allowNothingOffered)
        return false;
    PackSlots(mRecord.mOffered);
    PackSlots(mRecord.mWanted);
    // Only ever sets the flag: a trade that wants something keeps the value it had.
    if (CountWantedItems() == 0)
        mRecord.mAcceptOffers = true;
    if (gTradeData == nullptr)
    {
        LogMessage("Trade entry: no market data to store the trade in\n");
        return false;
    }
    // Stores a copy, so later edits to this entry do not reach the stored trade until it is stored
    // again.
    gTradeData->SetCurrentTrade(mRecord);
    return true;
}
