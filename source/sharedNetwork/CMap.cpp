/*
 * Keeps the map's cell grid, fills it from map files and answers questions about it: heights,
 * slopes, passability and where a building may stand. A file is read whole and parsed into a
 * Placement before its cells, buildings, areas and doodads are copied in at an offset, so a bad
 * file is refused before its contents reach the grid. Two grids share the load: mCells is the one
 * the setters and passability change, while mBaseCells keeps what loading put there.
 * BuildPassability works out the blocked bits from height and slope, so it belongs after loading
 * and before ApplyDoodadBlocking, whose ground bits it would otherwise recompute. Placement tests
 * then read building numbers and blocked bits together.
 */
#include "source/sharedNetwork/CMap.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WRenderState.h"
#include "corvalib/Io/WFile.h"
#include "corvalib/Terrain/WTerrain.h"
#include "corvalib/Utils/WBytes.h"
#include "corvalib/Utils/WStringUtils.h"
#include "corvalib/Utils/WVectorMath.h"
#include "source/sharedNetwork/CBuildingManager.h"
#include "source/sharedNetwork/CMapTerrainLink.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

CMap* gMap = nullptr;

namespace
{
// A current-layout cell is one height byte and then the texture weights; an old one has a building
// byte and a flag byte between the two.
constexpr int kM2bCellBytes = 1 + kMapTextureCount;
constexpr int kOldCellBytes = 3 + kMapTextureCount;
// Sides in a current-layout file include a margin of kFileMargin cells at both ends, so a smaller
// side would leave a negative playable width.
constexpr int kMinM2bSide = 2 * CMap::kFileMargin;
// One row and column stay spare, because SealEdges writes at index mSizeX and mSizeY, one past the
// used cells.
constexpr int kMaxUsedSide = MAX_MAP_SIZE - 1;
constexpr float kNormalSlopeScale = 0.075f;
// A tenth of a cell per step; with the travel limit below, a ray is followed for at most 5000
// steps.
constexpr float kGroundStep = 100.0f;
constexpr float kGroundMaxTravel = 500000.0f;
constexpr const char* kSizeAssertion = "sizeX + margin2 < MAX_MAP_SIZE && sizeY + margin2 < MAX_MAP_SIZE";

// Quadrant offsets of InsertMap, in cells.
constexpr int kQuadrantOffsets[4][2] = {{0, 40}, {40, 40}, {40, 0}, {0, 0}};

// The ring around a cell, in the order placement walks it.
constexpr int kRing[8][2] = {{-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}};

// Reads the file's little-endian fields in order, refusing anything past its end.
class MapFileReader
{
public:
    explicit MapFileReader(std::span<const uint8_t> bytes) : mBytes(bytes) {}

    // Subtracting from the size cannot wrap, since mAt never passes the end, whereas mAt + count
    // could overflow for a huge count.
    bool Has(size_t count) const { return count <= mBytes.size() - mAt; }
    // Returns null and leaves the position alone when the bytes run out; otherwise the pointer
    // goes into the caller's buffer and lives as long as that does.
    const uint8_t* Take(size_t count)
    {
        if (!Has(count))
            return nullptr;
        const uint8_t* at = mBytes.data() + mAt;
        mAt += count;
        return at;
    }
    bool ReadS16(int& out)
    {
        const uint8_t* at = Take(2);
        if (!at)
            return false;
        out = static_cast<int16_t>(BytesReadU16(at));
        return true;
    }
    // A signed 16-bit count followed by that many records of `size` bytes.
    bool ReadCounted(size_t size, int& outCount, const uint8_t*& outRecords)
    {
        // A negative count must be refused here, as the cast to size_t below would turn it into an
        // enormous one.
        if (!ReadS16(outCount) || outCount < 0)
            return false;
        outRecords = Take(size * static_cast<size_t>(outCount));
        return outRecords != nullptr;
    }
    // A counted table of `Record`s copied out.
    template <typename Record>
    bool ReadCountedInto(std::vector<Record>& out)
    {
        int count = 0;
        const uint8_t* records = nullptr;
        if (!ReadCounted(sizeof(Record), count, records))
            return false;
        // The size was already checked against the bytes left, so a false count cannot cause a
        // large allocation. The records are then copied bytewise, because they may start at any
        // address in the file.
        out.resize(static_cast<size_t>(count));
        if (count > 0)
            std::memcpy(out.data(), records, sizeof(Record) * static_cast<size_t>(count));
        return true;
    }

private:
    std::span<const uint8_t> mBytes;
    size_t mAt = 0;
};

WTerrain* Terrain()
{
    return gTerrain;
}

uint32_t PackPair(int low, int high)
{
    // Each half goes through uint16_t first, so a negative low does not spread its sign over the
    // high half: low -1 and high 2 give 0x0002FFFF.
    return static_cast<uint16_t>(low) | static_cast<uint32_t>(static_cast<uint16_t>(high)) << 16;
}

// A rounded cell coordinate as an index: -1 off the grid (NaN included), so nothing outside the
// integer range is converted.
int GridIndex(float cell)
{
    // NaN fails both comparisons, so the negated test catches it; testing for below 0 or too large
    // instead would let it through to the cast.
    if (!(cell >= 0.0f && cell < static_cast<float>(MAX_MAP_SIZE)))
        return -1;
    return static_cast<int>(cell);
}

// ⌊v / 1000 + 0.5⌋ as a cell index; −1 for anything outside the grid (NaN included).
int NearestCell(float v)
{
    // Cell points lie at multiples of 1000 and each owns half a cell to either side: 1499 gives 1,
    // 1500 gives 2, and -400 still gives 0.
    return GridIndex(std::floor(v / static_cast<float>(kMapCellUnits) + 0.5f));
}
} // namespace

// One parsed file, in its own coordinates. mCells and mBuildings point into the byte vector filled
// by ReadMapFile, so that vector must outlive this and stay unresized; the doodads and areas are
// copies.
struct CMap::Placement
{
    bool mOldLayout = false;
    int mSizeX = 0;                 // file cells per side
    int mSizeY = 0;
    const uint8_t* mCells = nullptr; // y-major
    int mCellBytes = 0;
    // Stays 0 for the old layout, whose cells carry their building bytes themselves.
    int mBuildingCount = 0;
    const uint8_t* mBuildings = nullptr; // 6 bytes each
    std::vector<MapDoodad> mDoodads;
    std::vector<MapArea> mAreas;
};

