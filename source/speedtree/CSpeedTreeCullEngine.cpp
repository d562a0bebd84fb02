/*
 * Sorts the trees of one forest into a fixed grid and works out, for a given camera, which trees
 * can be drawn as models and which billboards each cell shows. Init builds the grid once and must
 * succeed before Cull does anything. SetCamera then turns the matrices into frustum planes and a
 * ground rectangle, and Cull uses these to pick cells, set cull flags and levels on near trees,
 * and fill or release billboard buffers. The First and Next calls read what the last Cull left
 * behind, through cursors kept in the engine, so two walks of the same kind cannot be interleaved.
 */
#include "source/speedtree/CSpeedTreeCullEngine.h"

#include "corvalib/Debug/WLog.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kLargest = 3.4028235e38f;
constexpr float kDegreesPerRadian = 57.29578f;

float Distance(const float* a, const float* b)
{
    const float dx = a[0] - b[0];
    const float dy = a[1] - b[1];
    const float dz = a[2] - b[2];
    return CSpeedTreeWrapper::FastSqrt(dx * dx + dy * dy + dz * dz);
}

// The box counts as empty only when all six values match the inverted start values exactly; one
// differing value makes it a real box.
bool IsEmptyBox(const float* box6)
{
    for (int i = 0; i < 3; ++i)
        if (box6[i] != kLargest || box6[3 + i] != -kLargest)
            return false;
    return true;
}

// The cell of a coordinate: u clamped to [0, 1], the last cell takes u = 1; a zero span gives 0.
int CellAlong(float value, float low, float high, int count)
{
    // With low 0, high 100 and 4 cells, 75 gives u = 0.75 and cell 3, while 100 would give 4 and
    // is held to 3. Values outside the range end up in the first or last cell.
    const float span = high - low;
    float u = span > 0.0f ? (value - low) / span : 0.0f;
    u = std::clamp(u, 0.0f, 1.0f);
    if (u >= 1.0f)
        return count - 1;
    return std::min(count - 1, static_cast<int>(u * static_cast<float>(count)));
}
} // namespace

// The bounds start inverted so that the first box merged into them sets both ends. The buffer
// cursor starts at the map's end, so asking for a next buffer before a first one yields null.
CSpeedTreeCullEngine::CSpeedTreeCullEngine()
    : mIterBuffer(mBufferMap.end())
{
    for (int i = 0; i < 3; ++i)
    {
        mBounds[i] = kLargest;
        mBounds[3 + i] = -kLargest;
    }
}

CSpeedTreeCullEngine::~CSpeedTreeCullEngine() = default;

// Only stores the values; the ground rectangle follows them at the next SetCamera. The frustum
// planes come from the projection matrix instead, so both have to describe the same view.
void CSpeedTreeCullEngine::SetProjection(float aspect, float fieldOfViewDegrees, float nearDistance, float farDistance)
{
    mAspect = aspect;
    mFieldOfView = fieldOfViewDegrees;
    mNear = nearDistance;
    mFar = farDistance;
}

// Takes effect at the next Cull, which uses the far value to split near cells from far ones and
// both values to grade the trees.
void CSpeedTreeCullEngine::SetLodDistances(float nearDistance, float farDistance)
{
    mLodNear = nearDistance;
    mLodFar = farDistance;
}

// Cells are numbered row by row, x choosing the column and y the row. With 10 columns, row 2 and
// column 3 give 23; Cull gets them back as 23 / 10 and 23 % 10.
int CSpeedTreeCullEngine::CellIndexAt(float x, float y) const
{
    const int column = CellAlong(x, mBounds[0], mBounds[3], mColumns);
    const int row = CellAlong(y, mBounds[1], mBounds[4], mRows);
    return row * mColumns + column;
}

