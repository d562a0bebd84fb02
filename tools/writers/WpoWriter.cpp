/*
 * Stores group records and points and writes them as a point-list file. Build works out where the
 * points start, allocates the whole file as zeros, then fills in the header, groups and points at
 * computed places. Numbers are split into bytes by shifting, so the result is little-endian on any
 * machine, while group records are copied as raw bytes. The version decides whether orientations
 * are written.
 */
#include "tools/writers/WpoWriter.h"

#include "tools/writers/WriterFiles.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace
{
void PutLE16(std::vector<uint8_t>& out, size_t at, int16_t value)
{
    // Going through the unsigned type keeps the shift free of the sign: -2 becomes 0xFFFE and is
    // stored as FE FF.
    const auto bits = static_cast<uint16_t>(value);
    out[at] = static_cast<uint8_t>(bits & 0xFF);
    out[at + 1] = static_cast<uint8_t>(bits >> 8);
}

void PutLE32(std::vector<uint8_t>& out, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

void PutFloats(std::vector<uint8_t>& out, size_t at, const float* values, int count)
{
    // The bit pattern is kept, not the rounded number: 1.0f is 0x3F800000 and is stored as 00 00
    // 80 3F.
    for (int i = 0; i < count; ++i)
        PutLE32(out, at + 4 * i, std::bit_cast<uint32_t>(values[i]));
}
} // namespace

WpoWriter::WpoWriter(int16_t version)
    : mVersion(version)
{
}

void WpoWriter::AddGroup(const GroupRecord& group)
{
    mGroups.push_back(group);
}

void WpoWriter::AddPoint(const std::string& name, const float position[3], const float angles[3])
{
    WPointListPoint point;
    // One character less than the field leaves room for a closing zero.
    const size_t length = std::min(name.size(), static_cast<size_t>(WPL_STR_LEN - 1));
    std::memcpy(point.name, name.data(), length);
    std::copy(position, position + 3, point.position);
    std::copy(angles, angles + 3, point.angles);
    WQuat::FromEuler(angles[0], angles[1], angles[2], point.orientation);
    mPoints.push_back(point);
}

void WpoWriter::AddPoint(const WPointListPoint& point)
{
    mPoints.push_back(point);
}

void WpoWriter::SetPointPadding(int bytes)
{
    // A negative amount would move the points back over the groups, so it counts as 0.
    mPadding = std::max(bytes, 0);
}

std::vector<uint8_t> WpoWriter::Build() const
{
    const size_t pointSize =
        mVersion == WPL_PRE_QUAT_VERSION ? size_t{kWpoPointSizeV1} : sizeof(WPointListPoint);
    // Without groups and with 12 bytes of padding the points start at 52 + 12 = 64. The header
    // stores this offset, so a reader need not know the padding.
    const size_t pointOffset = sizeof(WPointListHeader) + mGroups.size() * kWpoGroupSize + mPadding;
    std::vector<uint8_t> out(pointOffset + mPoints.size() * pointSize, 0);

    PutLE16(out, kVersionOffset, mVersion);
    PutLE16(out, kNumGroupsOffset, static_cast<int16_t>(mGroups.size()));
    PutLE16(out, kNumPointsOffset, static_cast<int16_t>(mPoints.size()));
    PutLE32(out, kPointOffsetOffset, static_cast<uint32_t>(pointOffset));

    size_t at = sizeof(WPointListHeader);
    for (const GroupRecord& group : mGroups)
    {
        std::copy(group.begin(), group.end(), out.begin() + static_cast<std::ptrdiff_t>(at));
        at += kWpoGroupSize;
    }

    at = pointOffset;
    for (const WPointListPoint& point : mPoints)
    {
        std::memcpy(out.data() + at, point.unused, sizeof(point.unused));
        // The point's fields are placed by fixed offsets: 8 unused bytes, 32 of name, then three
        // float triples at 40, 52 and 64, ending at 76.
        std::memcpy(out.data() + at + 8, point.name, sizeof(point.name));
        PutFloats(out, at + 40, point.position, 3);
        PutFloats(out, at + 52, point.angles, 3);
        PutFloats(out, at + 64, point.size, 3);
        // A version 1 record ends at byte 76, so writing the quaternion there would spill into the
        // next point, or past the buffer after the last.
        if (mVersion != WPL_PRE_QUAT_VERSION)
        {
            // The file wants w first, so the order is spelled out here.
            const float quat[4] = {point.orientation.w, point.orientation.x, point.orientation.y,
                                   point.orientation.z};
            PutFloats(out, at + 76, quat, 4);
        }
        at += pointSize;
    }
    return out;
}

bool WpoWriter::Save(const std::string& path) const
{
    return WriterSaveBytes(path, Build());
}
