#pragma once
// One trade record with the icon names of its four item slots: the element of every market list
// and the scratch object on which the market pages compose a trade, offer, purchase or sale.
// After construction from a record, Set and UpdateIcons, each icon name is GetTradeItemIcon of
// its slot when the slot's type is not 0, else empty. Values: copies own their strings.
#include "source/gametrade/TradeRecord.h"

#include <string>

class CTradeEntry
{
public:
    CTradeEntry() = default;
    explicit CTradeEntry(const TradeRecord& record);
    virtual ~CTradeEntry() = default;
    CTradeEntry(const CTradeEntry&) = default;
    CTradeEntry& operator=(const CTradeEntry&) = default;

    // Clear, copy the record, mask the note's dirty words, UpdateIcons.
    void Set(const TradeRecord& record);
    // Empties the four slots, the note and the icon names; keeps the ids, post time, flag and
    // faction, so a cleared entry still names its trade.
    void Clear();
    void UpdateIcons();

    // Slots whose count is not 0 (0..2).
    int32_t CountOfferedItems() const;
    int32_t CountWantedItems() const;
    bool HasWantedItems() const { return CountWantedItems() > 0; }
    // i is 0 or 1; another index is logged and ignored.
    void ClearWantedSlot(int32_t i);
    void SetOfferedSlot(int32_t i, uint32_t type, uint32_t count, uint32_t id);
    void SetWantedSlot(int32_t i, uint32_t type, uint32_t count, uint32_t id);
    const std::u16string& GetNote() const { return mRecord.mNote; }

    // Moves a lone item into slot 0 of each side, marks a trade with nothing wanted as taking
    // offers, and stores the record (without icons) as the market data's current trade. False,
    // nothing changed, when nothing is offered and `allowNothingOffered` is not set.
    bool StoreAsCurrentTrade(bool allowNothingOffered);

    const TradeRecord& GetRecord() const { return mRecord; }
    TradeRecord& GetRecord() { return mRecord; }
    const std::string& GetOfferedIcon(int32_t i) const { return mOfferedIcons[i & 1]; }
    const std::string& GetWantedIcon(int32_t i) const { return mWantedIcons[i & 1]; }

private:
    std::string mOfferedIcons[2];
    std::string mWantedIcons[2];
    TradeRecord mRecord;
};
