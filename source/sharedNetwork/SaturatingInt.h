#pragma once
// Integers made from values that data or a server supplies: sums kept within 32 bits and the
// whole part of a float, each stopping at the ends of the 32-bit range instead of being
// undefined. NaN gives 0.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

inline int32_t ClampToInt32(int64_t value)
{
    return static_cast<int32_t>(
        std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// Truncation toward zero, as a plain conversion does for values in range.
inline int32_t TruncateToInt32(float value)
{
    if (std::isnan(value))
        return 0;
    // 2^31 is exact as a float; anything at or past it saturates.
    if (value >= 2147483648.0f)
        return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0f)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}