CMap::CMap()
{
    std::memset(mCells, 0, sizeof(mCells));
    std::memset(mBaseCells, 0, sizeof(mBaseCells));
    mOccupancy.Resize(0, 0, OccupancyGrid::kDefaultSubdivisions, 0.0f);
}

CMap::~CMap() = default;

// Gives null wherever IsCell refuses the coordinates, so callers can walk footprints and rings
// over the edge and need only test the pointer.
MapCell* CMap::GetCell(int x, int y)
{
    return IsCell(x, y) ? &mCells[x][y] : nullptr;
}

const MapCell* CMap::GetCell(int x, int y) const
{
    return IsCell(x, y) ? &mCells[x][y] : nullptr;
}

// Reads the second grid, which Clear, CopyCells and StampBuildings fill. The cell setters,
// SealEdges and BuildPassability leave it alone, so the two grids drift apart once the map is in
// use.
MapCell* CMap::GetCellAt(int x, int y)
{
    return IsCell(x, y) ? &mBaseCells[x][y] : nullptr;
}

const MapCell* CMap::GetCellAt(int x, int y) const
{
    return IsCell(x, y) ? &mBaseCells[x][y] : nullptr;
}

void CMap::ClearCell(int x, int y, bool clearBuilding)
{
    if (MapCell* cell = GetCell(x, y))
    {
        // This drops the blocked bits along with the rest, so the cell becomes open to both ground
        // and air even when its building number is kept.
        cell->mFlags = 0;
        if (clearBuilding)
            cell->mBuilding = kMapNoBuilding;
    }
}

void CMap::SetCellBlocked(int x, int y, bool flying, int value)
{
    MapCell* cell = GetCell(x, y);
    if (!cell)
        return;
    const uint8_t bit = flying ? kMapBlockedFlying : kMapBlockedGround;
    // Any nonzero value blocks; the other bits of the flag byte stay as they were.
    cell->mFlags = static_cast<uint8_t>(value ? (cell->mFlags | bit) : (cell->mFlags & ~bit));
}

void CMap::SetCellBlocking(int x, int y, uint8_t building, int low3, bool flying, int value)
{
    MapCell* cell = GetCell(x, y);
    if (!cell)
        return;
    cell->mBuilding = building;
    SetCellBlocked(x, y, flying, value);
    // The low three bits are replaced, not merged, so an earlier value there does not linger; the
    // bits above them stay.
    cell->mFlags = static_cast<uint8_t>((cell->mFlags & ~0x07) | (low3 & 0x07));
}

void CMap::SetCellValue(int x, int y, uint8_t building, int mid3, int low3, int ground)
{
    MapCell* cell = GetCell(x, y);
    if (!cell)
        return;
    cell->mBuilding = building;
    // Builds the whole flag byte afresh: low3 in bits 0 to 2, mid3 in bits 3 to 5, ground in bit
    // 7, and bit 6 left clear. For example low3 5, mid3 2 and ground 1 give 5 + 16 + 128 = 149.
    cell->mFlags = static_cast<uint8_t>((low3 & 0x07) | (mid3 & 0x07) << 3 | (ground & 0x01) << 7);
}

// The anchor is the corner with the lowest x and the highest y, and the square grows towards
// smaller y: size 2 at (5, 5) covers x 5 to 6 and y 4 to 5. Cells off the grid are skipped, and a
// size of 0 does nothing.
void CMap::FillSquare(int x, int y, int size, bool flying, int value)
{
    for (int i = 0; i < size; ++i)
        for (int j = 0; j < size; ++j)
            SetCellBlocked(x + i, y - j, flying, value);
}

void CMap::SetSquareBlocking(int x, int y, uint8_t building, int size, int low3, bool flying, int value)
{
    for (int i = 0; i < size; ++i)
        for (int j = 0; j < size; ++j)
            SetCellBlocking(x + i, y - j, building, low3, flying, value);
}

void CMap::FillRect(int x1, int y1, int x2, int y2, bool flying, int value)
{
    // Both corners are inclusive. Clamping before the loop keeps a far too large rectangle from
    // walking cells that do not exist, and swapped corners simply fill nothing.
    const int firstX = std::max(x1, 0);
    const int lastX = std::min(x2, kMaxUsedSide);
    const int firstY = std::max(y1, 0);
    const int lastY = std::min(y2, kMaxUsedSide);
    for (int x = firstX; x <= lastX; ++x)
        for (int y = firstY; y <= lastY; ++y)
            SetCellBlocked(x, y, flying, value);
}

// Opens every cell for ground and air but keeps building numbers and the remaining flag bits.
void CMap::ClearCells()
{
    for (auto& column : mCells)
        for (MapCell& cell : column)
            cell.mFlags = static_cast<uint8_t>(cell.mFlags & ~kMapBlockedBoth);
}

int CMap::CellHeight(int x, int y) const
{
    // Clamping repeats the border height outward, which lets GetCellNormal ask for neighbours on
    // maps too small to have them.
    x = std::clamp(x, 0, kMaxUsedSide);
    y = std::clamp(y, 0, kMaxUsedSide);
    return mCells[x][y].mHeight;
}

// Besides returning the height it writes it into point[2]. Outside the used area, or without a
// terrain, both are 0.
float CMap::GetHeightAt(float* point) const
{
    if (!point)
        return 0.0f;
    float height = 0.0f;
    const bool inside = point[0] >= 0.0f && point[1] >= 0.0f &&
                        point[0] < static_cast<float>(mSizeX) * kMapCellUnits &&
                        point[1] < static_cast<float>(mSizeY) * kMapCellUnits;
    if (inside && Terrain())
        height = Terrain()->GetHeight(point[0], point[1]);
    point[2] = height;
    return height;
}

int CMap::GetBuildingHeightAt(const float* point) const
{
    if (!point)
        return 0;
    const MapCell* cell = GetCell(NearestCell(point[0]), NearestCell(point[1]));
    // A building number alone does not count as a standing building; the ground bit must be set as
    // well, the same pair that IsAreaBlocked and the placement checks look for.
    if (!cell || !(cell->mFlags & kMapBlockedGround) || cell->mBuilding == kMapNoBuilding || !gBuildingManager)
        return 0;
    const BuildingStats* stats =
        gBuildingManager->GetTypeStats(gBuildingManager->GetTypeInfo(static_cast<int8_t>(cell->mBuilding)));
    return stats ? stats->launchHeight : 0;
}

