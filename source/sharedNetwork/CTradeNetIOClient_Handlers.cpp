/*
 * Takes the trade server's replies apart and stores them in the market data and the lent item shop
 * data. HandlePacket reads the leading id, passes plain result codes to Raise and sends data
 * replies to their own handler. A handler reads its fields through NetPacketReader, starting after
 * the id, and looks for somewhere to store them before it changes anything. The my-trades and
 * my-offers lists are built over several packets: the count reply prepares the list and each later
 * reply fills or extends it. Only the card resources and found trades handlers raise NETMESS_OK
 * themselves.
 */
#include "source/sharedNetwork/CTradeNetIOClient.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Utils/WBytes.h"
#include "source/gametrade/CTradeData.h"
#include "source/sharedNetwork/CItemManager.h"
#include "source/sharedNetwork/ItemShopData.h"
#include "source/sharedNetwork/NetPacketReader.h"
#include "source/sharedNetwork/NetText.h"

#include <cstring>
#include <utility>
#include <vector>

namespace
{
constexpr int32_t kMyTradeRecordAt = 8;
// Body offset 76 is 8 + 64 + 4, which leaves four bytes for the note in this reply.
constexpr int32_t kMyTradeNoteEnd = 76; // the offers start here whatever the note
constexpr int32_t kMyTradeOffersAt = 76;
constexpr int32_t kShopEntrySize = 12;
constexpr int32_t kCardEntrySize = 12;

void Refuse(uint32_t id, int32_t length, const char* why)
{
    LogMessage("Trade client refused packet %u (%d bytes): %s\n", id, length, why);
}

bool HaveMarketData()
{
    WASSERT_TEXT(gTradeData != nullptr, "gTradeData");
    return gTradeData != nullptr;
}

// The trade record with an offer's id, reference values and offered items put in.
TradeRecord WithOffer(const TradeRecord& trade, const uint8_t* offer)
{
    // Starts from a copy, so the note, the faction, the wanted items and the accept flag remain
    // those of the trade. The offer's bytes 12 to 15 are not read.
    TradeRecord record = trade;
    record.mId = BytesReadU32(offer);
    record.mRefA = BytesReadU32(offer + 4);
    record.mRefB = BytesReadU32(offer + 8);
    for (int i = 0; i < 2; ++i)
        record.mOffered[i] = TradeItem{BytesReadU32(offer + 16 + 12 * i), BytesReadU32(offer + 20 + 12 * i),
                                       BytesReadU32(offer + 24 + 12 * i)};
    return record;
}
} // namespace

void CTradeNetIOClient::HandlePacket(const uint8_t* body, int32_t length)
{
    if (body == nullptr || length < 4)
    {
        LogMessage("Trade client refused a packet of %d bytes\n", length);
        return;
    }
    const uint32_t id = BytesReadU32(body);
    // A result code needs nothing after its id, so a four-byte body is enough.
    if (id >= NETMESS_OK && id <= NETMESS_TRADE_DELETED)
    {
        Raise(id);
        return;
    }
    switch (id)
    {
    case PACKET_ID_PING: AnswerPing(); break;
    case PACKET_ID_PONG: break;
    case PACKET_ID_LOGIN_REQUEST:
    {
        // The login answer reuses the request's id and carries its own code: 0, 1 and 2 become
        // result codes 16, 18 and 19. Other values raise nothing.
        NetPacketReader in(body, length, 4);
        const uint32_t code = in.ReadU32();
        if (!in.IsOk())
            Refuse(id, length, "too short");
        else if (code == 0)
            Raise(NETMESS_LOGIN_OK);
        else if (code == 1)
            Raise(NETMESS_LOGIN_BADVERSION);
        else if (code == 2)
            Raise(NETMESS_LOGIN_BADCOOKIE);
        break;
    }
    case kTradeWeaponList:
    case kTradeArmorList: HandleShopList(id, body, length); break;
    case PACKET_ID_BUY_ITEM:
    case PACKET_ID_BROWSE_ITEMS: break; // the item shop reads these as a listener
    case kTradeCardResources: HandleCardResources(body, length); break;
    case kTradeFound: HandleTradesFound(body, length); break;
    case kTradeMyTradesCount: HandleMyTradesCount(body, length); break;
    case kTradeMyTrade: HandleMyTrade(body, length); break;
    case kTradeMyOffersCount: HandleMyOffersCount(body, length); break;
    case kTradeMyOffer: HandleMyOffer(body, length); break;
    default:
        LogUnknownPacket(id);
        // An unknown id also sets the byte lent for code 14, if there is one.
        Raise(NETMESS_CANCEL);
        break;
    }
}

