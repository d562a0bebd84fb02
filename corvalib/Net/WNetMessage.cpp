/*
 * Manages the byte buffer of a message: filling, replacing, copying and RLE-coding it. Small
 * buffers come from and return to a per-thread list of spares, while larger or adopted ones go
 * straight to the tracked allocator. mCapacity tells the two apart: 0 means the buffer is freed on
 * release, another value is its size as a spare. The coding methods build their result in a second
 * buffer and swap it in with AdoptData, so the old bytes stay intact until the result is known to
 * be good.
 */
#include "corvalib/Net/WNetMessage.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Utils/WCompressRLE.h"
#include "corvalib/Utils/WMemInit.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace
{
// Buffers of messages freed on this thread, kept for the next messages: each message on its
// way (packed, sent, received, read) would otherwise cost a malloc and a free. Only a few small
// buffers are kept.
class SpareBuffers final
{
public:
    // A multiple of kGrain, so rounding a size up cannot take it past the limit that Keep accepts.
    static constexpr int32_t kLargest = 2048;
    static constexpr int32_t kGrain = 64;

    SpareBuffers() = default;
    SpareBuffers(const SpareBuffers&) = delete;
    SpareBuffers& operator=(const SpareBuffers&) = delete;
    ~SpareBuffers()
    {
        mClosed = true;
        for (int i = 0; i < mCount; ++i)
            TrackedFree(mBuffers[i]);
        mCount = 0;
    }

    // A kept buffer of at least `needed` bytes (its size in outCapacity), or null.
    uint8_t* Take(int32_t needed, int32_t& outCapacity)
    {
        // Searches from the newest buffer and takes the first that is large enough, not the best
        // fit.
        for (int i = mCount - 1; i >= 0; --i)
        {
            if (mCapacities[i] >= needed)
            {
                uint8_t* buffer = mBuffers[i];
                outCapacity = mCapacities[i];
                --mCount;
                // The last entry fills the gap, which keeps the array dense. With 3 buffers kept
                // and index 0 taken, entry 2 moves to 0 and the count becomes 2.
                mBuffers[i] = mBuffers[mCount];
                mCapacities[i] = mCapacities[mCount];
                return buffer;
            }
        }
        return nullptr;
    }

    // False when the buffer is not kept; the caller frees it then.
    bool Keep(uint8_t* buffer, int32_t capacity)
    {
        if (mClosed || mCount == kMost || capacity > kLargest)
            return false;
        mBuffers[mCount] = buffer;
        mCapacities[mCount] = capacity;
        ++mCount;
        return true;
    }

private:
    static constexpr int kMost = 8;
    uint8_t* mBuffers[kMost] = {};
    int32_t mCapacities[kMost] = {};
    int mCount = 0;
    bool mClosed = false; // the thread is ending: messages freed after this free their own data
};

// One list per thread needs no lock. A buffer joins the list of the thread that frees it,
// whichever thread allocated it.
thread_local SpareBuffers tSpareBuffers;
} // namespace

void WNetMessage::ReleaseData()
{
    // Capacity 0 marks a buffer that was adopted or is larger than kLargest; it is not offered to
    // the spares.
    if (mCapacity == 0 || !tSpareBuffers.Keep(mData, mCapacity))
        TrackedFree(mData);
    mData = nullptr;
    mLength = 0;
    mCapacity = 0;
}

std::span<const uint8_t> WNetMessage::GetBytes() const
{
    return mData ? std::span<const uint8_t>(mData, static_cast<std::size_t>(mLength)) : std::span<const uint8_t>();
}

bool WNetMessage::SetData(std::span<const uint8_t> bytes)
{
    // The span is exactly the current data, so nothing needs copying. An empty span with a null
    // pointer on an empty message ends here too.
    if (bytes.data() == mData && bytes.size() == static_cast<std::size_t>(mLength))
        return true;
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int32_t>::max()))
    {
        FreeData();
        return false;
    }
    if (bytes.empty())
    {
        FreeData();
        return true;
    }
    const bool fromOwnData = mData != nullptr && bytes.data() >= mData && bytes.data() < mData + mLength;
    if (fromOwnData)
    {
        // A piece of this message's own data: copied out before the buffer is let go.
        auto* copy = static_cast<uint8_t*>(TrackedMalloc(bytes.size()));
        if (!copy)
        {
            FreeData();
            return false;
        }
        std::memcpy(copy, bytes.data(), bytes.size());
        // The adopted copy has capacity 0, so it is later freed rather than kept as a spare.
        AdoptData(copy, static_cast<int32_t>(bytes.size()));
        return true;
    }
    uint8_t* data = ReplaceData(static_cast<int32_t>(bytes.size()));
    if (!data)
        return false;
    std::memcpy(data, bytes.data(), bytes.size());
    return true;
}

