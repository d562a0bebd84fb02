/*
 * Checks how a mail's attachment block becomes two slots, how the slots grow and shrink, and how
 * they are written back as a block. Stock plays the nation's holdings, and the tests pass it to
 * the constructor that reads a block and to Add, while Remove and ToBlock work from the slots
 * alone. The maximum in a slot depends on its origin: a slot read from a block and one filled by
 * Add take it from different figures of the stock.
 */
#include "source/gameiface/MailAttachmentSlots.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace
{
// Ten card types; type 3 has 25 cards free, 40 unassigned; 2000 gold, 150 wood, 90000 stone.
class Stock final : public IMailAttachmentStock
{
public:
    // Makes 10 and 11 unknown card types in the tests below.
    int32_t GetNumCards() const override { return 10; }
    // The maximum of a card slot read from a block. It differs from GetAvailable for type 3 (40
    // against 25), so a mix-up of the two would show.
    int32_t GetUnassigned(int32_t cardType) const override { return cardType == 3 ? 40 : 5; }
    // The maximum of a card slot filled by Add; types other than 3 have none free.
    int32_t GetAvailable(int32_t cardType) const override { return cardType == 3 ? 25 : 0; }
    float GetResource(int32_t kind) const override
    {
        const auto found = mResources.find(kind);
        return found == mResources.end() ? 0.0f : found->second;
    }
    // The half in the gold shows that amounts are cut to whole numbers, the stone lies above the
    // cap of 65000, and food is left out so that it reads as zero.
    std::map<int32_t, float> mResources{{kSlotGold, 2000.5f}, {kSlotWood, 150.0f}, {kSlotStone, 90000.0f}};
};

// Wood and stone keep their default values.
MailAttachments Block(int32_t card1, int16_t count1, int32_t card2, int16_t count2, int32_t gold, int32_t food)
{
    MailAttachments block;
    block.mCardType1 = card1;
    block.mCardCount1 = count1;
    block.mCardType2 = card2;
    block.mCardCount2 = count2;
    block.mGold = gold;
    block.mFood = food;
    return block;
}

// The leading true marks that something is chosen; a default AttachmentChoice stands for no
// choice.
AttachmentChoice Cards(int32_t type) { return {true, kSlotCards, type}; }
AttachmentChoice Resource(int32_t kind) { return {true, kind, 0}; }
} // namespace

TEST(MailAttachmentSlots, SlotsAreFilledFromTheBlock)
{
    const Stock stock;
    // Cards come first and resources take what is left: with one card in slot 0, gold gets slot 1
    // and the food is dropped. Counts are kept even above the maximum, as with 6 cards of type 4
    // where 5 are unassigned.
    const struct
    {
        const char* name;
        MailAttachments block;
        AttachmentSlot slot0;
        AttachmentSlot slot1;
    } cases[] = {
        {"two cards hide the resources", Block(3, 2, 4, 1, 500, 7), {kSlotCards, 3, 2, 40}, {kSlotCards, 4, 1, 5}},
        {"one card: the first resource only", Block(3, 2, 0, 0, 500, 7), {kSlotCards, 3, 2, 40},
         {kSlotGold, 0, 500, 2000}},
        {"card 2 alone takes slot 0", Block(0, 0, 4, 6, 0, 7), {kSlotCards, 4, 6, 5}, {kSlotFood, 0, 7, 0}},
        {"unknown card type and count below 1 skipped", Block(10, 3, 3, 0, 0, 7), {kSlotFood, 0, 7, 0}, {}},
        {"negative card type skipped", Block(-1, 3, 0, 0, 0, 0), {}, {}},
        {"an empty block", Block(0, 0, 0, 0, 0, 0), {}, {}},
    };
    for (const auto& c : cases)
    {
        const MailAttachmentSlots slots(c.block, stock);
        for (int i = 0; i < 2; ++i)
        {
            const AttachmentSlot& want = i == 0 ? c.slot0 : c.slot1;
            const AttachmentSlot& got = slots.Get(i);
            EXPECT_EQ(got.mCount, want.mCount) << c.name << " slot " << i;
            // For an empty slot the count alone matters, so the other fields are not compared.
            if (want.mCount < 1)
                continue;
            EXPECT_EQ(got.mKind, want.mKind) << c.name << " slot " << i;
            EXPECT_EQ(got.mCardType, want.mCardType) << c.name << " slot " << i;
            EXPECT_EQ(got.mMaximum, want.mMaximum) << c.name << " slot " << i;
        }
    }

    MailAttachments stone;
    stone.mStone = 70000;
    const MailAttachmentSlots kept(stone, stock);
    EXPECT_EQ(kept.Get(0).mMaximum, 90000) << "a slot from the block is not capped at 65000";
}

