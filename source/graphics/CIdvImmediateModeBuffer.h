#pragma once
// A geometry buffer filled attribute array by attribute array, or vertex by vertex from a
// current vertex, then interleaved and uploaded once (FinishVertices). Colour words hold the
// bytes red, green, blue, alpha in memory order (0xAABBGGRR as a number); the current colour
// starts opaque black. Main thread only; FinishVertices needs the context current.

#include "source/graphics/CIdvGeometryBuffer.h"

#include <cstdint>
#include <vector>

class CIdvImmediateModeBuffer : public CIdvGeometryBuffer
{
public:
    // Reserves room for `reserve` vertices.
    explicit CIdvImmediateModeBuffer(int reserve);

    // Sets the position component count and appends count x components floats.
    void AddPositions(int count, int components, const float* data);
    void AddColors(int count, const uint32_t* data);
    void AddNormals(int count, const float* data);
    // A layer outside 0..7 is refused.
    void AddTextureCoords(int count, int layer, int components, const float* data);

    // The current vertex.
    void SetCurrentPosition(float x, float y, float z, float w = 1.0f);
    void SetCurrentColor(uint32_t colour);
    void SetCurrentNormal(float x, float y, float z);
    // Up to 4 coordinates; puts the layer in use.
    void SetCurrentTexCoords(int layer, int components, const float* values);
    // Appends the current position (3 or 4 components), and its colour, normal and the
    // coordinates of every layer in use when those are in use.
    void AddVertex(int positionComponents);

    // Interleaves position, colour, normal and the layers in use (in that order), uploads them
    // (static) and empties the arrays. An attribute given for fewer vertices than there are
    // positions is padded with zeros (with a warning).
    void FinishVertices() override;
    // Positions held divided by the position component count (0 without components); after
    // FinishVertices, the vertices it uploaded.
    int GetVertexCount() const override;

private:
    std::vector<float> mPositions;
    std::vector<uint32_t> mColors;
    std::vector<float> mNormals;
    std::vector<float> mTexCoords[kMaxTextureLayers];
    int mPositionComponentCount = 0;
    int mLayerComponents[kMaxTextureLayers] = {};
    float mCurrentPosition[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    uint32_t mCurrentColor = 0xFF000000u;
    float mCurrentNormal[3] = {0.0f, 0.0f, 0.0f};
    float mCurrentTexCoords[kMaxTextureLayers][4] = {};
    bool mHasColor = false;
    bool mHasNormal = false;
    int mFinishedVertices = 0;
};
