#include "corvalib/Net/WNetMessage.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Utils/WCompressRLE.h"
#include "corvalib/Utils/WMemInit.h"

#include <cstring>
#include <limits>
#include <utility>

WNetMessage::~WNetMessage()
{
    FreeData();
}

WNetMessage::WNetMessage(WNetMessage&& other) noexcept
    : mLength(std::exchange(other.mLength, 0))
    , mChannel(std::exchange(other.mChannel, 0))
    , mSecure(std::exchange(other.mSecure, uint8_t{0}))
    , mCompressed(std::exchange(other.mCompressed, uint8_t{0}))
    , mData(std::exchange(other.mData, nullptr))
{
}

WNetMessage& WNetMessage::operator=(WNetMessage&& other) noexcept
{
    if (this != &other)
    {
        FreeData();
        mLength = std::exchange(other.mLength, 0);
        mChannel = std::exchange(other.mChannel, 0);
        mSecure = std::exchange(other.mSecure, uint8_t{0});
        mCompressed = std::exchange(other.mCompressed, uint8_t{0});
        mData = std::exchange(other.mData, nullptr);
    }
    return *this;
}

void WNetMessage::FreeData()
{
    TrackedFree(mData);
    mData = nullptr;
    mLength = 0;
}

void WNetMessage::Clear()
{
    FreeData();
    mChannel = 0;
    mSecure = 0;
    mCompressed = 0;
}

std::span<const uint8_t> WNetMessage::GetBytes() const
{
    return mData ? std::span<const uint8_t>(mData, static_cast<std::size_t>(mLength)) : std::span<const uint8_t>();
}

bool WNetMessage::SetData(std::span<const uint8_t> bytes)
{
    if (bytes.data() == mData && bytes.size() == static_cast<std::size_t>(mLength))
        return true;
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int32_t>::max()))
    {
        FreeData();
        return false;
    }
    uint8_t* copy = nullptr;
    if (!bytes.empty())
    {
        copy = static_cast<uint8_t*>(TrackedMalloc(bytes.size()));
        if (!copy)
        {
            FreeData();
            return false;
        }
        std::memcpy(copy, bytes.data(), bytes.size());
    }
    AdoptData(copy, static_cast<int32_t>(bytes.size()));
    return true;
}

void WNetMessage::AdoptData(uint8_t* data, int32_t length)
{
    if (data != mData)
        TrackedFree(mData);
    mData = data;
    mLength = data ? length : 0;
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
    const int lenCompressed = CompressBuffer(GetBytes(), packed);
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
