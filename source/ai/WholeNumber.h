#pragma once
// The whole part of a value computed from table data (cards, spells, items): the fraction is cut
// toward zero, NaN gives 0 and values beyond the 32-bit range stop at its ends, so bad data never
// makes the conversion undefined.
#include <cstdint>
#include <limits>

inline int32_t WholeNumber(float value)
{
    if (!(value == value))
        return 0;
    // 2^31 is exact as a float; anything at or past it saturates.
    if (value >= 2147483648.0f)
        return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0f)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}
