#include "source/ai/FormationTable.h"

#include <gtest/gtest.h>

namespace
{
TEST(FormationTableTest, RingOffsetsStartWithTheFirstRingAndTheNextAxisCell)
{
    InitFormationTables();
    const auto& ring = GetFormationTable(FormationTableId::kRangedDefenseLarge).GetRingOffsets();
    ASSERT_EQ(ring.size(), 1000u);
    EXPECT_EQ(ring[8].mRow, 2);
    EXPECT_EQ(ring[527].mRow, 11);
    EXPECT_EQ(ring[527].mColumn, -11);
}
} // namespace