// Estimates the slope from the heights of neighbouring cells. On false, normOut is left untouched.
bool CMap::GetCellNormal(int x, int y, float* normOut) const
{
    WASSERT_TEXT(normOut != nullptr, "normOut");
    if (!normOut || !IsCell(x, y))
        return false;
    // The difference spans two cells everywhere: the neighbours on either side inside the map, and
    // the two nearest inner cells at a border. That way one slope scale fits all positions.
    const auto difference = [](int at, int size, auto height) {
        if (at == 0)
            return height(2) - height(0);
        if (at >= size - 1)
            return height(at) - height(at - 2);
        return height(at + 1) - height(at - 1);
    };
    const int dx = difference(x, mSizeX, [&](int cx) { return CellHeight(cx, y); });
    const int dy = difference(y, mSizeY, [&](int cy) { return CellHeight(x, cy); });
    // Heights of 10 and 14 on either side in x give dx 4 and the vector (-0.3, 0, 1), whose z
    // after normalising is about 0.96. Flat ground gives exactly 1, and steeper ground less.
    normOut[0] = -kNormalSlopeScale * static_cast<float>(dx);
    normOut[1] = -kNormalSlopeScale * static_cast<float>(dy);
    normOut[2] = 1.0f;
    Vec3Normalize(normOut);
    return true;
}

void CMap::GetGroundPoint(uint32_t screenPoint, float* outPoint) const
{
    if (!outPoint)
        return;
    // x sits in the low 16 bits and y in the high 16: 0x01E00280 is the point (640, 480).
    const auto screenX = static_cast<float>(screenPoint & 0xFFFF);
    const auto screenY = static_cast<float>(screenPoint >> 16);
    float nearPoint[3];
    float farPoint[3];
    if (!gRenderState->Unproject(screenX, screenY, nearPoint, farPoint, 0.2f, 0.999f))
    {
        // No ray exists outside the viewport.
        outPoint[0] = outPoint[1] = outPoint[2] = 0.0f;
        return;
    }
    GetGroundPointOnRay(nearPoint, farPoint, outPoint);
}

// Walks from the near point in fixed steps until the terrain is no longer below it, and falls back
// to the plane z = 0 when no ground is met or the two points coincide.
void CMap::GetGroundPointOnRay(const float* nearPoint, const float* farPoint, float* outPoint) const
{
    if (!nearPoint || !farPoint || !outPoint)
        return;
    const auto groundAt = [](const float* p) { return Terrain() ? Terrain()->GetHeight(p[0], p[1]) : 0.0f; };
    float step[3] = {farPoint[0] - nearPoint[0], farPoint[1] - nearPoint[1], farPoint[2] - nearPoint[2]};
    float length = 0.0f;
    Vec3NormalizeLength(step, length);
    if (length > 0.0f)
    {
        for (float& s : step)
            s *= kGroundStep;
        float p[3] = {nearPoint[0], nearPoint[1], nearPoint[2]};
        float travelled = 0.0f;
        // A start at or below the ground ends the loop at once. The hit can lie up to one step
        // beyond the true surface, which is why z is then taken from the terrain and not from the
        // ray.
        while (groundAt(p) < p[2] && travelled < kGroundMaxTravel)
        {
            for (int k = 0; k < 3; ++k)
                p[k] += step[k];
            travelled += kGroundStep;
        }
        if (travelled < kGroundMaxTravel)
        {
            outPoint[0] = p[0];
            outPoint[1] = p[1];
            outPoint[2] = groundAt(p);
            return;
        }
    }
    const float dz = farPoint[2] - nearPoint[2];
    // A ray level with the plane never crosses it and would divide by almost zero, so the near
    // point's x and y stand in.
    if (std::fabs(dz) < 1e-6f)
    {
        outPoint[0] = nearPoint[0];
        outPoint[1] = nearPoint[1];
        outPoint[2] = 0.0f;
        return;
    }
    // Solves for height 0 along the ray: near z 1000 and far z -1000 give t = 0.5. t is not
    // limited to 0 to 1, so the crossing may lie outside the stretch between the two points.
    const float t = -nearPoint[2] / dz;
    for (int k = 0; k < 3; ++k)
        outPoint[k] = nearPoint[k] + t * (farPoint[k] - nearPoint[k]);
    outPoint[2] = 0.0f;
}

// Gives the first match when ids repeat, as they may after inserting several maps. The pointer
// goes into mAreas and is void once areas are added or cleared.
const MapArea* CMap::FindArea(uint32_t id) const
{
    for (const MapArea& area : mAreas)
        if (area.mId == id)
            return &area;
    return nullptr;
}

// Matches by value, so the caller may pass a copy. Of several equal doodads just the first goes,
// and of the extra values only mExtra[0] is compared.
void CMap::RemoveDoodad(const MapDoodad& record)
{
    const auto found = std::find_if(mDoodads.begin(), mDoodads.end(), [&record](const MapDoodad& doodad) {
        return doodad.mX == record.mX && doodad.mY == record.mY && doodad.mType == record.mType &&
               doodad.mRotation == record.mRotation && doodad.mExtra[0] == record.mExtra[0];
    });
    if (found != mDoodads.end())
        mDoodads.erase(found);
}

// Uses the same anchor as FillSquare. Off-grid cells count as blocked, but ground closed by water,
// slope or a doodad does not, because such a cell has no building number.
bool CMap::IsAreaBlocked(int size, int x, int y) const
{
    for (int i = 0; i < size; ++i)
    {
        for (int j = 0; j < size; ++j)
        {
            const MapCell* cell = GetCell(x + i, y - j);
            if (!cell)
                return true;
            if (cell->mBuilding != kMapNoBuilding && (cell->mFlags & kMapBlockedGround))
                return true;
        }
    }
    return false;
}

