#include "source/game/CNation.h"

#include <algorithm>

int32_t CNation::GetCurrentTerritory() const
{
    return std::clamp(mCurrentTerritory, int32_t{0}, kMaxTerritories - 1);
}
