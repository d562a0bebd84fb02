#pragma once
// The one random generator of the whole program: MT19937 (Matsumoto and Nishimura's published
// rules). Every draw goes through it, so a seeded run repeats exactly. Main thread only; the
// state is a plain shared global without locks.
//
// Before main the generator is seeded from the current time in seconds; the application, the
// forest placement and tests seed it again where a repeatable sequence is wanted.

#include <cstdint>

constexpr int kRandomStateWords = 624;

// Generator state: 624 words and the index of the next one; the index is 624 when a refill is
// due (625 until the first seeding, which the first refill then does with the reference seed 5489).
extern uint32_t gRandomState[kRandomStateWords];
extern int gRandomIndex;

// init_genrand: word 0 is the seed, word i = 1812433253 * (w[i-1] ^ (w[i-1] >> 30)) + i, mod 2^32.
// The index becomes 624, so the next draw refills.
void RandomSeed(uint32_t seed);

// Regenerates all 624 words (shift 397, matrix word 0x9908B0DF); the index becomes 0.
void RandomRefill();

// The tempering of one state word into a draw.
inline uint32_t RandomTemper(uint32_t y)
{
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680u;
    y ^= (y << 15) & 0xEFC60000u;
    y ^= y >> 18;
    return y;
}

// One tempered 32-bit draw. Inline: particles and AI draw in their hot loops.
inline uint32_t RandomInt()
{
    if (gRandomIndex >= kRandomStateWords)
        RandomRefill();
    return RandomTemper(gRandomState[gRandomIndex++]);
}

// The next `count` draws, the same as `count` calls of RandomInt, into out[0 .. count - 1].
void RandomInts(uint32_t* out, int count);

// RandomInt() / 4294967295: a value in [0, 1] with both ends possible.
inline double RandomReal()
{
    return RandomInt() / 4294967295.0;
}
