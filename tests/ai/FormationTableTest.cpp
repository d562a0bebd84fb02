/*
 * Checks the program-wide formation tables: the search offsets that spread ring by ring, the
 * shape, spacing and row order of each table, the positions of slots, the choice of a table for a
 * unit and the centre of a partly filled formation. The fixture builds the tables before a test
 * and afterwards rebuilds or frees them, depending on what it found. Offset lists are turned into
 * plain row and column pairs so that whole stretches can be compared at once.
 */
#include "source/ai/FormationTable.h"

#include "source/sharedNetwork/CardDef.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <utility>
#include <vector>

namespace
{
// The tables are program-wide: each test builds them and leaves them as it found them.
class FormationTableTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A built single table has one row, so a row count of 0 means the tables do not exist yet.
        // This must be read before they are built on the next line.
        mWasBuilt = GetFormationTable(FormationTableId::kSingle).GetRows() != 0;
        InitFormationTables();
    }
    void TearDown() override
    {
        if (mWasBuilt)
            InitFormationTables();
        else
            FreeFormationTables();
    }

private:
    bool mWasBuilt = false;
};

using Steps = std::vector<std::pair<int, int>>;

// Copies a stretch of offsets as pairs. It stops at the end of the list, so asking for 1000
// entries of an empty list gives an empty result.
Steps StepsOf(const std::vector<FormationStep>& list, size_t first, size_t count)
{
    Steps steps;
    for (size_t i = first; i < first + count && i < list.size(); ++i)
        steps.emplace_back(list[i].mRow, list[i].mColumn);
    return steps;
}

