/*
 * Sorts grass blades into a grid of regions and draws each region from its own vertex and index
 * buffer. SetBlades measures the bounds of the blades and has BuildRegions distribute them and
 * work out a culling sphere per region. BuildBuffers then turns each region's blades into quads,
 * and Draw submits the regions that are not culled. The order matters: SetBlades discards the
 * regions along with their buffers, so nothing is drawn until BuildBuffers has run again.
 */
#include "source/speedtree/CGrassLayer.h"

#include "corvalib/Debug/WLog.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kLargest = 3.4028235e38f;
constexpr int kBufferReserve = 200;

// The cell of a coordinate along one axis: the last cell takes the maximum itself. A zero span
// puts everything in the first cell.
int CellOf(float value, float low, float high, int count)
{
    const float span = high - low;
    const float u = span > 0.0f ? (value - low) / span : 0.0f;
    const float scaled = u * static_cast<float>(count);
    // Written as a negated "less than" so that a NaN also lands in the last cell instead of
    // reaching the integer cast. With low 0, high 10 and 4 cells, 2.6 scales to 1.04 and gives
    // cell 1, while 10 scales to 4 and gives cell 3.
    if (!(scaled < static_cast<float>(count - 1)))
        return count - 1;
    return std::max(0, static_cast<int>(scaled));
}

// Puts rgb[0] in the lowest byte and a full 0xFF in the highest. Components are clamped, then
// truncated rather than rounded: {1, 0.5, 0} gives 255, 127 and 0, packed as 0xFF007FFF.
uint32_t PackColour(const float* rgb)
{
    uint32_t word = 0xFF000000u;
    for (int i = 0; i < 3; ++i)
    {
        const float byte = std::clamp(rgb[i], 0.0f, 1.0f) * 255.0f;
        word |= static_cast<uint32_t>(byte) << (8 * i);
    }
    return word;
}
} // namespace

CGrassLayer::CGrassLayer() = default;
CGrassLayer::~CGrassLayer() = default;

// Returns 0 and writes nothing through its pointers, so a caller must not expect the outputs to be
// filled.
float CGrassLayer::ComputeColour(float, float, const float*, float*, float*)
{
    return 0.0f;
}

float CGrassLayer::ComputeHeight(float, float, const float*)
{
    return 0.0f;
}

bool CGrassLayer::SetBlades(std::span<const SGrassBlade> blades, int columns, int rows)
{
    // Refused before any member changes, so the earlier grid and its buffers stay usable. The
    // check also keeps the divisions by the column and row counts away from zero.
    if (columns < 1 || rows < 1)
    {
        LogMessage("Grass layer: a grid of %d x %d regions is refused\n", columns, rows);
        return false;
    }
    mColumns = columns;
    mRows = rows;
    for (int i = 0; i < 3; ++i)
    {
        // Starts with inverted bounds, so the first blade replaces both ends on every axis.
        mMin[i] = kLargest;
        mMax[i] = -kLargest;
    }
    for (const SGrassBlade& blade : blades)
        for (int i = 0; i < 3; ++i)
        {
            mMin[i] = std::min(mMin[i], blade.mPosition[i]);
            mMax[i] = std::max(mMax[i], blade.mPosition[i]);
        }
    BuildRegions(blades);
    return true;
}

void CGrassLayer::BuildRegions(std::span<const SGrassBlade> blades)
{
    mRegions.clear();
    mRegions.resize(static_cast<size_t>(mColumns) * static_cast<size_t>(mRows));
    const float width = (mMax[0] - mMin[0]) / static_cast<float>(mColumns);
    const float height = (mMax[1] - mMin[1]) / static_cast<float>(mRows);
    // Half the diagonal of a cell, plus a tenth: a cell of 6 by 8 gives 5 * 1.1 = 5.5. Only
    // regions without blades keep this value; the last loop replaces it for the others.
    const float radius = std::sqrt(width * width / 4.0f + height * height / 4.0f) * 1.1f;
    for (int row = 0; row < mRows; ++row)
        for (int column = 0; column < mColumns; ++column)
        {
            SGrassRegion& region = mRegions[static_cast<size_t>(column + row * mColumns)];
            region.mMin[0] = mMin[0] + static_cast<float>(column) * width;
            region.mMin[1] = mMin[1] + static_cast<float>(row) * height;
            region.mMax[0] = region.mMin[0] + width;
            region.mMax[1] = region.mMin[1] + height;
            region.mCentre[0] = region.mMin[0] + width * 0.5f;
            region.mCentre[1] = region.mMin[1] + height * 0.5f;
            region.mCullingRadius = radius;
        }
    for (const SGrassBlade& blade : blades)
    {
        const int column = CellOf(blade.mPosition[0], mMin[0], mMax[0], mColumns);
        const int row = CellOf(blade.mPosition[1], mMin[1], mMax[1], mRows);
        // Regions are stored row by row: with 3 columns, column 2 of row 1 is region 5.
        mRegions[static_cast<size_t>(column + row * mColumns)].mBlades.push_back(blade);
    }
    for (SGrassRegion& region : mRegions)
    {
        region.mMin[2] = kLargest;
        region.mMax[2] = -kLargest;
        for (const SGrassBlade& blade : region.mBlades)
        {
            region.mMin[2] = std::min(region.mMin[2], blade.mPosition[2]);
            // A blade rises from its position by its size, so the top of the region must include
            // both.
            region.mMax[2] = std::max(region.mMax[2], blade.mPosition[2] + blade.mSize);
        }
        // An empty region still has inverted heights here; its extent would square to infinity and
        // spoil the radius.
        if (region.mBlades.empty())
            continue;
        float extent[3];
        for (int i = 0; i < 3; ++i)
        {
            region.mCentre[i] = (region.mMin[i] + region.mMax[i]) * 0.5f;
            extent[i] = region.mMax[i] - region.mCentre[i];
        }
        region.mCullingRadius =
            std::sqrt(extent[0] * extent[0] + extent[1] * extent[1] + extent[2] * extent[2]) * 1.1f;
    }
}

