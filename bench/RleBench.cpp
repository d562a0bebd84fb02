// DecompressRLE against memcpy of the same bytes, in one run: a 256,000-byte message with no
// 0xFF byte decodes as one literal span, so it should stay within a small factor of memcpy.

#include "corvalib/Utils/WCompressRLE.h"
#include "corvalib/Utils/WMemInit.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

namespace
{
constexpr size_t kMessageSize = 256000;

std::vector<uint8_t> MessageWithoutEscape()
{
    std::mt19937 generator(1);
    std::vector<uint8_t> message(kMessageSize);
    for (uint8_t& byte : message)
        byte = static_cast<uint8_t>(generator() % 0xFF);
    return message;
}

void BM_DecompressRLE_NoEscape(benchmark::State& state)
{
    const std::vector<uint8_t> message = MessageWithoutEscape();
    std::vector<uint8_t> destination(kMessageSize);
    for (auto _ : state)
    {
        size_t length = 0;
        benchmark::DoNotOptimize(DecompressRLE(message, destination, length));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kMessageSize));
}

void BM_Memcpy_SameBytes(benchmark::State& state)
{
    const std::vector<uint8_t> message = MessageWithoutEscape();
    std::vector<uint8_t> destination(kMessageSize);
    for (auto _ : state)
    {
        std::memcpy(destination.data(), message.data(), kMessageSize);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kMessageSize));
}

// A typical mixed body: runs and escapes among literals.
void BM_DecompressRLE_Mixed(benchmark::State& state)
{
    std::mt19937 generator(2);
    std::vector<uint8_t> message;
    while (message.size() < kMessageSize)
        message.insert(message.end(), generator() % 4 == 0 ? 1 + generator() % 40 : 1, static_cast<uint8_t>(generator()));
    message.resize(kMessageSize);
    uint8_t* encoded = nullptr;
    size_t encodedLength = 0;
    CompressRLE(message, encoded, encodedLength);
    std::vector<uint8_t> destination(kMessageSize);
    for (auto _ : state)
    {
        size_t length = 0;
        benchmark::DoNotOptimize(DecompressRLE(std::span<const uint8_t>(encoded, encodedLength), destination, length));
        benchmark::ClobberMemory();
    }
    TrackedFree(encoded);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kMessageSize));
}

void BM_CompressRLE(benchmark::State& state)
{
    const std::vector<uint8_t> message = MessageWithoutEscape();
    for (auto _ : state)
    {
        uint8_t* encoded = nullptr;
        size_t length = 0;
        CompressRLE(message, encoded, length);
        benchmark::DoNotOptimize(encoded);
        TrackedFree(encoded);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kMessageSize));
}
} // namespace

BENCHMARK(BM_DecompressRLE_NoEscape);
BENCHMARK(BM_Memcpy_SameBytes);
BENCHMARK(BM_DecompressRLE_Mixed);
BENCHMARK(BM_CompressRLE);