TEST_F(FormationTableTest, RingOffsetsGoOutRingByRingThenPadWithTheCentre)
{
    const auto& ring = GetFormationTable(FormationTableId::kRangedDefenseLarge).GetRingOffsets();
    ASSERT_EQ(ring.size(), 1000u);
    // Axis cells come first in opposite pairs, then the diagonals. Entry 8 opens ring 2, whose
    // four axis cells fill entries 8 to 11, so the next check starts at 12.
    EXPECT_EQ(StepsOf(ring, 0, 9), (Steps{{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {-1, -1}, {-1, 1}, {1, -1}, {2, 0}}));
    // Ring 2 after its axis cells: the l = 1 group, then the corners.
    EXPECT_EQ(StepsOf(ring, 12, 12), (Steps{{1, 2}, {-1, -2}, {-1, 2}, {1, -2}, {-2, 1}, {2, -1}, {-2, -1}, {2, 1},
                                            {2, 2}, {-2, -2}, {-2, 2}, {2, -2}}));
    // Rings 1 to 11 hold 8 * (1 + 2 + ... + 11) = 8 * 66 = 528 cells. Entry 527 is therefore the
    // last corner and entry 528 the first of the padding.
    EXPECT_EQ(StepsOf(ring, 527, 2), (Steps{{11, -11}, {0, 0}}));
    // Every ring r holds its 8r cells once each, in ring order.
    std::set<std::pair<int, int>> seen;
    // The index runs on across the rings, which ties each entry to its place in the list.
    size_t index = 0;
    for (int r = 1; r <= 11; ++r)
    {
        for (int k = 0; k < 8 * r; ++k, ++index)
        {
            const FormationStep step = ring[index];
            // A cell belongs to the ring given by the larger of its two distances. Ring r has 8r
            // such cells, for example 25 - 9 = 16 in ring 2, so 8r different ones fill it
            // completely.
            EXPECT_EQ(std::max(std::abs(step.mRow), std::abs(step.mColumn)), r) << "entry " << index;
            EXPECT_TRUE(seen.emplace(step.mRow, step.mColumn).second) << "entry " << index;
        }
    }
    EXPECT_EQ(index, 528u);
    EXPECT_TRUE(std::all_of(ring.begin() + 528, ring.end(),
                            [](const FormationStep& step) { return step.mRow == 0 && step.mColumn == 0; }));
    EXPECT_EQ(StepsOf(GetFormationTable(FormationTableId::kRangedDefenseLarge).GetNeighbourDirections(), 0, 4),
              (Steps{{1, 0}, {-1, 0}, {0, 1}, {0, -1}}));
}

TEST_F(FormationTableTest, BuildingTwiceGivesTheSameTablesWithoutDuplicatedEntries)
{
    // Copies, not references: the second build changes the same tables, and a reference would
    // compare them with themselves.
    std::vector<std::pair<Steps, std::vector<int32_t>>> first;
    for (int id = 0; id < static_cast<int>(FormationTableId::kCount); ++id)
    {
        const FormationTable& table = GetFormationTable(static_cast<FormationTableId>(id));
        first.emplace_back(StepsOf(table.GetRingOffsets(), 0, 1000), table.GetRowOrder());
    }
    InitFormationTables();
    for (int id = 0; id < static_cast<int>(FormationTableId::kCount); ++id)
    {
        SCOPED_TRACE(id);
        const FormationTable& table = GetFormationTable(static_cast<FormationTableId>(id));
        EXPECT_EQ(StepsOf(table.GetRingOffsets(), 0, 1000), first[static_cast<size_t>(id)].first);
        EXPECT_EQ(table.GetRowOrder(), first[static_cast<size_t>(id)].second);
        // Table 0 has neither directions nor rings. For the others a build that appended without
        // clearing would show 8 and 2000 entries here.
        EXPECT_EQ(table.GetNeighbourDirections().size(), id == 0 ? 0u : 4u);
        EXPECT_EQ(table.GetRingOffsets().size(), id == 0 ? 0u : 1000u);
    }
}

TEST_F(FormationTableTest, EachTableHasItsShapeSpacingAndRowOrder)
{
    struct Case
    {
        FormationTableId mId;
        int mRows;
        int mColumns;
        double mSpacing;
        std::vector<int32_t> mRowOrder;
    };
    // The grids with several rows are ordered from the middle outwards, such as 3, 4, 2, 5 for
    // eight rows. The list for six rows is filled up to eight entries with zeros, so its length is
    // not the row count. The wedge lists signed steps around 0 instead of row numbers.
    const Case cases[] = {
        {FormationTableId::kSingle, 1, 1, 1.0, {0}},
        {FormationTableId::kNormalLarge, 8, 4, 1.5, {3, 4, 2, 5, 1, 6, 0, 7}},
        {FormationTableId::kNormalSmall, 6, 3, 1.5, {2, 3, 1, 4, 0, 5, 0, 0}},
        {FormationTableId::kMeleeDefense, 5, 6, 1.5, {2, 3, 1, 0, 4}},
        {FormationTableId::kRangedDefenseLarge, 5, 6, 2.0, {2, 3, 1, 0, 4}},
        {FormationTableId::kRangedDefenseSmall, 4, 4, 2.0, {1, 2, 0, 3}},
        {FormationTableId::kAggressive, 8, 8, 1.5, {0, 1, -1, 2, -2, 3, -3, 4, -4, 5, -5}},
    };
    const auto& reference = GetFormationTable(FormationTableId::kRangedDefenseLarge).GetRingOffsets();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.mId));
        const FormationTable& table = GetFormationTable(c.mId);
        EXPECT_EQ(table.GetRows(), c.mRows);
        EXPECT_EQ(table.GetColumns(), c.mColumns);
        EXPECT_EQ(table.GetSpacing(), c.mSpacing);
        EXPECT_EQ(table.GetRowOrder(), c.mRowOrder);
        if (c.mId != FormationTableId::kSingle)
        {
            EXPECT_EQ(StepsOf(table.GetRingOffsets(), 0, 1000), StepsOf(reference, 0, 1000));
        }
        const bool wedge = c.mId == FormationTableId::kAggressive;
        // Slots are in grid steps and are not multiplied by the spacing. The last slot of the 8 by
        // 4 grid is (7, 3); in the 8 by 8 wedge it is (7 - 0.5 * 7, 7) = (3.5, 7).
        const FormationSlot last = table.GetSlot(c.mRows - 1, c.mColumns - 1);
        EXPECT_FLOAT_EQ(last.mX, static_cast<float>(c.mRows - 1) - (wedge ? 0.5f * static_cast<float>(c.mColumns - 1) : 0.0f));
        EXPECT_FLOAT_EQ(last.mY, static_cast<float>(c.mColumns - 1));
    }
}

TEST_F(FormationTableTest, WedgeSlotsFallHalfARowBackPerColumn)
{
    const FormationTable& wedge = GetFormationTable(FormationTableId::kAggressive);
    // The expected x is the row less half the column: row 3, column 2 gives 3 - 1 = 2, and row 2,
    // column 5 gives 2 - 2.5 = -0.5, ahead of or behind the origin as the sign says.
    const struct
    {
        int mRow;
        int mColumn;
        float mX;
    } cases[] = {{0, 0, 0.0f}, {0, 1, -0.5f}, {3, 2, 2.0f}, {7, 7, 3.5f}, {2, 5, -0.5f}};
    for (const auto& c : cases)
    {
        const FormationSlot slot = wedge.GetSlot(c.mRow, c.mColumn);
        EXPECT_FLOAT_EQ(slot.mX, c.mX) << c.mRow << "," << c.mColumn;
        EXPECT_FLOAT_EQ(slot.mY, static_cast<float>(c.mColumn));
    }
    // Outside the grid: the assertion and the origin, never a read past the slots.
    const FormationSlot outside = wedge.GetSlot(8, 0);
    EXPECT_EQ(outside.mX, 0.0f);
    EXPECT_EQ(outside.mY, 0.0f);
}

