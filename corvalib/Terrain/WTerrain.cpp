/*
 * Keeps a square grid of byte heights with flags, normals and drawable vertices, and answers
 * height, normal and line queries on it. Heights are the source: ComputeNormals derives normals
 * from them, and BuildVertices or RefreshVertexHeights then copies both into the vertices, so that
 * order matters after any change. The stream carries heights, flags and scalars but none of the
 * derived data. Separately, LoadFile and SetData hold one raw image in mData, which Unload
 * releases; the grid is not filled from it here.
 */
#include "corvalib/Terrain/WTerrain.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Io/WFile.h"
#include "corvalib/Utils/WDataStream.h"
#include "corvalib/Utils/WIntersect.h"
#include "corvalib/Utils/WMemInit.h"
#include "corvalib/Utils/WStringUtils.h"
#include "corvalib/Utils/WVectorMath.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>

// Null at start; constructing a WTerrain does not set it.
WTerrain* gTerrain = nullptr;

namespace
{
// GetHeight works on cells of this size whatever the grid spacing holds.
constexpr float kHeightCellScale = 0.001f;
// Index of the last point on a side, and equally the number of cells on a side.
constexpr int kLastPoint = ROAMSIZE - 1;
// Heights and flags at one byte a point, then two four-byte values and one two-byte value. It must
// follow any change to WriteToStream.
constexpr uint32_t kStreamSize = 2 * kTerrainPointCount + 4 + 4 + 2;

// Whether p lies on triangle abc seen from above (edges included, with a little slack for the
// rounding of the plane crossing).
bool OnTriangleXY(const float* p, const float* a, const float* b, const float* c)
{
    // Twice the signed area of the triangle seen from above. Near zero means it is collapsed or
    // stands upright, and the divisions below would fail.
    const float d = (b[1] - c[1]) * (a[0] - c[0]) + (c[0] - b[0]) * (a[1] - c[1]);
    if (std::fabs(d) < 1e-12f)
        return false;
    // u and v are the weights of a and b, and c has the rest. For a (0,0), b (1,0), c (1,1) and p
    // (0.5,0.25), d is 1, u is 0.5 and v is 0.25, so p is inside. Dividing by the signed d makes
    // the winding irrelevant.
    const float u = ((b[1] - c[1]) * (p[0] - c[0]) + (c[0] - b[0]) * (p[1] - c[1])) / d;
    const float v = ((c[1] - a[1]) * (p[0] - c[0]) + (a[0] - c[0]) * (p[1] - c[1])) / d;
    constexpr float kSlack = 1e-4f;
    return u >= -kSlack && v >= -kSlack && u + v <= 1.0f + kSlack;
}
} // namespace

// A new terrain is level at height 0, but all its vertices lie at the origin until BuildVertices
// runs.
WTerrain::WTerrain()
{
    std::memset(mHeights, kTerrainZeroHeight, sizeof(mHeights));
    std::memset(mNormals, 0, sizeof(mNormals));
    std::memset(mFlags, 0, sizeof(mFlags));
    std::memset(mVertices, 0, sizeof(mVertices));
}

WTerrain::~WTerrain()
{
    Unload();
}

void WTerrain::WriteToStream(WDataStream& stream) const
{
    stream.WriteBytes(mHeights, sizeof(mHeights));
    stream.WriteBytes(mFlags, sizeof(mFlags));
    stream.WriteBytes(&mHeightScale, sizeof(mHeightScale));
    stream.WriteBytes(&mGridSpacing, sizeof(mGridSpacing));
    stream.WriteBytes(&mStreamValue, sizeof(mStreamValue));
}

// Normals and vertices keep their former values. Call ComputeNormals and then BuildVertices to
// bring them in line with what was read.
bool WTerrain::ReadFromStream(WDataStream& stream)
{
    // Checked whole first, so a short stream leaves the terrain as it was.
    if (stream.GetRemaining() < kStreamSize)
    {
        LogMessage("WTerrain: stream too short (%u of %u bytes)\n", stream.GetRemaining(), kStreamSize);
        return false;
    }
    stream.ReadBytes(mHeights, sizeof(mHeights));
    stream.ReadBytes(mFlags, sizeof(mFlags));
    stream.ReadBytes(&mHeightScale, sizeof(mHeightScale));
    stream.ReadBytes(&mGridSpacing, sizeof(mGridSpacing));
    stream.ReadBytes(&mStreamValue, sizeof(mStreamValue));
    return true;
}