// Closes the whole grid, so anything a later load does not cover stays impassable. The used size
// is left as it was; SetSize has to follow.
void CMap::Clear(bool resetTerrain, bool clearDoodads, bool clearAreas)
{
    if (clearDoodads)
        mDoodads.clear();
    if (clearAreas)
        mAreas.clear();
    std::memset(mCells, 0, sizeof(mCells));
    std::memset(mBaseCells, 0, sizeof(mBaseCells));
    for (int x = 0; x < MAX_MAP_SIZE; ++x)
    {
        for (int y = 0; y < MAX_MAP_SIZE; ++y)
        {
            mCells[x][y].mBuilding = mBaseCells[x][y].mBuilding = kMapNoBuilding;
            mCells[x][y].mFlags = mBaseCells[x][y].mFlags = kMapBlockedBoth;
        }
    }
    mMargin = 0;
    if (resetTerrain && Terrain())
        Terrain()->FillFlags(1);
    if (mTerrainLink)
    {
        mTerrainLink->FillTextureLayer(1, 1.0f);
        // The last layer is the one SealEdges paints along the border, so traces of an earlier
        // border go here.
        mTerrainLink->FillTextureLayer(mTerrainLink->GetTextureLayerCount() - 1, 0.0f);
    }
}

// Takes the playable size and stores it with the margin on both sides: width 40 and margin 8 give
// mSizeX 56. A refused size changes nothing, and cell contents are kept either way.
bool CMap::SetSize(int width, int height, int margin)
{
    const int margin2 = 2 * margin;
    const bool fits = width >= 0 && height >= 0 && margin >= 0 && width + margin2 < MAX_MAP_SIZE &&
                      height + margin2 < MAX_MAP_SIZE;
    WASSERT_TEXT(fits, kSizeAssertion);
    if (!fits)
        return false;
    mSizeX = static_cast<int16_t>(width + margin2);
    mSizeY = static_cast<int16_t>(height + margin2);
    mMargin = static_cast<uint16_t>(margin);
    if (Terrain())
    {
        // Flags the whole terrain with 1 first and then sets the used rectangle to 0, so a smaller
        // size leaves no remains of a larger one. A 0 by 0 map keeps 1 everywhere.
        Terrain()->FillFlags(1);
        if (width != 0 || height != 0)
            Terrain()->SetFlagRect(PackPair(0, 0), PackPair(mSizeX, mSizeY), 0);
    }
    if (mTerrainLink)
        mTerrainLink->FillTextureLayer(1, 1.0f);
    // The occupancy grid covers the playable part alone, so it gets the size without margins and
    // the margin in world units as its offset.
    mOccupancy.Resize(width, height, OccupancyGrid::kDefaultSubdivisions,
                      static_cast<float>(margin) * kMapCellUnits);
    return true;
}

bool CMap::Reset(int width, int height, int margin)
{
    // Clear must come first, since it resets the margin and the terrain flags that SetSize sets.
    // When the size is refused the map has been emptied already.
    Clear(true, true, true);
    return SetSize(width, height, margin);
}

bool CMap::LoadFile(const char* name, std::vector<uint8_t>& outBytes, bool& outOldLayout) const
{
    std::string fileName = name;
    const char* extension = FindExtension(name);
    if (!extension)
        fileName += ".m2b";
    // The extension alone picks the layout: .raw and .map are old, while a name without an
    // extension or with another one is read as current.
    outOldLayout = extension && (ComparePaths(extension, ".raw") == 0 || ComparePaths(extension, ".map") == 0);

    const void* buffer = nullptr;
    int32_t length = 0;
    if (WFile::LoadFile(fileName.c_str(), &buffer, &length) != 0 || !buffer || length < 0)
    {
        LogMessage("CMap: map file \"%s\" could not be loaded\n", fileName.c_str());
        return false;
    }
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    // Copied so that the loader's buffer can be freed right away and the parsed pointers depend on
    // outBytes alone.
    outBytes.assign(bytes, bytes + length);
    WFile::FreeFile(buffer);
    return true;
}

// Reads in file order: two side lengths, the cells, then counted buildings, doodads and areas.
// Bytes after the last table are ignored.
bool CMap::ParseCurrentLayout(std::span<const uint8_t> file, const char* name, Placement& out) const
{
    MapFileReader reader(file);
    if (!reader.ReadS16(out.mSizeX) || !reader.ReadS16(out.mSizeY))
    {
        LogMessage("CMap: map \"%s\" refused: too short for its size\n", name);
        return false;
    }
    // The range check has to precede the multiplication below, where a negative side would turn
    // into a huge size_t.
    if (out.mSizeX < kMinM2bSide || out.mSizeY < kMinM2bSide || out.mSizeX > kMaxUsedSide ||
        out.mSizeY > kMaxUsedSide)
    {
        LogMessage("CMap: map \"%s\" refused: size %d x %d is not %d to %d cells a side\n", name, out.mSizeX,
                   out.mSizeY, kMinM2bSide, kMaxUsedSide);
        return false;
    }
    out.mCellBytes = kM2bCellBytes;
    out.mCells = reader.Take(static_cast<size_t>(kM2bCellBytes) * out.mSizeX * out.mSizeY);
    if (!out.mCells || !reader.ReadCounted(6, out.mBuildingCount, out.mBuildings) ||
        !reader.ReadCountedInto(out.mDoodads) || !reader.ReadCountedInto(out.mAreas))
    {
        LogMessage("CMap: map \"%s\" refused: shorter than its counts say (%zu bytes)\n", name, file.size());
        return false;
    }
    return true;
}

// The old layout stores no size, so its side is fixed, and it has no building table; the doodads
// follow the cells directly.
bool CMap::ParseOldLayout(std::span<const uint8_t> file, const char* name, Placement& out) const
{
    MapFileReader reader(file);
    out.mOldLayout = true;
    out.mSizeX = out.mSizeY = kOldLayoutSide;
    out.mCellBytes = kOldCellBytes;
    out.mCells = reader.Take(kOldLayoutCellBytes);
    if (!out.mCells || !reader.ReadCountedInto(out.mDoodads) || !reader.ReadCountedInto(out.mAreas))
    {
        LogMessage("CMap: map \"%s\" refused: shorter than its counts say (%zu bytes)\n", name, file.size());
        return false;
    }
    return true;
}

