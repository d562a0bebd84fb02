/*
 * Checks the rule functions of DomainRules.h by calling them with fixed inputs and comparing the
 * answers with numbers worked out by hand. The tests cover wall pieces and how they snap to
 * neighbours, placement bounds, refund and repair sums, damage effects, and the look-ups by type
 * code and faction byte. They share only the small helpers below, which build type codes and wall
 * neighbours, and can run in any order. Rules with many edge cases are written as tables whose
 * rows name themselves when they fail.
 */
#include "source/game/DomainRules.h"

#include <gtest/gtest.h>

#include <array>

using namespace domain;

namespace
{
// Takes exactly four characters: the array of five counts the closing zero, so a literal of
// another length does not compile.
constexpr uint32_t Code(const char (&t)[5])
{
    // The first character lands in the highest byte, so "Farm" gives 0x4661726D. Going through
    // uint8_t keeps a negative char from spreading its sign over the higher bytes.
    return (uint32_t(uint8_t(t[0])) << 24) | (uint32_t(uint8_t(t[1])) << 16) | (uint32_t(uint8_t(t[2])) << 8) | uint8_t(t[3]);
}
const WallNeighbour kNone{};
WallNeighbour Wall(int type, int rotation) { return {KindOfWallType(type), rotation}; }
} // namespace

TEST(DomainRulesTest, QuarterTurnsWrapAndWallPiecesFollowTheirFamily)
{
    // The turn is subtracted, modulo 4: a step of 1 lowers the rotation and a step of -1 raises
    // it, so 3 goes to 0.
    EXPECT_EQ(TurnQuarter(0, 1), 3) << "0 - 1 wraps to 3, not -1";
    EXPECT_EQ(TurnQuarter(1, 1), 0);
    EXPECT_EQ(TurnQuarter(1, -1), 2);
    EXPECT_EQ(TurnQuarter(3, -1), 0);

    // Families are rings of three whose numbers need not adjoin: 26, 35, 36 and back to 26. A type
    // outside them, such as 5, returns itself.
    const std::array<std::pair<int, int>, 12> follows = {{{17, 18}, {18, 19}, {19, 17}, {22, 20}, {25, 23}, {26, 35},
                                                          {35, 36}, {36, 26}, {27, 37}, {37, 38}, {38, 27}, {5, 5}}};
    for (const auto& [type, next] : follows)
        EXPECT_EQ(NextWallPiece(type), next) << type;
    // 36 shares its family with 26, while 28 belongs to none, though it still counts as a
    // neighbour in the snapping cases.
    EXPECT_EQ(WallFamily(36), 4);
    EXPECT_EQ(WallFamily(28), 0);
}

TEST(DomainRulesTest, WallSnapsToItsNeighbours)
{
    struct Case
    {
        const char* what;
        int type;
        WallNeighbour north, east, south, west;
        std::optional<WallChoice> expected;
    };
    // The answer stays in the family of the piece being placed, whatever family the neighbour has:
    // 20 beside an 18 becomes 21. Rows with several neighbours pin which side decides and when a
    // side is passed over.
    const Case cases[] = {
        {"nothing around", 17, kNone, kNone, kNone, kNone, std::nullopt},
        {"east first r1 alone", 17, kNone, Wall(17, 1), kNone, kNone, WallChoice{17, 1}},
        {"east first r1 with south", 17, kNone, Wall(17, 1), Wall(17, 0), kNone, WallChoice{19, 1}},
        {"west third r0", 17, kNone, kNone, kNone, Wall(19, 0), WallChoice{17, 3}},
        {"north second r0, only west", 20, Wall(18, 0), kNone, kNone, Wall(30, 2), WallChoice{21, 1}},
        {"north third r2, east", 26, Wall(25, 2), Wall(30, 2), kNone, kNone, WallChoice{35, 2}},
        {"north line r0 alone", 23, Wall(28, 0), kNone, kNone, kNone, WallChoice{23, 0}},
        {"north line with east falls to east", 17, Wall(28, 0), Wall(29, 3), kNone, kNone, WallChoice{17, 3}},
        {"north of another kind falls through", 17, Wall(17, 1), kNone, Wall(17, 2), kNone, WallChoice{17, 2}},
        {"south third r3 with west", 27, kNone, kNone, Wall(19, 3), Wall(31, 0), WallChoice{38, 2}},
        {"west line r1", 17, kNone, kNone, kNone, Wall(31, 1), WallChoice{17, 1}},
        {"not a wall type", 5, kNone, Wall(17, 1), kNone, kNone, std::nullopt},
    };
    for (const Case& c : cases)
    {
        const auto got = SnapWall(c.type, c.north, c.east, c.south, c.west);
        // Must stop the test on a mismatch, since the block below reads the expected choice
        // whenever there is a result.
        ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.what;
        if (got)
        {
            EXPECT_EQ(got->type, c.expected->type) << c.what;
            EXPECT_EQ(got->rotation, c.expected->rotation) << c.what;
        }
    }
}

TEST(DomainRulesTest, PlacementBoundsKeepTheFootprintAndGapOffTheMargin)
{
    // A 60 x 60 map with a margin of 12 and a footprint of 4.
    EXPECT_EQ(PlacementGap(Code("GdMn")), 0);
    EXPECT_EQ(PlacementGap(Code("SQry")), 0);
    EXPECT_EQ(PlacementGap(Code("Farm")), 3);
    struct Case
    {
        int x, y, gap;
        bool inside;
    };
    // The footprint reaches from x up to x + 3 but from y down to y - 3, and the gap widens both
    // ends. With gap 3, x = 42 ends at 42 + 3 + 3 = 48, the last cell allowed, while y = 18 starts
    // at 18 - 3 - 3 = 12, the first.
    const Case cases[] = {{15, 20, 3, true},  {14, 20, 3, false}, {12, 20, 0, true},  {11, 20, 0, false},
                          {42, 20, 3, true},  {43, 20, 3, false}, {15, 18, 3, true},  {15, 17, 3, false},
                          {15, 45, 3, true},  {15, 46, 3, false}, {45, 48, 0, true},  {46, 48, 0, false}};
    for (const Case& c : cases)
        EXPECT_EQ(IsInsidePlacementBounds(c.x, c.y, 4, c.gap, 60, 60, 12), c.inside) << c.x << "," << c.y << " gap " << c.gap;
}

