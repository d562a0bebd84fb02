/*
 * Checks CardArmy, which keeps four counts for each card type: unassigned, assigned, bound and
 * dead. The fixture loads a small card table and publishes it through gCardList, since a CardArmy
 * takes the length of its lists from that table. Most tests set the counts of one type directly,
 * call one operation and read the counts back. Bad types, bad list numbers and negative counts are
 * also checked through the log, where the text of the failed condition is expected.
 */
#include "source/sharedNetwork/CCardList.h"
#include "source/sharedNetwork/CardArmy.h"

#include "tests/kit/TestFiles.h"
#include "tools/writers/CardListWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace
{
// Holdings over a card table whose highest card type is 9.
class CardArmyTest : public testing::Test
{
protected:
    // The table is indexed by card type, so its size is the highest type plus one: types 0 to 9
    // are valid and 10 is the first outside.
    static constexpr int32_t kTypes = 10;

    void SetUp() override
    {
        SearchWorkingFolderOnly();
        CardListWriter writer;
        CardWriterEntry card;
        card.mName = "Pikeman";
        // One card of type 9 is enough to make every list ten long; types 0 to 8 have no card but
        // still have counts.
        card.Values().Type = kTypes - 1;
        card.Values().status = kCardStatusOffered;
        writer.AddCard(card);
        ASSERT_TRUE(writer.Save("cards/card_list.slb"));
        ASSERT_TRUE(mCards.Load());
        gCardList = &mCards;
    }

    // mCards goes away with the fixture, so the global must not keep pointing at it.
    void TearDown() override { gCardList = nullptr; }

    // Sets the four counts of one type.
    static void Hold(CardArmy& army, int32_t type, int32_t unassigned, int32_t assigned, int32_t bound, int32_t dead)
    {
        army.SetCount(CardArmy::kUnassigned, type, unassigned);
        army.SetCount(CardArmy::kAssigned, type, assigned);
        army.SetCount(CardArmy::kBound, type, bound);
        army.SetCount(CardArmy::kDead, type, dead);
    }

    // Searches the whole log, so it shows that the text was written at some point, not which call
    // wrote it.
    static bool Logged(const std::string& text) { return ReadLog().find(text) != std::string::npos; }

    CCardList mCards;
};

TEST_F(CardArmyTest, AvailableCardsLeaveBoundCardsNotCoveredByAssignedOnes)
{
    struct Case
    {
        int32_t mUnassigned, mAssigned, mBound, mDead;
        int32_t mAvailable, mTotal;
    };
    // Available is unassigned less the bound cards beyond the assigned ones, with a floor of 0. In
    // the first row 4 - 1 = 3 bound cards are uncovered, leaving 5 - 3 = 2. Total is unassigned +
    // assigned + dead, here 5 + 1 + 0 = 6; bound cards are not added, as they are a claim on the
    // others.
    const Case cases[] = {
        {5, 1, 4, 0, 2, 6},   // three bound cards uncovered
        {5, 4, 1, 2, 5, 11},  // every bound card covered
        {1, 0, 9, 0, 0, 1},   // more bound than held: never below 0
        {3, 2, 2, 7, 3, 12},  // bound equals assigned; the dead count in the total only
        {0, 0, 0, 0, 0, 0},
    };
    CardArmy army;
    for (const Case& c : cases)
    {
        Hold(army, 4, c.mUnassigned, c.mAssigned, c.mBound, c.mDead);
        EXPECT_EQ(army.GetAvailable(4), c.mAvailable) << c.mUnassigned << "/" << c.mAssigned << "/" << c.mBound;
        EXPECT_EQ(army.GetTotal(4), c.mTotal) << c.mUnassigned << "/" << c.mAssigned << "/" << c.mBound;
    }
}

TEST_F(CardArmyTest, AssignAndReviveMoveCardsOnlyWhenEnoughAreThere)
{
    CardArmy army;
    Hold(army, 2, 3, 0, 0, 2);

    // Asking for 4 of 3 cards moves none of them: a move is done whole or not at all.
    EXPECT_FALSE(army.AssignCards(2, 4));
    EXPECT_EQ(army.GetUnassigned(2), 3);
    EXPECT_TRUE(army.AssignCards(2, 3));
    EXPECT_EQ(army.GetUnassigned(2), 0);
    EXPECT_EQ(army.GetAssigned(2), 3);

    EXPECT_FALSE(army.ReviveCards(2, 3));
    EXPECT_EQ(army.GetDead(2), 2);
    EXPECT_TRUE(army.ReviveCards(2, 2));
    EXPECT_EQ(army.GetDead(2), 0);
    // Revived cards return to the unassigned list, not to the assigned one.
    EXPECT_EQ(army.GetUnassigned(2), 2);

    // A negative count would move cards backwards and leave a count below zero.
    EXPECT_FALSE(army.AssignCards(2, -5));
    EXPECT_FALSE(army.ReviveCards(2, -5));
    EXPECT_EQ(army.GetUnassigned(2), 2);
    EXPECT_EQ(army.GetAssigned(2), 3);
    EXPECT_EQ(army.GetDead(2), 0);
    // Moves keep the total: 3 unassigned + 2 dead at the start, 2 unassigned + 3 assigned now.
    EXPECT_EQ(army.GetTotal(2), 5);
}

TEST_F(CardArmyTest, TypesOutsideTheListsAreLoggedAndChangeNothing)
{
    CardArmy army;
    for (const int32_t type : {kTypes, -1})
    {
        EXPECT_EQ(army.GetUnassigned(type), 0);
        EXPECT_EQ(army.GetBound(type), 0);
        EXPECT_EQ(army.GetTotal(type), 0);
        EXPECT_EQ(army.GetAvailable(type), 0);
        // A count of 0 would be coverable by any list, so the refusal here comes from the type
        // alone.
        EXPECT_FALSE(army.AssignCards(type, 0));
        EXPECT_FALSE(army.ReviveCards(type, 0));
        army.SetCount(CardArmy::kDead, type, 4);
        army.AddCount(CardArmy::kDead, type, 4);
    }
    // Now the type is valid and the list number is not: one past the last list, then one before
    // the first.
    army.SetCount(CardArmy::NUM_CARDARMY_TYPES, 0, 4);
    army.AddCount(-1, 0, 4);
    for (int32_t type = 0; type < kTypes; ++type)
        EXPECT_EQ(army.GetTotal(type), 0);

    // These texts are the checked conditions themselves, so rewording a check in CardArmy means
    // changing them here. They differ because an operation checks the lists it uses: assigning
    // needs unassigned and assigned, reviving needs unassigned and dead.
    EXPECT_TRUE(Logged("cardType < mArmy[kUnassigned].size()"));
    EXPECT_TRUE(Logged("cardType < mArmy[kBound].size()"));
    EXPECT_TRUE(Logged("cardType < mArmy[kUnassigned].size() && cardType < mArmy[kAssigned].size() && "
                       "cardType < mArmy[kBound].size() && cardType < mArmy[kDead].size()"));
    EXPECT_TRUE(Logged("cardType < mArmy[kUnassigned].size() && cardType < mArmy[kAssigned].size()"));
    EXPECT_TRUE(Logged("cardType < mArmy[kUnassigned].size() && cardType < mArmy[kDead].size()"));
    EXPECT_TRUE(Logged("army >= 0 && army < NUM_CARDARMY_TYPES && cardType < mArmy[army].size()"));
}

TEST_F(CardArmyTest, NegativeCountsAreStoredAndLoggedAndSumsStayInRange)
{
    CardArmy army;
    army.SetCount(CardArmy::kBound, 1, -2);
    EXPECT_EQ(army.GetBound(1), -2);
    EXPECT_TRUE(Logged("mArmy[army][cardType] >= 0"));

    // -2 + 5 = 3 shows that the negative count was really stored, not replaced by 0.
    army.AddCount(CardArmy::kBound, 1, 5);
    EXPECT_EQ(army.GetBound(1), 3);

    // Counts come from the server: sums stop at the ends of the 32-bit range.
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    army.SetCount(CardArmy::kUnassigned, 1, kMax);
    army.AddCount(CardArmy::kUnassigned, 1, kMax);
    EXPECT_EQ(army.GetUnassigned(1), kMax);
    army.SetCount(CardArmy::kDead, 1, kMax);
    // Unassigned and dead both stand at the maximum, so the plain sum would need more than 32
    // bits.
    EXPECT_EQ(army.GetTotal(1), kMax);
    // bound - assigned would overflow 32 bits here.
    army.SetCount(CardArmy::kAssigned, 1, std::numeric_limits<int32_t>::min());
    // 3 - (-2147483648) = 2147483651 uncovered bound cards, more than the 2147483647 unassigned
    // ones, so nothing is available. A wrapped 32-bit difference would come out negative and make
    // cards look available.
    EXPECT_EQ(army.GetAvailable(1), 0);
}

TEST_F(CardArmyTest, CopyAndResetTouchOneList)
{
    CardArmy source;
    Hold(source, 7, 1, 2, 3, 4);
    CardArmy army;
    Hold(army, 7, 9, 9, 9, 9);

    // Only the bound count changes, from 9 to the source's 3; the source's unassigned count of 1
    // must not come along.
    army.CopyList(source, CardArmy::kBound);
    EXPECT_EQ(army.GetBound(7), 3);
    EXPECT_EQ(army.GetUnassigned(7), 9);

    army.CopyList(source, CardArmy::NUM_CARDARMY_TYPES);
    EXPECT_TRUE(Logged("army >= 0 && army < NUM_CARDARMY_TYPES"));

    army.ResetList(CardArmy::kDead);
    EXPECT_EQ(army.GetDead(7), 0);
    EXPECT_EQ(army.GetAssigned(7), 9);
    // The argument is a list number, not the card type 7 used above.
    army.ResetList(7); // ignored
    EXPECT_EQ(army.GetAssigned(7), 9);
}

TEST_F(CardArmyTest, HoldingsMadeBeforeTheCardTableAreEmpty)
{
    // SetUp has already published the table, so it is taken away before the CardArmy is
    // constructed.
    gCardList = nullptr;
    CardArmy army;
    EXPECT_TRUE(Logged("'gCardList'"));
    EXPECT_EQ(army.GetUnassigned(0), 0);
    EXPECT_EQ(army.GetAvailable(0), 0);
    EXPECT_FALSE(army.AssignCards(0, 0));

    // Once the table exists, a reset list takes its size.
    gCardList = &mCards;
    // The calls above have logged failures on purpose; the last check looks only at what follows
    // this point.
    const size_t logged = ReadLog().size();
    army.ResetList(CardArmy::kUnassigned);
    army.SetCount(CardArmy::kUnassigned, kTypes - 1, 6);
    EXPECT_EQ(army.GetUnassigned(kTypes - 1), 6);
    // The other lists grew with it: every card type of the table has its counts.
    EXPECT_EQ(army.GetDead(kTypes - 1), 0);
    EXPECT_EQ(army.GetAssigned(kTypes - 1), 0);
    EXPECT_EQ(army.GetBound(kTypes - 1), 0);
    EXPECT_EQ(ReadLog().find("ASRT", logged), std::string::npos) << "no list is shorter than the table";
}
} // namespace
