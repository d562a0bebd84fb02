#pragma once
// A fake trade server: trades posted by its clients (browse, post, offer, buy out, cancel, accept
// and reject), each nation's trades and offers, the player's resources and cards, and an item shop
// of a few weapons and armour pieces. The market itself buys and sells at the rates of the data
// folder's price list ("general/resource_price_list.slb") and the card table's gold costs.
// Requests that change the market answer with a result code (13 done, 22 the trade is gone).
// The item shop offers kShopOfferCount items of the sample item catalogue, paged and filtered by
// type mask (4073); its purchases (4070) and sales (6020 of item type 10) are settled by the
// nation's domain server through the item bank the realm sets.
#include "source/gametrade/TradeRecord.h"
#include "source/sharedNetwork/CCardList.h"
#include "tests/kit/FakeServiceServer.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class FakeTradeServer final : public FakeServiceServer
{
public:
    // The player's holdings, as the card-resources reply reports them.
    struct Holdings
    {
        int32_t mGold = 500;
        int32_t mWood = 300;
        int32_t mStone = 200;
        int32_t mFood = 400;
        uint32_t mBoosterPacks = 2;
        uint32_t mEventTickets = 1;
        std::map<uint32_t, std::pair<uint32_t, uint32_t>> mCards = {{1, {3, 1}}}; // type -> free, bound
    };

    // One offer of the item shop: its item and what it costs; `mTypeBits` is its material's type.
    struct ShopOffer
    {
        uint32_t mId = 0;
        uint32_t mPrice = 0;
        uint16_t mIds[4] = {}; // quality, material, special, enchantment
        uint32_t mTypeBits = 0;
    };
    static constexpr int32_t kShopOfferCount = 41;
    static constexpr uint32_t kShopItemType = 10; // a sale's item type naming a weapon or armour piece
    static constexpr uint32_t kShopSalePrice = 25;
    // Settles the item shop with the nation's domain: a purchase answers 0 or 2 (gold short); a
    // sale true when the item was sold.
    struct ItemBank
    {
        std::function<uint32_t(uint32_t nationId, const ShopOffer& offer)> mBuy;
        std::function<bool(uint32_t nationId, uint32_t itemId, uint32_t price)> mSell;
    };

    // Login replies: 0 accepted, 2 refused (the client's bad-cookie result).
    explicit FakeTradeServer(uint16_t port = 0) : FakeServiceServer(port, "trade", 0, 2) {}
    ~FakeTradeServer() override;

    int32_t GetTradeCount() const { return static_cast<int32_t>(mTrades.size()); }
    // The open trades `owner` posted, as the server keeps them (notes included).
    std::vector<TradeRecord> GetTradesOf(uint32_t owner) const;
    // The offers `owner` made that are still open.
    int32_t GetOfferCountOf(uint32_t owner) const;
    // A trade posted by `owner` (its id and, when 0, its post time are the server's); the id.
    uint32_t AddTrade(uint32_t owner, TradeRecord record);
    // An offer of `owner` on a trade (its offered slots and refs as `offer` holds them); the
    // offer's id, 0 without that trade.
    uint32_t AddOffer(uint32_t tradeId, uint32_t owner, const TradeRecord& offer);
    // The sample market of the standalone realm: 45 open trades of other nations, some with a
    // note, some asking for cards, some refusing offers, posted over the last day.
    void AddSampleTrades();
    // The server's clock in seconds, sent with every page of trades.
    void SetTime(uint32_t seconds) { mTime = seconds; }
    uint32_t GetTime() const { return mTime; }
    Holdings& GetHoldings() { return mHoldings; }
    void SetItemBank(ItemBank bank) { mItemBank = std::move(bank); }
    const std::vector<ShopOffer>& GetShopOffers() const { return mShopOffers; }
    // Replaces the shop's offers (tests of paging).
    void SetShopOffers(std::vector<ShopOffer> offers) { mShopOffers = std::move(offers); }
    // The type mask of the last browse request.
    uint32_t GetLastShopMask() const { return mLastShopMask; }

protected:
    void OnRequest(int32_t slot, const ServiceAccount& account, uint32_t id, std::span<const uint8_t> body) override;

private:
    struct Trade
    {
        uint32_t mOwner;
        std::vector<uint8_t> mRecord;              // the record on the wire, its id first
        std::vector<std::vector<uint8_t>> mOffers; // 40 bytes each
        std::vector<uint32_t> mOfferOwners;
    };

    Trade* Find(uint32_t tradeId);
    void Post(int32_t slot, const ServiceAccount& account, std::span<const uint8_t> body);
    void Offer(int32_t slot, const ServiceAccount& account, std::span<const uint8_t> body);
    void Action(int32_t slot, const ServiceAccount& account, uint32_t id, std::span<const uint8_t> body);
    void Browse(int32_t slot, std::span<const uint8_t> body);
    void SendMyTrades(int32_t slot, const ServiceAccount& account, std::span<const uint8_t> body);
    void SendMyOffers(int32_t slot, const ServiceAccount& account);
    // A page of offers (4073): first index and count (16 bits each) and the type mask.
    void BrowseShop(int32_t slot, std::span<const uint8_t> body);
    void BuyShopItem(int32_t slot, const ServiceAccount& account, std::span<const uint8_t> body);
    static std::vector<ShopOffer> SampleShopOffers();
    void SendHoldings(int32_t slot);
    // The market sells (6019) or buys (6020) one item: id, type and count after the request id.
    void TradeWithMarket(int32_t slot, bool buy, std::span<const uint8_t> body);
    // The gold the item costs (buy) or earns (sell); false when the market does not deal in it.
    bool MarketGold(bool buy, uint32_t type, uint32_t id, uint32_t count, int64_t& gold);
    std::vector<Trade*> TradesOf(uint32_t owner);

    std::vector<Trade> mTrades;
    uint32_t mNextTrade = 501;
    uint32_t mNextOffer = 801;
    uint32_t mTime = 100000;
    Holdings mHoldings;
    std::unique_ptr<CCardList> mCardList; // loaded at the first card trade with the market
    std::vector<ShopOffer> mShopOffers = SampleShopOffers();
    ItemBank mItemBank;
    uint32_t mLastShopMask = 0;

};
