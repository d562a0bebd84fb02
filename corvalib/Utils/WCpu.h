#pragma once
// What the processor offers beyond the build's baseline. Decoders that have a wider build pick
// it at run time through these, so one binary runs on every x86-64.

// True when the processor runs AVX2 instructions (asked once).
inline bool WCpuHasAvx2()
{
#if defined(__x86_64__)
    static const bool has = __builtin_cpu_supports("avx2") != 0;
    return has;
#else
    return false;
#endif
}
