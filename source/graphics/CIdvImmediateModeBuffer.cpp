/*
 * Gathers vertex attributes in separate arrays, then interleaves them into one block and uploads
 * it through the base class. The Add methods for whole arrays and the current vertex with
 * AddVertex append to the same arrays, and vertex n is made from the nth entry of each.
 * FinishVertices derives the layout from the component counts and in-use flags, uploads, and
 * empties the arrays. The current values, component counts and flags survive it and apply to the
 * next fill.
 */
#include "source/graphics/CIdvImmediateModeBuffer.h"

#include "source/graphics/IdvAllocator.h"
#include "source/graphics/IdvReport.h"

#include <algorithm>
#include <cstring>

CIdvImmediateModeBuffer::CIdvImmediateModeBuffer(int reserve) : CIdvGeometryBuffer(false)
{
    // A negative reserve counts as 0, since converting it to size_t would ask for a huge amount.
    // Positions and layers reserve 4 floats per vertex, their widest form.
    const size_t n = static_cast<size_t>(std::max(reserve, 0));
    mPositions.reserve(4 * n);
    mColors.reserve(n);
    mNormals.reserve(3 * n);
    for (std::vector<float>& layer : mTexCoords)
        layer.reserve(4 * n);
}

void CIdvImmediateModeBuffer::AddPositions(int count, int components, const float* data)
{
    if (!data || count <= 0 || components < 1 || components > 4)
        return;
    // The count applies to the whole array, not just to this call, so one fill should keep to one
    // component count. Two 3-component positions followed by one of 4 make 10 floats, which are
    // then read as 2 positions of 4.
    mPositionComponentCount = components;
    mPositions.insert(mPositions.end(), data, data + static_cast<size_t>(count) * static_cast<size_t>(components));
}

void CIdvImmediateModeBuffer::AddColors(int count, const uint32_t* data)
{
    if (!data || count <= 0)
        return;
    mHasColor = true;
    mColors.insert(mColors.end(), data, data + count);
}

void CIdvImmediateModeBuffer::AddNormals(int count, const float* data)
{
    if (!data || count <= 0)
        return;
    mHasNormal = true;
    mNormals.insert(mNormals.end(), data, data + 3 * static_cast<size_t>(count));
}

void CIdvImmediateModeBuffer::AddTextureCoords(int count, int layer, int components, const float* data)
{
    if (!data || count <= 0 || layer < 0 || layer >= kMaxTextureLayers || components < 1 || components > 4)
        return;
    mLayerComponents[layer] = components;
    mTexCoords[layer].insert(mTexCoords[layer].end(), data,
                             data + static_cast<size_t>(count) * static_cast<size_t>(components));
}

void CIdvImmediateModeBuffer::SetCurrentPosition(float x, float y, float z, float w)
{
    mCurrentPosition[0] = x;
    mCurrentPosition[1] = y;
    mCurrentPosition[2] = z;
    mCurrentPosition[3] = w;
}

// Puts colour in use, so each later AddVertex also appends a colour. Set it before the first
// AddVertex, because colours are matched to positions by index.
void CIdvImmediateModeBuffer::SetCurrentColor(uint32_t colour)
{
    mCurrentColor = colour;
    mHasColor = true;
}

void CIdvImmediateModeBuffer::SetCurrentNormal(float x, float y, float z)
{
    mCurrentNormal[0] = x;
    mCurrentNormal[1] = y;
    mCurrentNormal[2] = z;
    mHasNormal = true;
}

void CIdvImmediateModeBuffer::SetCurrentTexCoords(int layer, int components, const float* values)
{
    if (!values || layer < 0 || layer >= kMaxTextureLayers || components < 1 || components > 4)
        return;
    mLayerComponents[layer] = components;
    std::copy(values, values + components, mCurrentTexCoords[layer]);
}

void CIdvImmediateModeBuffer::AddVertex(int positionComponents)
{
    // Any value other than 4 is taken as 3, which leaves out w.
    const int components = positionComponents == 4 ? 4 : 3;
    mPositionComponentCount = components;
    mPositions.insert(mPositions.end(), mCurrentPosition, mCurrentPosition + components);
    if (mHasColor)
        mColors.push_back(mCurrentColor);
    if (mHasNormal)
        mNormals.insert(mNormals.end(), mCurrentNormal, mCurrentNormal + 3);
    for (int layer = 0; layer < kMaxTextureLayers; ++layer)
        if (mLayerComponents[layer] > 0)
            mTexCoords[layer].insert(mTexCoords[layer].end(), mCurrentTexCoords[layer],
                                     mCurrentTexCoords[layer] + mLayerComponents[layer]);
}

