#pragma once
// Reads the fields of one received message body in order, never past its end. The first read that
// would run past the body fails, and so does every read after it (IsOk stays false), so a
// handler reads all its fields and checks once before it changes anything.
#include "corvalib/Utils/WBytes.h"

#include <cstdint>
#include <algorithm>
#include <string>
#include <string_view>

class NetPacketReader
{
public:
    NetPacketReader(const uint8_t* body, int32_t length, int32_t at = 0)
        : mBody(body), mLength(length < 0 ? 0 : length), mAt(at)
    {
        mOk = body != nullptr && at >= 0 && at <= mLength;
    }

    bool IsOk() const { return mOk; }
    int32_t GetOffset() const { return mAt; }
    int32_t GetRemaining() const { return mOk ? mLength - mAt : 0; }
    const uint8_t* GetCursor() const { return mOk ? mBody + mAt : nullptr; }

    // True when `bytes` more lie inside the body (without reading them).
    bool Has(int64_t bytes) const { return mOk && bytes >= 0 && bytes <= mLength - mAt; }
    bool Skip(int64_t bytes)
    {
        if (!Has(bytes))
            return Fail();
        mAt += static_cast<int32_t>(bytes);
        return true;
    }
    uint8_t ReadU8()
    {
        if (!Has(1))
            return Fail(), 0;
        return mBody[mAt++];
    }
    uint16_t ReadU16()
    {
        if (!Has(2))
            return Fail(), 0;
        const uint16_t value = BytesReadU16(mBody + mAt);
        mAt += 2;
        return value;
    }
    uint32_t ReadU32()
    {
        if (!Has(4))
            return Fail(), 0;
        const uint32_t value = BytesReadU32(mBody + mAt);
        mAt += 4;
        return value;
    }
    int32_t ReadS32() { return static_cast<int32_t>(ReadU32()); }
    // The pointer to `bytes` bytes at the cursor, which moves past them; null when they do not fit.
    const uint8_t* ReadBytes(int64_t bytes)
    {
        if (!Has(bytes))
            return Fail(), nullptr;
        const uint8_t* const at = mBody + mAt;
        mAt += static_cast<int32_t>(bytes);
        return at;
    }
    // A NUL-terminated text at the cursor; the cursor moves past its NUL. Fails when the body
    // ends before the NUL. At most `keep` bytes are kept (the caller cuts on a character boundary).
    bool ReadTerminated(std::string& out, size_t keep)
    {
        if (!mOk)
            return false;
        int32_t end = mAt;
        while (end < mLength && mBody[end] != 0)
            ++end;
        if (end >= mLength)
            return Fail();
        const size_t size = static_cast<size_t>(end - mAt);
        out.assign(reinterpret_cast<const char*>(mBody + mAt), size < keep ? size : keep);
        mAt = end + 1;
        return true;
    }

    // The text from the cursor up to its NUL, or to the end of the body when it has none.
    std::string_view PeekTextToEnd() const
    {
        if (!mOk)
            return {};
        const std::string_view rest(reinterpret_cast<const char*>(mBody + mAt), static_cast<size_t>(mLength - mAt));
        return rest.substr(0, std::min(rest.find('\0'), rest.size()));
    }

private:
    bool Fail()
    {
        mOk = false;
        return false;
    }

    const uint8_t* mBody;
    int32_t mLength;
    int32_t mAt;
    bool mOk;
};