void CTradeNetIOClient::HandleCardResources(const uint8_t* body, int32_t length)
{
    NetPacketReader in(body, length, 4);
    float amounts[4];
    for (float& amount : amounts)
    {
        // The amounts arrive as the bit patterns of floats; copying the bits keeps them, where a
        // cast would convert the integer's value.
        const uint32_t bits = in.ReadU32();
        std::memcpy(&amount, &bits, sizeof(amount));
    }
    const uint32_t packs = in.ReadU32();
    const uint32_t tickets = in.ReadU32();
    const uint32_t count = in.ReadU32();
    // The product is taken in 64 bits because the count is a full 32-bit value: 357913942 entries
    // need 4294967304 bytes, which would wrap to 8 in 32 bits. The null test below also stands for
    // the header reads, so it relies on the reader still failing after an earlier short read.
    const uint8_t* const entries = in.ReadBytes(static_cast<int64_t>(count) * kCardEntrySize);
    if (entries == nullptr)
    {
        Refuse(kTradeCardResources, length, "cards past the body");
        return;
    }
    if (!HaveMarketData())
        return;
    // Amounts that are no number, or past the integer range, are no amounts.
    const auto whole = [](float value) {
        // NaN fails both comparisons and gives 0. The upper bound is exclusive because 2147483648
        // no longer fits in an int32_t, and converting it would be undefined. Fractions are cut
        // toward zero, so 12.9 becomes 12.
        return value >= -2147483648.0f && value < 2147483648.0f ? static_cast<int32_t>(value) : 0;
    };
    gTradeData->mGold = whole(amounts[0]);
    gTradeData->mWood = whole(amounts[1]);
    gTradeData->mStone = whole(amounts[2]);
    gTradeData->mFood = whole(amounts[3]);
    gTradeData->mBoosterPacks = packs;
    gTradeData->mEventTickets = tickets;
    CardArmy& army = gTradeData->mArmy;
    // Both lists are emptied first because the loop adds counts; otherwise a second reply would
    // add to the first.
    army.ResetList(CardArmy::kUnassigned);
    army.ResetList(CardArmy::kBound);
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint8_t* const entry = entries + i * kCardEntrySize;
        const int32_t cardType = static_cast<int32_t>(BytesReadU32(entry));
        army.AddCount(CardArmy::kUnassigned, cardType, static_cast<int32_t>(BytesReadU32(entry + 4)));
        army.AddCount(CardArmy::kBound, cardType, static_cast<int32_t>(BytesReadU32(entry + 8)));
    }
    if (mShopOwner != nullptr)
    {
        // The shop gets the amounts as floats, before rounding, and only the unassigned cards. It
        // gets nothing when there is no market data, since the handler has returned by then.
        std::memcpy(mShopOwner->mAmounts, amounts, sizeof(amounts));
        mShopOwner->mValues[0] = packs;
        mShopOwner->mValues[1] = tickets;
        mShopOwner->mArmy.CopyList(army, CardArmy::kUnassigned);
    }
    // Raised last, so whoever sees the byte set finds the data above already stored.
    Raise(NETMESS_OK);
}

