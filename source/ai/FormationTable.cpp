/*
 * Builds seven slot grids in one global array and answers what a unit needs to lay out its troops.
 * InitFormationTables must run first; until then a lookup yields a 0 × 0 table. A unit gets an id
 * from ChooseFormationTable, turns it into a reference with GetFormationTable, then reads slots,
 * row order and search lists from that table. FormationCentre gives the point the layout is
 * centred on, in the same grid units as the slots.
 */
#include "source/ai/FormationTable.h"

#include "corvalib/Debug/WLog.h"

#include <cmath>
#include <initializer_list>

namespace
{
constexpr int kTableCount = static_cast<int>(FormationTableId::kCount);

// GetFormationTable hands out references into this array, so a rebuild or FreeFormationTables
// changes the table under whoever still holds one.
FormationTable gFormationTables[kTableCount];

// Rings 1 to 11 around the centre, each in the order the slot search tries them, then (0, 0)
// entries up to the list's length.
void FillRingOffsets(std::vector<FormationStep>& out)
{
    out.clear();
    out.reserve(FormationTable::kRingOffsetCount);
    for (int r = 1; r <= FormationTable::kRingCount; ++r)
    {
        // Within a ring the nearest cells come first: the four on the axes, then pairs moving
        // outwards with l, then the corners. Ring 2 gives 4 + 8 + 4 = 16 cells; ring 1 has no
        // middle part.
        for (const FormationStep step : {FormationStep{r, 0}, FormationStep{-r, 0}, FormationStep{0, r},
                                         FormationStep{0, -r}})
            out.push_back(step);
        for (int l = 1; l < r; ++l)
        {
            for (const FormationStep step :
                 {FormationStep{l, r}, FormationStep{-l, -r}, FormationStep{-l, r}, FormationStep{l, -r},
                  FormationStep{-r, l}, FormationStep{r, -l}, FormationStep{-r, -l}, FormationStep{r, l}})
                out.push_back(step);
        }
        for (const FormationStep step : {FormationStep{r, r}, FormationStep{-r, -r}, FormationStep{-r, r},
                                         FormationStep{r, -r}})
            out.push_back(step);
    }
    // The rings fill 528 entries, so 472 zero steps follow. A walk over the whole list lands on
    // the start cell again for each of them.
    out.resize(FormationTable::kRingOffsetCount, FormationStep{0, 0});
}

void FillNeighbourDirections(std::vector<FormationStep>& out)
{
    out.assign({FormationStep{1, 0}, FormationStep{-1, 0}, FormationStep{0, 1}, FormationStep{0, -1}});
}

FormationTable& Table(FormationTableId id)
{
    return gFormationTables[static_cast<int>(id)];
}
} // namespace

FormationSlot FormationTable::GetSlot(int row, int column) const
{
    if (row < 0 || column < 0 || row >= mRows || column >= mColumns)
    {
        // The fallback equals the real slot of cell (0, 0), so a caller can't tell a refused cell
        // by the result. An empty table refuses every cell.
        LogAssertFailure("row < rows && column < columns", "source/ai/FormationTable", __LINE__);
        return FormationSlot{0.0f, 0.0f};
    }
    // In a 5 × 6 table, cell (2, 3) is entry 2 * 6 + 3 = 15.
    return mSlots[static_cast<size_t>(row) * static_cast<size_t>(mColumns) + static_cast<size_t>(column)];
}