bool CSpeedTreeCullEngine::Init(SForestInstance* instances, int instanceCount, int modelCount, int rows, int columns,
                                const float* box6)
{
    // Both refusals come before any member changes, so a refused Init can be tried again. A
    // successful one cannot be repeated, because the cells then exist.
    if (rows <= 1 || columns <= 1 || instanceCount <= 0 || modelCount <= 0 || !instances || IsInitialised())
    {
        LogMessage("CSpeedTreeCullEngine::Init refused: %d x %d cells, %d instances, %d models\n", rows, columns,
                   instanceCount, modelCount);
        return false;
    }
    for (int i = 0; i < instanceCount; ++i)
    {
        const CSpeedTreeWrapper* model = instances[i].mModel;
        // The model key later indexes the per-cell table of first instances, and the model pointer
        // is used without another test, so both are checked for every instance here.
        if (!model || model->GetModelKey() < 0 || model->GetModelKey() >= modelCount)
        {
            LogMessage("CSpeedTreeCullEngine::Init refused: instance %d has no model of this forest\n", i);
            return false;
        }
    }
    mRows = rows;
    mColumns = columns;
    mModelCount = modelCount;
    // The cell array is never resized after this, which keeps the cell pointers in the visible
    // list and the buffer map valid.
    mCells.assign(static_cast<size_t>(rows) * static_cast<size_t>(columns), SCullCell{});

    if (box6 && !IsEmptyBox(box6))
    {
        std::copy(box6, box6 + 6, mBounds);
    }
    else
    {
        for (int i = 0; i < instanceCount; ++i)
        {
            float box[6];
            instances[i].mModel->GetBoundingBox(box);
            for (int a = 0; a < 3; ++a)
            {
                mBounds[a] = std::min(mBounds[a], instances[i].mPosition[a] + box[a]);
                mBounds[3 + a] = std::max(mBounds[3 + a], instances[i].mPosition[a] + box[3 + a]);
            }
        }
    }

    const float width = (mBounds[3] - mBounds[0]) / static_cast<float>(columns);
    const float height = (mBounds[4] - mBounds[1]) / static_cast<float>(rows);
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column)
        {
            // With bounds 0 to 100 and 4 columns, column 2 covers 50 to 75. The z range starts
            // inverted so the first tree sets it; x and y start at the cell's rectangle and can
            // only grow.
            SCullCell& cell = mCells[static_cast<size_t>(row * columns + column)];
            cell.mRow = row;
            cell.mColumn = column;
            const float grid[6] = {mBounds[0] + static_cast<float>(column) * width,
                                   mBounds[1] + static_cast<float>(row) * height,
                                   kLargest,
                                   mBounds[0] + static_cast<float>(column + 1) * width,
                                   mBounds[1] + static_cast<float>(row + 1) * height,
                                   -kLargest};
            std::copy(grid, grid + 6, cell.mGrid);
            std::copy(grid, grid + 6, cell.mBox);
            std::fill(cell.mSphere, cell.mSphere + 4, kLargest);
        }

    // Every tree's reach about its base: the horizontal radius of its scaled box covers any turn
    // about z; the frustum margin takes the largest, so no tree near the rectangle's edge is lost.
    mFrustumMargin = 0.0f;
    for (int i = 0; i < instanceCount; ++i)
    {
        SForestInstance& instance = instances[i];
        float box[6];
        instance.mModel->GetBoundingBox(box);
        // For a box from -3 to 4 in x and -3 to 3 in y at scale 2, the farthest corner gives (16 +
        // 9) * 4 = 100, a reach of 10.
        float reach2 = 0.0f;
        for (float x : {box[0], box[3]})
            for (float y : {box[1], box[4]})
                reach2 = std::max(reach2, (x * x + y * y) * instance.mScale * instance.mScale);
        const float reach = std::sqrt(reach2);
        mFrustumMargin = std::max(mFrustumMargin, reach);
        const float extent[6] = {-reach, -reach, box[2] * instance.mScale, reach, reach, box[5] * instance.mScale};
        // A tree belongs to the one cell that holds its base, even if its crown overhangs the
        // neighbours. The cell's box grows by the full reach, so the overhang still counts when
        // the cell is tested.
        SCullCell& cell = mCells[static_cast<size_t>(CellIndexAt(instance.mPosition[0], instance.mPosition[1]))];
        cell.mInstances.push_back(&instance);
        for (int a = 0; a < 3; ++a)
        {
            cell.mBox[a] = std::min(cell.mBox[a], instance.mPosition[a] + extent[a]);
            cell.mBox[3 + a] = std::max(cell.mBox[3 + a], instance.mPosition[a] + extent[3 + a]);
        }
    }

    mLargestCount = 0;
    for (SCullCell& cell : mCells)
    {
        // NextVisibleInstance relies on the trees of one model lying side by side. The stable sort
        // keeps their given order within a model.
        std::stable_sort(cell.mInstances.begin(), cell.mInstances.end(),
                         [](const SForestInstance* a, const SForestInstance* b) {
                             return a->mModel->GetModelKey() < b->mModel->GetModelKey();
                         });
        cell.mFirstOfModel.assign(static_cast<size_t>(modelCount), -1);
        // Walking backwards lets the lowest index be written last. Keys 0, 0, 2 with three models
        // give 0, -1, 2.
        for (size_t i = cell.mInstances.size(); i-- > 0;)
            cell.mFirstOfModel[static_cast<size_t>(cell.mInstances[i]->mModel->GetModelKey())] = static_cast<int>(i);
        // Without trees the z range is still inverted at the largest floats, and the sphere's
        // radius would overflow; these values keep it finite.
        if (cell.mInstances.empty())
        {
            cell.mBox[2] = -1.0f;
            cell.mBox[5] = 100.0f;
        }
        float corner[3];
        for (int a = 0; a < 3; ++a)
        {
            cell.mSphere[a] = (cell.mBox[a] + cell.mBox[3 + a]) * 0.5f;
            corner[a] = cell.mBox[3 + a];
        }
        // Half the box's diagonal plus a tenth, so a half diagonal of 50 gives a radius of 55 and
        // the cell test errs towards keeping the cell.
        cell.mSphere[3] = Distance(cell.mSphere, corner) * 1.1f;
        mLargestCount = std::max(mLargestCount, static_cast<int>(cell.mInstances.size()));
    }
    // Four vertices for each tree of the fullest cell, so FillBillboards can write any cell
    // without checking for room.
    mScratch.assign(static_cast<size_t>(mLargestCount) * 4, CSpeedTreeWrapper::SBillboardVertex{});
    return true;
}