TEST(MailAttachmentSlots, AddAndRemoveStepWithinTheMaxima)
{
    const Stock stock;
    MailAttachmentSlots slots;
    EXPECT_FALSE(slots.Add(0, {}, false, stock)) << "nothing chosen";
    ASSERT_TRUE(slots.Add(0, Cards(3), false, stock));
    EXPECT_EQ(slots.Get(0).mCount, 1);
    EXPECT_EQ(slots.Get(0).mMaximum, 25);
    // The modifier adds 10 cards instead of 1, so 1 becomes 11, and the choice of type 7 is
    // ignored.
    slots.Add(0, Cards(7), true, stock); // a filled slot keeps what it holds
    EXPECT_EQ(slots.Get(0).mCardType, 3);
    EXPECT_EQ(slots.Get(0).mCount, 11);
    // 11 grows to 21, and the next step stops at 25 instead of 31.
    slots.Add(0, Cards(3), true, stock);
    slots.Add(0, Cards(3), true, stock);
    EXPECT_EQ(slots.Get(0).mCount, 25) << "up to the free cards";

    EXPECT_FALSE(slots.Add(1, Cards(3), false, stock)) << "the same card type twice";
    // For resources the modifier step is 1000, against 100 without it.
    ASSERT_TRUE(slots.Add(1, Resource(kSlotGold), true, stock));
    EXPECT_EQ(slots.Get(1).mCount, 1000);
    slots.Add(1, Resource(kSlotGold), true, stock);
    slots.Add(1, Resource(kSlotGold), true, stock);
    EXPECT_EQ(slots.Get(1).mCount, 2000) << "up to the nation's whole amount";

    // Each choice goes into slot 1 of a fresh object, which shows that slot 0 need not be filled
    // first. Wood with the modifier would step to 1000 and is held at the 150 in stock.
    const struct
    {
        const char* name;
        AttachmentChoice choice;
        bool modifier;
        int32_t count;
        int32_t maximum;
    } fills[] = {
        {"wood in hundreds", Resource(kSlotWood), false, 100, 150},
        {"wood step above the stock", Resource(kSlotWood), true, 150, 150},
        {"stone capped at 65000", Resource(kSlotStone), false, 100, 65000},
        {"food the nation lacks", Resource(kSlotFood), false, 0, 0},
        {"a card with none free", Cards(4), false, 0, 0},
    };
    for (const auto& f : fills)
    {
        MailAttachmentSlots fresh;
        fresh.Add(1, f.choice, f.modifier, stock);
        EXPECT_EQ(fresh.Get(1).mCount, f.count) << f.name;
        EXPECT_EQ(fresh.Get(1).mMaximum, f.maximum) << f.name;
    }

    MailAttachmentSlots gold;
    gold.Add(0, Resource(kSlotGold), false, stock);
    EXPECT_FALSE(gold.Add(1, Resource(kSlotGold), false, stock)) << "gold in both slots";

    EXPECT_TRUE(slots.Remove(0, false));
    EXPECT_EQ(slots.Get(0).mCount, 24);
    EXPECT_TRUE(slots.Remove(1, true));
    EXPECT_EQ(slots.Get(1).mCount, 1000);
    slots.Remove(1, true);
    EXPECT_TRUE(slots.Get(1).IsEmpty()) << "removing all empties the slot";
    // 24 and 10 would make 34; the slot stops at its maximum of 25.
    slots.Add(0, {}, true, stock); // a filled slot grows without a choice
    EXPECT_EQ(slots.Get(0).mCount, 25);
    // 25 falls to 15, then to 5, and the third step ends at 0, not at -5.
    slots.Remove(0, true);
    slots.Remove(0, true);
    slots.Remove(0, true);
    EXPECT_EQ(slots.Get(0).mCount, 0) << "removing more than held empties the slot";
    EXPECT_FALSE(slots.Remove(0, false));
    // Slots are numbered 0 and 1; other indexes are refused.
    EXPECT_FALSE(slots.Add(2, Cards(3), false, stock));
    EXPECT_FALSE(slots.Remove(-1, false));
}

TEST(MailAttachmentSlots, TheBlockWrittenBackHoldsOnlyFilledSlots)
{
    Stock stock;
    // Type 11 is skipped, so card 2 moves into slot 0 and is written back as card 1. That leaves
    // slot 1 free for the wood.
    MailAttachmentSlots cardsAndWood(Block(11, 4, 3, 2, 0, 0), stock);
    cardsAndWood.Add(1, Resource(kSlotWood), false, stock);
    MailAttachments want;
    want.mCardType1 = 3;
    want.mCardCount1 = 2;
    want.mWood = 100;
    EXPECT_EQ(cardsAndWood.ToBlock(), want) << "the unknown card type is dropped";

    MailAttachmentSlots twoCards;
    twoCards.Add(0, Resource(kSlotFood), false, stock); // none held: stays empty
    twoCards.Add(0, Cards(3), false, stock);
    twoCards.Add(1, Resource(kSlotStone), false, stock);
    MailAttachments second;
    second.mCardType1 = 3;
    second.mCardCount1 = 1;
    second.mStone = 100;
    EXPECT_EQ(twoCards.ToBlock(), second);
    EXPECT_EQ(MailAttachmentSlots().ToBlock(), MailAttachments{});

    // Converting NaN or 1e20 to an integer is undefined in C++, so both must be caught while the
    // amount is still a float: the first gives nothing, the second the cap.
    stock.mResources[kSlotGold] = NAN;
    stock.mResources[kSlotWood] = 1e20f;
    MailAttachmentSlots odd;
    odd.Add(0, Resource(kSlotGold), false, stock);
    odd.Add(1, Resource(kSlotWood), false, stock);
    EXPECT_TRUE(odd.Get(0).IsEmpty()) << "an amount that is not a number holds nothing";
    EXPECT_EQ(odd.Get(1).mMaximum, kMailResourceCap);
}
