/*
 * Holds building rules that work from their arguments, fixed tables and CBuildingManager's type
 * groups, and keep no state. For walls, SnapWall finds the type's family with WallFamily, tests
 * each neighbour with Matches and turns the chosen column back into a type through WallPiece. The
 * refund and repair rules work in fractions of full hit points, so a full value of 0 or less is
 * answered before any division.
 */
#include "source/game/DomainRules.h"

#include "source/sharedNetwork/CBuildingManager.h"

#include <algorithm>
#include <cmath>

namespace domain
{
namespace
{
// Each row is a family, numbered from 1 by WallFamily; the columns are its first, second and third
// piece. The last two rows are not consecutive, so NextWallPiece spells out some of their steps.
constexpr int kFamilies[5][3] = {{17, 18, 19}, {20, 21, 22}, {23, 24, 25}, {26, 35, 36}, {27, 37, 38}};

// One row of a neighbour table: the kinds and rotations that select it.
struct Match
{
    WallKind kind;
    int rotation;
};

bool Matches(WallNeighbour n, std::initializer_list<Match> row)
{
    return std::any_of(row.begin(), row.end(), [n](Match m) { return m.kind == n.kind && m.rotation == n.rotation; });
}

bool Present(WallNeighbour n) { return n.kind != WallKind::kNone; }

// The array of five takes four letters and the closing null, so a literal of another length does
// not compile. The first letter lands in the high byte: "Farm" gives 0x4661726D.
constexpr uint32_t Code(const char (&text)[5])
{
    return (uint32_t(uint8_t(text[0])) << 24) | (uint32_t(uint8_t(text[1])) << 16) | (uint32_t(uint8_t(text[2])) << 8) |
           uint32_t(uint8_t(text[3]));
}
} // namespace

int TurnQuarter(int rotation, int step)
{
    // The remainder of a negative number is negative in C++, hence the added 4: rotation 0 with
    // step 1 gives -1, then 3.
    return ((rotation - step) % 4 + 4) % 4;
}

int NextWallPiece(int type)
{
    // Steps through a family and wraps: 19 returns to 17, 26 goes to 35 and 36 returns to 26. The
    // default's plus one serves steps such as 17 to 18, as long as IsGroupedType accepts the type;
    // an ungrouped type stays as it is.
    switch (type)
    {
    case 19:
    case 22:
    case 25:
        return type - 2;
    case 26:
        return 35;
    case 27:
        return 37;
    case 36:
        return 26;
    case 38:
        return 27;
    default:
        return CBuildingManager::IsGroupedType(type) ? type + 1 : type;
    }
}

int WallFamily(int type)
{
    for (int family = 0; family < 5; ++family)
        for (const int piece : kFamilies[family])
            if (piece == type)
                return family + 1;
    return 0;
}

int WallPiece(int family, int piece)
{
    // Out-of-range arguments are clamped, not refused: family 0 with piece 5 gives 19.
    return kFamilies[std::clamp(family, 1, 5) - 1][std::clamp(piece, 0, 2)];
}

WallKind KindOfWallType(int type)
{
    if (CBuildingManager::IsType28To31(type))
        return WallKind::kLine;
    for (const auto& family : kFamilies)
    {
        if (family[0] == type)
            return WallKind::kFirst;
        if (family[1] == type)
            return WallKind::kSecond;
        if (family[2] == type)
            return WallKind::kThird;
    }
    return WallKind::kNone;
}

std::optional<WallChoice> SnapWall(int type, WallNeighbour north, WallNeighbour east, WallNeighbour south,
                                   WallNeighbour west)
{
    // Sides are tried north, east, south, west, and the first fitting row decides. A neighbour
    // whose kind and rotation fit no row falls through to the next side. The piece comes from the
    // placed type's family, whatever the neighbour's family is.
    const int family = WallFamily(type);
    if (family == 0)
        return std::nullopt;
    const auto F = [family](int r) { return WallChoice{WallPiece(family, 0), r}; };
    const auto S = [family](int r) { return WallChoice{WallPiece(family, 1), r}; };
    const auto T = [family](int r) { return WallChoice{WallPiece(family, 2), r}; };
    using K = WallKind;

    if (Present(north))
    {
        // East outranks west when both are there. For type 17, a first piece at rotation 0 to the
        // north and only west beside it give S(1): type 18 at rotation 1.
        const bool eastThere = Present(east);
        const bool onlyWest = !eastThere && Present(west);
        const bool neither = !eastThere && !Present(west);
        if (Matches(north, {{K::kFirst, 0}, {K::kSecond, 0}, {K::kThird, 1}}))
            return neither ? F(0) : onlyWest ? S(1) : T(0);
        if (Matches(north, {{K::kFirst, 2}, {K::kSecond, 3}, {K::kThird, 2}}))
            return neither ? F(2) : onlyWest ? T(3) : S(2);
        // A line piece is only continued straight, so with a side neighbour present it decides
        // nothing and the later sides are tried.
        if (neither && Matches(north, {{K::kLine, 0}}))
            return F(0);
        if (neither && Matches(north, {{K::kLine, 2}}))
            return F(2);
    }
    if (Present(east))
    {
        // North has had its turn, so south is the one side left that can make a corner with east.
        const bool southThere = Present(south);
        if (Matches(east, {{K::kFirst, 1}, {K::kSecond, 1}, {K::kThird, 2}}))
            return southThere ? T(1) : F(1);
        if (Matches(east, {{K::kFirst, 3}, {K::kSecond, 0}, {K::kThird, 3}}))
            return southThere ? S(3) : F(3);
        if (!southThere && Matches(east, {{K::kLine, 1}}))
            return F(1);
        if (!southThere && Matches(east, {{K::kLine, 3}}))
            return F(3);
    }
    if (Present(south))
    {
        const bool westThere = Present(west);
        if (Matches(south, {{K::kFirst, 0}, {K::kSecond, 1}, {K::kThird, 0}}))
            return westThere ? S(0) : F(0);
        if (Matches(south, {{K::kFirst, 2}, {K::kSecond, 2}, {K::kThird, 3}}))
            return westThere ? T(2) : F(2);
        if (!westThere && Matches(south, {{K::kLine, 0}}))
            return F(0);
        if (!westThere && Matches(south, {{K::kLine, 2}}))
            return F(2);
    }
    if (Present(west))
    {
        // West comes last and gives only straight pieces, so line pieces can share the row.
        if (Matches(west, {{K::kFirst, 1}, {K::kSecond, 2}, {K::kThird, 1}, {K::kLine, 1}}))
            return F(1);
        if (Matches(west, {{K::kFirst, 3}, {K::kSecond, 3}, {K::kThird, 0}, {K::kLine, 3}}))
            return F(3);
    }
    return std::nullopt;
}

int PlacementGap(uint32_t typeId)
{
    switch (typeId)
    {
    case Code("GdMn"):
    case Code("LMil"):
    case Code("Mana"):
    case Code("SQry"):
        return 0;
    default:
        return 3;
    }
}

bool IsInsidePlacementBounds(int x, int y, int footprint, int gap, int sizeX, int sizeY, int margin)
{
    // The footprint runs up from x but down from y. With footprint 4, gap 3, margin 2 and a 100 by
    // 100 map, x may be 5 to 92 and y 8 to 95, which keeps the building within 5 to 95 both ways.
    return gap + margin <= x && x <= sizeX - footprint - margin - gap + 1 && margin + footprint + gap - 1 <= y &&
           y <= sizeY - margin - gap;
}

float DemolishRefundFactor(float fullHitPoints, float hitPoints, float damage)
{
    if (fullHitPoints <= 0.0f)
        return 0.5f;
    // Below full hit points the damage is ignored: half built refunds 0.75. At full hit points an
    // undamaged building refunds 0.5, and one with 40% damage 0.3.
    const float built = hitPoints / fullHitPoints;
    if (built < 1.0f)
        return (1.0f - built) * 0.5f + 0.5f;
    return (1.0f - damage / fullHitPoints) * 0.5f;
}

float SafeLandsRefundFactor(float fullHitPoints, float hitPoints)
{
    if (fullHitPoints <= 0.0f)
        return 0.5f;
    const float built = hitPoints / fullHitPoints;
    // Differs from DemolishRefundFactor at full hit points, where damage does not lower the 0.5.
    return built < 1.0f ? (1.0f - built) * 0.5f + 0.5f : 0.5f;
}

float LabourRate(std::span<const LabourStep> steps, float happiness, float multiplier)
{
    if (steps.empty())
        return 0.0f;
    // The first threshold at or below the happiness wins, so steps must run from high to low: with
    // 100, 50 and 0, happiness 60 takes the 50 step. Below them all, the last step serves.
    const auto found =
        std::find_if(steps.begin(), steps.end(), [happiness](const LabourStep& s) { return s.threshold <= happiness; });
    return (found != steps.end() ? found->value : steps.back().value) * multiplier;
}

Costs RepairCost(const Costs& typeCosts, float fullHitPoints, float damage, float labourRate,
                 std::span<const float, 12> bonus)
{
    if (fullHitPoints <= 0.0f)
        return {};
    constexpr float kTicksPerDay = 96.0f;
    const float share = damage / fullHitPoints;
    // Amounts to damage / 40. With 200 damage of 1000, a rate of 96 and no bonuses, work is 5 and
    // labour 6.5; a gold cost of 400 adds 40, giving 46.5.
    const float work = 0.1f * fullHitPoints * share * 0.25f;
    // bonus[1] raises all three costs; gold, wood and stone then add entries 4, 6 and 5, in that
    // order.
    const auto labour = [&](float extra) { return (labourRate + labourRate * (bonus[1] + extra)) / kTicksPerDay * work * 1.3f; };
    return {0.5f * share * typeCosts.gold + labour(bonus[4]), 0.5f * share * typeCosts.wood + labour(bonus[6]),
            0.5f * share * typeCosts.stone + labour(bonus[5])};
}

std::vector<int> DamageIntensities(int pointCount, float hitPoints, float damage)
{
    std::vector<int> out;
    // Written as negated comparisons so that NaN also gives an empty list.
    if (pointCount <= 0 || !(hitPoints > 0.0f) || !(damage > 0.0f))
        return out;
    const float share = std::min(damage / hitPoints, 1.0f);
    const float step = 1.0f / static_cast<float>(pointCount);
    for (int i = 0;; ++i)
    {
        // Points are spread evenly over 0 to 1, and those below the damaged share get an intensity
        // from 1 to 3. Four points at three quarters damage give 1, 1, 2; at full damage 1, 1, 2,
        // 3.
        const float g = static_cast<float>(i) * step;
        if (!(g < share))
            break;
        out.push_back(1 + std::min(2, static_cast<int>(std::floor(3.0f * g))));
    }
    return out;
}

SelectionFeedback FeedbackForType(uint32_t typeId)
{
    struct Row
    {
        uint32_t id;
        SelectionFeedback feedback;
    };
    static constexpr Row kRows[] = {
        {Code("Farm"), {"farm", 4}},       {Code("GdMn"), {"gold", 5}},          {Code("Hous"), {"house", 13}},
        {Code("Keep"), {nullptr, 3}},      {Code("LMil"), {"mill", 6}},          {Code("Mana"), {"mana_mine", 14}},
        {Code("Mkt1"), {"market", 1}},     {Code("Pign"), {"roost", 8}},         {Code("RTrI"), {"othertower", 0}},
        {Code("RTrO"), {"othertower", 0}}, {Code("RTwr"), {"othertower", 0}},    {Code("STrI"), {"othertower", 0}},
        {Code("STrO"), {"othertower", 0}}, {Code("STwr"), {"othertower", 0}},    {Code("SHos"), {nullptr, 12}},
        {Code("SQry"), {"stone", 7}},      {Code("Shrn"), {nullptr, 10}},        {Code("Sthd"), {"stronghold", 2}},
        {Code("Tmpl"), {"temple", 11}},    {Code("Uni1"), {"university", 0}},    {Code("Uni2"), {"university", 0}},
        {Code("Uni3"), {"university", 0}}, {Code("WTwr"), {"watchtower", 9}},
    };
    // Keep, SHos and Shrn carry a null name, so a caller must test it before use. An id outside
    // the table gets a default SelectionFeedback.
    for (const Row& row : kRows)
        if (row.id == typeId)
            return row.feedback;
    return {};
}

int FactionIndex(uint8_t factionByte)
{
    if (factionByte >= 128)
        return 0;
    int index = 0;
    // Counts the shifts down to 1, which gives the highest set bit: 1 is 0, 4 and 5 are 2, 64 is
    // 6. A byte of 0 also gives 0.
    for (unsigned b = factionByte; b >= 2; b >>= 1)
        ++index;
    return index;
}
} // namespace domain