void CSpeedTreeCullEngine::SetCamera(const float* position3, const float* modelview16, const float* projection16)
{
    // The first three entries of each matrix row are a camera axis in world space. In column-major
    // order row r is found at r, r + 4 and r + 8.
    const float* m = modelview16;
    for (int i = 0; i < 3; ++i)
    {
        mPosition[i] = position3[i];
        mRight[i] = m[i * 4 + 0];
        mUp[i] = m[i * 4 + 1];
        mBack[i] = m[i * 4 + 2];
    }
    // The camera looks along its negative z axis, hence the sign.
    const float forward[3] = {-mBack[0], -mBack[1], -mBack[2]};
    float farCentre[3];
    for (int i = 0; i < 3; ++i)
        farCentre[i] = mPosition[i] + forward[i] * mFar;
    const float fov = mFieldOfView / kDegreesPerRadian;
    const float halfHeight = std::tan(fov * 0.5f) * mFar;
    const float halfWidth = std::tan(mAspect * fov * 0.5f) * mFar;
    for (int i = 0; i < 3; ++i)
        mFrustumPoints[0][i] = mPosition[i];
    int corner = 1;
    for (float u : {1.0f, -1.0f})
        for (float r : {1.0f, -1.0f})
        {
            for (int i = 0; i < 3; ++i)
                mFrustumPoints[corner][i] = farCentre[i] + u * mUp[i] * halfHeight + r * mRight[i] * halfWidth;
            ++corner;
        }
    // The x and y extent of the eye and the four far corners. It limits which cells Cull has to
    // test at all.
    mGroundRect[0] = mGroundRect[1] = kLargest;
    mGroundRect[2] = mGroundRect[3] = -kLargest;
    for (const auto& p : mFrustumPoints)
    {
        mGroundRect[0] = std::min(mGroundRect[0], p[0]);
        mGroundRect[1] = std::min(mGroundRect[1], p[1]);
        mGroundRect[2] = std::max(mGroundRect[2], p[0]);
        mGroundRect[3] = std::max(mGroundRect[3], p[1]);
    }
    // A tree whose base is just outside the rectangle can still reach into view. The margin comes
    // from Init, so a camera set before Init has none.
    mGroundRect[0] -= mFrustumMargin;
    mGroundRect[1] -= mFrustumMargin;
    mGroundRect[2] += mFrustumMargin;
    mGroundRect[3] += mFrustumMargin;

    // Clip matrix = projection x model-view, column-major.
    float clip[16];
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
        {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += projection16[k * 4 + r] * modelview16[c * 4 + k];
            clip[c * 4 + r] = sum;
        }
    const auto row = [&clip](int r, int c) { return clip[c * 4 + r]; };
    for (int p = 0; p < 6; ++p)
    {
        // Planes come in pairs per axis: the fourth row plus the axis row for the low side, minus
        // it for the high side. Plane 0 is left, 1 right, and 5 far; points inside give a value of
        // zero or more.
        const int axis = p / 2;
        const float sign = (p % 2 == 0) ? 1.0f : -1.0f;
        float* plane = mPlanes[p];
        for (int c = 0; c < 4; ++c)
            plane[c] = row(3, c) + sign * row(axis, c);
        // Unit normals make the plane value a distance in world units, which SphereInFrustum
        // compares with a radius.
        const float length = std::sqrt(plane[0] * plane[0] + plane[1] * plane[1] + plane[2] * plane[2]);
        if (length > 0.0f)
            for (int c = 0; c < 4; ++c)
                plane[c] /= length;
    }
}

