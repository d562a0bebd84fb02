/*
 * Turns a .WPO file or an array in memory into a list of named points that is not changed
 * afterwards. Loading completes the file name, reads the whole file into a buffer, checks the
 * header against the buffer's length and only then decodes the points, so the decoding loop needs
 * no bounds checks of its own. Everything kept is copied out before the buffer is released.
 * Lookups by index or name then work on the copied points alone.
 */
#include "corvalib/Utils/WPointList.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Io/WFile.h"
#include "corvalib/Utils/WBytes.h"
#include "corvalib/Utils/WStringUtils.h"

#include <bit>
#include <cstring>
#include <string>

static_assert(std::endian::native == std::endian::little, "records are little-endian");

namespace
{
constexpr int kMaxNameLength = 256; // with the extension and the terminator
constexpr int kMaxCount = 9998;

int16_t ReadLE16(const uint8_t* at)
{
    return static_cast<int16_t>(BytesReadU16(at));
}

float ReadLEFloat(const uint8_t* at)
{
    return std::bit_cast<float>(BytesReadU32(at));
}

void ReadFloats(const uint8_t* at, float* out, int count)
{
    for (int i = 0; i < count; ++i)
        out[i] = ReadLEFloat(at + 4 * i);
}

WPointListHeader ReadHeader(const uint8_t* at)
{
    WPointListHeader header;
    header.version = ReadLE16(at);
    std::memcpy(header.unused0, at + 2, sizeof(header.unused0));
    header.numGroups = ReadLE16(at + 40);
    header.numPoints = ReadLE16(at + 42);
    std::memcpy(header.unused1, at + 44, sizeof(header.unused1));
    header.pointOffset = static_cast<int32_t>(BytesReadU32(at + 48));
    return header;
}

// Reads the first 76 bytes of a point; the orientation is the caller's.
WPointListPoint ReadPointBody(const uint8_t* at)
{
    // The offsets passed here are those of the stored record and stop at byte 76, so the same code
    // serves both versions. The orientation keeps its default until the caller fills it in.
    WPointListPoint point;
    std::memcpy(point.unused, at, sizeof(point.unused));
    std::memcpy(point.name, at + 8, sizeof(point.name));
    ReadFloats(at + 40, point.position, 3);
    ReadFloats(at + 52, point.angles, 3);
    ReadFloats(at + 64, point.size, 3);
    return point;
}

// Checks the header against the file's length; logs and answers false when it does not fit.
bool CheckHeader(const char* fileName, const WPointListHeader& header, int32_t fileLength)
{
    const bool knownVersion =
        header.version == WPL_CUR_VERSION || header.version == WPL_PRE_QUAT_VERSION;
    WASSERT_TEXT(knownVersion, "fileHeader->version == WPL_CUR_VERSION || fileHeader->version == "
                               "WPL_PRE_QUAT_VERSION");
    if (!knownVersion)
    {
        LogMessage("WPointList: '%s' has version %d; only 1 and 2 are read\n", fileName,
                   header.version);
        return false;
    }
    if (header.numGroups < 0 || header.numGroups > kMaxCount)
    {
        LogMessage("WPointList: '%s' has %d groups; 0 to %d are read\n", fileName,
                   header.numGroups, kMaxCount);
        return false;
    }
    if (header.numPoints <= 0 || header.numPoints > kMaxCount)
    {
        LogMessage("WPointList: '%s' has %d points; 1 to %d are read\n", fileName,
                   header.numPoints, kMaxCount);
        return false;
    }
    // The sums are made in 64 bits because pointOffset comes straight from the file and may lie
    // near the 32-bit limit, where adding the records would overflow and could pass the length
    // test.
    const int64_t groupsEnd =
        int64_t{sizeof(WPointListHeader)} + int64_t{header.numGroups} * kWpoGroupSize;
    if (groupsEnd > fileLength)
    {
        LogMessage("WPointList: '%s' is %d bytes, too short for its %d groups\n", fileName,
                   fileLength, header.numGroups);
        return false;
    }
    // The version decides the record size, so it has to be checked before this. Three version 2
    // points at offset 92 end at 92 + 3 · 92 = 368: a file of 368 bytes is accepted, one of 367 is
    // refused.
    const int pointSize =
        header.version == WPL_CUR_VERSION ? int{sizeof(WPointListPoint)} : kWpoPointSizeV1;
    const int64_t pointsEnd = int64_t{header.pointOffset} + int64_t{header.numPoints} * pointSize;
    if (header.pointOffset <= 0 || pointsEnd > fileLength)
    {
        LogMessage("WPointList: '%s' is %d bytes; its %d points at offset %d do not fit\n",
                   fileName, fileLength, header.numPoints, header.pointOffset);
        return false;
    }
    return true;
}

const WPointListPoint& ZeroPoint()
{
    // Static, so the reference handed out by GetPoint stays valid after the call; all out-of-range
    // lookups share this one object.
    static const WPointListPoint zero;
    return zero;
}
} // namespace

