#pragma once
// What the end-of-battle dialogs work out from the battle's results (gPlayerStats) and the
// domain rule values: the own result block and the experience bars. The rule values count
// levels; the highest level index is that count - 1, and an index past the experience tables is
// clamped to them. Main thread only.
#include <cstdint>

// The block of gPlayerStats holding the own army's results (its own army index); -1 when the
// results hold no such block.
int32_t OwnResultBlock();

// A unit's experience bar: the level's span, the experience before the battle and after it, each
// counted from the level's start and never below 0.
struct UnitExperienceFills
{
    int32_t mRange = 0;
    int32_t mBefore = 0;
    int32_t mAfter = 0;
};
UnitExperienceFills ComputeUnitExperienceFills(int32_t levelIndex, uint32_t gained, uint32_t total);

// The player's experience bar and the numbers of its text: the level's start and span, the
// experience after and before the battle counted from the level's start, and whether the
// highest level is reached (the total lies beyond the span).
struct PlayerExperienceBar
{
    int32_t mLevelStart = 0;
    int32_t mRange = 0;
    int32_t mAfter = 0;
    int32_t mBefore = 0;
    bool mAtLimit = false;
};
PlayerExperienceBar ComputePlayerExperienceBar(uint32_t gained, uint32_t total);