void CGrassLayer::BladeVertices(const SGrassBlade& blade, float* outPositions, uint32_t* outColours,
                                float* outUnit0, float* outUnit1)
{
    static constexpr float kCornerUv[4][2] = {{1, 0}, {0, 0}, {0, 1}, {1, 1}};
    const uint32_t top = PackColour(blade.mTopColour);
    const uint32_t bottom = PackColour(blade.mBottomColour);
    for (int c = 0; c < kVerticesPerBlade; ++c)
    {
        // All four corners get the same position, so the quad has no area by itself. The corner
        // number and the size in the second texture set carry what is needed to spread it.
        for (int i = 0; i < 3; ++i)
            outPositions[c * 3 + i] = blade.mPosition[i];
        outColours[c] = c < 2 ? top : bottom;
        outUnit0[c * 2] = kCornerUv[c][0];
        outUnit0[c * 2 + 1] = kCornerUv[c][1];
        outUnit1[c * 4] = static_cast<float>(c);
        // Only corners 0 and 1, the top pair, receive the sway; the bottom pair gets 0 and so
        // stays rooted.
        outUnit1[c * 4 + 1] = c < 2 ? blade.mSway : 0.0f;
        outUnit1[c * 4 + 2] = blade.mSize;
        outUnit1[c * 4 + 3] = blade.mSize;
    }
}

void CGrassLayer::BuildBuffers()
{
    for (SGrassRegion& region : mRegions)
    {
        // Dropped before the empty check, so a region without blades ends up with no buffer, which
        // Draw takes as nothing to draw.
        region.mBuffer.reset();
        const size_t n = region.mBlades.size();
        if (n == 0)
            continue;
        // Sizes are per blade, for four vertices: 3 floats each for position and normal, 1 colour
        // word, 2 floats for the first texture set and 4 for the second.
        std::vector<float> positions(n * 12);
        std::vector<uint32_t> colours(n * 4);
        std::vector<float> normals(n * 12);
        std::vector<float> unit0(n * 8);
        std::vector<float> unit1(n * 16);
        std::vector<uint32_t> indices;
        indices.reserve(n * kIndicesPerBlade);
        for (size_t k = 0; k < n; ++k)
        {
            const SGrassBlade& blade = region.mBlades[k];
            BladeVertices(blade, &positions[k * 12], &colours[k * 4], &unit0[k * 8], &unit1[k * 16]);
            for (int c = 0; c < kVerticesPerBlade; ++c)
                for (int i = 0; i < 3; ++i)
                    normals[k * 12 + static_cast<size_t>(c) * 3 + static_cast<size_t>(i)] = blade.mNormal[i];
            // Two triangles share the diagonal from corner 0 to corner 2. The second blade starts
            // at vertex 4 and gives 4, 5, 6 and 4, 6, 7.
            const uint32_t b = static_cast<uint32_t>(k * 4);
            for (uint32_t index : {b, b + 1, b + 2, b, b + 2, b + 3})
                indices.push_back(index);
        }
        auto buffer = std::make_unique<CIdvImmediateModeBuffer>(kBufferReserve);
        const int vertices = static_cast<int>(n * 4);
        buffer->AddPositions(vertices, 3, positions.data());
        buffer->AddColors(vertices, colours.data());
        buffer->AddTextureCoords(vertices, 0, 2, unit0.data());
        buffer->AddTextureCoords(vertices, 1, 4, unit1.data());
        buffer->AddNormals(vertices, normals.data());
        buffer->FinishVertices();
        buffer->AddIndices(indices.data(), static_cast<int>(indices.size()));
        buffer->FinishIndices(2);
        region.mBuffer = std::move(buffer);
    }
}

void CGrassLayer::Draw() const
{
    for (const SGrassRegion& region : mRegions)
    {
        if (region.mCulled || !region.mBuffer)
            continue;
        // A buffer that fails to bind costs only its own region; the loop goes on with the next,
        // and nothing is unbound for it.
        if (!region.mBuffer->BindVertexBuffer(true))
            continue;
        region.mBuffer->BindIndexBuffer();
        // The index count comes from the blade list, not from the buffer, so mBlades must not
        // change between BuildBuffers and Draw.
        region.mBuffer->DrawIndexed(6, 0, static_cast<int>(region.mBlades.size()) * kIndicesPerBlade);
        region.mBuffer->UnbindIndexBuffer();
        region.mBuffer->UnbindVertexBuffer(true);
    }
}

// Looks at the blade lists rather than the buffers, so it answers correctly as soon as SetBlades
// has run, and is false while there are no regions.
bool CGrassLayer::HasBlades() const
{
    return std::any_of(mRegions.begin(), mRegions.end(), [](const SGrassRegion& r) { return !r.mBlades.empty(); });
}