void InitFormationTables()
{
    // The grid shape, spacing and row order of a table; wedge slots fall half a row back per
    // column.
    const auto shape = [](FormationTable& table, int rows, int columns, double spacing, bool wedge,
                          std::initializer_list<int32_t> rowOrder) {
        table.mSpacing = spacing;
        table.mRows = rows;
        table.mColumns = columns;
        // Emptied first, so that a rebuild replaces the slots instead of appending a second grid.
        table.mSlots.clear();
        for (int i = 0; i < rows; ++i)
        {
            for (int j = 0; j < columns; ++j)
            {
                // Wedge cell (4, 3) gets x = 4 - 1.5 = 2.5. In row 0 the x goes negative, down to
                // -3.5 in column 7.
                const float x = wedge ? static_cast<float>(i) - 0.5f * static_cast<float>(j) : static_cast<float>(i);
                table.mSlots.push_back(FormationSlot{x, static_cast<float>(j)});
            }
        }
        table.mRowOrder.assign(rowOrder);
    };
    // The source table must already be filled, which is why rangedLarge is built before the tables
    // that copy from it.
    const auto copyLists = [](FormationTable& table, const FormationTable& from) {
        table.mRingOffsets = from.mRingOffsets;
        table.mNeighbourDirections = from.mNeighbourDirections;
    };

    FormationTable& rangedLarge = Table(FormationTableId::kRangedDefenseLarge);
    // Row orders start at the middle row and work outwards, so a part-filled formation stays
    // around its centre.
    shape(rangedLarge, 5, 6, 2.0, false, {2, 3, 1, 0, 4});
    FillRingOffsets(rangedLarge.mRingOffsets);
    FillNeighbourDirections(rangedLarge.mNeighbourDirections);

    FormationTable& rangedSmall = Table(FormationTableId::kRangedDefenseSmall);
    shape(rangedSmall, 4, 4, 2.0, false, {1, 2, 0, 3});
    FillRingOffsets(rangedSmall.mRingOffsets);
    FillNeighbourDirections(rangedSmall.mNeighbourDirections);

    FormationTable& normalLarge = Table(FormationTableId::kNormalLarge);
    shape(normalLarge, 8, 4, 1.5, false, {3, 4, 2, 5, 1, 6, 0, 7});
    copyLists(normalLarge, rangedLarge);

    // Six rows, eight entries: the last two are never reached by a six-row grid.
    FormationTable& normalSmall = Table(FormationTableId::kNormalSmall);
    shape(normalSmall, 6, 3, 1.5, false, {2, 3, 1, 4, 0, 5, 0, 0});
    copyLists(normalSmall, rangedLarge);

    FormationTable& aggressive = Table(FormationTableId::kAggressive);
    // These rows are signed, so they can't go to GetSlot as they are: it refuses a negative row.
    shape(aggressive, 8, 8, 1.5, true, {0, 1, -1, 2, -2, 3, -3, 4, -4, 5, -5});
    copyLists(aggressive, rangedLarge);

    FormationTable& melee = Table(FormationTableId::kMeleeDefense);
    shape(melee, 5, 6, 1.5, false, {2, 3, 1, 0, 4});
    copyLists(melee, rangedLarge);

    // A one-troop unit never searches for a slot: its lists stay empty.
    FormationTable& single = Table(FormationTableId::kSingle);
    shape(single, 1, 1, 1.0, false, {0});
    single.mRingOffsets.clear();
    single.mNeighbourDirections.clear();
}

void FreeFormationTables()
{
    // Assigning a new table resets the spacing and grid size together with the lists, so GetSlot
    // refuses cells again instead of reading an empty list.
    for (FormationTable& table : gFormationTables)
        table = FormationTable{};
}

const FormationTable& GetFormationTable(FormationTableId id)
{
    const int index = static_cast<int>(id);
    if (index < 0 || index >= kTableCount)
    {
        LogAssertFailure("id < FormationTableId::kCount", "source/ai/FormationTable", __LINE__);
        return gFormationTables[static_cast<int>(FormationTableId::kSingle)];
    }
    return gFormationTables[index];
}

FormationTableId ChooseFormationTable(int formation, bool singleTroop, int troopsPossible)
{
    // Tested before the formation, so a one-troop unit gets the 1 × 1 grid whatever formation is
    // set.
    if (singleTroop)
        return FormationTableId::kSingle;
    // With Ranged Defense, 12 possible troops get the 4 × 4 grid (16 slots) and 13 get the 5 × 6
    // grid (30 slots). Melee Defense and Aggressive have one size and ignore this.
    const bool large = troopsPossible > 12;
    switch (formation)
    {
    case kFormationMeleeDefense:
        return FormationTableId::kMeleeDefense;
    case kFormationRangedDefense:
        return large ? FormationTableId::kRangedDefenseLarge : FormationTableId::kRangedDefenseSmall;
    case kFormationAggressive:
        return FormationTableId::kAggressive;
    default:
        return large ? FormationTableId::kNormalLarge : FormationTableId::kNormalSmall;
    }
}

int WedgeColumns(int troops)
{
    if (troops <= 0)
        return 0;
    // Solves T(T + 1) / 2 = n for columns of 1, 2, 3 and more troops. Ten troops give (9 - 1) / 2
    // = 4 full columns; nine give 3.77, cut to 3, so a part-filled last column doesn't count.
    return static_cast<int>((std::sqrt(8.0 * troops + 1.0) - 1.0) / 2.0);
}

FormationSlot FormationCentre(const FormationTable& table, bool wedge, int alive)
{
    if (alive == 1)
        return FormationSlot{0.0f, 0.0f};
    if (wedge)
        return FormationSlot{0.0f, static_cast<float>(WedgeColumns(alive) - 1) / 2.0f};
    // An empty table has no rows; the test below keeps the division by rows from dividing by zero.
    const int rows = table.GetRows();
    if (rows <= 0)
        return FormationSlot{0.0f, 0.0f};
    const float row = static_cast<float>(rows - 1) / 2.0f;
    // With 13 alive in 5 rows, 13 / 5 is 2 and the column is 0.5. With 3 alive it is 0 and the
    // column would be -0.5, which the return makes 0.
    const float column = static_cast<float>(alive / rows - 1) / 2.0f;
    return FormationSlot{row, column < 0.0f ? 0.0f : column};
}
