#pragma once
// What changes hands in the market: one trade record (up to two items given, up to two wanted, a
// note, the posting time, the poster's faction, whether offers are taken), also used for an offer
// on a trade. Plain values, copied whole.
#include <cstdint>
#include <string>

// Item types of a slot (1 and 2 are not used).
constexpr uint32_t kTradeItemNone = 0;
constexpr uint32_t kTradeItemFood = 3;
constexpr uint32_t kTradeItemGold = 4;
constexpr uint32_t kTradeItemStone = 5;
constexpr uint32_t kTradeItemWood = 6;
constexpr uint32_t kTradeItemCard = 7;
constexpr uint32_t kTradeItemBoosterPack = 8;
constexpr uint32_t kTradeItemEventTicket = 9;

// One item slot; it counts as filled when mCount is not 0.
struct TradeItem
{
    uint32_t mId = 0;    // the card type for cards, else 0
    uint32_t mType = 0;  // kTradeItem…
    uint32_t mCount = 0;
};
static_assert(sizeof(TradeItem) == 12);

struct TradeRecord
{
    uint32_t mId = 0;       // the trade's id (an offer's id in an offer)
    uint32_t mRefA = 0;     // sent back in an offer request
    uint32_t mRefB = 0;
    uint32_t mPostTime = 0; // server time in seconds
    TradeItem mOffered[2];
    TradeItem mWanted[2];   // the buyout price
    std::u16string mNote;
    bool mAcceptOffers = true;
    uint8_t mFaction = 0;   // faction bits of the poster
};

// The icon name of an item by its type: resources and packs have fixed names, cards the troop
// picture of their card type ("invalid" without the world display or a graphics record), an
// empty slot "" and an unknown type "invalid".
std::string GetTradeItemIcon(const TradeItem& item);

