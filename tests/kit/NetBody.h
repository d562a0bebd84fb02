#pragma once
// Builds message bodies field by field, little-endian, for fake servers and test fixtures.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

class NetBody
{
public:
    NetBody() = default;
    explicit NetBody(uint32_t id) { U32(id); }

    NetBody& U8(uint8_t value)
    {
        mBytes.push_back(value);
        return *this;
    }
    NetBody& U16(uint16_t value) { return Raw(&value, 2); }
    NetBody& U32(uint32_t value) { return Raw(&value, 4); }
    NetBody& F32(float value) { return Raw(&value, 4); }
    NetBody& Zeros(size_t count)
    {
        mBytes.insert(mBytes.end(), count, 0);
        return *this;
    }
    // The text's bytes and a NUL.
    NetBody& Text(std::string_view text)
    {
        Raw(text.data(), text.size());
        return U8(0);
    }
    // The text's bytes in a field of `field` bytes, zero-padded (cut when longer).
    NetBody& Field(std::string_view text, size_t field)
    {
        const size_t kept = text.size() < field ? text.size() : field;
        Raw(text.data(), kept);
        return Zeros(field - kept);
    }
    NetBody& Bytes(const std::vector<uint8_t>& bytes)
    {
        mBytes.insert(mBytes.end(), bytes.begin(), bytes.end());
        return *this;
    }
    // Overwrites 4 bytes at an offset already written.
    NetBody& PutU32(size_t at, uint32_t value)
    {
        std::memcpy(mBytes.data() + at, &value, 4);
        return *this;
    }

    size_t Size() const { return mBytes.size(); }
    const std::vector<uint8_t>& Get() const { return mBytes; }
    operator const std::vector<uint8_t>&() const { return mBytes; }

private:
    NetBody& Raw(const void* data, size_t size)
    {
        const auto* bytes = static_cast<const uint8_t*>(data);
        mBytes.insert(mBytes.end(), bytes, bytes + size);
        return *this;
    }

    std::vector<uint8_t> mBytes;
};

// Hands the body to a client's dispatcher from a buffer of exactly its size, so that the sanitizer
// sees any read past it.
template <typename Client>
void DeliverExact(Client& client, const std::vector<uint8_t>& body)
{
    const auto exact = std::make_unique<uint8_t[]>(body.size());
    if (!body.empty())
        std::memcpy(exact.get(), body.data(), body.size());
    client.HandlePacket(exact.get(), static_cast<int32_t>(body.size()));
}
