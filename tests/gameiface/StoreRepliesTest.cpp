/*
 * Checks the readers that turn store reply bodies into values, and the sum that decides whether a
 * purchase fits the funds. Builders make well-formed bodies, which the first test reads field by
 * field through ReadExact. The second test drops a byte or overwrites a count in such bodies and
 * expects no value back. A body starts with its four-byte message id, so the counts lie after
 * that.
 */
#include "source/gameiface/StoreReplies.h"

#include "tests/kit/NetBody.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Hands the reader an exact copy, so the sanitizer sees any read past the message.
template <typename Reader>
auto ReadExact(const std::vector<uint8_t>& body, Reader reader)
{
    const auto exact = std::make_unique<uint8_t[]>(body.size());
    // An empty vector's data() may be null, and memcpy must not get a null pointer even for zero
    // bytes.
    if (!body.empty())
        std::memcpy(exact.get(), body.data(), body.size());
    // The copy is freed on return, so the reader's result must own its data and not point into the
    // span.
    return reader(std::span<const uint8_t>(exact.get(), body.size()));
}

std::vector<uint8_t> Categories(const std::vector<std::string>& names)
{
    NetBody body(kStoreCategoriesReply);
    body.U32(static_cast<uint32_t>(names.size()));
    for (size_t i = 0; i < names.size(); ++i)
    {
        // Cutting or zero-padding to the fixed field width keeps the two counts after the name at
        // the same offset whatever its length.
        std::string field = names[i].substr(0, kStoreCategoryNameBytes);
        field.resize(kStoreCategoryNameBytes, '\0');
        for (const char c : field)
            body.U8(static_cast<uint8_t>(c));
        // Row 0 carries 1 and 10, row 1 carries 2 and 11, so swapped fields or rows show up.
        body.U32(static_cast<uint32_t>(i + 1)).U32(static_cast<uint32_t>(10 + i));
    }
    return body.Get();
}

std::vector<uint8_t> Offer()
{
    return NetBody(kStoreOfferReply).U32(31).U32(0).U32(5).U32(3).U32(250).U32(2)
        .Text("Starter").Text("/gui/icon").Text("17").Get();
}

std::vector<uint8_t> Packs()
{
    return NetBody(kStorePacksReply).U32(0).U32(2).U32(1).U32(3).U32(2).U32(1).Get();
}

std::vector<uint8_t> Opened()
{
    // The count of 4 matches the four entries, so the body is well formed and entries drop out one
    // by one, leaving {3, 2}. The tests pass 10 to ReadOpenedPack: type 99 lies beyond it, while
    // type 5 lies within and fails on its 1000 cards.
    return NetBody(kStorePackOpenedReply).U32(0).U32(1).U32(4)
        .U32(3).U32(2)      // kept
        .U32(99).U32(1)     // no such card type
        .U32(4).U32(0)      // no cards
        .U32(5).U32(1000)   // more than a pack holds
        .Get();
}

std::vector<uint8_t> With(std::vector<uint8_t> body, size_t at, int32_t value)
{
    // Four bytes are replaced in the by-value copy, so `at` + 4 must not exceed the body's size.
    std::memcpy(body.data() + at, &value, sizeof value);
    return body;
}
} // namespace

TEST(StoreReplies, EachReplyIsReadWithinItsBody)
{
    const auto categories = ReadExact(Categories({"Cards", std::string(40, 'n')}), ReadStoreCategories);
    ASSERT_TRUE(categories);
    ASSERT_EQ(categories->size(), 2u);
    EXPECT_EQ((*categories)[0].mName, "Cards");
    EXPECT_EQ((*categories)[1].mName, std::string(35, 'n')) << "a name ends inside its field";
    EXPECT_EQ((*categories)[1].mCreditOffers, 2);
    EXPECT_EQ((*categories)[1].mTokenOffers, 11);

    const auto offer = ReadExact(Offer(), ReadStoreOffer);
    ASSERT_TRUE(offer);
    EXPECT_EQ(offer->mId, 31);
    EXPECT_EQ(offer->mMoneyPrice, 5);
    EXPECT_EQ(offer->mQuantity, 3);
    EXPECT_EQ(offer->mPrice, 250);
    EXPECT_EQ(offer->mCategory, 2);
    EXPECT_EQ(offer->mNameKey, "Starter");
    EXPECT_EQ(offer->mIcon, "/gui/icon");
    EXPECT_EQ(offer->mReference, "17");

    const auto packs = ReadExact(Packs(), ReadOwnedPacks);
    ASSERT_TRUE(packs);
    ASSERT_EQ(packs->size(), 2u);
    EXPECT_EQ((*packs)[0].mPackId, 1);
    EXPECT_EQ((*packs)[0].mCount, 3);
    EXPECT_EQ((*packs)[1].mCount, 1);

    const auto opened = ReadExact(Opened(), [](std::span<const uint8_t> bytes) { return ReadOpenedPack(bytes, 10); });
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->mPackId, 1);
    EXPECT_EQ(opened->mCards, (std::vector<std::pair<int32_t, int32_t>>{{3, 2}}));
}