void WTerrain::Unload()
{
    if (!mData)
        return;
    // The image goes back the way it came: file images through WFile, those given to SetData
    // directly through the tracked allocator. A second call finds mData null and does nothing.
    if (mDataFromFile)
        WFile::FreeFile(mData);
    else
        TrackedFree(const_cast<void*>(mData));
    mData = nullptr;
    mDataFromFile = false;
}

// Loads the file and offers the image to take. Returning true makes the receiver the owner; on
// false the image is freed here. The extension is added only to a name that has none.
bool TerrainLoadFile(const char* fileName, const char* extension, float inPlaceFlag,
                     const std::function<bool(const void* image, int32_t length, bool inPlace)>& take)
{
    if (!fileName)
        return false;
    std::string name = fileName;
    if (!FindExtension(name.c_str()))
        name += extension;

    const void* image = nullptr;
    int32_t length = 0;
    // Exactly 1.0 selects LoadFile; any other value selects LoadFileCopy.
    const bool inPlace = inPlaceFlag == 1.0f;
    int result = 0;
    if (inPlace)
    {
        result = WFile::LoadFile(name.c_str(), &image, &length);
    }
    else
    {
        void* copy = nullptr;
        result = WFile::LoadFileCopy(name.c_str(), &copy, &length);
        image = copy;
    }
    if (result != 0 || !image)
        return false;

    std::string previousPath;
    // The current path follows the file only while take runs, and is put back whether or not take
    // accepts the image.
    WFile::SetCurrentPathFromFile(name.c_str(), &previousPath);
    const bool taken = take(image, length, inPlace);
    WFile::SetCurrentPath(previousPath.c_str());
    if (!taken)
        WFile::FreeFile(image);
    return taken;
}

bool WTerrain::LoadFile(const char* fileName, float inPlaceFlag)
{
    return TerrainLoadFile(fileName, ".trn", inPlaceFlag, [this](const void* image, int32_t, bool) {
        // Read before SetData, because afterwards mData is set in either case. To replace an
        // image, call Unload first.
        const bool wasEmpty = mData == nullptr;
        SetData(const_cast<void*>(image));
        // When data was held already SetData kept it: this image goes back.
        if (!wasEmpty)
            return false;
        // Must come after SetData, which clears the flag; Unload relies on it to choose the right
        // release.
        mDataFromFile = true;
        return true;
    });
}

// Takes ownership without copying. An image passed here directly must come from the tracked
// allocator, since Unload frees it that way.
void WTerrain::SetData(void* image)
{
    WASSERT_TEXT(mData == nullptr, "mData == NULL");
    if (mData)
        return;
    mData = image;
    mDataFromFile = false;
}

// Tests two triangles per cell, split along the p00 to p11 diagonal, using the built vertices. It
// returns the first hit in scan order, rows of j outermost, which need not be the one nearest a.
// Without a hit outPoint is untouched.
bool WTerrain::Intersect(const float* a, const float* b, float* outPoint) const
{
    if (!a || !b)
        return false;
    float hit[3];
    for (int j = 0; j < kLastPoint; ++j)
    {
        for (int i = 0; i < kLastPoint; ++i)
        {
            const float* p00 = mVertices[Index(i, j)].mPosition;
            const float* p10 = mVertices[Index(i + 1, j)].mPosition;
            const float* p11 = mVertices[Index(i + 1, j + 1)].mPosition;
            const float* p01 = mVertices[Index(i, j + 1)].mPosition;
            // The plane test alone would report the plane of whichever triangle comes first.
            if (LineTriangleIntersect(a, b, p00, p10, p11, hit) && OnTriangleXY(hit, p00, p10, p11))
            {
                if (outPoint)
                    std::copy(hit, hit + 3, outPoint);
                return true;
            }
            if (LineTriangleIntersect(a, b, p00, p01, p11, hit) && OnTriangleXY(hit, p00, p01, p11))
            {
                if (outPoint)
                    std::copy(hit, hit + 3, outPoint);
                return true;
            }
        }
    }
    return false;
}