std::unique_ptr<WPointList> WPointList::LoadFromFile(const char* name)
{
    if (!name)
        return nullptr;
    std::string fileName = name;
    if (!FindExtension(name))
        fileName += ".WPO";
    // The test comes after the extension is added. A name of 251 characters without one becomes
    // 255 and passes; 252 becomes 256 and is refused.
    if (fileName.size() >= kMaxNameLength)
    {
        LogMessage("WPointList: name '%s' is too long\n", fileName.c_str());
        return nullptr;
    }

    const void* buffer = nullptr;
    int32_t length = 0;
    if (WFile::LoadFile(fileName.c_str(), &buffer, &length) != 0 || !buffer)
    {
        LogMessage("WPointList: could not load '%s'\n", fileName.c_str());
        return nullptr;
    }

    // The constructor is private, so std::make_unique cannot be used here.
    std::unique_ptr<WPointList> list(new WPointList);
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    // ReadHeader reads 52 bytes without looking at the length, so a shorter buffer must be turned
    // away first.
    bool accepted = length >= int32_t{sizeof(WPointListHeader)};
    if (!accepted)
        LogMessage("WPointList: '%s' is %d bytes, shorter than its header\n", fileName.c_str(),
                   length);
    else
    {
        list->mHeader = ReadHeader(bytes);
        accepted = CheckHeader(fileName.c_str(), list->mHeader, length);
    }

    if (accepted)
    {
        const WPointListHeader& header = list->mHeader;
        const bool withOrientation = header.version == WPL_CUR_VERSION;
        const int pointSize = withOrientation ? int{sizeof(WPointListPoint)} : kWpoPointSizeV1;
        list->mPoints.reserve(header.numPoints);
        for (int i = 0; i < header.numPoints && accepted; ++i)
        {
            // The stride follows the version. In a version 1 file with pointOffset 100, point 2
            // starts at 100 + 2 · 76 = 252.
            const uint8_t* at = bytes + header.pointOffset + static_cast<int64_t>(i) * pointSize;
            WPointListPoint point = ReadPointBody(at);
            if (withOrientation)
            {
                float quat[4];
                ReadFloats(at + 76, quat, 4);
                point.orientation = WQuat{quat[0], quat[1], quat[2], quat[3]};
            }
            else
            {
                WQuat::FromEuler(point.angles[0], point.angles[1], point.angles[2],
                                 point.orientation);
            }
            // Callers compare and print names as C strings.
            if (std::memchr(point.name, '\0', sizeof(point.name)) == nullptr)
            {
                WASSERT_TEXT(false, "strlen(mPoints[mHeader->numPoints-1].name) < WPL_STR_LEN");
                LogMessage("WPointList: '%s' point %d has no name terminator\n",
                           fileName.c_str(), i);
                accepted = false;
            }
            list->mPoints.push_back(point);
        }
    }

    // Accepted and refused files both come through here, so the buffer is released exactly once. A
    // refused list, perhaps with some points already in it, is destroyed by its unique_ptr on
    // return.
    WFile::FreeFile(buffer);
    if (!accepted)
        return nullptr;
    return list;
}

std::unique_ptr<WPointList> WPointList::CreateFromPoints(const WPointListPoint* points, int count)
{
    std::unique_ptr<WPointList> list(new WPointList);
    list->mHeader.version = -1;
    // Bad arguments give a list with no points rather than null, unlike LoadFromFile, so callers
    // can use the result without a null test.
    if (count < 0 || count > kMaxCount || (count > 0 && !points))
    {
        LogMessage("WPointList: cannot make a list of %d points\n", count);
        return list;
    }
    list->mHeader.numPoints = static_cast<int16_t>(count);
    list->mPoints.assign(points, points + count);
    // Names are read as C strings later; a full field loses its last character.
    for (WPointListPoint& point : list->mPoints)
        point.name[WPL_STR_LEN - 1] = '\0';
    return list;
}

WPointList::~WPointList() = default;

const WPointListPoint& WPointList::GetPoint(int index) const
{
    // The returned reference points into the list's own storage and is good only while the list
    // lives.
    const bool inRange = index >= 0 && index < GetNumPoints();
    WASSERT_TEXT(inRange, "index < mHeader->numPoints");
    if (!inRange)
        return ZeroPoint();
    return mPoints[index];
}

int WPointList::FindPoint(const char* name) const
{
    // Stored names have at most 31 characters before the terminator, so a longer name cannot match
    // and the search is skipped. Among duplicates the lowest index wins.
    if (!name || std::strlen(name) >= static_cast<size_t>(WPL_STR_LEN))
        return -1;
    for (int i = 0; i < GetNumPoints(); ++i)
    {
        if (std::strncmp(mPoints[i].name, name, WPL_STR_LEN) == 0)
            return i;
    }
    return -1;
}