void CTradeNetIOClient::HandleTradesFound(const uint8_t* body, int32_t length)
{
    NetPacketReader in(body, length, 4);
    const uint32_t total = in.ReadU32();
    const uint32_t serverTime = in.ReadU32();
    const uint16_t count = in.ReadU16();
    const uint16_t first = in.ReadU16();
    // Records are parsed into a local vector first, so the list on show is not touched while the
    // body is still being read.
    std::vector<TradeRecord> records(count);
    for (TradeRecord& record : records)
        if (!ReadTradeRecord(in, record))
            break;
    if (!in.IsOk())
    {
        Refuse(kTradeFound, length, "records past the body");
        return;
    }
    if (!HaveMarketData())
        return;
    gTradeData->mTradesAvailableList.resize(count);
    for (size_t i = 0; i < records.size(); ++i)
        gTradeData->mTradesAvailableList[i].Set(records[i]);
    gTradeData->mTotalTrades = total;
    gTradeData->mServerTime = serverTime;
    gTradeData->mFirstIndex = first;
    // The last index is inclusive: first 20 with 10 records gives 29. An empty reply gives first −
    // 1, which wraps to 65535 when first is 0.
    gTradeData->mLastIndex = static_cast<uint16_t>(first + count - 1);
    Raise(NETMESS_OK);
}

void CTradeNetIOClient::HandleMyTradesCount(const uint8_t* body, int32_t length)
{
    NetPacketReader in(body, length, 4);
    const uint32_t count = in.ReadU32();
    const uint32_t serverTime = in.ReadU32();
    // HandleMyTrade receives its index in 16 bits, hence the limit; it also keeps the cast to
    // int32_t below from going negative.
    if (!in.IsOk() || count > static_cast<uint32_t>(kMaxMyTrades))
    {
        Refuse(kTradeMyTradesCount, length, "short, or more trades than the replies can index");
        return;
    }
    if (!HaveMarketData())
        return;
    gTradeData->SetNumMyTrades(static_cast<int32_t>(count));
    gTradeData->mServerTime = serverTime;
    LogMessage("TradeClient - My Trades - count = %d\n", gTradeData->mNumMyTrades);
}

void CTradeNetIOClient::HandleMyTrade(const uint8_t* body, int32_t length)
{
    NetPacketReader in(body, length, 4);
    const uint16_t index = in.ReadU16();
    const uint16_t count = in.ReadU16();
    const uint8_t* const fixed = in.ReadBytes(kTradeNoteAt);
    in.Skip(kMyTradeOffersAt - kMyTradeRecordAt - kTradeNoteAt);
    // Offers start at body offset 76 and take 40 bytes each, so a reply with two offers needs 156
    // bytes.
    const uint8_t* const offers = in.ReadBytes(static_cast<int64_t>(count) * kTradeOfferSize);
    if (fixed == nullptr || offers == nullptr)
    {
        Refuse(kTradeMyTrade, length, "offers past the body");
        return;
    }
    if (!HaveMarketData())
        return;
    WASSERT_TEXT(gTradeData->mMyTradesList != nullptr, "gTradeData->mMyTradesList");
    MyTradeEntry* const myTrade = gTradeData->GetMyTrade(index);
    if (myTrade == nullptr)
    {
        Refuse(kTradeMyTrade, length, "no such trade of mine");
        return;
    }
    TradeRecord trade;
    ReadTradeRecordFixed(fixed, trade);
    // The offers follow at +76 whatever the note: it is read no further than that.
    const char* const note = reinterpret_cast<const char*>(body + kMyTradeRecordAt + kTradeNoteAt);
    const size_t room = kMyTradeNoteEnd - kMyTradeRecordAt - kTradeNoteAt;
    // strnlen stops after four bytes, so a note without a NUL does not run on into the first
    // offer.
    trade.mNote = NetUtf8ToWide(NetCutUtf8(std::string_view(note, strnlen(note, room)), room));
    myTrade->mTrade.Set(trade);
    // The reply replaces the earlier offers. With a count of 0 the array stays null, so readers
    // must go by mNumOffers.
    myTrade->mOfferList.reset();
    myTrade->mNumOffers = count;
    if (count > 0)
        myTrade->mOfferList = std::make_unique<CTradeEntry[]>(count);
    for (uint16_t i = 0; i < count; ++i)
        myTrade->mOfferList[i].Set(WithOffer(trade, offers + i * kTradeOfferSize));
}

