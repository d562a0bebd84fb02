#pragma once
// One network message: a byte buffer with its length, the channel it arrived on and two flags.
// The message owns its data (tracked allocation); sending consumes it, the holder frees it
// otherwise (the destructor does, so a forgotten Clear leaks nothing).

#include <cstdint>
#include <span>
#include <utility>

// A message sent must be shorter than this many bytes; a packet on the wire (flags byte plus
// data) may be at most this long.
constexpr int32_t WNET_BUFFER_SIZE = 1024000;

class WNetMessage final
{
public:
    WNetMessage() = default;
    ~WNetMessage() { FreeData(); }

    // Copies are explicit (CopyFrom, CopyTo); moving hands the data over and clears the source.
    WNetMessage(const WNetMessage&) = delete;
    WNetMessage& operator=(const WNetMessage&) = delete;
    WNetMessage(WNetMessage&& other) noexcept
        : mLength(std::exchange(other.mLength, 0))
        , mChannel(std::exchange(other.mChannel, 0))
        , mSecure(std::exchange(other.mSecure, uint8_t{0}))
        , mCompressed(std::exchange(other.mCompressed, uint8_t{0}))
        , mData(std::exchange(other.mData, nullptr))
        , mCapacity(std::exchange(other.mCapacity, 0))
    {
    }
    WNetMessage& operator=(WNetMessage&& other) noexcept
    {
        if (this != &other)
        {
            FreeData();
            mLength = std::exchange(other.mLength, 0);
            mChannel = std::exchange(other.mChannel, 0);
            mSecure = std::exchange(other.mSecure, uint8_t{0});
            mCompressed = std::exchange(other.mCompressed, uint8_t{0});
            mData = std::exchange(other.mData, nullptr);
            mCapacity = std::exchange(other.mCapacity, 0);
        }
        return *this;
    }

    // Frees the data and zeroes length, channel and both flags.
    void Clear()
    {
        FreeData();
        mChannel = 0;
        mSecure = 0;
        mCompressed = 0;
    }

    // Deep copy of length, channel, secure flag and data; this message's old data is freed.
    // The compressed flag is not copied: only decompressed messages are meant to be copied.
    void CopyFrom(const WNetMessage& other);
    void CopyTo(WNetMessage& other) const;

    // Replaces the data with a copy of `bytes`; channel and flags stay. False (data cleared)
    // when the allocation fails or the span is longer than an int32_t can count.
    bool SetData(std::span<const uint8_t> bytes);
    // Takes over a buffer from TrackedMalloc of at least `length` bytes; the old data is freed.
    void AdoptData(uint8_t* data, int32_t length);
    // Replaces the data with `length` bytes for the caller to fill (their values are unspecified),
    // with room for `slack` bytes more, and returns them. Channel and flags stay. Null (data
    // cleared) when a size is negative or too large, or the allocation fails.
    uint8_t* ReplaceData(int32_t length, int32_t slack = 0);

    // RLE-encodes the data when that is not longer than it (equal length counts). Returns true
    // when the data was replaced. Asserts "!isCompressed".
    bool Compress();
    // Decodes RLE data (at most CRYPTO_BUFFER_SIZE bytes of result). Returns false and leaves the
    // message as it was when the data is not a valid encoding. Asserts "isCompressed".
    bool Decompress();

    const uint8_t* GetData() const { return mData; }
    uint8_t* GetData() { return mData; }
    int32_t GetLength() const { return mLength; }
    std::span<const uint8_t> GetBytes() const;

    int32_t GetChannel() const { return mChannel; }
    void SetChannel(int32_t channel) { mChannel = channel; }
    bool IsSecure() const { return mSecure != 0; }
    void SetSecure(bool secure) { mSecure = secure ? 1 : 0; }
    bool IsCompressed() const { return mCompressed != 0; }
    void SetCompressed(bool compressed) { mCompressed = compressed ? 1 : 0; }

private:
    // Inline, so that the empty and moved-from messages met on the message road cost no call:
    // without data, length and capacity are already 0.
    void FreeData()
    {
        if (mData != nullptr)
            ReleaseData();
    }
    // Frees or keeps the data, and zeroes length and capacity.
    void ReleaseData();

    int32_t mLength = 0;       // bytes in mData
    int32_t mChannel = 0;      // channel the message arrived on (set on receipt)
    uint8_t mSecure = 0;       // passed, or is to pass, the secure hook
    uint8_t mCompressed = 0;   // mData is RLE-encoded
    uint8_t* mData = nullptr;  // TrackedMalloc buffer of mLength bytes, null when empty
    int32_t mCapacity = 0;     // bytes mData holds when the message allocated it, 0 when handed in
};
