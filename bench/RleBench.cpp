// The network's run-length codec on the bodies it carries, at 600 B, 16 KB and 256,000 B (the
// largest body DecompressBuffer takes), in one run:
// - decode through DecompressBuffer (work area, then a new buffer of the decoded size) against
//   a plain byte-at-a-time decoder of the same format (target: at most 0.5 times its time on
//   message-like bodies) and against memcpy of the decoded size;
// - encode through CompressBuffer against the plain decoder on the same bodies.
// Bodies: "message", records as clients send them (small integers with their zero bytes, -1
// fields of 0xFF bytes, UTF-16 names, zeroed padding); "mixed", runs and escapes among random
// literals; "plain", random bytes without 0xFF. Each is a set of distinct bodies of one size,
// about 256,000 bytes in all, timed in turn. Every decoder's output is checked first.
// Framing, the whole road of one message body at 64 B, 1 KB and 16 KB (build with its kind byte,
// compress above 512 bytes, put the flags byte in front, read the packet back, decompress),
// against the same road taken with plain copies and the byte-at-a-time codec (target: within
// 1.0 times).

#include "corvalib/Net/WNetMessage.h"
#include "corvalib/Net/WNetProtocol.h"
#include "corvalib/Utils/WCompressRLE.h"
#include "corvalib/Utils/WMemInit.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

