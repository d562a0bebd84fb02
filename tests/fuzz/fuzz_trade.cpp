// Every message the trade client handles, on arbitrary bodies, with market data and an item shop
// to fill: a message may be refused but never crash.
#include "corvalib/Net/WNetNode.h"
#include "source/gametrade/CTradeData.h"
#include "source/sharedNetwork/CTradeNetIOClient.h"
#include "source/sharedNetwork/ItemShopData.h"
#include "tests/fuzz/FuzzPacket.h"

#include <array>
#include <memory>

namespace
{
constexpr std::array<uint32_t, 16> kIds = {5, 7, 13, 20, 4031, 4032, 4070, 6001, 6003, 6003, 6012, 6014, 6014, 6016, 6018, 4999};

struct Harness
{
    Harness()
    {
        WNetStartUp();
        client = std::make_unique<CTradeNetIOClient>(""); // no server: sends are dropped
        for (uint32_t code = NETMESS_OK; code <= NETMESS_TRADE_DELETED; ++code)
            client->SetResultByte(code, &results[code - NETMESS_OK]);
        client->SetShopOwner(&shop);
        gTradeData = new CTradeData();
    }
    std::array<uint8_t, 10> results{};
    ItemShopData shop;
    std::unique_ptr<CTradeNetIOClient> client;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Harness harness;
    if (size == 0 || size > 40000)
        return 0;
    harness.shop.mWeapons.clear();
    harness.shop.mArmor.clear();
    gTradeData->mMyOffersList.clear();
    gTradeData->mNumMyOffers = 0;
    // Some inputs find my trades listed, so the my-trade reply has entries to fill.
    gTradeData->SetNumMyTrades(data[0] & 3);
    const std::vector<uint8_t> body = FuzzPacketBody(data, size, kIds);
    harness.client->HandlePacket(body.data(), static_cast<int32_t>(body.size()));
    return 0;
}
