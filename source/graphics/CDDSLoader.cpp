/*
 * Turns a DDS file or memory block into a compressed OpenGL texture without decoding the pixels.
 * LoadFromFile reads the file whole and hands it to LoadFromData, which has ReadLayout check the
 * header and find the mip levels before any OpenGL call is made. When a flip is asked for,
 * FlipLevel works on a copy of each level and exchanges its block rows, while FlipBlock reorders
 * the pixel rows inside the blocks. The caller owns the texture name it gets back.
 */
#include "source/graphics/CDDSLoader.h"

#include "source/graphics/IdvAllocator.h"

#include <GL/glew.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

namespace
{
// memcpy reads the field at any alignment. The bytes are taken in the host's order, so the values
// are right on a little-endian machine.
uint32_t ReadU32(const uint8_t* data)
{
    uint32_t value;
    std::memcpy(&value, data, sizeof(value));
    return value;
}

void SwapBytes(uint8_t* block, int a, int b)
{
    std::swap(block[a], block[b]);
}

// DXT5 alpha indices: rows 0 and 1 in bytes 2..4, rows 2 and 3 in bytes 5..7, 12 bits a row,
// each 24-bit group little-endian with the lower row in its low bits.
void FlipAlphaIndices(uint8_t* block)
{
    const uint32_t first = block[2] | (block[3] << 8) | (block[4] << 16);
    const uint32_t second = block[5] | (block[6] << 8) | (block[7] << 16);
    const uint32_t rows[4] = {first & 0xFFF, first >> 12, second & 0xFFF, second >> 12};
    // The rows come back in reverse order. With first as 0x222111 and second as 0x444333, rows 0
    // to 3 are 0x111, 0x222, 0x333 and 0x444, and the new groups are 0x333444 and 0x111222.
    const uint32_t newFirst = rows[3] | (rows[2] << 12);
    const uint32_t newSecond = rows[1] | (rows[0] << 12);
    block[2] = static_cast<uint8_t>(newFirst);
    block[3] = static_cast<uint8_t>(newFirst >> 8);
    block[4] = static_cast<uint8_t>(newFirst >> 16);
    block[5] = static_cast<uint8_t>(newSecond);
    block[6] = static_cast<uint8_t>(newSecond >> 8);
    block[7] = static_cast<uint8_t>(newSecond >> 16);
}
} // namespace

bool CDDSLoader::ReadLayout(const uint8_t* data, int64_t size, Layout& out)
{
    out = Layout();
    if (!data || size < static_cast<int64_t>(kDataOffset) || std::memcmp(data, "DDS ", 4) != 0)
        return false;
    const uint32_t height = ReadU32(data + 12);
    const uint32_t width = ReadU32(data + 16);
    const uint32_t mipCount = ReadU32(data + 28);
    const uint32_t formatFlags = ReadU32(data + 80);
    out.fourCC = ReadU32(data + 84);
    if ((formatFlags & 0x4) == 0)
        return false;
    switch (out.fourCC)
    {
    case kFourCCDXT1:
        out.internalFormat = GL_COMPRESSED_RGBA_S3TC_DXT1_EXT;
        out.blockBytes = 8;
        break;
    case kFourCCDXT3:
        out.internalFormat = GL_COMPRESSED_RGBA_S3TC_DXT3_EXT;
        out.blockBytes = 16;
        break;
    case kFourCCDXT5:
        out.internalFormat = GL_COMPRESSED_RGBA_S3TC_DXT5_EXT;
        out.blockBytes = 16;
        break;
    default:
        return false;
    }
    // OpenGL takes sides and sizes as signed 32-bit values.
    constexpr uint32_t kMaxSide = static_cast<uint32_t>(std::numeric_limits<int32_t>::max());
    if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide)
        return false;

    uint64_t w = width;
    uint64_t h = height;
    uint64_t offset = kDataOffset;
    for (uint32_t level = 0; level < mipCount; ++level)
    {
        // A side is rounded up to whole blocks, so even a 1 x 1 level takes one block. A DXT1
        // image of 256 x 64 has 64 x 16 blocks, 8192 bytes at offset 128, and its 128 x 32 level
        // follows at 8320 with 2048 bytes.
        const uint64_t bytes = static_cast<uint64_t>(out.blockBytes) * ((h + 3) / 4) * ((w + 3) / 4);
        // Comparing bytes with size first keeps the subtraction from wrapping below zero. A level
        // takes at least one block, so a huge mip count in the header ends here once the data runs
        // out.
        if (bytes > static_cast<uint64_t>(size) || offset > static_cast<uint64_t>(size) - bytes ||
            bytes > std::numeric_limits<int32_t>::max())
            return false;
        out.levels.push_back({static_cast<int>(w), static_cast<int>(h), static_cast<size_t>(offset),
                              static_cast<size_t>(bytes)});
        offset += bytes;
        w = std::max<uint64_t>(w / 2, 1);
        h = std::max<uint64_t>(h / 2, 1);
    }
    return true;
}