TEST(StoreReplies, AReplyOneByteShortOrWithRaisedCountsIsRefusedWhole)
{
    auto shortOf = [](std::vector<uint8_t> body) {
        body.pop_back();
        return body;
    };
    using Reader = std::function<bool(const std::vector<uint8_t>&)>;
    const Reader categories = [](const std::vector<uint8_t>& b) { return ReadExact(b, ReadStoreCategories).has_value(); };
    const Reader offer = [](const std::vector<uint8_t>& b) { return ReadExact(b, ReadStoreOffer).has_value(); };
    const Reader packs = [](const std::vector<uint8_t>& b) { return ReadExact(b, ReadOwnedPacks).has_value(); };
    const Reader opened = [](const std::vector<uint8_t>& b) {
        return ReadExact(b, [](std::span<const uint8_t> bytes) { return ReadOpenedPack(bytes, 10); }).has_value();
    };
    struct Case
    {
        const char* name;
        const Reader* reader;
        std::vector<uint8_t> body;
    };
    // Each raised count is one more than the body holds: categories 1 to 2, packs 2 to 3, opened
    // entries 4 to 5. The counts sit at offsets 4, 8 and 12, as zero, one and two words stand
    // between the id and the count.
    const Case cases[] = {
        {"categories short", &categories, shortOf(Categories({"Cards"}))},
        {"categories raised", &categories, With(Categories({"Cards"}), 4, 2)},
        {"categories negative", &categories, With(Categories({"Cards"}), 4, -1)},
        {"categories huge", &categories, With(Categories({"Cards"}), 4, INT32_MAX)},
        {"offer short", &offer, shortOf(Offer())},
        {"offer without strings", &offer, NetBody(kStoreOfferReply).U32(1).Get()},
        {"packs short", &packs, shortOf(Packs())},
        {"packs raised", &packs, With(Packs(), 8, 3)},
        {"packs negative", &packs, With(Packs(), 8, INT32_MIN)},
        {"opened short", &opened, shortOf(Opened())},
        {"opened raised", &opened, With(Opened(), 12, 5)},
        {"opened header short", &opened, NetBody(kStorePackOpenedReply).U32(0).U32(1).Get()},
    };
    for (const Case& c : cases)
        EXPECT_FALSE((*c.reader)(c.body)) << c.name;
}

TEST(StoreReplies, TheTotalIsWeighedAgainstTheFundsWithoutWrapping)
{
    struct Case
    {
        int32_t quantity;
        int32_t price;
        int32_t funds;
        bool affordable;
    };
    // In 32 bits 2 x INT32_MAX would wrap to -2 and seem affordable. Funds of -5 count as 0, so a
    // total of 0 passes and a total of 1 does not.
    const Case cases[] = {
        {1, 100, 100, true},      {1, 101, 100, false},        {3, 250, 750, true},
        {3, 250, 749, false},     {65536, 65536, 1000, false}, // wraps to 0 in 32 bits
        {2, INT32_MAX, INT32_MAX, false}, {1, 0, -5, true},    {1, 1, -5, false}, // negative funds are none
    };
    for (const Case& c : cases)
        EXPECT_EQ(StoreCanAfford(c.quantity, c.price, c.funds), c.affordable)
            << c.quantity << " x " << c.price << " of " << c.funds;
}
