/*
 * Owns one vertex and one index buffer object and feeds them to OpenGL's client vertex arrays. The
 * layout setters record byte offsets, UploadVertices or AllocateVertices fills the vertex store,
 * and AddIndices collects values until FinishIndices narrows and uploads them. To draw, bind the
 * buffers, call DrawIndexed or DrawArrays, then unbind, popping the client state if binding pushed
 * it. The vertex size has to be set first: uploads and binding refuse to run without it.
 */
#include "source/graphics/CIdvGeometryBuffer.h"

#include "source/graphics/IdvReport.h"

#include <GL/glew.h>

#include <limits>

namespace
{
// Looks the code up by position, so the table order must match the primitive codes in the header.
// An unknown code is reported with the caller's text and drawn as a triangle strip.
GLenum PrimitiveMode(int primitive, const char* invalidText)
{
    static constexpr GLenum kModes[] = {GL_POINTS,         GL_LINE_STRIP,   GL_LINE_LOOP,
                                        GL_LINES,          GL_TRIANGLE_STRIP, GL_TRIANGLE_FAN,
                                        GL_TRIANGLES,      GL_QUAD_STRIP,   GL_QUADS};
    if (primitive >= 0 && primitive < static_cast<int>(std::size(kModes)))
        return kModes[primitive];
    ReportInternalError("%s", invalidText);
    return GL_TRIANGLE_STRIP;
}

// With a buffer object bound, GL reads the pointer arguments of its array and draw calls as byte
// offsets into that buffer, so the number only takes the form of a pointer.
const void* ByteOffset(int64_t offset)
{
    return reinterpret_cast<const void*>(static_cast<uintptr_t>(offset));
}

int IndexWidth(int format)
{
    return format == 0 ? 1 : format == 1 ? 2 : 4;
}
} // namespace

CIdvGeometryBuffer::CIdvGeometryBuffer(bool dynamic) : mDynamic(dynamic)
{
}

CIdvGeometryBuffer::~CIdvGeometryBuffer()
{
    if (mVertexBuffer)
        glDeleteBuffers(1, &mVertexBuffer);
    if (mIndexBuffer)
        glDeleteBuffers(1, &mIndexBuffer);
}

void CIdvGeometryBuffer::SetPosition(int components, int offset)
{
    mPositionComponents = components;
    mPositionOffset = offset;
}

int CIdvGeometryBuffer::SetTextureLayer(int layer, int components, int offset)
{
    if (layer < 0 || layer >= kMaxTextureLayers)
        return -1;
    mTextureComponents[layer] = components;
    mTextureOffsets[layer] = offset;
    return layer;
}

int CIdvGeometryBuffer::GetTextureOffset(int layer) const
{
    return layer >= 0 && layer < kMaxTextureLayers ? mTextureOffsets[layer] : -1;
}

int CIdvGeometryBuffer::GetTextureComponents(int layer) const
{
    return layer >= 0 && layer < kMaxTextureLayers ? mTextureComponents[layer] : 0;
}

// glBufferData replaces the old store and copies the data, so the caller may free its memory on
// return. The recorded size is what later partial uploads are checked against.
void CIdvGeometryBuffer::UploadStore(const void* data, int64_t bytes, bool dynamicUsage)
{
    if (!mVertexBuffer)
        glGenBuffers(1, &mVertexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, mVertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), data, dynamicUsage ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    mVertexStoreBytes = bytes;
}

bool CIdvGeometryBuffer::UploadVertices(const void* data, int count, int byteOffset)
{
    if (!data || count < 0 || mVertexSize <= 0 || byteOffset < 0)
        return false;
    // Widened to 64 bits before multiplying, so a large count cannot overflow int.
    const int64_t bytes = static_cast<int64_t>(count) * mVertexSize;
    if (byteOffset == 0)
    {
        UploadStore(data, bytes, mDynamic);
        mVertexCount = count;
        return true;
    }
    // A partial update cannot grow the store and leaves the vertex count alone. With a store of 10
    // vertices of 32 bytes (320), 9 vertices at offset 64 would end at 352 and are refused, while
    // 8 end at 320 and fit.
    if (!mVertexBuffer || byteOffset + bytes > mVertexStoreBytes)
    {
        ReportInternalError("CIdvGeometryBuffer::UploadVertices, range past the vertex store");
        return false;
    }
    glBindBuffer(GL_ARRAY_BUFFER, mVertexBuffer);
    glBufferSubData(GL_ARRAY_BUFFER, byteOffset, static_cast<GLsizeiptr>(bytes), data);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return true;
}

bool CIdvGeometryBuffer::AllocateVertices(int count)
{
    if (count < 0 || mVertexSize <= 0)
        return false;
    mVertexCount = count;
    const std::vector<uint8_t> zeros(static_cast<size_t>(count) * static_cast<size_t>(mVertexSize), 0);
    UploadStore(zeros.data(), static_cast<int64_t>(zeros.size()), mDynamic);
    return true;
}

void CIdvGeometryBuffer::AddIndices(const uint32_t* indices, int count)
{
    if (indices && count > 0)
        mPendingIndices.insert(mPendingIndices.end(), indices, indices + count);
}

