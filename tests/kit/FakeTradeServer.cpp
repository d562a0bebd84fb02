/*
 * Plays the trade server over records kept in wire form, so browsing and listing mostly copy
 * stored bytes into replies. OnRequest receives the requests of logged-in slots and passes each to
 * a handler, which finds its trade in mTrades, changes it and answers with data or a result code.
 * Tests and the realm fill the same lists through AddTrade and AddOffer. Dealings with the market
 * go through TradeWithMarket, which asks MarketGold for the price and then changes mHoldings, one
 * set of holdings shared by all nations. Shop purchases and sales are left to the item bank
 * instead.
 */
#include "tests/kit/FakeTradeServer.h"

#include "corvalib/Io/WSlkImage.h"
#include "source/gametrade/ResourcePriceList.h"
#include "source/sharedNetwork/CCardList.h"
#include "source/sharedNetwork/CTradeNetIOClient.h"
#include "source/sharedNetwork/CardDef.h"
#include "source/sharedNetwork/NetText.h"
#include "tests/kit/NetBody.h"

#include <algorithm>
#include <string>
#include <cstring>

// Linear search by the id in the record's first four bytes. The pointer leads into mTrades, so
// adding or erasing a trade can invalidate it.
FakeTradeServer::Trade* FakeTradeServer::Find(uint32_t tradeId)
{
    for (Trade& trade : mTrades)
        if (ReadU32(trade.mRecord, 0) == tradeId)
            return &trade;
    return nullptr;
}

// Keeps the order of mTrades, which SendMyTrades relies on for its trade indexes. The pointers
// last only until mTrades changes.
std::vector<FakeTradeServer::Trade*> FakeTradeServer::TradesOf(uint32_t owner)
{
    std::vector<Trade*> trades;
    for (Trade& trade : mTrades)
        if (trade.mOwner == owner)
            trades.push_back(&trade);
    return trades;
}

// Reads the stored bytes back into TradeRecord, the reverse of AddTrade. A change to the layout
// has to be made in both.
std::vector<TradeRecord> FakeTradeServer::GetTradesOf(uint32_t owner) const
{
    std::vector<TradeRecord> records;
    for (const Trade& trade : mTrades)
    {
        if (trade.mOwner != owner)
            continue;
        // The wire form AddTrade and Post keep: the 64 bytes before the note, then the note.
        const std::span<const uint8_t> bytes(trade.mRecord);
        TradeRecord record;
        record.mId = ReadU32(bytes, 0);
        record.mPostTime = ReadU32(bytes, 4);
        // The faction takes 32 bits on the wire, but only its low byte is kept.
        record.mFaction = static_cast<uint8_t>(ReadU32(bytes, 8));
        for (int i = 0; i < 2; ++i)
        {
            // Each item is 12 bytes: id, type, count. The offered items start at 12 and 24, the
            // wanted ones 24 bytes further on, at 36 and 48.
            const size_t at = 12 + 12 * static_cast<size_t>(i);
            record.mOffered[i] = {ReadU32(bytes, at), ReadU32(bytes, at + 4), ReadU32(bytes, at + 8)};
            record.mWanted[i] = {ReadU32(bytes, at + 24), ReadU32(bytes, at + 28), ReadU32(bytes, at + 32)};
        }
        record.mAcceptOffers = bytes.size() > 60 && bytes[60] != 0;
        if (const std::optional<std::string> note = ReadText(bytes, kTradeNoteAt))
            record.mNote = NetUtf8ToWide(*note);
        records.push_back(std::move(record));
    }
    return records;
}

// Counts offers, not trades: two offers by one nation on the same trade count as two.
int32_t FakeTradeServer::GetOfferCountOf(uint32_t owner) const
{
    int32_t count = 0;
    for (const Trade& trade : mTrades)
        count += static_cast<int32_t>(std::count(trade.mOfferOwners.begin(), trade.mOfferOwners.end(), owner));
    return count;
}

