#pragma once
// A vertex and index buffer object pair with an interleaved vertex layout: position, colour (4
// unsigned bytes), normal (3 floats) and up to 8 texture layers, each at a byte offset within a
// vertex (-1 when absent). Indices are collected as 32-bit values and finished into 8, 16 or
// 32 bits. Main thread only; everything that creates, binds or draws needs the context current.
//
// Primitive codes: 0 points, 1 line strip, 2 line loop, 3 lines, 4 triangle strip, 5 triangle
// fan, 6 triangles, 7 quad strip, 8 quads. Index formats: 0 8-bit, 1 16-bit, 2 32-bit.

#include <cstddef>
#include <cstdint>
#include <vector>

class CIdvGeometryBuffer
{
public:
    static constexpr int kMaxTextureLayers = 8;

    explicit CIdvGeometryBuffer(bool dynamic = false);
    // Deletes both buffer objects.
    virtual ~CIdvGeometryBuffer();
    CIdvGeometryBuffer(const CIdvGeometryBuffer&) = delete;
    CIdvGeometryBuffer& operator=(const CIdvGeometryBuffer&) = delete;

    // The finishing step of buffers filled vertex by vertex; nothing for a plain buffer.
    virtual void FinishVertices() {}
    virtual int GetVertexCount() const { return mVertexCount; }

    void SetVertexSize(int bytes) { mVertexSize = bytes; }
    void SetPosition(int components, int offset);
    // Returns the layer; a layer outside 0..7 is refused (-1).
    int SetTextureLayer(int layer, int components, int offset);

    // Creates the vertex buffer on first use. Offset 0 replaces the whole store with `count`
    // vertices (dynamic usage for a dynamic buffer, else static) and makes them the vertex
    // count; another byte offset updates that range, which must lie inside the store.
    bool UploadVertices(const void* data, int count, int byteOffset);
    // `count` zeroed vertices of the vertex size.
    bool AllocateVertices(int count);

    void AddIndices(const uint32_t* indices, int count);
    // Converts the collected indices, uploads them (static) and empties the collection. An
    // unknown format ("Invalid switch/case in CIdvGeometryBuffer::FinishIndices()") or an index
    // too wide for the format is refused: nothing uploaded, the collection kept.
    bool FinishIndices(int format);

    // Pushes the client array state and enables the arrays the layout has.
    void EnableClientStates() const;
    // False without a vertex buffer or vertex size; else binds it (enabling the states when
    // asked) and points every array of the layout into it.
    bool BindVertexBuffer(bool enableStates) const;
    void UnbindVertexBuffer(bool popStates) const;
    bool BindIndexBuffer() const;
    void UnbindIndexBuffer() const;

    // Count -1 draws every finished index; any other count <= 0 draws nothing (true). False
    // without both buffers, or (logged) for a range past the finished indices. The buffers
    // must be bound.
    bool DrawIndexed(int primitive, int firstIndex, int count) const;
    // Count <= 0 draws nothing (true).
    bool DrawArrays(int primitive, int first, int count) const;

    uint32_t GetVertexBufferName() const { return mVertexBuffer; }
    uint32_t GetIndexBufferName() const { return mIndexBuffer; }
    int GetVertexSize() const { return mVertexSize; }
    int GetPositionComponents() const { return mPositionComponents; }
    int GetPositionOffset() const { return mPositionOffset; }
    int GetColorOffset() const { return mColorOffset; }
    int GetNormalOffset() const { return mNormalOffset; }
    int GetTextureOffset(int layer) const;
    int GetTextureComponents(int layer) const;
    int GetIndexFormat() const { return mIndexFormat; }
    int GetIndexCount() const { return mIndexCount; }
    // Bytes of the finished index buffer and of the vertex store.
    int64_t GetIndexBytes() const { return mIndexBytes; }
    int64_t GetVertexStoreBytes() const { return mVertexStoreBytes; }
    size_t GetPendingIndexCount() const { return mPendingIndices.size(); }

protected:
    void SetColorOffset(int offset) { mColorOffset = offset; }
    void SetNormalOffset(int offset) { mNormalOffset = offset; }
    void SetVertexCount(int count) { mVertexCount = count; }
    // Replaces the whole store with `bytes` bytes at usage static or dynamic.
    void UploadStore(const void* data, int64_t bytes, bool dynamicUsage);

private:
    uint32_t mVertexBuffer = 0;
    uint32_t mIndexBuffer = 0;
    int mVertexSize = -1;
    int mPositionComponents = 3;
    int mPositionOffset = -1;
    int mColorOffset = -1;
    int mNormalOffset = -1;
    int mTextureComponents[kMaxTextureLayers] = {};
    int mTextureOffsets[kMaxTextureLayers] = {-1, -1, -1, -1, -1, -1, -1, -1};
    std::vector<uint32_t> mPendingIndices;
    int mIndexFormat = 2;
    int mIndexCount = 0;
    int64_t mIndexBytes = 0;
    int64_t mVertexStoreBytes = 0;
    bool mDynamic = false;
    int mVertexCount = 0;
};
