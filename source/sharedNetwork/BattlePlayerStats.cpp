/*
 * Holds the program's single battle results record and clears it in one step.
 */
#include "source/sharedNetwork/BattlePlayerStats.h"

#include <cstring>
#include <type_traits>

// The memset below depends on this; a std::string member, for example, would break it.
static_assert(std::is_trivially_copyable_v<BattlePlayerStats>);

BattlePlayerStats gPlayerStats = {};

void ResetPlayerStats()
{
    std::memset(&gPlayerStats, 0, sizeof(gPlayerStats));
}
