#pragma once
// The domain mode's rules that need no world: where a building may stand on the map, how wall
// pieces join their neighbours and follow each other when turned, what demolishing, repairing and
// moving to the safe lands give back or cost, and what selecting a building shows. The mode
// applies them to its map, nation and buildings (CVeskDomain).

#include "source/sharedNetwork/DomainServerValues.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace domain
{
// A quarter-turn rotation (0..3) turned by `step` the way the mode turns: (rotation − step)
// modulo 4, always in 0..3.
int TurnQuarter(int rotation, int step);

// The wall piece that follows a grouped type turned past its last rotation; other types stay.
int NextWallPiece(int type);

// The wall family (1..5) of a grouped type, 0 for any other type.
int WallFamily(int type);
// Piece 0 (first), 1 (second) or 2 (third) of a family 1..5.
int WallPiece(int family, int piece);

// Piece kinds a neighbour may have.
enum class WallKind
{
    kNone,  // absent: no cell, no ground or no wall there
    kFirst,
    kSecond,
    kThird,
    kLine,  // types 28-31
};
WallKind KindOfWallType(int type);

struct WallNeighbour
{
    WallKind kind = WallKind::kNone;
    int rotation = 0;
};

// The piece (type) and rotation a wall of `type`'s family takes among its neighbours; nothing
// when no neighbour gives one.
struct WallChoice
{
    int type;
    int rotation;
};
std::optional<WallChoice> SnapWall(int type, WallNeighbour north, WallNeighbour east, WallNeighbour south,
                                   WallNeighbour west);

// The placement gap around a type: 0 for the resource buildings "GdMn", "LMil", "Mana" and
// "SQry", 3 for every other type.
int PlacementGap(uint32_t typeId);
// Whether an anchor cell keeps the footprint and its gap off the map margin.
bool IsInsidePlacementBounds(int x, int y, int footprint, int gap, int sizeX, int sizeY, int margin);
// The result code of a placement outside those bounds.
constexpr int kPlacementOutOfBounds = 12;

// The share of a building's costs that demolishing gives back: more for a building still being
// built (the less built the more back), half for a complete one, less when it is damaged. Full
// hit points of 0 count as complete and undamaged.
float DemolishRefundFactor(float fullHitPoints, float hitPoints, float damage);
// The same share when a territory moves to the safe lands (damage is not counted).
float SafeLandsRefundFactor(float fullHitPoints, float hitPoints);

struct Costs
{
    float gold = 0.0f;
    float wood = 0.0f;
    float stone = 0.0f;
};

// One entry of the labour rate's step table (the domain rule values').
using LabourStep = DomainLabourStep;
// The first entry whose threshold is at most the happiness, else the last; 0 for an empty table.
float LabourRate(std::span<const LabourStep> steps, float happiness, float multiplier);

// What repairing a damaged building costs. `bonus` are the nation's bonus multipliers (b1, b4, b5
// and b6 are read). Full hit points of 0 cost nothing.
Costs RepairCost(const Costs& typeCosts, float fullHitPoints, float damage, float labourRate,
                 std::span<const float, 12> bonus);

// The damage effects of a building with `pointCount` damage points: one intensity (1..3) per
// effect to start, in order. None without points, hit points or damage.
std::vector<int> DamageIntensities(int pointCount, float hitPoints, float damage);

// What selecting a building of a type id shows: its tip (null for none) and the value of its
// selection event (0 for none).
struct SelectionFeedback
{
    const char* tip = nullptr;
    int eventValue = 0;
};
SelectionFeedback FeedbackForType(uint32_t typeId);

// The faction index of a faction byte: the number of halvings down to 1 (0 below 2). A byte of
// 128 or more is not a faction: 0.
int FactionIndex(uint8_t factionByte);
} // namespace domain
