#pragma once
// The blades of one grass type, split over a grid of regions that each draw from their own
// buffer: four vertices and six indices a blade, shaped by the grass effect. The caller begins
// the grass technique and sets its constants before Draw. Main thread only; BuildBuffers and
// Draw need the context current.
//
// Grass vertex, per corner c (0, 1 the top, 2, 3 the bottom): position, colour (top colour for
// corners 0 and 1, bottom colour for 2 and 3, bytes = trunc(value x 255), alpha 255), normal,
// unit 0 (2 floats): (1, 0), (0, 0), (0, 1), (1, 1); unit 1 (4 floats): corner index, sway (top
// corners only, else 0), size, size.

#include "source/graphics/CIdvImmediateModeBuffer.h"
#include "source/speedtree/SGrassBlade.h"

#include <memory>
#include <span>
#include <vector>

struct SGrassRegion
{
    float mCentre[3] = {};
    float mMin[3] = {};
    float mMax[3] = {};
    bool mCulled = false;            // nothing sets it: every region draws
    float mCullingRadius = 0.0f;
    std::vector<SGrassBlade> mBlades;
    std::unique_ptr<CIdvImmediateModeBuffer> mBuffer; // none until BuildBuffers, none when empty
};

class CGrassLayer
{
public:
    static constexpr int kIndicesPerBlade = 6;
    static constexpr int kVerticesPerBlade = 4;

    CGrassLayer();
    virtual ~CGrassLayer();
    CGrassLayer(const CGrassLayer&) = delete;
    CGrassLayer& operator=(const CGrassLayer&) = delete;

    // The colour of a blade at (x, y): may change both colours; returns a factor. The base keeps
    // the colours and returns 0.
    virtual float ComputeColour(float x, float y, const float* normal, float* outTopColour, float* outBottomColour);
    // The ground height at (x, y); the base returns 0.
    virtual float ComputeHeight(float x, float y, const float* normal);

    // Keeps the grid (columns along x, rows along y) and spreads the blades over it. A grid
    // under 1 x 1 is refused (false, logged) and leaves the layer as it was.
    bool SetBlades(std::span<const SGrassBlade> blades, int columns, int rows);
    // One buffer per region that holds blades.
    void BuildBuffers();
    // Every region with a buffer that is not culled: 6 indices a blade as triangles.
    void Draw() const;

    int GetColumns() const { return mColumns; }
    int GetRows() const { return mRows; }
    // Row-major: column + row x columns.
    const std::vector<SGrassRegion>& GetRegions() const { return mRegions; }
    const float* GetMin() const { return mMin; }
    const float* GetMax() const { return mMax; }
    bool HasBlades() const;

    // The four vertices of a blade, as BuildBuffers writes them (for checks): positions (12
    // floats), colours (4 words), unit 0 (8 floats), unit 1 (16 floats).
    static void BladeVertices(const SGrassBlade& blade, float* outPositions, uint32_t* outColours,
                              float* outUnit0, float* outUnit1);

private:
    void BuildRegions(std::span<const SGrassBlade> blades);

    int mColumns = 0;
    int mRows = 0;
    std::vector<SGrassRegion> mRegions;
    float mMin[3] = {0.0f, 0.0f, 0.0f};
    float mMax[3] = {1.0f, 1.0f, 1.0f};
};