// With radius 5, a centre 4 units behind a plane passes and one 6 units behind fails. A sphere
// near a frustum corner can pass without touching the view, so the test may keep too much.
bool CSpeedTreeCullEngine::SphereInFrustum(const float* centre3, float radius) const
{
    for (const auto& plane : mPlanes)
        if (plane[0] * centre3[0] + plane[1] * centre3[1] + plane[2] * centre3[2] + plane[3] < -radius)
            return false;
    return true;
}

// Although const for the engine, this writes the tree's cull flag, which NextVisibleInstance reads
// later.
bool CSpeedTreeCullEngine::InstanceInFrustum(SForestInstance& instance) const
{
    const float centre[3] = {instance.mPosition[0], instance.mPosition[1], instance.mCentreHeight};
    instance.mCulled = !SphereInFrustum(centre, instance.mModel->GetBoundingRadius() * instance.mScale);
    return !instance.mCulled;
}

void CSpeedTreeCullEngine::Cull()
{
    if (!IsInitialised())
        return;
    // Cells outside the ground rectangle are not visited below, so they must be marked outside
    // here for their buffers to be released.
    for (SCullCell& cell : mCells)
        cell.mState = SCullCell::kOutside;
    mVisibleCells.clear();

    const int low = CellIndexAt(mGroundRect[0], mGroundRect[1]);
    const int high = CellIndexAt(mGroundRect[2], mGroundRect[3]);
    const int rowLow = low / mColumns;
    const int columnLow = low % mColumns;
    const int rowHigh = high / mColumns;
    const int columnHigh = high % mColumns;
    for (int row = rowLow; row <= rowHigh; ++row)
        for (int column = columnLow; column <= columnHigh; ++column)
        {
            SCullCell& cell = mCells[static_cast<size_t>(row * mColumns + column)];
            if (!SphereInFrustum(cell.mSphere, cell.mSphere[3]))
                continue;
            cell.mState = SCullCell::kInFrustum;
            // Near means that the closest point of the sphere is within the far level distance. At
            // 1200 from the centre with radius 300 and a limit of 1000, 900 counts as near. Trees
            // in far cells keep their old flags and levels, so the model walk has to skip those
            // cells.
            cell.mNear = Distance(mPosition, cell.mSphere) - cell.mSphere[3] < mLodFar ? 1 : 0;
            if (cell.mNear)
            {
                for (SForestInstance* instance : cell.mInstances)
                    InstanceInFrustum(*instance);
                for (SForestInstance* instance : cell.mInstances)
                {
                    const float d = Distance(mPosition, instance->mPosition);
                    float level;
                    // With limits 300 and 1000, a tree at 650 gets 1 - 350 / 700 = 0.5. If the
                    // limits coincide or are reversed, the other branch switches at the far one
                    // and avoids dividing by zero.
                    if (mLodFar > mLodNear)
                        level = std::clamp(1.0f - (d - mLodNear) / (mLodFar - mLodNear), 0.0f, 1.0f);
                    else
                        level = d < mLodFar ? 1.0f : 0.0f;
                    instance->SetLevelOfDetail(level);
                }
            }
            mVisibleCells.push_back(&cell);
        }
    // Comes last because it depends on the states, near flags and fades settled above.
    AssignBillboardBuffers();
}

