// Our CRC-32 against zlib's crc32 over the same 256 MB, in the same run. The two must agree,
// and ours should stay within 1.5 times zlib's time.

#include "updater/Crc32.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{
// 256U << 20 is 268,435,456 bytes, which still fits the uInt that zlib's crc32 takes as its
// length; a size of 4 GiB or more would be cut by that cast.
constexpr size_t kBytes = 256U << 20;

const std::vector<uint8_t>& Data()
{
    // Built once, on the first call, so both benchmarks hash the same bytes and the filling stays
    // outside their timed loops.
    static const std::vector<uint8_t> data = [] {
        std::vector<uint8_t> bytes(kBytes);
        uint32_t state = 0x12345678;
        for (uint8_t& byte : bytes)
        {
            state = state * 1664525U + 1013904223U;
            // The top byte is taken because the low bits of a generator modulo 2^32 repeat after
            // very few steps.
            byte = static_cast<uint8_t>(state >> 24);
        }
        // Agreement is checked once here, untimed; a mismatch ends the program before either time
        // is reported.
        if (ComputeCrc32(bytes.data(), bytes.size()) != crc32(0, bytes.data(), static_cast<uInt>(bytes.size())))
        {
            std::fprintf(stderr, "CRC-32 differs from zlib's\n");
            std::abort();
        }
        return bytes;
    }();
    return data;
}

void BM_Crc32Ours(benchmark::State& state)
{
    const std::vector<uint8_t>& data = Data();
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(ComputeCrc32(data.data(), data.size()));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}

void BM_Crc32Zlib(benchmark::State& state)
{
    const std::vector<uint8_t>& data = Data();
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(crc32(0, data.data(), static_cast<uInt>(data.size())));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}
} // namespace

BENCHMARK(BM_Crc32Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Crc32Zlib)->Unit(benchmark::kMillisecond);