// first, lastX and lastY are inclusive file coordinates, and ox and oy shift them onto the map.
// Both grids receive the same values.
void CMap::CopyCells(const Placement& file, int ox, int oy, int first, int lastX, int lastY)
{
    for (int fy = first; fy <= lastY; ++fy)
    {
        for (int fx = first; fx <= lastX; ++fx)
        {
            const int x = ox + fx;
            const int y = oy + fy;
            if (!IsCell(x, y))
                continue;
            // The file runs row by row while the grids are indexed by x first. In a file 60 cells
            // wide, cell (3, 2) is record 2 * 60 + 3 = 123.
            const uint8_t* source =
                file.mCells + (static_cast<size_t>(fy) * file.mSizeX + fx) * static_cast<size_t>(file.mCellBytes);
            for (MapCell* cell : {&mCells[x][y], &mBaseCells[x][y]})
            {
                cell->mHeight = static_cast<int8_t>(source[0]);
                // Current-layout cells bring no building data, so the fields already on the map
                // stay until StampBuildings sets them.
                if (file.mOldLayout)
                {
                    cell->mBuilding = source[1];
                    cell->mFlags = source[2];
                    cell->mBuildingBits = 0;
                }
                std::memcpy(cell->mTextureWeights, source + file.mCellBytes - kMapTextureCount, kMapTextureCount);
            }
        }
    }
}

// A record is type, flags, x and y, the last two being 16-bit. The flag byte is split: 0xC5 puts
// 0x05 into mFlags and 0xC0 into mBuildingBits.
void CMap::StampBuildings(const Placement& file, int dx, int dy)
{
    for (int b = 0; b < file.mBuildingCount; ++b)
    {
        const uint8_t* record = file.mBuildings + 6 * static_cast<size_t>(b);
        const uint8_t type = record[0];
        const uint8_t flags = record[1];
        const int x = BytesReadU16(record + 2) + dx;
        const int y = BytesReadU16(record + 4) + dy;
        // An anchor off the grid drops the building, while a footprint that merely hangs over the
        // edge loses just the cells outside.
        if (!IsCell(x, y))
        {
            LogMessage("CMap: building %d (type %u) anchored outside the map at (%d, %d) left out\n", b, type, x, y);
            continue;
        }
        const int n = Footprint(type);
        // Quarries are stored one row above the row they stand on.
        const int row = TypeCode(type) == 'SQry' ? y - 1 : y;
        for (int i = 0; i < n; ++i)
        {
            for (int j = 0; j < n; ++j)
            {
                MapCell* cell = GetCell(x + i, row - j);
                if (!cell)
                    continue;
                cell->mBuilding = type;
                cell->mFlags = static_cast<uint8_t>(flags & 0x3F);
                cell->mBuildingBits = static_cast<uint8_t>(flags & 0xC0);
            }
        }
        // The stored anchor carries the record even where the footprint lies elsewhere (quarries).
        MapCell& anchor = mBaseCells[x][y];
        // mBaseCells gets the anchor cell alone, while mCells carries the building over its whole
        // footprint. The copy brings height and weights; the building fields are then set anew,
        // because a quarry's anchor may not have been stamped above.
        anchor = mCells[x][y];
        anchor.mBuilding = type;
        anchor.mFlags = static_cast<uint8_t>(flags & 0x3F);
        anchor.mBuildingBits = static_cast<uint8_t>(flags & 0xC0);
    }
}

void CMap::AppendAreas(const Placement& file, int dx, int dy)
{
    for (MapArea area : file.mAreas)
    {
        area.mX1 = static_cast<int16_t>(area.mX1 + dx);
        area.mY1 = static_cast<int16_t>(area.mY1 + dy);
        area.mX2 = static_cast<int16_t>(area.mX2 + dx);
        area.mY2 = static_cast<int16_t>(area.mY2 + dy);
        mAreas.push_back(area);
    }
}

// Clears before reading, so a failed load leaves an empty map; CheckMapFile can try a file
// beforehand. The margin argument matters for the old layout only, as current files hold their own
// margin.
bool CMap::LoadMap(const char* name, unsigned margin)
{
    Clear(true, true, true);
    LogMessage("Loading Map \"%s\" margin=%u\n", name ? name : "(null)", margin);
    if (!name)
        return false;
    std::vector<uint8_t> bytes;
    Placement file;
    if (!ReadMapFile(name, bytes, file))
        return false;
    const bool oldLayout = file.mOldLayout;

    if (oldLayout)
    {
        // Compared while still unsigned, so a huge margin is refused before it is converted to int
        // or doubled.
        const bool fits = margin <= static_cast<unsigned>((kMaxUsedSide - kOldLayoutSide) / 2);
        WASSERT_TEXT(fits, kSizeAssertion);
        if (!fits)
        {
            LogMessage("CMap: map \"%s\" refused: margin %u does not fit the grid\n", name, margin);
            return false;
        }
        const int m = static_cast<int>(margin);
        CopyCells(file, m, m, 0, kOldLayoutSide - 1, kOldLayoutSide - 1);
        AppendAreas(file, m, m);
        for (MapDoodad doodad : file.mDoodads)
        {
            // Doodad positions count half cells, so a shift of m cells is 2 * m for them, while
            // areas shift by m.
            doodad.mX = static_cast<int16_t>(doodad.mX + 2 * m);
            doodad.mY = static_cast<int16_t>(doodad.mY + 2 * m);
            mDoodads.push_back(doodad);
        }
        return SetSize(kOldLayoutSide, kOldLayoutSide, m);
    }

    // SetSize adds the margins back, so mSizeX ends up as the file's own side. The range check in
    // ParseCurrentLayout means this call cannot be refused.
    SetSize(file.mSizeX - kMinM2bSide, file.mSizeY - kMinM2bSide, kFileMargin);
    CopyCells(file, 0, 0, 0, file.mSizeX - 1, file.mSizeY - 1);
    StampBuildings(file, 0, 0);
    AppendAreas(file, 0, 0);
    mDoodads.insert(mDoodads.end(), file.mDoodads.begin(), file.mDoodads.end());
    return true;
}

bool CMap::ReadMapFile(const char* name, std::vector<uint8_t>& outBytes, Placement& out) const
{
    bool oldLayout = false;
    if (!LoadFile(name, outBytes, oldLayout))
        return false;
    return oldLayout ? ParseOldLayout(outBytes, name, out) : ParseCurrentLayout(outBytes, name, out);
}

// Reads and parses without touching the map. It does not tell whether a margin or quadrant will
// fit; LoadMap and InsertMap check that themselves.
bool CMap::CheckMapFile(const char* name) const
{
    std::vector<uint8_t> bytes;
    Placement file;
    return name && ReadMapFile(name, bytes, file);
}