void CSpeedTreeCullEngine::AssignBillboardBuffers()
{
    // Releasing first lets cells that have just come into view take over these buffers in the same
    // call. Pointer, count and map entry are cleared together, so a cell has a buffer exactly when
    // the map lists it.
    for (auto it = mBufferMap.begin(); it != mBufferMap.end();)
    {
        SCullCell* cell = it->second;
        if (cell->mState == SCullCell::kOutside)
        {
            cell->mBillboardBuffer = nullptr;
            cell->mBillboardCount = 0;
            mFreeBuffers.push_back(it->first);
            it = mBufferMap.erase(it);
        }
        else
        {
            ++it;
        }
    }
    for (SCullCell* cell : mVisibleCells)
    {
        if (cell->mInstances.empty())
            continue;
        // Near billboards depend on fade and on the frustum, so they are rewritten at each Cull. A
        // far fill holds every tree of the cell at full fade, whatever the camera does, and stays
        // good while the cell keeps its buffer.
        if (cell->mNear)
        {
            FillBillboards(*cell, true);
        }
        else if (!cell->mBillboardBuffer || cell->mFilledNear)
        {
            // A cell that turned from near to far holds only its fading billboards: refilled.
            FillBillboards(*cell, false);
        }
    }
}

// Starts from the model's four template corners and replaces only what differs per tree. The
// fourth position value, the corner, stays as the template has it. The output needs room for four
// vertices.
void CSpeedTreeCullEngine::WriteBillboard(const SForestInstance& instance, float fade,
                                          CSpeedTreeWrapper::SBillboardVertex* out) const
{
    const CSpeedTreeWrapper::SBillboardVertex* source = instance.mModel->GetBillboardTemplate();
    for (int corner = 0; corner < 4; ++corner)
    {
        out[corner] = source[corner];
        out[corner].mPosition[0] = instance.mPosition[0];
        out[corner].mPosition[1] = instance.mPosition[1];
        out[corner].mPosition[2] = instance.mPosition[2];
        out[corner].mUnit0[2] = instance.mRotation;
        out[corner].mUnit0[3] = fade;
        out[corner].mUnit1[0] = instance.mScale;
    }
}

void CSpeedTreeCullEngine::FillBillboards(SCullCell& cell, bool nearFill)
{
    if (!cell.mBillboardBuffer)
    {
        cell.mBillboardBuffer = NextRenderBuffer();
        mBufferMap[cell.mBillboardBuffer] = &cell;
    }
    int count = 0;
    for (SForestInstance* instance : cell.mInstances)
    {
        float fade = 1.0f;
        if (nearFill)
        {
            // A near fill leaves out trees that show no billboard or lie outside the frustum, so
            // the count can be smaller than the cell's number of trees.
            if (!instance->mBillboardShown || !InstanceInFrustum(*instance))
                continue;
            fade = instance->mBillboardFade;
        }
        WriteBillboard(*instance, fade, &mScratch[static_cast<size_t>(count) * 4]);
        ++count;
    }
    // When nothing was written the buffer keeps its old vertices; the count of zero stored below
    // marks them as not to be drawn.
    if (count > 0)
        cell.mBillboardBuffer->UploadVertices(mScratch.data(), count * 4, 0);
    cell.mBillboardCount = count;
    cell.mFilledNear = nearFill;
}

