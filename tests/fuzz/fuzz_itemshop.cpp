// The item shop's packet handler on arbitrary bodies of every message it reads, from either
// server, on each of its three tabs: a message may be refused but never crash or read outside its
// body, and the offers kept are never more than the entries the body holds.
#include "source/gameiface/CItemShopDialog.h"
#include "source/gametrade/CTradeData.h"
#include "source/sharedNetwork/CTradeNetIOClient.h"
#include "tests/fuzz/FuzzItemDialogs.h"
#include "tests/fuzz/FuzzPacket.h"

#include <array>

namespace
{
constexpr std::array<uint32_t, 8> kIds = {2, 4006, 4031, 4032, 4070, 4073, 4073, 9999};

// Prompts and messages answer at once; the filter leaves the mask as it is.
class FuzzShop final : public CItemShopDialog
{
public:
    using CItemShopDialog::CItemShopDialog;

protected:
    int32_t Ask(const std::u16string&, const std::u16string&, const std::u16string&, const std::u16string&) override
    {
        return kCmdAccept;
    }
    void Tell(const char*, const char*, const char*, bool) override {}
    int32_t RunFilter(int32_t mask) override { return mask; }
    bool ModeGoesOn() const override { return true; }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzItemWorld* const world = FuzzItemWorldFor(size);
    if (world == nullptr)
        return 0;
    // The shop takes over a trade client of its own (no server: sends are dropped) and drops it
    // when it goes.
    auto* const shop = new FuzzShop(&world->Nation(), nullptr);
    WMenuScreen::LoadScreen(CItemShopDialog::kLayout, nullptr, shop, false);
    shop->SwitchMode((data[0] >> 6) % 3);
    const std::vector<uint8_t> body = FuzzPacketBody(data, size, kIds);
    if ((data[0] & 0x20) != 0)
        shop->OnNetMessage(body.data(), static_cast<int32_t>(body.size()), kNetSourceTrade);
    else
        FuzzItemWorld::FromDomain(*shop, body);
    const size_t offers = shop->GetOffers().size();
    if (offers != 0 && CItemShopDialog::kOfferHeaderSize + offers * CItemShopDialog::kOfferEntrySize > body.size())
        __builtin_trap();
    delete shop;
    if (gTradeClient != nullptr || gTradeData != nullptr)
        __builtin_trap(); // the shop left its trade client behind
    return 0;
}
