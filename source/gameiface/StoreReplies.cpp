/*
 * Turns the raw bytes of a store reply into typed values, or into nullopt after a log line. Each
 * reader first tests that the fixed head is present, then that the records or strings fit, and
 * only then passes offsets to I32, which checks nothing itself. The readers keep no state between
 * calls, and none of them looks at bytes 0 to 3.
 */
#include "source/gameiface/StoreReplies.h"

#include "corvalib/Debug/WLog.h"

#include <algorithm>
#include <cstring>

namespace
{
// The caller must already have shown that four bytes exist at `at`. The memcpy allows for a field
// that is not aligned for int32_t; the bytes are taken in the machine's own order.
int32_t I32(std::span<const uint8_t> bytes, size_t at)
{
    int32_t value = 0;
    std::memcpy(&value, bytes.data() + at, sizeof value);
    return value;
}

// A NUL-terminated string from `at`; false when it does not end inside the message.
bool ReadString(std::span<const uint8_t> bytes, size_t& at, std::string& out)
{
    if (at >= bytes.size())
        return false;
    const auto* start = reinterpret_cast<const char*>(bytes.data() + at);
    // Searches only the bytes left in the message, so an unterminated string gives null instead of
    // a read past the end.
    const auto* end = static_cast<const char*>(std::memchr(start, 0, bytes.size() - at));
    if (end == nullptr)
        return false;
    out.assign(start, end);
    // Steps over the terminator to the next string: "abc" at 28 moves `at` to 32. A failed read
    // leaves `at` unchanged.
    at += out.size() + 1;
    return true;
}

void Refuse(uint32_t id, size_t length, const char* why)
{
    LogMessage("Store reply %u refused (%zu bytes): %s\n", id, length, why);
}

// `count` records of `size` bytes from `at` fit the message (a negative count does not).
bool RecordsFit(std::span<const uint8_t> bytes, size_t at, int32_t count, size_t size)
{
    // The sign test comes first because the cast would turn -1 into a huge unsigned count; the
    // product is formed in 64 bits so it cannot wrap.
    return count >= 0 && at + static_cast<uint64_t>(count) * size <= bytes.size();
}
} // namespace

std::optional<std::vector<StoreCategory>> ReadStoreCategories(std::span<const uint8_t> message)
{
    // The size test must stay on the left: it keeps I32 from reading the count at 4 out of a
    // shorter message.
    if (message.size() < 8 || !RecordsFit(message, 8, I32(message, 4), kStoreCategorySize))
    {
        Refuse(kStoreCategoriesReply, message.size(), "categories past the end");
        return std::nullopt;
    }
    std::vector<StoreCategory> categories(static_cast<size_t>(I32(message, 4)));
    for (size_t i = 0; i < categories.size(); ++i)
    {
        const size_t at = 8 + i * kStoreCategorySize;
        const auto* name = reinterpret_cast<const char*>(message.data() + at);
        // The name ends inside its field, at the latest on its last byte.
        categories[i].mName.assign(name, strnlen(name, kStoreCategoryNameBytes - 1));
        categories[i].mCreditOffers = I32(message, at + kStoreCategoryNameBytes);
        categories[i].mTokenOffers = I32(message, at + kStoreCategoryNameBytes + 4);
    }
    return categories;
}

std::optional<StoreOffer> ReadStoreOffer(std::span<const uint8_t> message)
{
    StoreOffer offer;
    // The strings follow a 28-byte head, and ReadString carries `at` from one to the next, so the
    // calls must keep the message's order.
    size_t at = 28;
    if (message.size() < at || !ReadString(message, at, offer.mNameKey) || !ReadString(message, at, offer.mIcon) ||
        !ReadString(message, at, offer.mReference))
    {
        Refuse(kStoreOfferReply, message.size(), "strings past the end");
        return std::nullopt;
    }
    offer.mId = I32(message, 4);
    offer.mMoneyPrice = I32(message, 12);
    offer.mQuantity = I32(message, 16);
    offer.mPrice = I32(message, 20);
    offer.mCategory = I32(message, 24);
    return offer;
}

std::optional<std::vector<OwnedPack>> ReadOwnedPacks(std::span<const uint8_t> message)
{
    // Two packs, for example, need 12 + 2 * 8 = 28 bytes.
    if (message.size() < 12 || !RecordsFit(message, 12, I32(message, 8), 8))
    {
        Refuse(kStorePacksReply, message.size(), "packs past the end");
        return std::nullopt;
    }
    std::vector<OwnedPack> packs(static_cast<size_t>(I32(message, 8)));
    for (size_t i = 0; i < packs.size(); ++i)
        packs[i] = {I32(message, 12 + 8 * i), I32(message, 16 + 8 * i)};
    return packs;
}

std::optional<OpenedPack> ReadOpenedPack(std::span<const uint8_t> message, int32_t cardTypes)
{
    if (message.size() < 16 || !RecordsFit(message, 16, I32(message, 12), 8))
    {
        Refuse(kStorePackOpenedReply, message.size(), "cards past the end");
        return std::nullopt;
    }
    OpenedPack pack;
    pack.mResult = I32(message, 4);
    pack.mPackId = I32(message, 8);
    const auto count = static_cast<size_t>(I32(message, 12));
    for (size_t i = 0; i < count; ++i)
    {
        const int32_t type = I32(message, 16 + 8 * i);
        const int32_t cards = I32(message, 20 + 8 * i);
        // A bad pair drops only itself, so mCards can end up shorter than the count in the
        // message.
        if (type < 0 || type >= cardTypes || cards < 1 || cards > kStorePackCardsMax)
        {
            LogMessage("Store reply %u: card %d x %d left out\n", kStorePackOpenedReply, type, cards);
            continue;
        }
        pack.mCards.emplace_back(type, cards);
    }
    return pack;
}

bool StoreCanAfford(int32_t quantity, int32_t price, int32_t funds)
{
    // 3 units at 1,000,000,000 make 3,000,000,000, which exceeds 32 bits but still compares
    // correctly here.
    const int64_t total = static_cast<int64_t>(quantity) * static_cast<int64_t>(price);
    return total <= static_cast<int64_t>(std::max(funds, 0));
}