TEST_F(FormationTableTest, UnitsTakeTheirTableByFormationAndTroopsPossible)
{
    CARDDEF cpCost1{};
    cpCost1.CPCost = 1;
    CARDDEF cpCost2{};
    cpCost2.CPCost = 2;
    // The cases below rely on these two numbers, so the test stops here if the troop limits
    // change.
    ASSERT_EQ(CardMaxTroops(cpCost1), 25);
    ASSERT_EQ(CardMaxTroops(cpCost2), 12);
    // The limit between small and large lies between 12 and 13 troops. The single flag wins over
    // the formation, and a formation number without a table of its own, here 7, falls back to the
    // normal one.
    const struct
    {
        int mFormation;
        bool mSingle;
        int mTroopsPossible;
        FormationTableId mTable;
    } cases[] = {
        {kFormationNormal, false, CardMaxTroops(cpCost1), FormationTableId::kNormalLarge},
        {kFormationNormal, false, CardMaxTroops(cpCost2), FormationTableId::kNormalSmall},
        {kFormationNormal, false, 13, FormationTableId::kNormalLarge},
        {kFormationRangedDefense, false, CardMaxTroops(cpCost1), FormationTableId::kRangedDefenseLarge},
        {kFormationRangedDefense, false, CardMaxTroops(cpCost2), FormationTableId::kRangedDefenseSmall},
        {kFormationMeleeDefense, false, CardMaxTroops(cpCost2), FormationTableId::kMeleeDefense},
        {kFormationAggressive, false, CardMaxTroops(cpCost2), FormationTableId::kAggressive},
        {kFormationAggressive, true, CardMaxTroops(cpCost1), FormationTableId::kSingle},
        {7, false, CardMaxTroops(cpCost1), FormationTableId::kNormalLarge},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChooseFormationTable(c.mFormation, c.mSingle, c.mTroopsPossible), c.mTable)
            << "formation " << c.mFormation << ", troops possible " << c.mTroopsPossible;
}

TEST_F(FormationTableTest, FormationCentreOfWedgesAndGrids)
{
    const FormationTable& wedge = GetFormationTable(FormationTableId::kAggressive);
    const FormationTable& normalLarge = GetFormationTable(FormationTableId::kNormalLarge);
    const FormationTable& normalSmall = GetFormationTable(FormationTableId::kNormalSmall);
    // A wedge is centred on half its columns less one, so 7 troops in 3 columns give 1. A grid
    // counts full columns only: 25 troops in 8 rows make 3, and (3 - 1) / 2 = 1; 3 troops make 0,
    // and -0.5 is raised to 0.
    const struct
    {
        const char* mName;
        const FormationTable* mTable;
        bool mWedge;
        int mAlive;
        float mRow;
        float mColumn;
    } cases[] = {
        {"wedge of 7: three columns", &wedge, true, 7, 0.0f, 1.0f},
        {"wedge of 6: the same centre", &wedge, true, 6, 0.0f, 1.0f},
        {"wedge of 5: two columns", &wedge, true, 5, 0.0f, 0.5f},
        {"wedge of 10: four columns", &wedge, true, 10, 0.0f, 1.5f},
        {"one troop", &wedge, true, 1, 0.0f, 0.0f},
        {"25 in eight rows", &normalLarge, false, 25, 3.5f, 1.0f},
        {"12 in six rows", &normalSmall, false, 12, 2.5f, 0.5f},
        {"3 in eight rows: a negative column becomes 0", &normalLarge, false, 3, 3.5f, 0.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mName);
        const FormationSlot centre = FormationCentre(*c.mTable, c.mWedge, c.mAlive);
        EXPECT_FLOAT_EQ(centre.mX, c.mRow);
        EXPECT_FLOAT_EQ(centre.mY, c.mColumn);
    }
    // Column n of a wedge takes n troops, and only full columns count: 1 + 2 + 3 = 6 fills three,
    // 10 would fill four, so 7 still gives 3. For 25, six columns take 21 and a seventh would need
    // 28.
    EXPECT_EQ(WedgeColumns(7), 3);
    EXPECT_EQ(WedgeColumns(6), 3);
    EXPECT_EQ(WedgeColumns(0), 0);
    EXPECT_EQ(WedgeColumns(25), 6);
}
} // namespace
