#pragma once
// The terrain's height field: ROAMSIZE × ROAMSIZE grid points of one height byte each, with
// per-point normals, cell flags and a ready-to-draw vertex per point. It answers height and
// normal queries at world positions and intersects segments with the surface; the terrain
// display builds its triangle lists from the vertices. Nothing here draws.
//
// Grid point (i, j), 0 <= i, j <= 128: i runs along world x, j along world y; every grid is
// stored i major (element (i, j) at i · ROAMSIZE + j). Cell (i, j), 0 <= i, j <= 127, spans the
// points (i, j) to (i + 1, j + 1). Height byte 127 is the zero level; a world height is
// (byte - 127) · height scale. Cell (i, j) is split along (i, j)-(i + 1, j + 1) when i + j is
// even and along (i + 1, j)-(i, j + 1) when it is odd.
//
// Every array lives inside the object (about 820 KB: create it on the heap); nothing allocates
// after construction. Main thread only.

#include "corvalib/Utils/WStreamable.h"

#include <cstdint>
#include <functional>

// Grid points per side.
constexpr int ROAMSIZE = 129;
constexpr int kTerrainPointCount = ROAMSIZE * ROAMSIZE;
// The height byte of world height 0.
constexpr uint8_t kTerrainZeroHeight = 127;

// One vertex of the terrain's triangle lists.
struct WTerrainVertex
{
    float mPosition[3];  // world units
    uint8_t mColour[4];  // red, green, blue, alpha
    float mNormal[3];    // unit length once built
    float mU;
    float mV;
};
static_assert(sizeof(WTerrainVertex) == 36, "terrain vertex is 36 bytes");

class WTerrain : public WStreamable
{
public:
    // Height scale 0.25, grid spacing 1.0, all heights 127, all cell flags 0, no data. Normals
    // and vertices stay zero until ComputeNormals / BuildVertices (or Flatten) run.
    WTerrain();
    WTerrain(const WTerrain&) = delete;
    WTerrain& operator=(const WTerrain&) = delete;
    ~WTerrain() override;

    // Stream layout: the 16641 height bytes, the 16641 cell flag bytes, height scale (float),
    // grid spacing (float), the 16-bit stream value. Reading does not rebuild normals or
    // vertices; a stream shorter than the layout is refused (logged) and nothing changes.
    void WriteToStream(WDataStream& stream) const override;
    bool ReadFromStream(WDataStream& stream) override;

    // Gives mData back (WFile::FreeFile when it came from LoadFile, TrackedFree when the caller
    // handed it over with SetData) and forgets it.
    virtual void Unload();
    // Appends ".trn" when the name has no extension. The file comes in place (WFile::LoadFile)
    // when inPlaceFlag is exactly 1.0, else as a private copy (WFile::LoadFileCopy); it is kept
    // as mData through SetData, with WFile's current path set to the file's folder meanwhile.
    // The terrain reads nothing from it: heights, flags and vertices stay as they were.
    // False when the file cannot be loaded or an image is held already (the new one is freed).
    virtual bool LoadFile(const char* fileName, float inPlaceFlag);
    // Keeps `image` as mData, owned from now on (a TrackedMalloc buffer, or null). Asserts
    // "mData == NULL"; when data is held already, the new image is not taken and stays the
    // caller's.
    virtual void SetData(void* image);
    // The segment a-b against the surface: cells in the order j outer, i inner, each as the
    // triangles ((i, j), (i + 1, j), (i + 1, j + 1)) and ((i, j), (i, j + 1), (i + 1, j + 1)).
    // The first crossing that lies on a triangle (seen from above, edges included) is written
    // to outPoint and true returned; false when none.
    virtual bool Intersect(const float* a, const float* b, float* outPoint) const;
    // Colour word c (alpha in bits 0-7, red 8-15, green 16-23, blue 24-31) becomes the vertex's
    // bytes red, green, blue, alpha. Points outside the grid are ignored, as for every per-point
    // setter below.
    virtual void SetVertexColour(int i, int j, uint32_t colour);
    virtual void SetVertexUV(int i, int j, float u, float v);
    // The vertex list behind the bounds queries; nothing sets it, so it is empty.
    virtual const WTerrainVertex* GetVertices() const;
    virtual int GetVertexCount() const;
    // Asserts "mData != NULL"; minimum starts at (9999, 9999, 9999), maximum at
    // (-9999, -9999, -9999), and both widen over the vertex list.
    virtual void GetBounds(float* outMin, float* outMax) const;
    // Asserts "mData != NULL"; the list's vertex farthest from `from` (the origin when null),
    // (0, 0, 0) for an empty list.
    virtual void FarthestVertex(float* outPoint, const float* from) const;