// Adds to the present map without clearing it. The refusals come before the first change, so a
// failed insert leaves the map as it was.
bool CMap::InsertMap(const char* name, int quadrant, bool crop)
{
    if (!name || quadrant < 0 || quadrant > 3)
    {
        LogMessage("CMap: cannot insert map \"%s\" into quadrant %d\n", name ? name : "(null)", quadrant);
        return false;
    }
    LogMessage("Inserting Map \"%s\" into quadrant %u\n", name, static_cast<unsigned>(quadrant));
    std::vector<uint8_t> bytes;
    Placement file;
    if (!ReadMapFile(name, bytes, file))
        return false;
    const bool oldLayout = file.mOldLayout;

    const int ox = kQuadrantOffsets[quadrant][0];
    const int oy = kQuadrantOffsets[quadrant][1];
    // The size without the file's margins; the old layout has none to take off. A file 40 cells
    // wide at offset 40 thus needs a width of 80.
    const int fileWidth = oldLayout ? kOldLayoutSide : file.mSizeX - kMinM2bSide;
    const int fileHeight = oldLayout ? kOldLayoutSide : file.mSizeY - kMinM2bSide;
    const int margin = crop ? 0 : kFileMargin;
    const int width = std::max(mSizeX - mMargin, ox + fileWidth);
    const int height = std::max(mSizeY - mMargin, oy + fileHeight);
    // Tested here although SetSize tests it too, because the old-layout branch copies cells and
    // areas before it calls SetSize.
    const bool fits = width + 2 * margin < MAX_MAP_SIZE && height + 2 * margin < MAX_MAP_SIZE;
    WASSERT_TEXT(fits, kSizeAssertion);
    if (!fits)
    {
        LogMessage("CMap: map \"%s\" refused: quadrant %d would grow the map to %d x %d cells\n", name, quadrant,
                   width + 2 * margin, height + 2 * margin);
        return false;
    }

    if (oldLayout)
    {
        CopyCells(file, ox, oy, 0, kOldLayoutSide - 1, kOldLayoutSide - 1);
        AppendAreas(file, ox, oy);
        for (MapDoodad doodad : file.mDoodads)
        {
            doodad.mX = static_cast<int16_t>(doodad.mX + 2 * ox);
            doodad.mY = static_cast<int16_t>(doodad.mY + 2 * oy);
            mDoodads.push_back(doodad);
        }
        return SetSize(width, height, margin);
    }

    SetSize(width, height, margin);
    // With crop the file's margin is dropped, so its first playable cell, kFileMargin, lands
    // exactly on ox. Without crop the margin comes along and file cell 0 lands there.
    const int dx = crop ? ox - kFileMargin : ox;
    const int dy = crop ? oy - kFileMargin : oy;
    if (crop)
        CopyCells(file, dx, dy, kFileMargin, file.mSizeX - kFileMargin - 1, file.mSizeY - kFileMargin - 1);
    else
        CopyCells(file, dx, dy, 0, file.mSizeX - 1, file.mSizeY - 1);
    StampBuildings(file, dx, dy);
    AppendAreas(file, dx, dy);
    // Doodads are still in file coordinates here, counted in half cells: kMinM2bSide equals the
    // file's margin in half cells, and 2 * mSizeX is the new map side in the same unit.
    const int limit = 2 * mSizeX + kMinM2bSide;
    for (MapDoodad doodad : file.mDoodads)
    {
        // Both bounds use the width, as the cropped quadrants have always been kept.
        if (crop && !(doodad.mX > kMinM2bSide && doodad.mX < limit && doodad.mY >= kMinM2bSide && doodad.mY < limit))
            continue;
        doodad.mX = static_cast<int16_t>(doodad.mX + 2 * dx);
        doodad.mY = static_cast<int16_t>(doodad.mY + 2 * dy);
        mDoodads.push_back(doodad);
    }
    return true;
}

// Finishes the border after the size and heights are set: the row and column just past the used
// cells repeat their neighbours' heights, and all four edges get the edge texture, an upright
// normal and one colour.
void CMap::SealEdges()
{
    if (mSizeX == 0 || mSizeY == 0)
        return;
    WASSERT_TEXT(mSizeX < MAX_MAP_SIZE, "endx < MAX_MAP_SIZE");
    WASSERT_TEXT(mSizeY < MAX_MAP_SIZE, "endy < MAX_MAP_SIZE");
    if (mSizeX < 0 || mSizeY < 0 || mSizeX >= MAX_MAP_SIZE || mSizeY >= MAX_MAP_SIZE)
        return;

    uint32_t colour = 0xFFFFFFFFu;
    uint32_t environment = 0;
    // Keeps the upper three bytes and forces the lowest to 0xFF: 0x20406080 becomes 0x204060FF.
    // White is used when no environment colour is available.
    if (mTerrainLink && mTerrainLink->GetEnvironmentColour(environment))
        colour = (environment & 0xFFFFFF00u) | 0xFFu;
    const int edgeLayer = mTerrainLink ? mTerrainLink->GetTextureLayerCount() - 1 : -1;
    const float up[3] = {0.0f, 0.0f, 1.0f};
    const auto edgePoint = [&](int x, int y) {
        if (mTerrainLink && edgeLayer >= 0)
            mTerrainLink->SetTextureWeight(x, y, edgeLayer, 255);
        if (Terrain())
        {
            Terrain()->SetNormal(x, y, up);
            Terrain()->SetVertexColour(x, y, colour);
        }
    };
    const auto copyHeight = [this](int x, int y, int fromX, int fromY) {
        mCells[x][y].mHeight = mCells[fromX][fromY].mHeight;
        // The terrain takes unsigned heights, so -128 to 127 is shifted to 0 to 255.
        if (Terrain())
            Terrain()->SetHeight(x, y, static_cast<uint8_t>(mCells[x][y].mHeight + 128));
    };

    for (int x = 0; x <= mSizeX; ++x)
    {
        copyHeight(x, mSizeY, x, mSizeY - 1);
        edgePoint(x, 0);
        edgePoint(x, mSizeY);
    }
    for (int y = 0; y <= mSizeY; ++y)
    {
        copyHeight(mSizeX, y, mSizeX - 1, y);
        edgePoint(0, y);
        edgePoint(mSizeX, y);
    }
    // Both loops also write this corner, the first from a column not yet filled, so its final
    // height is taken from the last inner cell.
    copyHeight(mSizeX, mSizeY, mSizeX - 1, mSizeY - 1);
}