void CTradeNetIOClient::HandleMyOffersCount(const uint8_t* body, int32_t length)
{
    NetPacketReader in(body, length, 4);
    const uint32_t count = in.ReadU32();
    const uint32_t serverTime = in.ReadU32();
    if (!in.IsOk())
    {
        Refuse(kTradeMyOffersCount, length, "too short");
        return;
    }
    if (!HaveMarketData())
        return;
    // The announced count is only logged. The number restarts at 0 and HandleMyOffer raises it per
    // reply, so this reply has to come before the offers, or they join the old ones.
    gTradeData->mNumMyOffers = 0;
    gTradeData->mServerTime = serverTime;
    gTradeData->mMyOffersList.clear();
    LogMessage("TradeClient - My Offer - count = %d\n", static_cast<int32_t>(count));
}

void CTradeNetIOClient::HandleMyOffer(const uint8_t* body, int32_t length)
{
    NetPacketReader in(body, length, 4);
    const uint8_t* const offer = in.ReadBytes(kTradeOfferSize);
    TradeRecord trade;
    // The 40-byte offer comes first and the trade follows at body offset 44. Unlike in
    // HandleMyTrade, the trade has its full variable-length note.
    if (offer == nullptr || !ReadTradeRecord(in, trade))
    {
        Refuse(kTradeMyOffer, length, "offer or trade past the body");
        return;
    }
    if (!HaveMarketData())
        return;
    ++gTradeData->mNumMyOffers;
    // Each offer adds two entries, the trade as posted and then the same trade with the offer put
    // in. Starting from an empty list, offer k is at 2k and 2k + 1.
    gTradeData->mMyOffersList.emplace_back(trade);
    gTradeData->mMyOffersList.emplace_back(WithOffer(trade, offer));
}

void CTradeNetIOClient::HandleShopList(uint32_t id, const uint8_t* body, int32_t length)
{
    LogMessage(id == kTradeWeaponList ? "Received Weapon List" : "Received Armor List");
    NetPacketReader in(body, length, 4);
    const uint8_t keep = in.ReadU8();
    in.Skip(1);
    const uint16_t count = in.ReadU16();
    const uint8_t* const entries = in.ReadBytes(static_cast<int64_t>(count) * kShopEntrySize);
    if (entries == nullptr)
    {
        Refuse(id, length, "entries past the body");
        return;
    }
    // Without a lent shop the list is dropped; market data is not needed here.
    if (mShopOwner == nullptr)
        return;
    std::vector<ItemShopEntry>& list = id == kTradeWeaponList ? mShopOwner->mWeapons : mShopOwner->mArmor;
    // A nonzero first byte appends to the list, so one list can be spread over several packets.
    // Zero starts it afresh, and with a count of 0 leaves it empty.
    if (keep == 0)
        list.clear();
    for (uint16_t i = 0; i < count; ++i)
    {
        const uint8_t* const at = entries + i * kShopEntrySize;
        ItemShopEntry entry;
        entry.mItemId = BytesReadU32(at);
        // Four 16-bit values follow the id at offsets 4, 6, 8 and 10. The first three make up the
        // Item below, and the fourth is passed to GetItemText separately.
        for (int v = 0; v < 4; ++v)
            entry.mValues[v] = BytesReadU16(at + 4 + 2 * v);
        // Without an item manager the entry is still listed, with its id and values but no name or
        // text looked up.
        if (gItemManager != nullptr)
        {
            ItemText text;
            const Item item{entry.mValues[0], entry.mValues[1], entry.mValues[2]};
            gItemManager->GetItemText(item, entry.mValues[3], text, true, nullptr, u"\n");
            entry.mName = text.mName;
            entry.mText = text.mText;
        }
        list.push_back(std::move(entry));
    }
}