void WTerrain::SetVertexColour(int i, int j, uint32_t colour)
{
    if (!IsPoint(i, j))
        return;
    uint8_t* bytes = mVertices[Index(i, j)].mColour;
    // The low byte goes last: 0x11223344 is stored as 33, 22, 11, 44 in hexadecimal. BuildVertices
    // later resets the first three bytes to 255.
    bytes[0] = static_cast<uint8_t>(colour >> 8);
    bytes[1] = static_cast<uint8_t>(colour >> 16);
    bytes[2] = static_cast<uint8_t>(colour >> 24);
    bytes[3] = static_cast<uint8_t>(colour);
}

void WTerrain::SetVertexUV(int i, int j, float u, float v)
{
    if (!IsPoint(i, j))
        return;
    mVertices[Index(i, j)].mU = u;
    mVertices[Index(i, j)].mV = v;
}

const WTerrainVertex* WTerrain::GetVertices() const
{
    return mVertexList;
}

int WTerrain::GetVertexCount() const
{
    return mVertexListCount;
}

void WTerrain::GetBounds(float* outMin, float* outMax) const
{
    WASSERT_TEXT(mData != nullptr, "mData != NULL");
    if (!outMin || !outMax)
        return;
    for (int k = 0; k < 3; ++k)
    {
        // Starts inverted, so a terrain without a vertex list returns a minimum above its maximum.
        outMin[k] = 9999.0f;
        outMax[k] = -9999.0f;
    }
    for (int n = 0; mVertexList && n < mVertexListCount; ++n)
    {
        for (int k = 0; k < 3; ++k)
        {
            outMin[k] = std::min(outMin[k], mVertexList[n].mPosition[k]);
            outMax[k] = std::max(outMax[k], mVertexList[n].mPosition[k]);
        }
    }
}

void WTerrain::FarthestVertex(float* outPoint, const float* from) const
{
    WASSERT_TEXT(mData != nullptr, "mData != NULL");
    if (!outPoint)
        return;
    const float origin[3] = {0.0f, 0.0f, 0.0f};
    const float* centre = from ? from : origin;
    outPoint[0] = outPoint[1] = outPoint[2] = 0.0f;
    // Below any squared distance, so the first vertex is taken even when it lies on the centre.
    // Squares keep the order without a root, and ties keep the earlier vertex.
    float best = -1.0f;
    for (int n = 0; mVertexList && n < mVertexListCount; ++n)
    {
        const float* p = mVertexList[n].mPosition;
        const float dx = p[0] - centre[0];
        const float dy = p[1] - centre[1];
        const float dz = p[2] - centre[2];
        const float distance = dx * dx + dy * dy + dz * dz;
        if (distance > best)
        {
            best = distance;
            std::copy(p, p + 3, outPoint);
        }
    }
}

void WTerrain::Flatten(uint8_t height)
{
    std::memset(mHeights, height, sizeof(mHeights));
    // Normals come first because BuildVertices copies them into the vertices.
    ComputeNormals();
    BuildVertices();
}

void WTerrain::FillFlags(uint8_t value)
{
    std::memset(mFlags, value, sizeof(mFlags));
}

void WTerrain::SetFlagRect(uint32_t packedCorner, uint32_t packedSize, uint8_t value)
{
    // The low half is i and the high half j, each signed. Corner 0x0002FFFF is i -1, j 2; with
    // size 0x00030004 (4 by 3) it sets i 0 to 2 and j 2 to 4 on a grid that large.
    const int cornerI = static_cast<int16_t>(packedCorner & 0xFFFF);
    const int cornerJ = static_cast<int16_t>(packedCorner >> 16);
    const int sizeI = static_cast<int16_t>(packedSize & 0xFFFF);
    const int sizeJ = static_cast<int16_t>(packedSize >> 16);
    const int firstI = std::max(cornerI, 0);
    const int firstJ = std::max(cornerJ, 0);
    // The end is taken from the unclipped corner, so a part cut off at the low edge shrinks the
    // rectangle instead of shifting it.
    const int endI = std::min(cornerI + sizeI, ROAMSIZE);
    const int endJ = std::min(cornerJ + sizeJ, ROAMSIZE);
    for (int i = firstI; i < endI; ++i)
        for (int j = firstJ; j < endJ; ++j)
            mFlags[Index(i, j)] = value;
}