uint32_t FakeTradeServer::AddTrade(uint32_t owner, TradeRecord record)
{
    // The caller's id is overwritten, so ids stay unique across AddTrade and Post, which share
    // this counter.
    record.mId = mNextTrade++;
    if (record.mPostTime == 0)
        record.mPostTime = mTime;
    // The record as the server sends it: the 64 bytes before the note, the note and its NUL, and
    // five bytes after.
    NetBody bytes(record.mId);
    bytes.U32(record.mPostTime).U32(record.mFaction);
    // Both offered items, then both wanted ones: four times 12 bytes fill offsets 12 to 59, which
    // puts the accept flag at 60.
    for (const TradeItem* items : {record.mOffered, record.mWanted})
        for (int i = 0; i < 2; ++i)
            bytes.U32(items[i].mId).U32(items[i].mType).U32(items[i].mCount);
    // The flag and three bytes of padding end the fixed part at 64, where the note starts.
    bytes.U8(record.mAcceptOffers ? 1 : 0).Zeros(3);
    uint8_t note[kTradeNoteMax + 1] = {};
    const size_t length = NetWriteUtf8(note, sizeof note, std::u16string_view(record.mNote));
    // One byte more than the text length, to take the terminator that ReadText looks for.
    bytes.Bytes(std::vector<uint8_t>(note, note + length + 1)).Zeros(5);
    mTrades.push_back(Trade{owner, bytes.Get(), {}, {}});
    return record.mId;
}

// The trades follow from the index alone, so every run gives the same market. Trade 0 offers 100
// stone and 50 food for 20 gold and one card of id 1, carries the note "Trade A, fair price" and
// refuses offers.
void FakeTradeServer::AddSampleTrades()
{
    constexpr uint32_t kFirstOtherNation = 900;
    constexpr uint8_t kFactions[] = {1, 2, 4, 8, 16, 32};
    for (uint32_t i = 0; i < 45; ++i)
    {
        TradeRecord record;
        record.mOffered[0] = {0, kTradeItemStone + i % 2, 100 + 10 * i};
        if (i % 4 == 0)
            record.mOffered[1] = {0, kTradeItemFood, 50};
        record.mWanted[0] = {0, kTradeItemGold, 20 + 5 * i};
        // Trade 5, for example, asks for three cards of id 2 as its second item.
        if (i % 5 == 0)
            record.mWanted[1] = {1 + i % 2, kTradeItemCard, 1 + i % 3};
        if (i % 3 == 0)
            record.mNote = u"Trade " + std::u16string(1, static_cast<char16_t>(u'A' + i % 26)) + u", fair price";
        record.mAcceptOffers = i % 7 != 0;
        record.mFaction = kFactions[i % 6];
        // The last trade is 44 * 2100 = 92400 seconds old. The clock must be later than that when
        // this runs: an earlier one wraps below zero, and a post time of exactly 0 is replaced by
        // the current time in AddTrade.
        record.mPostTime = mTime - i * 2100;
        // Nine owners, nations 900 to 908, with five trades each.
        AddTrade(kFirstOtherNation + i % 9, record);
    }
}

// Offsets into the body count from the message id, so a request's first own field is at 4.
void FakeTradeServer::OnRequest(int32_t slot, const ServiceAccount& account, uint32_t id, std::span<const uint8_t> body)
{
    const std::string from = "slot " + std::to_string(slot) + ": ";
    switch (id)
    {
    case 8: Log(from + "logout"); break;
    case kTradeCardResourcesRequest: SendHoldings(slot); break;
    case kTradeBrowse: Browse(slot, body); break;
    case PACKET_ID_SUBMIT_TRADE_GENERAL: Post(slot, account, body); break;
    case PACKET_ID_SUBMIT_TRADE_OFFER: Offer(slot, account, body); break;
    case PACKET_ID_SUBMIT_TRADE_SELL:
        // Shop items are sold through the same request as resources and cards, and only the item
        // type tells them apart. Without a sale function in the item bank the sale is refused.
        if (body.size() >= 16 && ReadU32(body, 8) == kShopItemType)
        {
            const bool sold = mItemBank.mSell && mItemBank.mSell(account.mNationId, ReadU32(body, 4), kShopSalePrice);
            Log(from + "sells item " + std::to_string(ReadU32(body, 4)) + (sold ? "" : ": refused"));
            Send(slot, NetBody(sold ? NETMESS_OK : NETMESS_CANCEL));
            break;
        }
        // Other item types are sold to the market, and the comparison with the buy id below then
        // yields false.
        [[fallthrough]];
    case PACKET_ID_SUBMIT_TRADE_BUY: TradeWithMarket(slot, id == PACKET_ID_SUBMIT_TRADE_BUY, body); break;
    case kTradeMyTradesCountRequest:
        Send(slot, NetBody(kTradeMyTradesCount).U32(static_cast<uint32_t>(TradesOf(account.mNationId).size())).U32(mTime));
        break;
    case kTradeMyTradesData: SendMyTrades(slot, account, body); break;
    // Both requests get the same answer, the count followed by the offers themselves.
    case kTradeMyOffersCountRequest:
    case kTradeMyOffersData: SendMyOffers(slot, account); break;
    case PACKET_ID_BROWSE_ITEMS: BrowseShop(slot, body); break;
    case PACKET_ID_BUY_ITEM: BuyShopItem(slot, account, body); break;
    default:
        // Five consecutive ids share one handler, which works out the action from the distance to
        // the first.
        if (id >= kTradeActionFirst && id < kTradeActionFirst + 5)
            Action(slot, account, id, body);
        else
            Log(from + "request " + std::to_string(id) + " (" + std::to_string(body.size()) + " bytes): not answered");
        break;
    }
}

