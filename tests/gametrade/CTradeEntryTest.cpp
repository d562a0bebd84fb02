/*
 * Checks how a trade entry turns item slots into icons and counts, what clearing it keeps, and how
 * it is stored as the current trade. Card pictures come through the gTroopPictures global, which a
 * stub fills for part of one test. Storing writes to gTradeData, so the fixture creates it anew
 * for each test.
 */
#include "source/gametrade/CTradeEntry.h"

#include "source/gametrade/CTradeData.h"
#include "source/game/GameModeSeams.h"
#include "tests/kit/TestFiles.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
class TroopPictures final : public ITroopPictures
{
public:
    // Registers itself for as long as it lives, so the scope of the object decides when card
    // pictures can be found.
    TroopPictures() { gTroopPictures = this; }
    ~TroopPictures() override { gTroopPictures = nullptr; }
    const char* FindTroopPicture(int32_t cardType) const override { return cardType == 12 ? "gui/troops/pike" : nullptr; }
};

class TradeEntryTest : public ::testing::Test
{
protected:
    void SetUp() override { gTradeData = new CTradeData(); }
    void TearDown() override
    {
        delete gTradeData;
        gTradeData = nullptr;
    }
};
} // namespace

TEST_F(TradeEntryTest, IconsFollowTheTypeAndCountsTheCount)
{
    struct Case
    {
        TradeItem item;
        const char* icon;
    };
    // An item is written as card type, item type and count. The plain resources ignore the first
    // number; a card needs it to find its picture.
    const Case cases[] = {
        {{0, kTradeItemNone, 0}, ""},
        {{0, kTradeItemFood, 1}, "gui/HUD/ResourceFood"},
        {{0, kTradeItemGold, 1}, "gui/HUD/ResourceGold"},
        {{0, kTradeItemStone, 1}, "gui/HUD/ResourceStone"},
        {{0, kTradeItemWood, 1}, "gui/HUD/ResourceWood"},
        {{0, kTradeItemBoosterPack, 1}, "gui/general/resource_booster"},
        {{0, kTradeItemEventTicket, 1}, "gui/general/resource_credit"},
        {{12, kTradeItemCard, 1}, "invalid"}, // no world display
        {{0, 2, 1}, "invalid"},
        {{0, 10, 1}, "invalid"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetTradeItemIcon(c.item), c.icon) << c.item.mType;
    // From here on card type 12 has a picture, while 13 shows that an unknown card still gives
    // "invalid".
    TroopPictures pictures;
    EXPECT_EQ(GetTradeItemIcon({12, kTradeItemCard, 1}), "gui/troops/pike");
    EXPECT_EQ(GetTradeItemIcon({13, kTradeItemCard, 1}), "invalid");

    CTradeEntry entry;
    entry.SetOfferedSlot(0, kTradeItemGold, 0, 0); // a type without a count
    entry.SetOfferedSlot(1, kTradeItemNone, 5, 0); // a count without a type
    EXPECT_EQ(entry.GetOfferedIcon(0), "gui/HUD/ResourceGold");
    EXPECT_EQ(entry.GetOfferedIcon(1), "");
    // Both slots are half filled and only one of them counts as an item, so an icon and a counted
    // item are not the same thing.
    EXPECT_EQ(entry.CountOfferedItems(), 1);
    EXPECT_FALSE(entry.HasWantedItems());
}

TEST_F(TradeEntryTest, ClearKeepsTheTradesIdentity)
{
    TradeRecord record;
    record.mId = 9;
    record.mPostTime = 1234;
    record.mOffered[0] = {0, kTradeItemWood, 3};
    record.mNote = u"note";
    CTradeEntry entry(record);
    EXPECT_EQ(entry.GetOfferedIcon(0), "gui/HUD/ResourceWood");
    // Items and note go, but the id and post time stay, so a cleared entry still refers to the
    // same trade.
    entry.Clear();
    EXPECT_EQ(entry.GetRecord().mId, 9u);
    EXPECT_EQ(entry.GetRecord().mPostTime, 1234u);
    EXPECT_EQ(entry.CountOfferedItems(), 0);
    EXPECT_TRUE(entry.GetNote().empty());
    EXPECT_EQ(entry.GetOfferedIcon(0), "");
}

TEST_F(TradeEntryTest, StoringTheCurrentTrade)
{
    CTradeEntry nothing;
    gTradeData->mCurrentTrade.mId = 77;
    // With false an entry without items is refused and the stored trade 77 stays. With true it is
    // stored all the same and replaces the id with 0.
    EXPECT_FALSE(nothing.StoreAsCurrentTrade(false));
    EXPECT_EQ(gTradeData->mCurrentTrade.mId, 77u);
    EXPECT_TRUE(nothing.StoreAsCurrentTrade(true));
    EXPECT_EQ(gTradeData->mCurrentTrade.mId, 0u);

    CTradeEntry entry;
    entry.GetRecord().mAcceptOffers = false;
    // Slot 0 is left empty on purpose: storing moves the items up, so the stone from slot 1
    // arrives in slot 0 and slot 1 is empty.
    entry.SetOfferedSlot(1, kTradeItemStone, 4, 0);
    ASSERT_TRUE(entry.StoreAsCurrentTrade(false));
    const TradeRecord& stored = gTradeData->mCurrentTrade;
    EXPECT_EQ(stored.mOffered[0].mType, kTradeItemStone);
    EXPECT_EQ(stored.mOffered[0].mCount, 4u);
    EXPECT_EQ(stored.mOffered[1].mCount, 0u);
    EXPECT_TRUE(stored.mAcceptOffers) << "a trade that wants nothing takes offers";

    // Now something is wanted, so the entry's own refusal of offers is kept instead of being
    // overruled. The wanted items are moved up in the same way.
    entry.SetWantedSlot(1, kTradeItemGold, 2, 0);
    entry.GetRecord().mAcceptOffers = false;
    ASSERT_TRUE(entry.StoreAsCurrentTrade(false));
    EXPECT_EQ(gTradeData->mCurrentTrade.mWanted[0].mType, kTradeItemGold);
    EXPECT_EQ(gTradeData->mCurrentTrade.mWanted[1].mType, kTradeItemNone);
    EXPECT_FALSE(gTradeData->mCurrentTrade.mAcceptOffers);
}
