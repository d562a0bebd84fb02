/*
 * Turns experience totals and the domain's level limits into the spans and fills of the
 * end-of-battle bars, and finds the own army's result block. Both bars take the experience at the
 * start of the level and of the next one from the shared tables and count from that start. Sums
 * are made in signed 64 bits and narrowed at the end.
 */
#include "source/gameiface/EndBattleStats.h"

#include "source/sharedNetwork/BattlePlayerStats.h"
#include "source/sharedNetwork/CDomainServerConstants.h"

#include <algorithm>
#include <cstdint>

namespace
{
int32_t HighestLevelIndex(int32_t DomainServerValues::*levels)
{
    // Without rule values the count is 0, and the clamp turns the resulting -1 into level index 0.
    const int32_t count = gDomainServerValues != nullptr ? gDomainServerValues->*levels : 0;
    return std::clamp(count - 1, 0, MAX_PLAYER_LEVELS - 1);
}

int32_t ClampLevel(int32_t levelIndex)
{
    return std::clamp(levelIndex, 0, MAX_PLAYER_LEVELS - 1);
}
} // namespace

int32_t OwnResultBlock()
{
    const int32_t own = gPlayerStats.mOwnArmyIndex;
    return own >= 0 && own < kResultBlocks ? own : -1;
}

// Example: a level from 100 to 300, gained 50, total 250. The experience before was 200, so mRange
// is 200, mBefore 100 and mAfter 50 + 200 - 100 = 150. At the highest level next equals start and
// the range is 0.
UnitExperienceFills ComputeUnitExperienceFills(int32_t levelIndex, uint32_t gained, uint32_t total)
{
    const int32_t highest = HighestLevelIndex(&DomainServerValues::UnitMaxLevel);
    const int32_t level = std::clamp(levelIndex, 0, highest);
    const int64_t start = GetUnitXPForLevel(level);
    const int64_t next = GetUnitXPForLevel(std::min(level + 1, highest));
    const int64_t before = static_cast<int64_t>(total) - static_cast<int64_t>(gained);
    const auto fill = [](int64_t value) { return static_cast<int32_t>(std::clamp<int64_t>(value, 0, INT32_MAX)); };
    UnitExperienceFills fills;
    fills.mRange = fill(next - start);
    fills.mBefore = fill(std::min(next, before) - start);
    fills.mAfter = fill(std::min<int64_t>(next, gained) + std::min(next, before) - start);
    return fills;
}

PlayerExperienceBar ComputePlayerExperienceBar(uint32_t gained, uint32_t total)
{
    const int32_t level = ClampLevel(GetPlayerLevelForXP(total));
    const int64_t next = GetPlayerXPForLevel(std::min(HighestLevelIndex(&DomainServerValues::PlayerMaxLevel), level + 1));
    const int64_t start = GetPlayerXPForLevel(level);
    // The level found for the total may lie above the domain's highest one; next is then below
    // start, and the span becomes 0 instead of negative.
    const int64_t range = std::max<int64_t>(next - start, 0);
    const int64_t after = std::max<int64_t>(static_cast<int64_t>(total) - start, 0);
    // A gain that crossed into this level starts the bar empty: start 1000, total 1200 and gained
    // 300 give 200 after and 0 before.
    const int64_t before = std::max<int64_t>(after - static_cast<int64_t>(gained), 0);
    PlayerExperienceBar bar;
    bar.mLevelStart = static_cast<int32_t>(start);
    bar.mRange = static_cast<int32_t>(range);
    bar.mAfter = static_cast<int32_t>(std::min<int64_t>(after, INT32_MAX));
    bar.mBefore = static_cast<int32_t>(std::min<int64_t>(before, INT32_MAX));
    bar.mAtLimit = start + range < static_cast<int64_t>(total);
    return bar;
}