// Recomputes the blocked bits from terrain alone and keeps building numbers. Ground bits set
// earlier inside the margins, by FillSquare for instance, are lost, so such blocking has to be
// applied afterwards.
void CMap::BuildPassability()
{
    // The frame is written at index sizeX and sizeY themselves, so these must stay below
    // MAX_MAP_SIZE.
    const int sizeX = std::clamp<int>(mSizeX, 0, kMaxUsedSide);
    const int sizeY = std::clamp<int>(mSizeY, 0, kMaxUsedSide);
    for (int x = 0; x <= sizeX; ++x)
    {
        mCells[x][0].mFlags |= kMapBlockedBoth;
        mCells[x][sizeY].mFlags |= kMapBlockedBoth;
    }
    for (int y = 0; y <= sizeY; ++y)
    {
        mCells[0][y].mFlags |= kMapBlockedBoth;
        mCells[sizeX][y].mFlags |= kMapBlockedBoth;
    }
    for (int x = 1; x < sizeX; ++x)
    {
        for (int y = 1; y < sizeY; ++y)
        {
            MapCell& cell = mCells[x][y];
            // The margin is closed to ground and air, including its inner border cell: with size
            // 56 and margin 8, cells 9 to 47 remain to be judged.
            if (x <= mMargin || x >= sizeX - mMargin || y <= mMargin || y >= sizeY - mMargin)
            {
                cell.mFlags |= kMapBlockedBoth;
                continue;
            }
            cell.mFlags = static_cast<uint8_t>(cell.mFlags & ~kMapBlockedFlying);
            bool blocked = cell.mHeight <= kWaterHeight;
            if (!blocked)
            {
                float normal[3];
                GetCellNormal(x, y, normal);
                // normal[2] shrinks as the slope grows, so a value at or under the limit means too
                // steep.
                blocked = normal[2] <= kPassableSlope;
            }
            cell.mFlags = static_cast<uint8_t>(blocked ? (cell.mFlags | kMapBlockedGround)
                                                       : (cell.mFlags & ~kMapBlockedGround));
        }
    }
}

// Sets ground bits without a building number, so units are stopped but IsAreaBlocked does not see
// the cells as built on. A footprint of 0 or less means the doodad does not block.
void CMap::ApplyDoodadBlocking(const std::function<int(uint8_t type)>& blockingFootprint)
{
    if (!blockingFootprint)
        return;
    for (const MapDoodad& doodad : mDoodads)
    {
        const int size = blockingFootprint(doodad.mType);
        // Halving turns half cells into cells: position 13 lies in cell 6.
        if (size > 0)
            FillSquare(doodad.mX >> 1, doodad.mY >> 1, size, false, 1);
    }
}

// includeMargin pulls the bounds inward by the margin. Size 56 and margin 8 give 8000 to 47999.9;
// the 0.1 keeps the upper bound just short of the edge.
void CMap::GetCameraBounds(bool includeMargin, float* outMin, float* outMax) const
{
    if (!outMin || !outMax)
        return;
    const float m = includeMargin ? static_cast<float>(mMargin) : 0.0f;
    outMin[0] = m * kMapCellUnits;
    outMin[1] = m * kMapCellUnits;
    outMin[2] = 0.0f;
    outMax[0] = (static_cast<float>(mSizeX) - m) * kMapCellUnits - 0.1f;
    outMax[1] = (static_cast<float>(mSizeY) - m) * kMapCellUnits - 0.1f;
    outMax[2] = 0.0f;
}

// Falls back to 1 for types outside 0 to 127, which the signed 8-bit lookup cannot take, and for
// types without stats, so callers always have a cell to work on.
int CMap::Footprint(int type)
{
    if (!gBuildingManager || type < 0 || type > 127)
        return 1;
    const BuildingStats* stats =
        gBuildingManager->GetTypeStats(gBuildingManager->GetTypeInfo(static_cast<int8_t>(type)));
    return stats ? stats->footprint : 1;
}

// Answers 0 for an unknown type, which matches none of the four-letter codes it is compared with.
uint32_t CMap::TypeCode(int type)
{
    if (!gBuildingManager || type < 0 || type > 127)
        return 0;
    const BuildingTypeInfo* info = gBuildingManager->GetTypeInfo(static_cast<int8_t>(type));
    return info ? info->typeId : 0;
}

// Looks for three neighbouring free cells in a row on the ring around (cx, cy). The cell
// (blockedX, blockedY) counts as taken, which tests a building before it is placed.
bool CMap::HasFreeRun(int cx, int cy, int visits, int blockedX, int blockedY) const
{
    int run = 0;
    for (int v = 0; v < visits; ++v)
    {
        // More than 8 visits wrap round, so a run across the starting point is found too: if only
        // ring cells 7, 0 and 1 are free, visits 7, 8 and 9 complete it.
        const int x = cx + kRing[v % 8][0];
        const int y = cy + kRing[v % 8][1];
        const MapCell* cell = GetCell(x, y);
        const bool blocked = !cell || (x == blockedX && y == blockedY) ||
                             (cell->mBuilding != kMapNoBuilding && (cell->mFlags & kMapBlockedGround));
        run = blocked ? 0 : run + 1;
        if (run >= 3)
            return true;
    }
    return false;
}

// Like HasFreeRun for the new building's own cell, except that a ring cell off the grid ends the
// test with its own code. A free run found before that cell is reached still wins.
int CMap::AccessCheck(int x, int y) const
{
    int run = 0;
    for (int v = 0; v < 12; ++v)
    {
        const MapCell* cell = GetCell(x + kRing[v % 8][0], y + kRing[v % 8][1]);
        if (!cell)
            return kPlaceOutsideGrid;
        const bool blocked = cell->mBuilding != kMapNoBuilding && (cell->mFlags & kMapBlockedGround);
        run = blocked ? 0 : run + 1;
        if (run >= 3)
            return kPlaceOk;
    }
    return kPlaceNoAccess;
}