namespace
{
constexpr size_t kSizes[] = {600, 16384, 256000};
constexpr uint8_t kEscape = 0xFF;

void Append(std::vector<uint8_t>& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// 64-byte records: id, owner (-1 when none), counts, an 8-character UTF-16 name, a position and
// 16 bytes of zeroed padding.
std::vector<uint8_t> MessageBody(size_t size, uint32_t seed)
{
    std::mt19937 generator(seed);
    std::vector<uint8_t> body;
    while (body.size() < size)
    {
        Append(body, 1000 + generator() % 5000, 4);
        Append(body, generator() % 3 == 0 ? 0xFFFFFFFFu : generator() % 200, 4);
        Append(body, generator() % 40, 2);
        Append(body, generator() % 4, 2);
        for (int i = 0; i < 8; ++i)
            Append(body, 'a' + generator() % 26, 2);
        Append(body, generator() % 512, 4);
        Append(body, generator() % 512, 4);
        body.insert(body.end(), 16, 0);
        Append(body, generator(), 4);
        Append(body, generator() % 2 == 0 ? 0xFFFFu : 0u, 2);
        Append(body, 0, 2);
    }
    body.resize(size);
    return body;
}

std::vector<uint8_t> MixedBody(size_t size, uint32_t seed)
{
    std::mt19937 generator(seed);
    std::vector<uint8_t> body;
    while (body.size() < size)
        body.insert(body.end(), generator() % 4 == 0 ? 1 + generator() % 40 : 1, static_cast<uint8_t>(generator()));
    body.resize(size);
    return body;
}

std::vector<uint8_t> PlainBody(size_t size, uint32_t seed)
{
    std::mt19937 generator(seed);
    std::vector<uint8_t> body(size);
    for (uint8_t& byte : body)
        byte = static_cast<uint8_t>(generator() % kEscape);
    return body;
}

// The same format one byte at a time; SIZE_MAX for input it refuses.
size_t DecodeBytewise(const uint8_t* in, size_t length, uint8_t* out, size_t capacity)
{
    size_t written = 0;
    size_t i = 0;
    while (i < length)
    {
        const uint8_t byte = in[i++];
        if (byte != kEscape || (i < length && in[i] == kEscape))
        {
            i += byte == kEscape ? 1 : 0;
            if (written == capacity)
                return SIZE_MAX;
            out[written++] = byte;
            continue;
        }
        if (length - i < 2)
            return SIZE_MAX;
        const uint8_t value = in[i];
        const uint8_t count = in[i + 1];
        i += 2;
        if (count > capacity - written)
            return SIZE_MAX;
        for (uint8_t k = 0; k < count; ++k)
            out[written++] = value;
    }
    return written;
}

// The encoder's rule one byte at a time: FF as FF FF, runs of 3 to 254 (not FF) as FF b n.
size_t EncodeBytewise(const uint8_t* in, size_t length, uint8_t* out)
{
    size_t written = 0;
    size_t i = 0;
    while (i < length)
    {
        const uint8_t byte = in[i];
        size_t run = 1;
        while (byte != kEscape && i + run < length && in[i + run] == byte && run < 254)
            ++run;
        if (run >= 3)
        {
            out[written++] = kEscape;
            out[written++] = byte;
            out[written++] = static_cast<uint8_t>(run);
            i += run;
            continue;
        }
        out[written++] = byte;
        if (byte == kEscape)
            out[written++] = kEscape;
        ++i;
    }
    return written;
}

struct Body
{
    std::vector<uint8_t> decoded;
    std::vector<uint8_t> encoded;
};

Body Prepare(const std::vector<uint8_t>& decoded)
{
    Body body{decoded, {}};
    uint8_t* encoded = nullptr;
    const int length = CompressBuffer(decoded, encoded);
    if (length < 0)
        std::abort();
    body.encoded.assign(encoded, encoded + length);
    TrackedFree(encoded);
    std::vector<uint8_t> check(decoded.size());
    uint8_t* ours = nullptr;
    const int oursLength = DecompressBuffer(body.encoded, ours);
    const bool agree =
        DecodeBytewise(body.encoded.data(), body.encoded.size(), check.data(), check.size()) == decoded.size() &&
        check == decoded && oursLength == static_cast<int>(decoded.size()) &&
        (decoded.empty() || std::memcmp(ours, decoded.data(), decoded.size()) == 0);
    TrackedFree(ours);
    if (!agree)
    {
        std::fprintf(stderr, "a decoder does not give the body back\n");
        std::abort();
    }
    return body;
}

// Distinct bodies of one kind and size, about kSetBytes of them (one at the least), each timed
// in turn: the network meets a new message each time, and a branch predictor that learns one
// body of a few hundred bytes repeated would time the byte-at-a-time reference on input that
// no connection sends (it then ran 1.6 times faster a byte at 600 B than at 256,000 B).
constexpr size_t kSetBytes = 256000;
using BodySet = std::vector<Body>;

BodySet PrepareSet(std::vector<uint8_t> (*make)(size_t, uint32_t), size_t size)
{
    BodySet set;
    const size_t count = std::max<size_t>(1, kSetBytes / size);
    for (size_t i = 0; i < count; ++i)
        set.push_back(Prepare(make(size, static_cast<uint32_t>(i + 1))));
    return set;
}

// Runs `step` on each body of the set in turn, once an iteration.
template <typename Step>
void EachInTurn(benchmark::State& state, const BodySet& set, Step step)
{
    size_t next = 0;
    for (auto _ : state)
    {
        step(set[next]);
        next = next + 1 == set.size() ? 0 : next + 1;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * set.front().decoded.size()));
}

void DecodeBuffer(benchmark::State& state, const BodySet& set)
{
    EachInTurn(state, set, [](const Body& body) {
        uint8_t* out = nullptr;
        benchmark::DoNotOptimize(DecompressBuffer(body.encoded, out));
        TrackedFree(out);
    });
}

void DecodeBytewiseBench(benchmark::State& state, const BodySet& set)
{
    std::vector<uint8_t> out(set.front().decoded.size());
    EachInTurn(state, set, [&out](const Body& body) {
        benchmark::DoNotOptimize(DecodeBytewise(body.encoded.data(), body.encoded.size(), out.data(), out.size()));
        benchmark::ClobberMemory();
    });
}

void EncodeBuffer(benchmark::State& state, const BodySet& set)
{
    EachInTurn(state, set, [](const Body& body) {
        uint8_t* out = nullptr;
        benchmark::DoNotOptimize(CompressBuffer(body.decoded, out));
        TrackedFree(out);
    });
}

// The escape-free bodies copied as they are, in the same turn.
void Memcpy(benchmark::State& state, const BodySet& set)
{
    std::vector<uint8_t> destination(set.front().decoded.size());
    EachInTurn(state, set, [&destination](const Body& body) {
        std::memcpy(destination.data(), body.decoded.data(), body.decoded.size());
        benchmark::ClobberMemory();
    });
}

void FrameOurs(benchmark::State& state, const std::vector<uint8_t>& body)
{
    std::vector<uint8_t> packet(body.size() * 2 + 2);
    WNetMessage last;
    for (auto _ : state)
    {
        WNetMessage message;
        WNetProtocol::PackMessage(&message, WNetProtocol::kKindRequest, body.data(), static_cast<int32_t>(body.size()));
        WNetProtocol::PrepareForSend(message);
        packet[0] = WNetProtocol::GetWireFlags(message);
        std::memcpy(packet.data() + 1, message.GetData(), static_cast<size_t>(message.GetLength()));
        WNetMessage received;
        WNetProtocol::ReadPacket(std::span<const uint8_t>(packet.data(), static_cast<size_t>(message.GetLength()) + 1),
                                 received);
        if (received.IsCompressed())
            received.Decompress();
        benchmark::DoNotOptimize(received.GetData());
        last = std::move(received);
    }
    if (last.GetLength() != static_cast<int32_t>(body.size()) + 1 ||
        !std::equal(body.begin(), body.end(), last.GetData() + 1))
        state.SkipWithError("the message road does not give the body back");
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

void FramePlain(benchmark::State& state, const std::vector<uint8_t>& body)
{
    std::vector<uint8_t> packet(body.size() * 2 + 2);
    const bool compress = body.size() + 1 > static_cast<size_t>(WNetProtocol::kCompressAbove);
    std::vector<uint8_t> work(CRYPTO_BUFFER_SIZE);
    std::vector<uint8_t> last;
    for (auto _ : state)
    {
        std::vector<uint8_t> message(body.size() + 1);
        message[0] = WNetProtocol::kKindRequest;
        std::memcpy(message.data() + 1, body.data(), body.size());
        packet[0] = compress ? WNetProtocol::kFlagCompressed : 0;
        const size_t length = compress ? EncodeBytewise(message.data(), message.size(), packet.data() + 1)
                                       : (std::memcpy(packet.data() + 1, message.data(), message.size()), message.size());
        std::vector<uint8_t> received(packet.begin() + 1, packet.begin() + 1 + static_cast<std::ptrdiff_t>(length));
        if (packet[0] != 0)
        {
            // Decoded into a work area kept between messages, as DecompressBuffer does.
            const size_t decoded = DecodeBytewise(received.data(), received.size(), work.data(), work.size());
            received.assign(work.begin(), work.begin() + static_cast<std::ptrdiff_t>(decoded));
        }
        benchmark::DoNotOptimize(received.data());
        last.swap(received);
    }
    if (last.size() != body.size() + 1 || !std::equal(body.begin(), body.end(), last.begin() + 1))
        state.SkipWithError("the plain road does not give the body back");
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

// Names read "RleDecode/message/600".
const bool kRegistered = [] {
    struct Kind
    {
        const char* name;
        std::vector<uint8_t> (*make)(size_t, uint32_t);
    };
    const Kind kinds[] = {{"message", MessageBody}, {"mixed", MixedBody}, {"plain", PlainBody}};
    for (const size_t size : kSizes)
    {
        char name[64];
        for (const Kind& kind : kinds)
        {
            const BodySet set = PrepareSet(kind.make, size);
            if (kind.make == PlainBody)
            {
                std::snprintf(name, sizeof(name), "RleMemcpy/%zu", size);
                benchmark::RegisterBenchmark(name, Memcpy, set);
            }
            std::snprintf(name, sizeof(name), "RleDecode/%s/%zu", kind.name, size);
            benchmark::RegisterBenchmark(name, DecodeBuffer, set);
            std::snprintf(name, sizeof(name), "RleDecodeBytewise/%s/%zu", kind.name, size);
            benchmark::RegisterBenchmark(name, DecodeBytewiseBench, set);
            std::snprintf(name, sizeof(name), "RleEncode/%s/%zu", kind.name, size);
            benchmark::RegisterBenchmark(name, EncodeBuffer, set);
        }
    }
    for (const size_t size : {size_t{64}, size_t{1024}, size_t{16384}})
    {
        const std::vector<uint8_t> body = MessageBody(size, 3);
        char name[64];
        std::snprintf(name, sizeof(name), "NetFrame/%zu", size);
        benchmark::RegisterBenchmark(name, FrameOurs, body);
        std::snprintf(name, sizeof(name), "NetFramePlain/%zu", size);
        benchmark::RegisterBenchmark(name, FramePlain, body);
    }
    return true;
}();
} // namespace