bool CIdvGeometryBuffer::FinishIndices(int format)
{
    if (format < 0 || format > 2)
    {
        ReportInternalError("Invalid switch/case in CIdvGeometryBuffer::FinishIndices()");
        return false;
    }
    const uint32_t widest = format == 0 ? 0xFFu : format == 1 ? 0xFFFFu : 0xFFFFFFFFu;
    // Checked before any GL call, so a refusal leaves the earlier index buffer and its counts in
    // place. Format 1 accepts 65535 and refuses 65536.
    for (uint32_t index : mPendingIndices)
        if (index > widest)
        {
            ReportInternalError("CIdvGeometryBuffer::FinishIndices, index %u too wide for format %d", index, format);
            return false;
        }
    const int width = IndexWidth(format);
    std::vector<uint8_t> bytes(mPendingIndices.size() * static_cast<size_t>(width));
    for (size_t i = 0; i < mPendingIndices.size(); ++i)
    {
        const uint32_t index = mPendingIndices[i];
        // Lowest byte first: index 0x1234 in format 1 is stored as 34 12, the order GL expects on
        // a little-endian host.
        for (int b = 0; b < width; ++b)
            bytes[i * static_cast<size_t>(width) + static_cast<size_t>(b)] = static_cast<uint8_t>(index >> (8 * b));
    }
    if (!mIndexBuffer)
        glGenBuffers(1, &mIndexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mIndexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes.size()), bytes.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    mIndexFormat = format;
    mIndexCount = static_cast<int>(mPendingIndices.size());
    mIndexBytes = static_cast<int64_t>(bytes.size());
    mPendingIndices.clear();
    return true;
}

void CIdvGeometryBuffer::EnableClientStates() const
{
    // Saves the caller's array state, so each call needs one matching pop, which
    // UnbindVertexBuffer(true) makes. Arrays the layout lacks are not disabled and stay as the
    // caller had them.
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    if (mPositionOffset != -1)
        glEnableClientState(GL_VERTEX_ARRAY);
    if (mColorOffset != -1)
        glEnableClientState(GL_COLOR_ARRAY);
    if (mNormalOffset != -1)
        glEnableClientState(GL_NORMAL_ARRAY);
    for (int layer = 0; layer < kMaxTextureLayers; ++layer)
        if (mTextureOffsets[layer] != -1)
        {
            // Texture coordinate arrays belong to a texture unit, so the unit is selected first:
            // layer 3 uses unit 3.
            glClientActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + layer));
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        }
    glClientActiveTexture(GL_TEXTURE0);
}

bool CIdvGeometryBuffer::BindVertexBuffer(bool enableStates) const
{
    if (!mVertexBuffer || mVertexSize <= 0)
        return false;
    // Each pointer call below records the buffer bound at that moment, so the bind has to come
    // first.
    glBindBuffer(GL_ARRAY_BUFFER, mVertexBuffer);
    if (enableStates)
        EnableClientStates();
    if (mPositionOffset != -1)
        glVertexPointer(mPositionComponents, GL_FLOAT, mVertexSize, ByteOffset(mPositionOffset));
    if (mColorOffset != -1)
        glColorPointer(4, GL_UNSIGNED_BYTE, mVertexSize, ByteOffset(mColorOffset));
    if (mNormalOffset != -1)
        glNormalPointer(GL_FLOAT, mVertexSize, ByteOffset(mNormalOffset));
    for (int layer = 0; layer < kMaxTextureLayers; ++layer)
        if (mTextureOffsets[layer] != -1)
        {
            glClientActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + layer));
            glTexCoordPointer(mTextureComponents[layer], GL_FLOAT, mVertexSize, ByteOffset(mTextureOffsets[layer]));
        }
    glClientActiveTexture(GL_TEXTURE0);
    return true;
}

void CIdvGeometryBuffer::UnbindVertexBuffer(bool popStates) const
{
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    if (popStates)
        glPopClientAttrib();
}

bool CIdvGeometryBuffer::BindIndexBuffer() const
{
    if (!mIndexBuffer)
        return false;
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mIndexBuffer);
    return true;
}

void CIdvGeometryBuffer::UnbindIndexBuffer() const
{
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

bool CIdvGeometryBuffer::DrawIndexed(int primitive, int firstIndex, int count) const
{
    if (count == -1)
        count = mIndexCount;
    else if (count <= 0)
        return true;
    if (!mVertexBuffer || !mIndexBuffer)
        return false;
    // Count -1 has become the full finished count by now, so it passes only with firstIndex 0. The
    // sum is taken in 64 bits so that it cannot overflow.
    if (firstIndex < 0 || static_cast<int64_t>(firstIndex) + count > mIndexCount)
    {
        ReportInternalError("CIdvGeometryBuffer::DrawIndexed, indices %d..%d past the %d finished", firstIndex,
                            firstIndex + count - 1, mIndexCount);
        return false;
    }
    GLenum type = GL_UNSIGNED_INT;
    switch (mIndexFormat)
    {
    case 0: type = GL_UNSIGNED_BYTE; break;
    case 1: type = GL_UNSIGNED_SHORT; break;
    case 2: type = GL_UNSIGNED_INT; break;
    default: ReportInternalError("Invalid index type switch/case in CIdvGeometryBuffer::DrawIndexed()"); break;
    }
    const GLenum mode = PrimitiveMode(primitive, "Invalid primitive switch/case in CIdvGeometryBuffer::DrawIndexed()");
    // GL wants the start in bytes: first index 6 in format 1 begins at byte 12.
    glDrawElements(mode, count, type, ByteOffset(static_cast<int64_t>(firstIndex) * IndexWidth(mIndexFormat)));
    return true;
}

// The caller has the vertex buffer bound and keeps first + count within the uploaded vertices.
bool CIdvGeometryBuffer::DrawArrays(int primitive, int first, int count) const
{
    if (count <= 0)
        return true;
    glDrawArrays(PrimitiveMode(primitive, "Invalid switch/case in CIdvGeometryBuffer::DrawArrays()"), first, count);
    return true;
}