// The request has the same layout as a stored record, with the message id where the trade id goes.
// So the body is copied and only the id and the post time are replaced; the other fields stay as
// the client sent them.
void FakeTradeServer::Post(int32_t slot, const ServiceAccount& account, std::span<const uint8_t> body)
{
    // No result means the body ends before the note's terminator. This check has to come before
    // the copy, whose length is worked out from the note's size.
    const std::optional<std::string> note = ReadText(body, kTradeNoteAt);
    if (!note || note->size() > kTradeNoteMax)
    {
        Log("slot " + std::to_string(slot) + ": malformed trade of " + std::to_string(body.size()) + " bytes");
        Send(slot, NetBody(NETMESS_CANCEL));
        return;
    }
    Trade trade;
    trade.mOwner = account.mNationId;
    // The copy leaves out the record's last five bytes, and the resize below supplies them as
    // zeros whatever the client sent.
    trade.mRecord.assign(body.begin(), body.begin() + kTradeRecordFixed + static_cast<std::ptrdiff_t>(note->size()) - 5);
    trade.mRecord.resize(trade.mRecord.size() + 5, 0);
    const uint32_t tradeId = mNextTrade++;
    std::memcpy(trade.mRecord.data(), &tradeId, 4);
    std::memcpy(trade.mRecord.data() + 4, &mTime, 4);
    mTrades.push_back(std::move(trade));
    Log("slot " + std::to_string(slot) + ": posts trade " + std::to_string(tradeId));
    Send(slot, NetBody(NETMESS_OK));
}

// Returns 0 for an unknown trade, which cannot be mistaken for an offer because offer ids start at
// 801.
uint32_t FakeTradeServer::AddOffer(uint32_t tradeId, uint32_t owner, const TradeRecord& offer)
{
    Trade* const trade = Find(tradeId);
    if (trade == nullptr)
        return 0;
    // As the offer request carries it: id, refs, the trade's id and the two items.
    NetBody wire(0);
    // The trade's id lands at offset 12, where Offer reads it in a client's request, and the two
    // items follow at 16 and 28, ending at 40.
    wire.U32(offer.mRefA).U32(offer.mRefB).U32(tradeId);
    for (const TradeItem& item : offer.mOffered)
        wire.U32(item.mId).U32(item.mType).U32(item.mCount);
    std::vector<uint8_t> record = wire.Get();
    record.resize(kTradeOfferSize, 0);
    const uint32_t offerId = mNextOffer++;
    std::memcpy(record.data(), &offerId, 4);
    trade->mOffers.push_back(std::move(record));
    // mOffers and mOfferOwners are parallel: the same index names an offer and its owner, so both
    // must grow and shrink together.
    trade->mOfferOwners.push_back(owner);
    return offerId;
}