// Scans the footprint and the ring around it. The first neighbour that objects decides the result,
// so the order of both the cells and the tests affects which code is returned.
int CMap::NeighbourCheck(int type, int n, int x, int y) const
{
    for (int cx = x - 1; cx <= x + n; ++cx)
    {
        for (int cy = y + 1; cy >= y - n; --cy)
        {
            const MapCell* cell = GetCell(cx, cy);
            if (!cell || cell->mBuilding == kMapNoBuilding || !(cell->mFlags & kMapBlockedGround))
                continue;
            const int other = cell->mBuilding;
            const uint32_t code = TypeCode(other);
            const bool special = code == 'GdMn' || code == 'SQry' || code == 'LMil' || code == 'Mana' || code == 'Shrn';
            if (other != type && special)
                return kPlaceNextToSpecial;
            if (type == 10 && other != 10)
                return kPlaceTooClose;
            // Larger neighbours need clearance, with two exceptions: type 10 beside type 10, and
            // types that IsType28To31 accepts, which the next test answers with its own code.
            if (Footprint(other) > 1 && !(type == 10 && other == 10) && !CBuildingManager::IsType28To31(other))
                return kPlaceTooClose;
            if (CBuildingManager::IsGroupedType(other) || CBuildingManager::IsType28To31(other))
                return kPlaceNextToGroup;
            // The neighbour must keep its own three free cells in a row once (x, y) is built on.
            if (!HasFreeRun(cx, cy, 11, x, y))
                return kPlaceBlocksNeighbour;
        }
    }
    return kPlaceOk;
}

// Returns the first reason against the site, tested in this order: existing buildings, map area,
// water and slope, required ground, then neighbours. An anchor off the grid already counts as
// blocked.
int CMap::TestBuildingPlacement(int type, int x, int y) const
{
    const int n = Footprint(type);
    if (IsAreaBlocked(n, x, y))
        return kPlaceBlocked;
    if (x < 0 || y < 0 || x >= mSizeX || y >= mSizeY)
        return kPlaceBadGround;

    const bool grouped = CBuildingManager::IsGroupedType(type);
    // Grouped types may stand wherever the ground is passable; the others need flatter ground.
    const float slopeLimit = grouped ? kPassableSlope : 0.9f;
    bool allSameType = true;
    bool allZero = true;
    for (int i = 0; i < n; ++i)
    {
        for (int j = 0; j < n; ++j)
        {
            const MapCell* cell = GetCell(x + i, y - j);
            if (!cell)
                return kPlaceOutsideGrid;
            if (cell->mHeight <= kWaterHeight)
                return kPlaceBadGround;
            float normal[3];
            GetCellNormal(x + i, y - j, normal);
            if (normal[2] <= slopeLimit)
                return kPlaceTooSteep;
            allSameType = allSameType && cell->mBuilding == type;
            allZero = allZero && cell->mBuilding == 0;
        }
    }
    // These types must stand on cells that already carry their own number. Such a cell gets this
    // far only while its ground bit is clear, since IsAreaBlocked refuses it otherwise.
    if ((type == 8 || type == 9 || type == 10 || type == 32) && !allSameType)
        return kPlaceNeedsSameType;
    // Refused when the whole footprint carries number 0; a single cell with another number is
    // enough to pass.
    if (allZero)
        return kPlaceBadGround;

    // Grouped types and those of IsType28To31 may touch one another but no other building, and
    // they need no access cells. Their ring must lie on the grid.
    if (grouped || CBuildingManager::IsType28To31(type))
    {
        for (int cx = x - 1; cx <= x + n; ++cx)
        {
            for (int cy = y + 1; cy >= y - n; --cy)
            {
                const MapCell* cell = GetCell(cx, cy);
                if (!cell)
                    return kPlaceOutsideGrid;
                const int other = cell->mBuilding;
                if (other != kMapNoBuilding && (cell->mFlags & kMapBlockedGround) &&
                    !CBuildingManager::IsGroupedType(other) && !CBuildingManager::IsType28To31(other))
                    return kPlaceGroupTouchesOther;
            }
        }
        return kPlaceOk;
    }
    if (n < 2 || type == 10)
    {
        const int access = AccessCheck(x, y);
        return access != kPlaceOk ? access : NeighbourCheck(type, n, x, y);
    }
    // Larger buildings need an unbuilt ring. Moving the anchor by one and adding 2 covers it: size
    // 3 at (10, 10) tests x 9 to 13 and y 7 to 11.
    return IsAreaBlocked(n + 2, x - 1, y + 1) ? kPlaceTooClose : kPlaceOk;
}

// Rounds to the nearest cell; a point off the grid, or NaN, counts as closed.
bool IsCellOpen(const CMap& map, float x, float y, bool flying)
{
    const MapCell* cell = map.GetCell(NearestCell(x), NearestCell(y));
    if (!cell)
        return false;
    return !(cell->mFlags & (flying ? kMapBlockedFlying : kMapBlockedGround));
}

// Keeps the fraction, so 2500 becomes 2.5; the rounding is left to the caller.
void WorldToCell(const float* world, float* out)
{
    out[0] = world[0] * 0.001f;
    out[1] = world[1] * 0.001f;
}

// Rounds to the nearest cell like the placement of world points above, so 2600 gives 3; -1 means
// off the grid.
int WorldToCellIndex(float world)
{
    return GridIndex(std::floor(world * 0.001f + 0.5f));
}

void WorldToCellShort(const float* world, int16_t* out)
{
    for (int k = 0; k < 2; ++k)
    {
        const float cell = world[k] * 0.001f;
        // Drops the fraction instead of rounding, so 2900 gives 2. Clamping comes before the cast
        // because converting an out-of-range float is undefined, and NaN needs its own test since
        // clamp would pass it on.
        out[k] = std::isnan(cell) ? int16_t{0} : static_cast<int16_t>(std::clamp(cell, -32768.0f, 32767.0f));
    }
}

uint8_t TextureLayerIndex(int texture, int set)
{
    // Each set takes 12 layers, starting at layer 2: texture 3 of set 1 is layer 3 + 12 + 2 = 17.
    // The result is cut to a byte.
    return static_cast<uint8_t>(texture + 12 * set + 2);
}

int TextureFromLayer(int layer, int set)
{
    // Reverses TextureLayerIndex for the same set: layer 17 of set 1 gives 3 again. Layer 0
    // belongs to no set and maps to 0, and a layer below the set's first one gives a negative
    // number.
    return layer == 0 ? 0 : layer - 12 * set - 2;
}