void WNetMessage::AdoptData(uint8_t* data, int32_t length)
{
    // When the same pointer comes back only the length changes; freeing first would destroy the
    // buffer being adopted.
    if (data != mData)
    {
        FreeData();
        mData = data;
    }
    // A null buffer forces length 0, so the length cannot promise bytes that do not exist.
    mLength = data ? length : 0;
}

uint8_t* WNetMessage::ReplaceData(int32_t length, int32_t slack)
{
    // Compares against the maximum minus slack because length + slack itself could overflow.
    if (length < 0 || slack < 0 || length > std::numeric_limits<int32_t>::max() - slack)
    {
        FreeData();
        return nullptr;
    }
    const int32_t needed = length + slack;
    // Reuses the buffer in place: one of 128 bytes that holds 100 can take 120 without an
    // allocation. Slack counts towards the room needed but not towards mLength.
    if (mData != nullptr && mCapacity >= needed)
    {
        mLength = length;
        return mData;
    }
    FreeData();
    int32_t capacity = 0;
    uint8_t* data = nullptr;
    if (needed <= SpareBuffers::kLargest)
    {
        data = tSpareBuffers.Take(needed, capacity);
        if (!data)
        {
            // Rounded up, so the buffer suits later messages of about the same size.
            capacity = (std::max(needed, 1) + SpareBuffers::kGrain - 1) / SpareBuffers::kGrain * SpareBuffers::kGrain;
            // For example 100 bytes become 128. A request for 0 still gets 64, so success gives a
            // non-null pointer.
            data = static_cast<uint8_t*>(TrackedMalloc(static_cast<std::size_t>(capacity)));
        }
    }
    else
    {
        // Capacity stays 0 here, so a buffer this large is given back to the allocator on release.
        data = static_cast<uint8_t*>(TrackedMalloc(static_cast<std::size_t>(needed)));
    }
    // The old data is already gone at this point, so a failed allocation leaves the message empty.
    if (!data)
        return nullptr;
    mData = data;
    mLength = length;
    mCapacity = capacity;
    return data;
}

void WNetMessage::CopyFrom(const WNetMessage& other)
{
    if (this == &other)
        return;
    SetData(other.GetBytes());
    mChannel = other.mChannel;
    mSecure = other.mSecure;
}

void WNetMessage::CopyTo(WNetMessage& other) const
{
    other.CopyFrom(*this);
}

bool WNetMessage::Compress()
{
    WASSERT_TEXT(!mCompressed, "!isCompressed");
    if (mCompressed || mLength <= 0)
        return false;

    uint8_t* packed = nullptr;
    // The packed buffer belongs to this method from here on: it is either freed below or adopted.
    const int lenCompressed = CompressBuffer(GetBytes(), packed);
    // For a message of 10 bytes, a packed size of 10 is accepted and 11 is discarded.
    if (!packed || lenCompressed < 0 || lenCompressed > mLength)
    {
        TrackedFree(packed);
        return false;
    }
    WASSERT_TEXT(lenCompressed > 0, "lenCompressed > 0");
    AdoptData(packed, lenCompressed);
    mCompressed = 1;
    return true;
}

bool WNetMessage::Decompress()
{
    WASSERT_TEXT(mCompressed, "isCompressed");
    if (!mCompressed)
        return false;

    uint8_t* unpacked = nullptr;
    // GetBytes is a view of mData, so the result needs its own buffer; mData is released in
    // AdoptData, after decoding has succeeded.
    const int lenDecompressed = DecompressBuffer(GetBytes(), unpacked);
    if (lenDecompressed < 0)
    {
        TrackedFree(unpacked);
        return false;
    }
    WASSERT_TEXT(lenDecompressed != 0, "lenDecompressed");
    AdoptData(unpacked, lenDecompressed);
    mCompressed = 0;
    return true;
}