void FakeTradeServer::Offer(int32_t slot, const ServiceAccount& account, std::span<const uint8_t> body)
{
    // A body shorter than an offer gets the same answer as a trade that is gone.
    Trade* const trade = body.size() >= static_cast<size_t>(kTradeOfferSize) ? Find(ReadU32(body, 12)) : nullptr;
    if (trade == nullptr)
    {
        Send(slot, NetBody(NETMESS_TRADE_DELETED));
        return;
    }
    std::vector<uint8_t> offer(body.begin(), body.begin() + kTradeOfferSize);
    const uint32_t offerId = mNextOffer++;
    // The offer id replaces the message id in the first four bytes, where Action looks for it.
    std::memcpy(offer.data(), &offerId, 4);
    trade->mOffers.push_back(std::move(offer));
    trade->mOfferOwners.push_back(account.mNationId);
    Send(slot, NetBody(NETMESS_OK));
}

// Carries out one step on a trade, named by its id at 4 and, where needed, an offer id at 8. Only
// the trade lists change: no goods or gold move in mHoldings. A short body reads as trade 0, which
// is never found because ids start at 501.
void FakeTradeServer::Action(int32_t slot, const ServiceAccount& account, uint32_t id, std::span<const uint8_t> body)
{
    Trade* const trade = Find(ReadU32(body, 4));
    const uint32_t offerId = ReadU32(body, 8);
    if (trade == nullptr)
    {
        Send(slot, NetBody(NETMESS_TRADE_DELETED));
        return;
    }
    const auto offer = std::find_if(trade->mOffers.begin(), trade->mOffers.end(),
                                    [&](const std::vector<uint8_t>& o) { return ReadU32(o, 0) == offerId; });
    // Equals the number of offers when none matched, so it may be used as an index only after the
    // test against end.
    const size_t offerIndex = static_cast<size_t>(offer - trade->mOffers.begin());
    const bool owner = trade->mOwner == account.mNationId;
    // Maps the five ids to kinds 4 to 8: the third one, kTradeActionFirst + 2, becomes 6.
    const uint32_t kind = id - kTradeActionFirst + 4;
    bool done = true;
    switch (kind)
    {
    case 4: // buyout
    case 6: // accept an offer
    case 5: // cancel my trade
        // A buyout must come from someone other than the owner. Cancelling and accepting are the
        // owner's, and accepting also needs the offer to exist.
        done = kind == 4 ? !owner : owner && (kind == 5 || offer != trade->mOffers.end());
        if (done)
            mTrades.erase(mTrades.begin() + (trade - mTrades.data()));
        break;
    case 7: // reject an offer
    case 8: // cancel my offer
        // The test against end comes first, since the lookup of the offer's owner would otherwise
        // run past the list. The trade's owner rejects, the offer's owner cancels.
        done = offer != trade->mOffers.end() &&
               (kind == 7 ? owner : trade->mOfferOwners[offerIndex] == account.mNationId);
        if (done)
        {
            // Both lists lose the same index, or the remaining offers would pass to the wrong
            // owners.
            trade->mOffers.erase(offer);
            trade->mOfferOwners.erase(trade->mOfferOwners.begin() + static_cast<std::ptrdiff_t>(offerIndex));
        }
        break;
    default: done = false; break;
    }
    Send(slot, NetBody(done ? NETMESS_OK : NETMESS_CANCEL));
}

// Pages through all trades in posting order, without a filter. With 45 trades, a request for 10
// from 40 shows 5, and one from 50 shows none but still reports the total. A request under 8 bytes
// counts as 0 from 0 and gets an empty page.
void FakeTradeServer::Browse(int32_t slot, std::span<const uint8_t> body)
{
    const uint32_t first = body.size() >= 8 ? static_cast<uint32_t>(body[4] | (body[5] << 8)) : 0;
    const uint32_t count = body.size() >= 8 ? static_cast<uint32_t>(body[6] | (body[7] << 8)) : 0;
    NetBody page(kTradeFound);
    const uint32_t end = std::min<uint32_t>(static_cast<uint32_t>(mTrades.size()), first + count);
    const uint32_t shown = end > first ? end - first : 0;
    page.U32(static_cast<uint32_t>(mTrades.size())).U32(mTime).U16(static_cast<uint16_t>(shown)).U16(static_cast<uint16_t>(first));
    for (uint32_t i = first; i < end; ++i)
        page.Bytes(mTrades[i].mRecord);
    Send(slot, page);
}