int CIdvImmediateModeBuffer::GetVertexCount() const
{
    // While positions are held they give the count; once FinishVertices has emptied them, the
    // number it uploaded is returned instead.
    if (mPositions.empty())
        return mFinishedVertices;
    return mPositionComponentCount < 1 ? 0 : static_cast<int>(mPositions.size()) / mPositionComponentCount;
}

namespace
{
// Copies `count` items of an attribute array for vertex `v`, zeros where the array is short.
template <typename T>
bool CopyAttribute(const std::vector<T>& source, size_t v, size_t count, uint8_t* out)
{
    // The test against the size keeps the subtraction from wrapping below zero. With 7 floats held
    // and count 3, vertex 2 starts at 6: one float is copied, two are zeroed and the result is
    // false.
    const size_t first = v * count;
    const size_t available = first < source.size() ? std::min(count, source.size() - first) : 0;
    if (available > 0)
        std::memcpy(out, source.data() + first, available * sizeof(T));
    std::memset(out + available * sizeof(T), 0, (count - available) * sizeof(T));
    return available == count;
}
} // namespace

void CIdvImmediateModeBuffer::FinishVertices()
{
    const int vertices = GetVertexCount();
    if (mPositionComponentCount < 1)
        ReportWarning("CIdvImmediateModeBuffer::FinishVertices, m_nMaxCoordSize < 1, cannot run sanity test\n");

    // Offsets follow from what comes before. Three position components, colour, normal and one
    // 2-component layer put colour at 12, normal at 16 and the layer at 28, for a vertex of 36
    // bytes. The copy loop below must advance in the same order and by the same widths.
    int size = 4 * mPositionComponentCount;
    SetPosition(mPositionComponentCount, 0);
    SetColorOffset(mHasColor ? size : -1);
    size += mHasColor ? 4 : 0;
    SetNormalOffset(mHasNormal ? size : -1);
    size += mHasNormal ? 12 : 0;
    for (int layer = 0; layer < kMaxTextureLayers; ++layer)
    {
        if (mLayerComponents[layer] > 0)
        {
            SetTextureLayer(layer, mLayerComponents[layer], size);
            size += 4 * mLayerComponents[layer];
        }
        else
            SetTextureLayer(layer, 0, -1);
    }
    SetVertexSize(size);

    const size_t bytes = static_cast<size_t>(vertices) * static_cast<size_t>(size);
    uint8_t* block = IdvAllocArray<uint8_t>(bytes, "CIdvImmediateModeBuffer::FinishVertices");
    bool complete = true;
    for (size_t v = 0; v < static_cast<size_t>(vertices); ++v)
    {
        uint8_t* out = block + v * static_cast<size_t>(size);
        // The copy stands left of && so that it still runs after an earlier attribute came up
        // short; the other way round, later attributes would be skipped.
        complete = CopyAttribute(mPositions, v, static_cast<size_t>(mPositionComponentCount), out) && complete;
        out += 4 * mPositionComponentCount;
        if (mHasColor)
        {
            complete = CopyAttribute(mColors, v, 1, out) && complete;
            out += 4;
        }
        if (mHasNormal)
        {
            complete = CopyAttribute(mNormals, v, 3, out) && complete;
            out += 12;
        }
        for (int layer = 0; layer < kMaxTextureLayers; ++layer)
            if (mLayerComponents[layer] > 0)
            {
                complete = CopyAttribute(mTexCoords[layer], v, static_cast<size_t>(mLayerComponents[layer]), out) &&
                           complete;
                out += 4 * mLayerComponents[layer];
            }
    }
    if (!complete)
        ReportWarning("CIdvImmediateModeBuffer::FinishVertices, attributes given for fewer vertices than positions\n");
    UploadStore(block, static_cast<int64_t>(bytes), false);
    SetVertexCount(vertices);
    // Recorded before the positions are cleared, because GetVertexCount falls back on it when they
    // are empty.
    mFinishedVertices = vertices;

    mPositions.clear();
    mColors.clear();
    mNormals.clear();
    for (std::vector<float>& layer : mTexCoords)
        layer.clear();
    IdvFreeArray(block);
}
