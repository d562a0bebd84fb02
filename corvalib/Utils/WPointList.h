#pragma once
// Lists of named points with positions and orientations: read from the art tools' .WPO files
// (effect emitters, animations and building effects place things at them) or built in memory.
//
// .WPO (little-endian): a 52-byte header; numGroups 40-byte group records from offset 52 (carried
// by the format, read by no engine code); numPoints points from pointOffset, 92 bytes each in a
// version 2 file, the first 76 bytes of each (no orientation) in a version 1 file.

#include "corvalib/Utils/WQuat.h"

#include <cstdint>
#include <memory>
#include <vector>

constexpr int16_t WPL_CUR_VERSION = 2;
constexpr int16_t WPL_PRE_QUAT_VERSION = 1;
// Names are shorter than this (terminator included in the field).
constexpr int WPL_STR_LEN = 32;

// The file header as stored (offsets in the comments). A list built in memory has version -1.
struct WPointListHeader
{
    int16_t version = 0;          // 0: WPL_CUR_VERSION or WPL_PRE_QUAT_VERSION
    uint8_t unused0[38] = {};     // 2: not read by the engine
    int16_t numGroups = 0;        // 40: 0 to 9998
    int16_t numPoints = 0;        // 42: 1 to 9998 in a file
    uint8_t unused1[4] = {};      // 44: not read by the engine
    int32_t pointOffset = 0;      // 48: byte offset of the first point from the file's start
};
static_assert(sizeof(WPointListHeader) == 52, ".WPO header is 52 bytes");

constexpr int kWpoGroupSize = 40;

// One point as a version 2 file stores it (offsets in the comments).
struct WPointListPoint
{
    uint8_t unused[8] = {};       // 0: not read by the engine
    char name[WPL_STR_LEN] = {};  // 8: zero-terminated
    float position[3] = {};       // 40: x, y, z
    float angles[3] = {};         // 52: radians about X, Y and Z (the version 1 orientation)
    float size[3] = {};           // 64: not read by the engine
    WQuat orientation;            // 76: w, x, y, z; version 2 files only
};
static_assert(sizeof(WPointListPoint) == 92, ".WPO point is 92 bytes");

// A version 1 point is the first 76 bytes of a version 2 point.
constexpr int kWpoPointSizeV1 = 76;

class WPointList
{
public:
    // Loads a .WPO through the file system; a name without extension gets ".WPO". Names are
    // shorter than 256 characters with it. A version 1 file gets each orientation from its
    // angles (WQuat::FromEuler). Returns null, with a log line, when the file is missing or
    // malformed: a version other than 1 or 2, group or point counts outside 0-9998 and 1-9998,
    // records that run past the end of the file, or a name without its terminator.
    static std::unique_ptr<WPointList> LoadFromFile(const char* name);

    // A list of copies of count points (header version -1, numPoints = count, other fields 0).
    // A count outside 0 to 9998, or null points with a count, gives an empty list (logged).
    static std::unique_ptr<WPointList> CreateFromPoints(const WPointListPoint* points, int count);

    WPointList(const WPointList&) = delete;
    WPointList& operator=(const WPointList&) = delete;
    virtual ~WPointList();

    // 0 <= index < GetNumPoints(); any other index asserts "index < mHeader->numPoints" and
    // answers a point of zeros with an identity orientation.
    const WPointListPoint& GetPoint(int index) const;

    // Index of the first point whose name equals name exactly (case-sensitive), -1 when none.
    int FindPoint(const char* name) const;

    int GetNumPoints() const { return static_cast<int>(mPoints.size()); }
    // As read from the file (a version 1 list still says 1), or as built in memory.
    const WPointListHeader& GetHeader() const { return mHeader; }

private:
    WPointList() = default;

    WPointListHeader mHeader;              // copy of the file's header
    std::vector<WPointListPoint> mPoints;  // mHeader.numPoints points, each with an orientation
};