CIdvGeometryBuffer* CSpeedTreeCullEngine::NextRenderBuffer()
{
    // Any free buffer fits any cell, since each is allocated for the fullest one. The caller has
    // to enter the result in the map, as it is no longer on the free list.
    if (!mFreeBuffers.empty())
    {
        CIdvGeometryBuffer* buffer = mFreeBuffers.back();
        mFreeBuffers.pop_back();
        return buffer;
    }
    auto buffer = std::make_unique<CIdvGeometryBuffer>(true);
    buffer->SetVertexSize(static_cast<int>(sizeof(CSpeedTreeWrapper::SBillboardVertex)));
    buffer->SetPosition(4, 0);
    buffer->SetTextureLayer(0, 4, 16);
    buffer->SetTextureLayer(1, 4, 32);
    buffer->SetTextureLayer(2, 3, 48);
    buffer->AllocateVertices(std::max(1, mLargestCount) * 4);
    // Ownership stays in this list for the engine's lifetime; the map, the free list and the cells
    // hold plain pointers.
    mOwnedBuffers.push_back(std::move(buffer));
    return mOwnedBuffers.back().get();
}

SForestInstance* CSpeedTreeCullEngine::FirstVisibleInstance(int modelKey)
{
    mIterModel = modelKey;
    mIterCell = 0;
    mIterIndex = 0;
    // Moving the cursor past the last cell makes a following NextVisibleInstance return null too,
    // instead of indexing the table with a bad key.
    if (modelKey < 0 || modelKey >= mModelCount)
    {
        mIterCell = mVisibleCells.size();
        return nullptr;
    }
    for (; mIterCell < mVisibleCells.size(); ++mIterCell)
    {
        const SCullCell& cell = *mVisibleCells[mIterCell];
        if (cell.mNear && cell.mFirstOfModel[static_cast<size_t>(modelKey)] >= 0)
        {
            mIterIndex = static_cast<size_t>(cell.mFirstOfModel[static_cast<size_t>(modelKey)]);
            // The first tree of the run may itself be culled or at level 0, so the search
            // continues in NextVisibleInstance, which can move on to later cells.
            return NextVisibleInstance();
        }
    }
    return nullptr;
}

SForestInstance* CSpeedTreeCullEngine::NextVisibleInstance()
{
    while (mIterCell < mVisibleCells.size())
    {
        const SCullCell& cell = *mVisibleCells[mIterCell];
        // The sort by model key means the first tree with another key ends this model's run in the
        // cell.
        while (mIterIndex < cell.mInstances.size() &&
               cell.mInstances[mIterIndex]->mModel->GetModelKey() == mIterModel)
        {
            SForestInstance* instance = cell.mInstances[mIterIndex++];
            if (!instance->mCulled && instance->mLevelOfDetail > 0.0f)
                return instance;
        }
        // On to the next near cell holding this model.
        for (++mIterCell; mIterCell < mVisibleCells.size(); ++mIterCell)
        {
            const SCullCell& next = *mVisibleCells[mIterCell];
            if (next.mNear && next.mFirstOfModel[static_cast<size_t>(mIterModel)] >= 0)
            {
                mIterIndex = static_cast<size_t>(next.mFirstOfModel[static_cast<size_t>(mIterModel)]);
                break;
            }
        }
    }
    return nullptr;
}

// Buffers come in the map's order, not by distance. A Cull during the walk may erase the entry the
// cursor points to, so finish the walk first.
CIdvGeometryBuffer* CSpeedTreeCullEngine::FirstBillboardBuffer(int& outCount)
{
    mIterBuffer = mBufferMap.begin();
    return NextBillboardBuffer(outCount);
}

CIdvGeometryBuffer* CSpeedTreeCullEngine::NextBillboardBuffer(int& outCount)
{
    // Null marks the end of the walk; a count of zero alone does not, as a near cell may hold a
    // buffer with no billboards.
    if (mIterBuffer == mBufferMap.end())
    {
        outCount = 0;
        return nullptr;
    }
    CIdvGeometryBuffer* buffer = mIterBuffer->first;
    outCount = mIterBuffer->second->mBillboardCount;
    // The cursor moves on before returning, so it already points to the entry for the next call.
    ++mIterBuffer;
    return buffer;
}