void CDDSLoader::FlipBlock(uint8_t* block, uint32_t fourCC)
{
    // Colour indices take one byte per pixel row, after the two 16-bit endpoint colours, which
    // stay as they are. DXT3 and DXT5 put eight bytes of alpha in front, hence 12 in place of 4.
    const int indices = fourCC == kFourCCDXT1 ? 4 : 12;
    SwapBytes(block, indices, indices + 3);
    SwapBytes(block, indices + 1, indices + 2);
    if (fourCC == kFourCCDXT3)
    {
        // Four 16-bit alpha rows in bytes 0..7.
        for (int i = 0; i < 2; ++i)
        {
            SwapBytes(block, 2 * i, 6 - 2 * i);
            SwapBytes(block, 2 * i + 1, 7 - 2 * i);
        }
    }
    else if (fourCC == kFourCCDXT5)
    {
        FlipAlphaIndices(block);
    }
}

void CDDSLoader::FlipLevel(uint8_t* level, int width, int height, uint32_t fourCC)
{
    const size_t blockBytes = fourCC == kFourCCDXT1 ? 8 : 16;
    const int rows = height / 4;
    if (width < 4 || rows < 2)
        return;
    const size_t rowBytes = static_cast<size_t>((width + 3) / 4) * blockBytes;
    // One row of scratch space is enough, since both rows are flipped in place before they change
    // places.
    uint8_t* scratch = IdvAllocArray<uint8_t>(rowBytes, "CDDSLoader::LoadFromData, pTempBlock");
    for (int top = 0, bottom = rows - 1; top < bottom; ++top, --bottom)
    {
        uint8_t* first = level + static_cast<size_t>(top) * rowBytes;
        uint8_t* second = level + static_cast<size_t>(bottom) * rowBytes;
        for (size_t b = 0; b < rowBytes; b += blockBytes)
        {
            FlipBlock(first + b, fourCC);
            FlipBlock(second + b, fourCC);
        }
        std::memcpy(scratch, first, rowBytes);
        std::memcpy(first, second, rowBytes);
        std::memcpy(second, scratch, rowBytes);
    }
    IdvFreeArray(scratch);
}

uint32_t CDDSLoader::LoadFromData(const uint8_t* data, int64_t size, int minFilter, int magFilter, bool flip)
{
    Layout layout;
    // The layout is checked before a texture name is generated, so bad data leaves nothing to
    // delete.
    if (size <= 0 || !ReadLayout(data, size, layout))
        return 0;
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magFilter);
    // Flipping works on a copy: the caller's data stays as it was.
    std::vector<uint8_t> levelCopy;
    for (size_t i = 0; i < layout.levels.size(); ++i)
    {
        const Level& level = layout.levels[i];
        const uint8_t* bytes = data + level.offset;
        if (flip)
        {
            levelCopy.assign(bytes, bytes + level.size);
            FlipLevel(levelCopy.data(), level.width, level.height, layout.fourCC);
            bytes = levelCopy.data();
        }
        // OpenGL copies the data during this call, so levelCopy can be refilled for the next level
        // and the caller may free its buffer afterwards.
        glCompressedTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(i), layout.internalFormat, level.width,
                               level.height, 0, static_cast<GLsizei>(level.size), bytes);
    }
    return texture;
}

uint32_t CDDSLoader::LoadFromFile(const char* path, int minFilter, int magFilter, bool flip)
{
    if (!path || !*path)
        return 0;
    FILE* file = std::fopen(path, "rb");
    if (!file)
        return 0;
    int64_t size = 0;
    if (std::fseek(file, 0, SEEK_END) == 0)
        size = std::ftell(file);
    std::fseek(file, 0, SEEK_SET);
    // A failed seek leaves size at 0 and a failed ftell gives -1, so both end here with the file
    // closed.
    if (size <= 0)
    {
        std::fclose(file);
        return 0;
    }
    uint8_t* buffer = IdvAllocArray<uint8_t>(static_cast<size_t>(size), "CDDSLoader::LoadFromFile, pData");
    const bool whole = std::fread(buffer, 1, static_cast<size_t>(size), file) == static_cast<size_t>(size);
    std::fclose(file);
    const uint32_t texture = whole ? LoadFromData(buffer, size, minFilter, magFilter, flip) : 0;
    IdvFreeArray(buffer);
    return texture;
}
