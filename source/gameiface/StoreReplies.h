#pragma once
// The domain server's store replies as the store dialog reads them: the categories (4075), one
// offer (4076), the unopened packs (4080) and an opened pack (4081). Records are read only within
// the message and strings must end inside it; a reply that does not fit is refused whole (logged).
// Main thread only.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

constexpr uint32_t kStoreCategoriesReply = 4075;
constexpr uint32_t kStoreOfferReply = 4076;
constexpr uint32_t kStoreBuyReply = 4077;
constexpr uint32_t kStorePacksReply = 4080;
constexpr uint32_t kStorePackOpenedReply = 4081;
constexpr size_t kStoreCategorySize = 44;
constexpr size_t kStoreCategoryNameBytes = 36;
// Cards of one type in an opened pack.
constexpr int32_t kStorePackCardsMax = 999;

struct StoreCategory
{
    std::string mName; // at most 35 characters
    int32_t mCreditOffers = 0;
    int32_t mTokenOffers = 0;
};

struct StoreOffer
{
    int32_t mId = 0;
    int32_t mMoneyPrice = 0;
    int32_t mQuantity = 0;
    int32_t mPrice = 0;
    int32_t mCategory = 0;
    std::string mNameKey;
    std::string mIcon;
    std::string mReference;
};

struct OwnedPack
{
    int32_t mPackId = 0;
    int32_t mCount = 0;
};

struct OpenedPack
{
    int32_t mResult = 0;
    int32_t mPackId = 0;
    std::vector<std::pair<int32_t, int32_t>> mCards; // card type, count
};

std::optional<std::vector<StoreCategory>> ReadStoreCategories(std::span<const uint8_t> message);
std::optional<StoreOffer> ReadStoreOffer(std::span<const uint8_t> message);
std::optional<std::vector<OwnedPack>> ReadOwnedPacks(std::span<const uint8_t> message);
// Pairs whose card type is not below `cardTypes` or whose count lies outside 1 to 999 are left out.
std::optional<OpenedPack> ReadOpenedPack(std::span<const uint8_t> message, int32_t cardTypes);

// Whether `quantity` units at `price` each fit the funds; counted in 64 bits, so no total wraps
// past them, and negative funds count as none.
bool StoreCanAfford(int32_t quantity, int32_t price, int32_t funds);
