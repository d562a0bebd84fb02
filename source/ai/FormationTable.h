#pragma once
// The troop slot grids of unit formations. Seven program-wide tables, built by
// InitFormationTables at every battle load (before the armies are created); a unit picks one with
// ChooseFormationTable and lays its troops out in it.
//
// Units: slots and the formation centre are in grid units (one slot per unit step); a table's
// spacing scales grid units to map cells (times the card's troop spacing, by the unit's code).
// A grid cell is (row, column); slot (row, column) holds the slot's (x, y) = (row, column) except
// in the wedge. Main thread only.

#include <cstdint>
#include <vector>

// Formation codes of a unit.
enum UnitFormation : int
{
    kFormationNormal = 0,
    kFormationMeleeDefense = 1,
    kFormationRangedDefense = 2,
    kFormationAggressive = 3,
};

// Name keys of the formations, indexed by UnitFormation.
constexpr const char* kFormationNameKeys[] = {
    "$Gui.Battle.Formations.Normal",
    "$Gui.Battle.Formations.Melee Defense",
    "$Gui.Battle.Formations.Ranged Defense",
    "$Gui.Battle.Formations.Aggressive",
};

// The seven tables.
enum class FormationTableId : int
{
    kSingle = 0,           // a unit with one troop: 1 × 1
    kNormalLarge,          // Normal, more than 12 troops possible: 8 × 4
    kNormalSmall,          // Normal, 12 or fewer: 6 × 3
    kMeleeDefense,         // 5 × 6
    kRangedDefenseLarge,   // Ranged Defense, more than 12: 5 × 6, spacing 2
    kRangedDefenseSmall,   // Ranged Defense, 12 or fewer: 4 × 4, spacing 2
    kAggressive,           // the wedge: 8 × 8
    kCount
};

// A step between grid cells (added to a cell's row and column).
struct FormationStep
{
    int32_t mRow;
    int32_t mColumn;
};

// Slot coordinates in grid units.
struct FormationSlot
{
    float mX;
    float mY;
};

class FormationTable
{
public:
    // Ring offsets: rings 1 to 11 around a cell (8r cells each, 528 in all), then (0, 0) up to
    // this many entries.
    static constexpr int kRingOffsetCount = 1000;
    static constexpr int kRingCells = 528;
    static constexpr int kRingCount = 11;

    double GetSpacing() const { return mSpacing; }     // map cells between neighbouring slots
    int32_t GetRows() const { return mRows; }
    int32_t GetColumns() const { return mColumns; }
    // Slot of (row, column); (0, 0) with the assertion for a cell outside the grid.
    FormationSlot GetSlot(int row, int column) const;
    const std::vector<FormationStep>& GetRingOffsets() const { return mRingOffsets; }
    // (1, 0), (−1, 0), (0, 1), (0, −1).
    const std::vector<FormationStep>& GetNeighbourDirections() const { return mNeighbourDirections; }
    // The order rows are filled in: row indexes, or signed rows from the centre in the wedge.
    const std::vector<int32_t>& GetRowOrder() const { return mRowOrder; }

private:
    friend void InitFormationTables();

    double mSpacing = 0.0;
    int32_t mRows = 0;
    int32_t mColumns = 0;
    std::vector<FormationSlot> mSlots;            // [row][column], row-major
    std::vector<FormationStep> mRingOffsets;
    std::vector<FormationStep> mNeighbourDirections;
    std::vector<int32_t> mRowOrder;
};

// Builds (or rebuilds, with the same result) all seven tables.
void InitFormationTables();
// Empties all seven tables (as before the first build).
void FreeFormationTables();
// One table; empty (0 × 0) before InitFormationTables.
const FormationTable& GetFormationTable(FormationTableId id);

// The table a unit uses: the single table for a unit created with one troop; otherwise by
// formation, large tables when more than 12 troops are possible (CardMaxTroops of the card);
// an unknown formation is Normal.
FormationTableId ChooseFormationTable(int formation, bool singleTroop, int troopsPossible);

// Columns a wedge of n troops fills: T = whole part of (√(8n + 1) − 1) / 2 (0 for n ≤ 0).
int WedgeColumns(int troops);

// The formation centre (row, column) in grid units for `alive` living troops: one troop
// (0, 0); the wedge (0, (T − 1) / 2); otherwise ((rows − 1) / 2, (alive / rows − 1) / 2) with
// alive / rows in whole numbers and a negative column made 0.
FormationSlot FormationCentre(const FormationTable& table, bool wedge, int alive);