    void SetHeightScale(float scale) { mHeightScale = scale; }
    float GetHeightScale() const { return mHeightScale; }
    // World distance between neighbouring grid points; a plain field callers set directly.
    void SetGridSpacing(float spacing) { mGridSpacing = spacing; }
    float GetGridSpacing() const { return mGridSpacing; }

    // Every height becomes `height`; then ComputeNormals and BuildVertices.
    void Flatten(uint8_t height);
    void FillFlags(uint8_t value);
    // Each packed argument holds i in its low 16 bits and j in its high 16 bits (both signed).
    // Flags (i, j) for corner i <= i < corner i + size i and corner j <= j < corner j + size j
    // become `value`; the ranges are cut to the grid.
    void SetFlagRect(uint32_t packedCorner, uint32_t packedSize, uint8_t value);
    uint8_t GetFlag(int i, int j) const;

    // Stores the height and the vertex's z; the normal is not recomputed.
    void SetHeight(int i, int j, uint8_t height);
    // SetHeight(i, j, heights[j - firstJ]) for firstJ <= j <= lastJ, in one pass for the editor's
    // brushes.
    void SetHeights(int i, int firstJ, int lastJ, const uint8_t* heights);
    // 127 outside the grid.
    uint8_t GetHeightByte(int i, int j) const;
    // Writes one normal and its vertex's normal (the map's edges are set this way).
    void SetNormal(int i, int j, const float* normal);
    // The normal of a grid point; (0, 0, 1) outside the grid.
    const float* GetPointNormal(int i, int j) const;
    // Null outside the grid.
    const WTerrainVertex* GetVertex(int i, int j) const;
    // The whole grid of vertices, i major.
    const WTerrainVertex* GetGridVertices() const { return mVertices; }

    // Normal of (i, j): normalise(-Dx, -Dy, spacing) with Dx = (h(i + 1, j) - h(i - 1, j)) · scale
    // (one-sided at the edges: h(2) - h(0), h(128) - h(126)), Dy likewise along j.
    void ComputeNormals();
    // Positions, colours (255, 255, 255, alpha kept) and normals of every vertex.
    void BuildVertices();
    // Every vertex's z from its height and its normal from the normals.
    void RefreshVertexHeights();

    // The ground height at world (x, y), always on cells of 1000 world units: interpolated on
    // the cell's triangle. 0 when the cell index (x / 1000 truncated toward zero) is outside
    // 0..127 in either direction; between -1000 and 0 cell 0's plane is extended.
    float GetHeight(float x, float y) const;
    // The normals of the cell's four corners blended bilinearly (not renormalised), with cells
    // of grid spacing; (0, 0, 1) outside 0..128. On the last row and column the missing
    // neighbours are the edge points themselves. The result lives in one shared buffer until the
    // next call.
    const float* GetNormal(float x, float y) const;

    const void* GetData() const { return mData; }
    uint16_t GetStreamValue() const { return mStreamValue; }
    void SetStreamValue(uint16_t value) { mStreamValue = value; }

private:
    static bool IsPoint(int i, int j) { return i >= 0 && j >= 0 && i < ROAMSIZE && j < ROAMSIZE; }
    static int Index(int i, int j) { return i * ROAMSIZE + j; }
    float HeightAt(int i, int j) const { return static_cast<float>(mHeights[Index(i, j)]); }

    uint8_t mHeights[kTerrainPointCount];
    float mNormals[kTerrainPointCount][3];
    uint8_t mFlags[kTerrainPointCount];         // non-zero: the cell is not drawn
    WTerrainVertex mVertices[kTerrainPointCount];
    float mHeightScale = 0.25f;                 // world height per height step
    float mGridSpacing = 1.0f;                  // world distance between grid points
    const void* mData = nullptr;                // loaded terrain file image, or null
    bool mDataFromFile = false;                 // mData goes back through WFile::FreeFile
    const WTerrainVertex* mVertexList = nullptr; // behind GetVertices; never set
    int mVertexListCount = 0;
    uint16_t mStreamValue = 0;                  // carried by the stream, meaning the writer's
};

// Loading shared by the terrain files: appends `extension` to a name without one, loads the file
// in place (WFile::LoadFile) when inPlaceFlag is exactly 1.0, else as a private copy
// (WFile::LoadFileCopy), and hands it to `take` while WFile's current path is the file's folder.
// An image `take` does not keep (false) goes back through WFile::FreeFile. False when the file is
// missing or not kept.
bool TerrainLoadFile(const char* fileName, const char* extension, float inPlaceFlag,
                     const std::function<bool(const void* image, int32_t length, bool inPlace)>& take);

// The engine terrain of the current world; null while there is none. Set by the world display.
extern WTerrain* gTerrain;
