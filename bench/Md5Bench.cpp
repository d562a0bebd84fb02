// MD5 of one message, ours (init, update, final) against OpenSSL's one-shot MD5(), at 64 bytes
// (a login hash) and 64 MB (a patch file), in one run. The EVP interface looks its digest up on
// every call, which would flatter ours on small messages; the one-shot call does not. The two
// digests are compared at every size first. Ours should stay within 1.1 times OpenSSL's.

// MD5() is deprecated in OpenSSL 3 but is still the plain one-shot reference.
#define OPENSSL_SUPPRESS_DEPRECATED
#include "corvalib/Crypto/WMD5.h"

#include <benchmark/benchmark.h>
#include <openssl/md5.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
constexpr size_t kLargest = size_t{64} << 20;

// kLargest pseudo-random bytes; each size digests its first bytes.
const std::vector<uint8_t>& Data()
{
    static const std::vector<uint8_t> data = [] {
        std::vector<uint8_t> bytes(kLargest);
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

void OurDigest(const uint8_t* data, size_t length, uint8_t* outDigest)
{
    WMD5Context context;
    MD5Init(context);
    MD5Update(context, data, static_cast<int64_t>(length));
    MD5Final(context, outDigest);
}

// Both must agree at the size measured, or the comparison means nothing.
void CheckAgreement(size_t length)
{
    uint8_t ours[16];
    uint8_t theirs[MD5_DIGEST_LENGTH];
    OurDigest(Data().data(), length, ours);
    MD5(Data().data(), length, theirs);
    if (std::memcmp(ours, theirs, sizeof(ours)) != 0)
    {
        std::fprintf(stderr, "MD5 of %zu bytes differs from OpenSSL's\n", length);
        std::abort();
    }
}

void BM_MD5_Ours(benchmark::State& state)
{
    const size_t length = static_cast<size_t>(state.range(0));
    CheckAgreement(length);
    const uint8_t* data = Data().data();
    uint8_t digest[16];
    for (auto _ : state)
    {
        OurDigest(data, length, digest);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(length));
}

void BM_MD5_OpenSsl(benchmark::State& state)
{
    const size_t length = static_cast<size_t>(state.range(0));
    CheckAgreement(length);
    const uint8_t* data = Data().data();
    uint8_t digest[MD5_DIGEST_LENGTH];
    for (auto _ : state)
    {
        MD5(data, length, digest);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(length));
}
} // namespace

BENCHMARK(BM_MD5_Ours)->Arg(64)->Arg(1 << 20)->Arg(64 << 20);
BENCHMARK(BM_MD5_OpenSsl)->Arg(64)->Arg(1 << 20)->Arg(64 << 20);