TEST(DomainRulesTest, RefundsAndRepairCosts)
{
    EXPECT_FLOAT_EQ(DemolishRefundFactor(1000, 1000, 0), 0.5f) << "complete and undamaged: half back";
    EXPECT_FLOAT_EQ(DemolishRefundFactor(1000, 200, 0), 0.9f) << "a fifth built: 90 %";
    // 0.5 * (1 - 400 / 1000) = 0.3.
    EXPECT_FLOAT_EQ(DemolishRefundFactor(1000, 1000, 400), 0.3f);
    EXPECT_FLOAT_EQ(DemolishRefundFactor(0, 0, 0), 0.5f) << "no full hit points: complete, nothing divided by 0";
    EXPECT_FLOAT_EQ(SafeLandsRefundFactor(1000, 1000), 0.5f);
    EXPECT_FLOAT_EQ(SafeLandsRefundFactor(1000, 500), 0.75f);
    EXPECT_FLOAT_EQ(SafeLandsRefundFactor(0, 0), 0.5f);

    // Thresholds run from high to low and are inclusive: 50 already takes the second entry, 2 * 2
    // = 4.
    const LabourStep steps[] = {{80, 3}, {50, 2}, {20, 1}};
    EXPECT_FLOAT_EQ(LabourRate(steps, 90, 2), 6);
    EXPECT_FLOAT_EQ(LabourRate(steps, 50, 2), 4);
    EXPECT_FLOAT_EQ(LabourRate(steps, 10, 2), 2) << "below every threshold: the last entry";
    EXPECT_FLOAT_EQ(LabourRate({}, 10, 2), 0);

    // The bonuses differ so that a swapped index shows: entry 1 raises all three resources, 4 only
    // gold, 5 only stone and 6 only wood. Gold thus gets 1 + 0.5 + 0.1 = 1.6.
    std::array<float, 12> bonus{};
    bonus[1] = 0.5f;
    bonus[4] = 0.1f;
    bonus[5] = 0.2f;
    bonus[6] = 0.3f;
    // Half damaged, full hit points 960: work 0.1 * 960 * 0.5 * 0.25 = 12; rate 96.
    const Costs costs = RepairCost({100, 200, 300}, 960, 480, 96, bonus);
    EXPECT_NEAR(costs.gold, 25 + 96 * 1.6f / 96 * 12 * 1.3f, 1e-3);
    EXPECT_NEAR(costs.wood, 50 + 96 * 1.8f / 96 * 12 * 1.3f, 1e-3);
    EXPECT_NEAR(costs.stone, 75 + 96 * 1.7f / 96 * 12 * 1.3f, 1e-3);
    const Costs none = RepairCost({100, 200, 300}, 0, 10, 96, bonus);
    EXPECT_EQ(none.gold + none.wood + none.stone, 0.0f);
}

TEST(DomainRulesTest, DamageEffectsAreBoundedAndCounted)
{
    EXPECT_TRUE(DamageIntensities(0, 100, 50).empty()) << "no points: nothing";
    EXPECT_TRUE(DamageIntensities(4, 0, 50).empty());
    EXPECT_TRUE(DamageIntensities(4, 100, 0).empty());
    // The count follows the damage share, 4 * 50 / 100 = 2, and the list keeps its mild entries
    // first.
    EXPECT_EQ(DamageIntensities(4, 100, 50), (std::vector<int>{1, 1}));
    EXPECT_EQ(DamageIntensities(4, 100, 100), (std::vector<int>{1, 1, 2, 3}));
    EXPECT_EQ(DamageIntensities(4, 100, 900), (std::vector<int>{1, 1, 2, 3})) << "damage above the hit points is capped";
    EXPECT_EQ(DamageIntensities(1000, 100, 100).size(), 1000u) << "an integer count, not a drifting float sum";
}

TEST(DomainRulesTest, SelectionFeedbackAndFactionIndex)
{
    EXPECT_STREQ(FeedbackForType(Code("Sthd")).tip, "stronghold");
    EXPECT_EQ(FeedbackForType(Code("Sthd")).eventValue, 2);
    // The tip and the event value are independent: a type may have either without the other, so
    // the tip must be tested for null before use.
    EXPECT_EQ(FeedbackForType(Code("Keep")).tip, nullptr);
    EXPECT_EQ(FeedbackForType(Code("Keep")).eventValue, 3);
    EXPECT_STREQ(FeedbackForType(Code("Uni2")).tip, "university");
    EXPECT_EQ(FeedbackForType(Code("Uni2")).eventValue, 0);
    EXPECT_EQ(FeedbackForType(Code("Zzzz")).tip, nullptr);

    // The index is the position of the highest set bit, so 3 gives 1 and 127 gives 6; from 128 up
    // it falls back to 0.
    const std::pair<int, int> factions[] = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {64, 6}, {127, 6}, {128, 0}, {255, 0}};
    for (const auto& [byte, index] : factions)
        EXPECT_EQ(FactionIndex(static_cast<uint8_t>(byte)), index) << byte;
}
