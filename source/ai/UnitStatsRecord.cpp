/*
 * Converts UnitStats to and from a fixed byte block. ForEachField holds the offsets, and both
 * directions pass it a lambda that picks the encoding from the field's type: one byte for a bool,
 * four for a float or an integer. Because they share that list, a moved or added field changes
 * reading and writing together.
 */
#include "source/ai/UnitStatsRecord.h"

#include "source/ai/CUnitAI.h"

#include "corvalib/Utils/WBytes.h"

#include <cmath>
#include <cstring>
#include <type_traits>

namespace
{
// The block's layout, one place for reading and writing: `visit(offset, field)` per field.
template <typename Stats, typename Visit>
void ForEachField(Stats& stats, Visit&& visit)
{
    visit(0, stats.cpCost);
    visit(4, stats.maxHitPoints);
    visit(8, stats.moraleBase);
    for (int32_t i = 0; i < 4; ++i)
        visit(12 + 4 * i, stats.cardValues[i]);
    visit(28, stats.unitFlags);
    visit(32, stats.fatigueMax);
    visit(36, stats.fatigue);
    visit(40, stats.attackRating);
    visit(44, stats.attackRange);
    visit(48, stats.defenseRating);
    visit(52, stats.meleeDefenseBonus);
    visit(56, stats.rangedDefenseBonus);
    visit(60, stats.damageMin);
    visit(64, stats.damageMax);
    visit(68, stats.bonusDamageMin);
    visit(72, stats.bonusDamageMax);
    visit(76, stats.movementSpeed);
    // Bytes 80 to 87 are skipped, so this offset does not follow on from movementSpeed at 76.
    visit(88, stats.morale);
    visit(92, stats.heightAboveGround);
    visit(96, stats.speedFactor);
    visit(100, stats.specialBonus);
    visit(104, stats.specialBonus2);
    visit(108, stats.cooldown);
    visit(112, stats.cooldownRate);
    visit(116, stats.unableToAttack);
    visit(117, stats.charging);
}
} // namespace

bool ReadUnitStatsRecord(const uint8_t* record, UnitStats& out)
{
    // Starts from the caller's values, so members without an offset keep them, and the new ones
    // stay in this copy until the checks pass.
    UnitStats read = out;
    bool finite = true;
    ForEachField(read, [record, &finite](int32_t at, auto& field) {
        using Field = std::remove_reference_t<decltype(field)>;
        if constexpr (std::is_same_v<Field, bool>)
            field = record[at] != 0;
        else if constexpr (std::is_same_v<Field, float>)
        {
            field = BytesReadF32(record + at);
            // Gathered over all floats, because the visit cannot stop halfway; a single NaN or
            // infinity rejects the block.
            finite = finite && std::isfinite(field);
        }
        else
            field = static_cast<Field>(BytesReadU32(record + at));
    });
    if (!finite || read.maxHitPoints < 0 || read.maxHitPoints > 0xFFFF)
        return false;
    out = read;
    return true;
}

void WriteUnitStatsRecord(const UnitStats& stats, uint8_t* record)
{
    // Clears the gaps that no field covers, 80 to 87 and 118 to 131.
    std::memset(record, 0, kUnitStatsRecordSize);
    ForEachField(stats, [record](int32_t at, const auto& field) {
        using Field = std::remove_cv_t<std::remove_reference_t<decltype(field)>>;
        if constexpr (std::is_same_v<Field, bool>)
            record[at] = field ? 1 : 0;
        else if constexpr (std::is_same_v<Field, float>)
            BytesWriteF32(record + at, field);
        else
            BytesWriteU32(record + at, static_cast<uint32_t>(field));
    });
}
