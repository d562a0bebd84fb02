// The field blob from the wire: the bounded unpack never reads outside the blob nor writes past
// its limit; where it finds a field, the trusting unpack agrees with it; packing what was read
// and unpacking again gives the same fields.

#include "source/sharedNetwork/DataPacker.h"

#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 0x9000)
        return 0;
    // The first byte picks the destination limit, so short destinations are reached too.
    const int32_t limit = data[0];
    const std::vector<uint8_t> blob(data + 1, data + size);
    const int32_t blobLength = static_cast<int32_t>(blob.size());

    std::vector<std::vector<uint8_t>> fields;
    for (int32_t index = -1; index <= kDataPackerFieldCount + 1; ++index)
    {
        std::vector<uint8_t> dest(static_cast<size_t>(limit));
        const int32_t got = DataPacker_UnpackBounded(blob.data(), blobLength, index, dest.data(), limit);
        if (got < 0)
            continue;
        if (got > limit)
            std::abort();
        std::vector<uint8_t> whole(255);
        const int32_t wholeLength =
            DataPacker_UnpackBounded(blob.data(), blobLength, index, whole.data(), 255);
        std::vector<uint8_t> trusted(255);
        const int32_t max = 255;
        if (DataPacker_Unpack(blob.data(), index, trusted.data(), &max) != wholeLength ||
            std::memcmp(trusted.data(), whole.data(), static_cast<size_t>(wholeLength)) != 0)
            std::abort();
        if (static_cast<int32_t>(fields.size()) < kDataPackerFieldCount)
            fields.emplace_back(whole.begin(), whole.begin() + wholeLength);
    }

    // An empty vector's data() may be null, which would mean an absent field: point present empty
    // fields at a byte of their own.
    static const uint8_t kEmpty = 0;
    DataPackerField packed[kDataPackerFieldCount];
    for (size_t i = 0; i < fields.size(); ++i)
        packed[i] = {fields[i].empty() ? &kEmpty : fields[i].data(), static_cast<int32_t>(fields[i].size())};
    std::vector<uint8_t> out(4 + PACKED_DATA_SIZE);
    if (!DataPacker_Pack(out.data(), packed))
        std::abort();
    const int32_t outLength = DataPacker_GetSize(out.data());
    for (size_t i = 0; i < fields.size(); ++i)
    {
        std::vector<uint8_t> again(255);
        const int32_t got = DataPacker_UnpackBounded(out.data(), outLength, static_cast<int32_t>(i), again.data(), 255);
        if (got != static_cast<int32_t>(fields[i].size()) ||
            (!fields[i].empty() && std::memcmp(again.data(), fields[i].data(), fields[i].size()) != 0))
            std::abort();
    }
    return 0;
}
