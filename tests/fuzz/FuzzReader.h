#pragma once
// Raw values off a fuzz input for the targets that run a list of operations.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

// Reads values off the input; past its end every value is 0.
class FuzzReader
{
public:
    FuzzReader(const uint8_t* data, size_t size) : mData(data), mSize(size) {}
    bool AtEnd() const { return mAt >= mSize; }
    template <typename T>
    T Take()
    {
        T value{};
        const size_t n = mAt < mSize ? std::min(sizeof value, mSize - mAt) : 0;
        if (n > 0)
            std::memcpy(&value, mData + mAt, n);
        mAt += sizeof value;
        return value;
    }
    // `count` floats, as raw as the rest.
    std::vector<float> Floats(int count)
    {
        std::vector<float> values(static_cast<size_t>(count));
        for (float& value : values)
            value = Take<float>();
        return values;
    }

private:
    const uint8_t* mData;
    size_t mSize;
    size_t mAt = 0;
};