void FakeTradeServer::SendMyTrades(int32_t slot, const ServiceAccount& account, std::span<const uint8_t> body)
{
    const std::vector<Trade*> mine = TradesOf(account.mNationId);
    // The 16-byte form asks for one trade's offers; the 4-byte form for every trade.
    const bool one = body.size() >= 16;
    // This is a position in the nation's own list, as sent in the reply's index field, not a trade
    // id.
    const uint32_t only = one ? ReadU32(body, 4) : 0;
    // The whole list comes after its count.
    if (!one)
        Send(slot, NetBody(kTradeMyTradesCount).U32(static_cast<uint32_t>(mine.size())).U32(mTime));
    for (uint32_t index = 0; index < mine.size(); ++index)
    {
        if (one && index != only)
            continue;
        const Trade& trade = *mine[index];
        NetBody reply(kTradeMyTrade);
        reply.U16(static_cast<uint16_t>(index)).U16(static_cast<uint16_t>(trade.mOffers.size()));
        // The record up to +76 of the reply: its note is cut to fit there.
        std::vector<uint8_t> record(trade.mRecord.begin(), trade.mRecord.begin() + kTradeNoteAt);
        // The reply has 8 bytes before the record, so 68 more bring it to 76. That leaves four
        // bytes for the note: three of text and a terminator, so "Trade A" arrives as "Tra". A
        // shorter note brings its own terminator along.
        record.resize(68, 0);
        std::memcpy(record.data() + kTradeNoteAt, trade.mRecord.data() + kTradeNoteAt, 3);
        record[67] = 0;
        reply.Bytes(record);
        for (const std::vector<uint8_t>& offer : trade.mOffers)
            reply.Bytes(offer);
        Send(slot, reply);
    }
    // Ends the answer for one trade, and is the whole answer when the index names none.
    if (one)
        Send(slot, NetBody(NETMESS_OK));
}

// Sends the count first, then one message for each offer with the 40 bytes of the offer and the
// full record of the trade it was made on.
void FakeTradeServer::SendMyOffers(int32_t slot, const ServiceAccount& account)
{
    uint32_t count = 0;
    for (const Trade& trade : mTrades)
        count += static_cast<uint32_t>(std::count(trade.mOfferOwners.begin(), trade.mOfferOwners.end(), account.mNationId));
    Send(slot, NetBody(kTradeMyOffersCount).U32(count).U32(mTime));
    for (const Trade& trade : mTrades)
        for (size_t i = 0; i < trade.mOffers.size(); ++i)
            if (trade.mOfferOwners[i] == account.mNationId)
                Send(slot, NetBody(kTradeMyOffer).Bytes(trade.mOffers[i]).Bytes(trade.mRecord));
}

FakeTradeServer::~FakeTradeServer() = default;

// Builds the default shop, cycling through six materials. Item 40, the last, has id 7041, price
// 640, material 10001, quality 0 and special 1; the enchantment stays 0.
std::vector<FakeTradeServer::ShopOffer> FakeTradeServer::SampleShopOffers()
{
    // The sample item catalogue's materials and their type bits.
    constexpr std::pair<uint16_t, uint32_t> kMaterials[] = {{1, 0x100},   {2, 0x400},    {3, 0x2000},
                                                            {4, 0x8000},  {10001, 0x20}, {10002, 0x80}};
    std::vector<ShopOffer> offers;
    for (int32_t i = 0; i < kShopOfferCount; ++i)
    {
        const auto& [material, bits] = kMaterials[i % 6];
        ShopOffer offer;
        offer.mId = 7001 + static_cast<uint32_t>(i);
        offer.mPrice = 40 + 15 * static_cast<uint32_t>(i);
        // Armour has two qualities in the catalogue, weapons three.
        offer.mIds[0] = static_cast<uint16_t>(i % (material >= 10000 ? 2 : 3));
        offer.mIds[1] = material;
        // Changes after every seven items: 0 for items 0 to 6, 1 for 7 to 13, then 0 again.
        offer.mIds[2] = static_cast<uint16_t>(i / 7 % 2);
        offer.mTypeBits = bits;
        offers.push_back(offer);
    }
    return offers;
}

