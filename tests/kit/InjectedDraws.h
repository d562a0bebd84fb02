#pragma once
// Makes the program's random generator hand out chosen values: the next draws of RandomInt are
// exactly `values`, in order (their untempered words are written into the generator's state).
// Draws past the list come from the state's next words as they are. The caller's fixture saves
// and restores gRandomState and gRandomIndex.
#include "corvalib/Crypto/WRandom.h"

#include <cstdint>
#include <initializer_list>

namespace injected_draws
{
inline uint32_t UndoRightShift(uint32_t y, int shift)
{
    uint32_t x = y;
    for (int i = 0; i < 32 / shift + 1; ++i)
        x = y ^ (x >> shift);
    return x;
}

inline uint32_t UndoLeftShiftMask(uint32_t y, int shift, uint32_t mask)
{
    uint32_t x = y;
    for (int i = 0; i < 32 / shift + 1; ++i)
        x = y ^ ((x << shift) & mask);
    return x;
}

// The state word that RandomInt tempers into `value`.
inline uint32_t Untemper(uint32_t value)
{
    uint32_t y = UndoRightShift(value, 18);
    y = UndoLeftShiftMask(y, 15, 0xEFC60000u);
    y = UndoLeftShiftMask(y, 7, 0x9D2C5680u);
    return UndoRightShift(y, 11);
}
} // namespace injected_draws

inline void InjectDraws(std::initializer_list<uint32_t> values)
{
    // Use the state's first words; a list longer than the state is cut.
    gRandomIndex = 0;
    int i = 0;
    for (uint32_t value : values)
    {
        if (i >= kRandomStateWords)
            break;
        gRandomState[i++] = injected_draws::Untemper(value);
    }
}