uint8_t WTerrain::GetFlag(int i, int j) const
{
    return IsPoint(i, j) ? mFlags[Index(i, j)] : 0;
}

void WTerrain::SetHeight(int i, int j, uint8_t height)
{
    SetHeights(i, j, j, &height);
}

// Updates the height bytes and the vertices' z but no normals. After a batch of edits,
// ComputeNormals and then RefreshVertexHeights bring those up to date.
void WTerrain::SetHeights(int i, int firstJ, int lastJ, const uint8_t* heights)
{
    if (i < 0 || i >= ROAMSIZE)
        return;
    const int from = std::max(firstJ, 0);
    const int to = std::min(lastJ, ROAMSIZE - 1);
    const float scale = mHeightScale;
    for (int j = from; j <= to; ++j)
    {
        // The first value belongs to firstJ even when that is off the grid: with firstJ -2, point
        // 0 takes heights[2].
        const uint8_t height = heights[j - firstJ];
        mHeights[Index(i, j)] = height;
        mVertices[Index(i, j)].mPosition[2] = (static_cast<float>(height) - kTerrainZeroHeight) * scale;
    }
}

uint8_t WTerrain::GetHeightByte(int i, int j) const
{
    return IsPoint(i, j) ? mHeights[Index(i, j)] : kTerrainZeroHeight;
}

// Written to both the grid and the vertex so that they agree. The vector is stored as given, and
// the next ComputeNormals replaces the grid's copy.
void WTerrain::SetNormal(int i, int j, const float* normal)
{
    if (!IsPoint(i, j) || !normal)
        return;
    std::copy(normal, normal + 3, mNormals[Index(i, j)]);
    std::copy(normal, normal + 3, mVertices[Index(i, j)].mNormal);
}

const float* WTerrain::GetPointNormal(int i, int j) const
{
    static const float kUp[3] = {0.0f, 0.0f, 1.0f};
    return IsPoint(i, j) ? mNormals[Index(i, j)] : kUp;
}

const WTerrainVertex* WTerrain::GetVertex(int i, int j) const
{
    return IsPoint(i, j) ? &mVertices[Index(i, j)] : nullptr;
}

void WTerrain::ComputeNormals()
{
    for (int i = 0; i < ROAMSIZE; ++i)
    {
        // One-sided differences at the edges still span two cells.
        const int left = i == 0 ? 0 : (i == kLastPoint ? kLastPoint - 2 : i - 1);
        const int right = i == 0 ? 2 : (i == kLastPoint ? kLastPoint : i + 1);
        for (int j = 0; j < ROAMSIZE; ++j)
        {
            const int down = j == 0 ? 0 : (j == kLastPoint ? kLastPoint - 2 : j - 1);
            const int up = j == 0 ? 2 : (j == kLastPoint ? kLastPoint : j + 1);
            float* normal = mNormals[Index(i, j)];
            // A rise towards larger i tilts the normal towards negative x. The zero height cancels
            // out in the difference, so it is not subtracted.
            normal[0] = -(HeightAt(right, j) - HeightAt(left, j)) * mHeightScale;
            normal[1] = -(HeightAt(i, up) - HeightAt(i, down)) * mHeightScale;
            normal[2] = mGridSpacing;
            Vec3Normalize(normal);
        }
    }
}

// Rebuilds position, normal and the first three colour bytes, with i along x and j along y. The
// fourth colour byte and the texture coordinates are left alone.
void WTerrain::BuildVertices()
{
    for (int i = 0; i < ROAMSIZE; ++i)
    {
        for (int j = 0; j < ROAMSIZE; ++j)
        {
            WTerrainVertex& vertex = mVertices[Index(i, j)];
            vertex.mPosition[0] = static_cast<float>(i) * mGridSpacing;
            vertex.mPosition[1] = static_cast<float>(j) * mGridSpacing;
            vertex.mPosition[2] = (HeightAt(i, j) - kTerrainZeroHeight) * mHeightScale;
            vertex.mColour[0] = vertex.mColour[1] = vertex.mColour[2] = 255;
            std::copy(mNormals[Index(i, j)], mNormals[Index(i, j)] + 3, vertex.mNormal);
        }
    }
}