// The mask filters first and the page is cut from what matched, so the first index counts matching
// offers only. A body under 12 bytes gets no reply.
void FakeTradeServer::BrowseShop(int32_t slot, std::span<const uint8_t> body)
{
    if (body.size() < 12)
        return;
    const uint16_t first = ReadU16(body, 4);
    const uint16_t count = ReadU16(body, 6);
    mLastShopMask = ReadU32(body, 8);
    std::vector<const ShopOffer*> matching;
    // An offer matches when it shares at least one bit with the mask, so a mask of 0 finds
    // nothing.
    for (const ShopOffer& offer : mShopOffers)
        if ((offer.mTypeBits & mLastShopMask) != 0)
            matching.push_back(&offer);
    NetBody page(PACKET_ID_BROWSE_ITEMS);
    // Both ends are held to the number of matches: 10 from 40 of 41 gives one item, and a start
    // past the end gives an empty page with the true total.
    const size_t begin = std::min<size_t>(first, matching.size());
    const size_t end = std::min<size_t>(begin + count, matching.size());
    page.U32(static_cast<uint32_t>(end - begin)).U32(static_cast<uint32_t>(matching.size()));
    for (size_t i = begin; i < end; ++i)
    {
        const ShopOffer& offer = *matching[i];
        page.U32(offer.mId).U32(offer.mPrice).U16(offer.mIds[0]).U16(offer.mIds[1]).U16(offer.mIds[2]).U16(offer.mIds[3]);
    }
    Send(slot, page);
}

void FakeTradeServer::BuyShopItem(int32_t slot, const ServiceAccount& account, std::span<const uint8_t> body)
{
    const uint32_t itemId = body.size() >= 8 ? ReadU32(body, 4) : 0;
    const auto offer = std::find_if(mShopOffers.begin(), mShopOffers.end(),
                                    [&](const ShopOffer& entry) { return entry.mId == itemId; });
    // The refusal code stands unless the item bank gives another result, so an unknown item, a
    // short request or a missing purchase function all answer 2.
    uint32_t result = 2;
    if (offer != mShopOffers.end() && mItemBank.mBuy)
        result = mItemBank.mBuy(account.mNationId, *offer);
    Log("slot " + std::to_string(slot) + ": buys item " + std::to_string(itemId) + ", result " + std::to_string(result));
    Send(slot, NetBody(PACKET_ID_BUY_ITEM).U32(result));
}

void FakeTradeServer::SendHoldings(int32_t slot)
{
    const Holdings& h = mHoldings;
    NetBody reply(kTradeCardResources);
    // The four resources travel as floats, while the packs, tickets and card counts are 32-bit
    // integers.
    reply.F32(static_cast<float>(h.mGold)).F32(static_cast<float>(h.mWood)).F32(static_cast<float>(h.mStone));
    reply.F32(static_cast<float>(h.mFood)).U32(h.mBoosterPacks).U32(h.mEventTickets);
    reply.U32(static_cast<uint32_t>(h.mCards.size()));
    // The first count is of all copies held, bound ones included, and the second is of the bound
    // ones: {3, 1} means two unbound cards.
    for (const auto& [type, counts] : h.mCards)
        reply.U32(type).U32(counts.first).U32(counts.second);
    Send(slot, reply);
}

