// The store's four replies, the first byte choosing which: any further bytes as the body after
// the message id. Opened packs keep only card types below the table's size and counts 1 to 999.

#include "source/gameiface/StoreReplies.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint32_t ids[] = {kStoreCategoriesReply, kStoreOfferReply, kStorePacksReply, kStorePackOpenedReply};
    const uint32_t id = ids[data[0] % 4];
    std::vector<uint8_t> message(4 + size - 1);
    std::memcpy(message.data(), &id, sizeof id);
    if (size > 1)
        std::memcpy(message.data() + 4, data + 1, size - 1);
    switch (id)
    {
    case kStoreCategoriesReply:
        if (const auto categories = ReadStoreCategories(message))
            for (const StoreCategory& category : *categories)
                if (category.mName.size() >= kStoreCategoryNameBytes)
                    __builtin_trap();
        break;
    case kStoreOfferReply:
        (void)ReadStoreOffer(message);
        break;
    case kStorePacksReply:
        if (const auto packs = ReadOwnedPacks(message); packs && 12 + packs->size() * 8 > message.size())
            __builtin_trap();
        break;
    default:
        if (const auto pack = ReadOpenedPack(message, 100))
            for (const auto& [type, count] : pack->mCards)
                if (type < 0 || type >= 100 || count < 1 || count > kStorePackCardsMax)
                    __builtin_trap();
        break;
    }
    return 0;
}