// Lighter than BuildVertices: x, y, colours and texture coordinates survive. One index serves all
// three arrays because they share the same point order.
void WTerrain::RefreshVertexHeights()
{
    for (int n = 0; n < kTerrainPointCount; ++n)
    {
        mVertices[n].mPosition[2] = (static_cast<float>(mHeights[n]) - kTerrainZeroHeight) * mHeightScale;
        std::copy(mNormals[n], mNormals[n] + 3, mVertices[n].mNormal);
    }
}

float WTerrain::GetHeight(float x, float y) const
{
    const float gx = x * kHeightCellScale;
    const float gy = y * kHeightCellScale;
    // Checked as floats so that no value outside int range (or NaN) is ever converted.
    if (!(gx > -1.0f && gx < static_cast<float>(kLastPoint) && gy > -1.0f && gy < static_cast<float>(kLastPoint)))
        return 0.0f;
    // Conversion cuts towards zero, so x = -500 gives cell 0 with fraction -0.5 and extends the
    // first cell's slope outwards. The strict upper limit keeps i + 1 on the grid.
    const int i = static_cast<int>(gx);
    const int j = static_cast<int>(gy);
    const float fx = gx - static_cast<float>(i);
    const float fy = gy - static_cast<float>(j);
    const float h00 = HeightAt(i, j);
    const float h10 = HeightAt(i + 1, j);
    const float h01 = HeightAt(i, j + 1);
    const float h11 = HeightAt(i + 1, j + 1);
    float h = 0.0f;
    // The diagonal alternates like a chessboard: odd cells split from h10 to h01, even ones from
    // h00 to h11. Each half is the plane through its three corners. In an odd cell with h00 130,
    // h10 134, h01 138, fx 0.25 and fy 0.5, the first half gives 130 + 1 + 4 = 135.
    if ((i + j) % 2 != 0)
    {
        if (fx + fy < 1.0f)
            h = h00 + (h10 - h00) * fx + (h01 - h00) * fy;
        else
            h = h11 + (h01 - h11) * (1.0f - fx) + (h10 - h11) * (1.0f - fy);
    }
    else
    {
        if (fy < fx)
            h = h10 + (h00 - h10) * (1.0f - fx) + (h11 - h10) * fy;
        else
            h = h01 + (h11 - h01) * fx + (h00 - h01) * (1.0f - fy);
    }
    return (h - kTerrainZeroHeight) * mHeightScale;
}

const float* WTerrain::GetNormal(float x, float y) const
{
    // One buffer serves all calls, so copy the result before asking again. It starts as straight
    // up, the answer for points off the grid or a spacing that is not positive.
    static float sResult[3];
    sResult[0] = 0.0f;
    sResult[1] = 0.0f;
    sResult[2] = 1.0f;
    if (!(mGridSpacing > 0.0f))
        return sResult;
    const float gx = x / mGridSpacing;
    const float gy = y / mGridSpacing;
    if (!(gx > -1.0f && gx < static_cast<float>(ROAMSIZE) && gy > -1.0f && gy < static_cast<float>(ROAMSIZE)))
        return sResult;
    const int i = static_cast<int>(gx);
    const int j = static_cast<int>(gy);
    const float fx = gx - static_cast<float>(i);
    const float fy = gy - static_cast<float>(j);
    // Positions up to one cell past the last point are accepted; clamping the neighbour holds the
    // edge normal there.
    const int i1 = std::min(i + 1, kLastPoint);
    const int j1 = std::min(j + 1, kLastPoint);
    const float* n00 = mNormals[Index(i, j)];
    const float* n10 = mNormals[Index(i1, j)];
    const float* n01 = mNormals[Index(i, j1)];
    const float* n11 = mNormals[Index(i1, j1)];
    for (int k = 0; k < 3; ++k)
    {
        // Blends the four corner normals along x and then y. The result is not normalised again,
        // so it can be shorter than 1 where they differ.
        const float bottom = n00[k] + (n10[k] - n00[k]) * fx;
        const float top = n01[k] + (n11[k] - n01[k]) * fx;
        sResult[k] = bottom + (top - bottom) * fy;
    }
    return sResult;
}