// Only works out the price and changes no holdings; whether the player can pay or has the goods is
// for TradeWithMarket to test. The price list is loaded anew on each call, and without it every
// trade is refused.
bool FakeTradeServer::MarketGold(bool buy, uint32_t type, uint32_t id, uint32_t count, int64_t& gold)
{
    WSlkImage image;
    if (!image.Load(kResourcePriceListFile, false) || image.GetLength() < static_cast<int32_t>(sizeof(ResourcePriceList)))
        return false;
    // Points into the loaded image, so it must not outlive it.
    const auto& prices = *static_cast<const ResourcePriceList*>(image.GetData());
    if (type >= kTradeItemFood && type <= kTradeItemWood)
    {
        // A purchase by the player uses the market's sale rates, and a sale its purchase rates.
        // The rate arrays start with food, hence the subtraction.
        const uint32_t rate = (buy ? prices.mSaleRates : prices.mPurchaseRates)[type - kTradeItemFood];
        // Whole steps of gold only: the rate's units for each.
        if (rate == 0 || count % rate != 0)
            return false;
        // With a rate of 20 units and a step of 5, 60 units cost 60 / 20 * 5 = 15 gold, and 50
        // units are refused. A step of 0 counts as 1.
        gold = static_cast<int64_t>(count / rate) * std::max<uint16_t>(prices.mResourceStep, 1);
        return true;
    }
    if (type != kTradeItemCard)
        return false;
    // The list is created once, so a failed load is logged a single time and not tried again.
    if (mCardList == nullptr)
    {
        mCardList = std::make_unique<CCardList>();
        if (!mCardList->Load())
            Log("card list not loaded: the market deals in no cards");
    }
    const CARDDEF* card = mCardList->GetCard(static_cast<int32_t>(id));
    if (card == nullptr)
        return false;
    if (buy)
    {
        if (card->marketSale != 1)
            return false;
        gold = static_cast<int64_t>(count) * card->tradeValue;
        return true;
    }
    // Bound cards go too, but only the unbound ones earn gold.
    const auto held = mHoldings.mCards.find(id);
    // The comparison keeps the unsigned subtraction from wrapping, and a card not held counts as
    // 0. With {3, 1} two cards are unbound, so a sale of three is paid as two.
    const uint32_t unbound = held != mHoldings.mCards.end() && held->second.first > held->second.second
                                 ? held->second.first - held->second.second
                                 : 0;
    gold = static_cast<int64_t>(std::min(count, unbound)) *
           MarketCardPrice(IsSpellCard(*card), card->tierCode, card->tradeValue, prices.mCardSaleFraction, false);
    return true;
}

// Settles one deal with the market in two parts: all tests come first, and the holdings change
// only once they have passed, so a refused deal leaves them untouched.
void FakeTradeServer::TradeWithMarket(int32_t slot, bool buy, std::span<const uint8_t> body)
{
    const std::string from = "slot " + std::to_string(slot) + ": ";
    // A short body leaves id, type and count at 0, and the zero count makes the deal refused.
    const uint32_t id = body.size() >= 16 ? ReadU32(body, 4) : 0;
    const uint32_t type = body.size() >= 16 ? ReadU32(body, 8) : 0;
    const uint32_t count = body.size() >= 16 ? ReadU32(body, 12) : 0;
    int64_t gold = 0;
    Holdings& h = mHoldings;
    // The order must follow the item types from kTradeItemFood to kTradeItemWood, because the type
    // minus the first one is the index.
    int32_t* const resources[] = {&h.mFood, &h.mGold, &h.mStone, &h.mWood};
    const bool resource = type >= kTradeItemFood && type <= kTradeItemWood;
    bool done = count != 0 && MarketGold(buy, type, id, count, gold);
    // A purchase is tested against the gold held, a sale against the goods held.
    if (done && buy)
        done = gold <= h.mGold;
    else if (done && resource)
        done = *resources[type - kTradeItemFood] >= static_cast<int64_t>(count);
    else if (done)
        done = h.mCards.count(id) != 0 && h.mCards[id].first >= count;
    if (!done)
    {
        Log(from + (buy ? "buy" : "sale") + " of " + std::to_string(count) + " of type " + std::to_string(type) + " refused");
        Send(slot, NetBody(NETMESS_CANCEL));
        return;
    }
    // Gold moves against the sign and goods with it, so one pair of lines serves both directions.
    const int32_t sign = buy ? 1 : -1;
    h.mGold -= sign * static_cast<int32_t>(gold);
    if (resource)
        *resources[type - kTradeItemFood] += sign * static_cast<int32_t>(count);
    else
    {
        // Creates the entry on the first purchase of a card; for a sale the test above has shown
        // that it exists. The references end with the entry when it is erased below.
        auto& [free, bound] = h.mCards[id];
        free = buy ? free + count : free - count;
        // The bound cards go first in a sale.
        bound = buy ? bound : (bound > count ? bound - count : 0);
        // An entry without copies is removed, so SendHoldings does not list cards the player no
        // longer has.
        if (free == 0)
            h.mCards.erase(id);
    }
    Log(from + (buy ? "buys " : "sells ") + std::to_string(count) + " of type " + std::to_string(type) + " for " +
        std::to_string(gold) + " gold");
    Send(slot, NetBody(NETMESS_OK));
}
