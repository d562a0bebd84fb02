#pragma once
// Turns a fuzz input into one message body for a client's dispatcher: the first byte picks the
// message id from the handled ones, the rest follows the id; the second byte sometimes cuts the
// body short. The body is an exact-size heap copy, so the sanitizer sees any read past its end.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

inline std::vector<uint8_t> FuzzPacketBody(const uint8_t* data, size_t size, std::span<const uint32_t> ids)
{
    const uint32_t id = ids[data[0] % ids.size()];
    std::vector<uint8_t> body(4 + size - 1);
    std::memcpy(body.data(), &id, 4);
    std::memcpy(body.data() + 4, data + 1, size - 1);
    const size_t cut = size > 1 ? data[1] % 8 : 0;
    body.resize(cut == 0 ? body.size() : std::min(body.size(), cut));
    body.shrink_to_fit();
    return body;
}
