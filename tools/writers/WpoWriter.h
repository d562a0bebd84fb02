#pragma once
// Writes .WPO point-list files as the art tools do: the 52-byte header, the group records, then
// the points (92 bytes each in version 2, their first 76 bytes in version 1), little-endian.
// Shared by the tests (fixtures) and the sample-data builder.

#include "corvalib/Utils/WPointList.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class WpoWriter
{
public:
    using GroupRecord = std::array<uint8_t, kWpoGroupSize>;

    explicit WpoWriter(int16_t version = WPL_CUR_VERSION);

    void AddGroup(const GroupRecord& group);
    // Name (cut to 31 characters), position and Euler angles in radians; the orientation is
    // WQuat::FromEuler of the angles, as the tools store it.
    void AddPoint(const std::string& name, const float position[3], const float angles[3]);
    // The point as it is (version 1 files leave out its orientation).
    void AddPoint(const WPointListPoint& point);
    // Zero bytes between the groups and the first point (the tools may align the points).
    void SetPointPadding(int bytes);

    // The whole file.
    std::vector<uint8_t> Build() const;
    // Writes Build() to a file; false when it cannot be written.
    bool Save(const std::string& path) const;

    // Header field offsets, for fixtures that damage a file on purpose.
    static constexpr int kVersionOffset = 0;
    static constexpr int kNumGroupsOffset = 40;
    static constexpr int kNumPointsOffset = 42;
    static constexpr int kPointOffsetOffset = 48;

private:
    int16_t mVersion;                       // WPL_CUR_VERSION or WPL_PRE_QUAT_VERSION
    std::vector<GroupRecord> mGroups;
    std::vector<WPointListPoint> mPoints;
    int mPadding = 0;                       // bytes between the groups and the points
};
