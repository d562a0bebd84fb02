#pragma once
// The one conversion of a script number into an engine integer or float: NaN becomes 0, values
// beyond the 64-bit range saturate, the fraction is cut; then the field keeps the low bits of the
// 64-bit result (so -1 stored in an unsigned 32-bit field reads 4294967295). No cast on the way is
// undefined.
#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

inline int64_t ScriptNumberToInt64(double value)
{
    if (std::isnan(value))
        return 0;
    // 2^63 is exact as a double; anything at or past it saturates.
    constexpr double kLimit = 9223372036854775808.0;
    if (value >= kLimit)
        return std::numeric_limits<int64_t>::max();
    if (value < -kLimit)
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(value);
}

template <typename T>
T ScriptNumberTo(double value)
{
    if constexpr (std::is_same_v<T, bool>)
    {
        return !std::isnan(value) && value != 0.0;
    }
    else if constexpr (std::is_floating_point_v<T>)
    {
        if (std::isnan(value))
            return T(0);
        constexpr double kMax = static_cast<double>(std::numeric_limits<T>::max());
        if (value > kMax)
            return std::numeric_limits<T>::max();
        if (value < -kMax)
            return std::numeric_limits<T>::lowest();
        return static_cast<T>(value);
    }
    else
    {
        // Unsigned wrap-around, then the (C++20: modular) narrowing to the field's type.
        using U = std::make_unsigned_t<T>;
        return static_cast<T>(static_cast<U>(static_cast<uint64_t>(ScriptNumberToInt64(value))));
    }
}
