// MD5 over 64 MB: ours against OpenSSL's through its EVP interface, in one run.

#include "corvalib/Crypto/WMD5.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <cstring>
#include <vector>

namespace
{
constexpr size_t kDataSize = size_t{64} << 20;

const std::vector<uint8_t>& Data()
{
    static const std::vector<uint8_t> data = [] {
        std::vector<uint8_t> bytes(kDataSize);
        uint32_t x = 12345;
        for (uint8_t& byte : bytes)
        {
            x = x * 1664525u + 1013904223u;
            byte = static_cast<uint8_t>(x >> 24);
        }
        return bytes;
    }();
    return data;
}

void BM_MD5_Ours(benchmark::State& state)
{
    const std::vector<uint8_t>& data = Data();
    char hex[33];
    for (auto _ : state)
    {
        MD5HexDigest(data.data(), static_cast<int64_t>(data.size()), hex);
        benchmark::DoNotOptimize(hex);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kDataSize));
}

void BM_MD5_OpenSslEvp(benchmark::State& state)
{
    const std::vector<uint8_t>& data = Data();
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestLength = 0;
    for (auto _ : state)
    {
        EVP_DigestInit_ex(context, EVP_md5(), nullptr);
        EVP_DigestUpdate(context, data.data(), data.size());
        EVP_DigestFinal_ex(context, digest, &digestLength);
        benchmark::DoNotOptimize(digest);
    }
    EVP_MD_CTX_free(context);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kDataSize));
}

// Both must agree, or the comparison means nothing.
void BM_MD5_Agree(benchmark::State& state)
{
    const std::vector<uint8_t>& data = Data();
    for (auto _ : state)
    {
        char ours[33];
        MD5HexDigest(data.data(), 1 << 20, ours);
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int digestLength = 0;
        EVP_Digest(data.data(), 1 << 20, digest, &digestLength, EVP_md5(), nullptr);
        char theirs[33];
        for (int i = 0; i < 16; ++i)
            std::snprintf(theirs + 2 * i, 3, "%02x", digest[i]);
        if (std::strcmp(ours, theirs) != 0)
            state.SkipWithError("digests differ");
    }
}
} // namespace

BENCHMARK(BM_MD5_Agree)->Iterations(1);
BENCHMARK(BM_MD5_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MD5_OpenSslEvp)->Unit(benchmark::kMillisecond);
