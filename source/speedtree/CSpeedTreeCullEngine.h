#pragma once
// Decides, once per camera change, which trees of one forest draw as models and which only as
// billboards, and keeps the billboards of whole grid cells in vertex buffers. A fixed grid of
// cells lies over the forest; cells are tested against the view frustum, each near tree gets its
// level of detail from its distance, and the draw passes walk the visible trees of one model at a
// time and the filled billboard buffers. Main thread only; Cull needs the context current.
//
// Units: world units; field of view in degrees; matrices 4 x 4 column-major (OpenGL's order).
// Distances use the fast square root (CSpeedTreeWrapper::FastSqrt).
//
// Billboard vertex (60 bytes, CSpeedTreeWrapper::SBillboardVertex): position 4 floats at 0
// (instance x, y, z, corner), unit 0 4 floats at 16 (width, height, rotation, fade), unit 1 4 at
// 32 (scale, first image, image count, fourth value), unit 2 3 at 48 (light terms).

#include "source/graphics/CIdvGeometryBuffer.h"
#include "source/speedtree/CSpeedTreeWrapper.h"
#include "source/speedtree/SForestInstance.h"

#include <map>
#include <memory>
#include <vector>

struct SCullCell
{
    static constexpr int kInFrustum = 0;
    static constexpr int kOutside = 2;

    int mRow = -1;
    int mColumn = -1;
    float mBox[6] = {};      // min x, y, z, max x, y, z of the trees in the cell
    float mGrid[6] = {};     // the cell's fixed place in the grid (z unbounded)
    float mSphere[4] = {};   // centre x, y, z and radius
    int mState = kOutside;
    int mNear = 1;           // 1: trees as models and fading billboards; 0: billboards only
    bool mFilledNear = false; // the buffer holds a near fill
    std::vector<SForestInstance*> mInstances; // sorted by model key
    std::vector<int> mFirstOfModel;           // per model key, index into mInstances or -1
    int mBillboardCount = 0;
    CIdvGeometryBuffer* mBillboardBuffer = nullptr; // owned by the engine's map or free list
};

class CSpeedTreeCullEngine
{
public:
    CSpeedTreeCullEngine();
    ~CSpeedTreeCullEngine();
    CSpeedTreeCullEngine(const CSpeedTreeCullEngine&) = delete;
    CSpeedTreeCullEngine& operator=(const CSpeedTreeCullEngine&) = delete;

    void SetProjection(float aspect, float fieldOfViewDegrees, float nearDistance, float farDistance);
    // Trees nearer than `nearDistance` have level 1, at or beyond `farDistance` 0.
    void SetLodDistances(float nearDistance, float farDistance);

    // The instances must stay where they are while the engine lives. False (logged) unless rows
    // and columns are above 1, there are instances and models, every instance has a model with a
    // key below the model count, and no earlier Init succeeded. `box6` (min x, y, z, max x, y, z)
    // left at the empty values (largest float / its negative) means: grown from the instances.
    bool Init(SForestInstance* instances, int instanceCount, int modelCount, int rows, int columns, const float* box6);

    // Stores the camera (position, axes from the model-view's rows) and the frustum.
    void SetCamera(const float* position3, const float* modelview16, const float* projection16);
    // Classifies cells and trees, refreshes the billboard buffers.
    void Cull();

    // The drawable trees of one model: near cells, not culled, level of detail above 0.
    SForestInstance* FirstVisibleInstance(int modelKey);
    SForestInstance* NextVisibleInstance();
    // Every billboard buffer in use, with its billboard count.
    CIdvGeometryBuffer* FirstBillboardBuffer(int& outCount);
    CIdvGeometryBuffer* NextBillboardBuffer(int& outCount);
    // A free buffer, or a new one.
    CIdvGeometryBuffer* NextRenderBuffer();

    bool IsInitialised() const { return !mCells.empty(); }
    int GetRows() const { return mRows; }
    int GetColumns() const { return mColumns; }
    const std::vector<SCullCell>& GetCells() const { return mCells; }
    const std::vector<SCullCell*>& GetVisibleCells() const { return mVisibleCells; }
    const float* GetBounds() const { return mBounds; }
    float GetFrustumMargin() const { return mFrustumMargin; }
    const float* GetGroundRect() const { return mGroundRect; }
    const float* GetPlane(int i) const { return mPlanes[i]; }
    size_t GetBuffersInUse() const { return mBufferMap.size(); }
    size_t GetFreeBuffers() const { return mFreeBuffers.size(); }
    int GetLargestCellCount() const { return mLargestCount; }
    // The cell holding a point (positions outside the bounds land in the border cells).
    int CellIndexAt(float x, float y) const;
    // Whether a sphere lies at least partly inside the frustum.
    bool SphereInFrustum(const float* centre3, float radius) const;

private:
    void AssignBillboardBuffers();
    void FillBillboards(SCullCell& cell, bool nearFill);
    void WriteBillboard(const SForestInstance& instance, float fade, CSpeedTreeWrapper::SBillboardVertex* out) const;
    bool InstanceInFrustum(SForestInstance& instance) const;

    std::vector<SCullCell> mCells;
    int mRows = -1;
    int mColumns = -1;
    std::vector<SCullCell*> mVisibleCells;
    float mBounds[6];
    int mModelCount = -1;
    float mFrustumMargin = 0.0f;
    float mAspect = 1.3333334f;
    float mFieldOfView = 40.0f;
    float mNear = 1.0f;
    float mFar = 1000.0f;
    float mLodNear = 300.0f;
    float mLodFar = 1000.0f;
    float mPosition[3] = {};
    float mRight[3] = {1, 0, 0};
    float mUp[3] = {0, 1, 0};
    float mBack[3] = {0, 0, 1};
    float mPlanes[6][4] = {};
    float mGroundRect[4] = {}; // min x, min y, max x, max y
    float mFrustumPoints[5][3] = {};
    std::map<CIdvGeometryBuffer*, SCullCell*> mBufferMap;
    std::vector<std::unique_ptr<CIdvGeometryBuffer>> mOwnedBuffers;
    std::vector<CIdvGeometryBuffer*> mFreeBuffers; // the last freed is reused first
    int mLargestCount = 0;
    std::vector<CSpeedTreeWrapper::SBillboardVertex> mScratch;
    // Iteration state.
    int mIterModel = -1;
    size_t mIterCell = 0;
    size_t mIterIndex = 0;
    std::map<CIdvGeometryBuffer*, SCullCell*>::iterator mIterBuffer;
};
