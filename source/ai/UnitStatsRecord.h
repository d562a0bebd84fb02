#pragma once
// The unit statistics block the battle server sends in a stat update: 132 little-endian bytes
// holding UnitStats' fields in their order. MaxHP lies at 4 and Morale at 88; the two words
// before Morale and the 14 bytes after the two flag bytes (116, 117) carry nothing the client
// keeps.
#include <cstdint>

struct UnitStats;

constexpr int32_t kUnitStatsRecordSize = 132;

// Reads every field of the block at `record` (kUnitStatsRecordSize bytes) into `out`. False,
// with `out` untouched, when a float is not finite or MaxHP lies outside 0 to 65,535 (troop hit
// points travel as 16 bits).
bool ReadUnitStatsRecord(const uint8_t* record, UnitStats& out);
// Writes `stats` as the block at `record`, unused bytes zero.
void WriteUnitStatsRecord(const UnitStats& stats, uint8_t* record);
