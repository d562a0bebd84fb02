/*
 * Holds an image's pixels and turns them into an OpenGL texture on demand. Pixels arrive through
 * Create, SetData, SetDataRef or MakeNoise, which let go of the old buffer through FreeData once
 * their input is accepted. Bind calls Upload, which does its work a single time, applies wrap and
 * filter, and then frees owned pixels unless they are to be kept. GetPixels, GetPixel, SetPixel
 * and GetAverageColor read or write the memory copy, so they need it to be still there. Limits,
 * filter settings and S3TC support come from gRenderState, which must exist before a pixmap is
 * built.
 */
#include "corvalib/Graphics/WPixmap.h"

#include "corvalib/Crypto/WRandom.h"
#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WDrawDevice.h"
#include "corvalib/Graphics/WRenderState.h"
#include "corvalib/Utils/WMemInit.h"
#include "corvalib/Utils/WStdList.h"

#include <GL/glew.h>

#include <cstring>

namespace
{
// Built on first use, so a pixmap made during static start-up still finds it.
WStdList& PixmapList()
{
    // The elements are pointers, so Add, Remove and GetAt are handed the address of a WPixmap*
    // variable, not the pixmap's own address.
    static WStdList list(sizeof(WPixmap*));
    return list;
}

GLenum sClampMode = 0; // chosen by the first pixmap

// True for the four block formats. The answer decides whether sizes are counted in 4 x 4 blocks or
// in pixels, and which OpenGL call sends the data.
bool IsCompressedFormat(uint32_t format)
{
    return format == GL_COMPRESSED_RGB_S3TC_DXT1_EXT || format == GL_COMPRESSED_RGBA_S3TC_DXT1_EXT ||
           format == GL_COMPRESSED_RGBA_S3TC_DXT3_EXT || format == GL_COMPRESSED_RGBA_S3TC_DXT5_EXT;
}

// Any format that is not DXT1 gives 16, so the result has meaning only after IsCompressedFormat
// has said yes.
int BlockBytesOf(uint32_t format)
{
    return (format == GL_COMPRESSED_RGB_S3TC_DXT1_EXT || format == GL_COMPRESSED_RGBA_S3TC_DXT1_EXT) ? 8 : 16;
}

// The way back from an OpenGL format to the type code that DecodeBlocks and GetDecodedSize take.
// The default covers DXT5 and everything unknown, so callers test IsCompressedFormat first.
int PixelTypeOfCompressed(uint32_t format)
{
    switch (format)
    {
    case GL_COMPRESSED_RGB_S3TC_DXT1_EXT:
        return WPixmap::kPixelDXT1;
    case GL_COMPRESSED_RGBA_S3TC_DXT1_EXT:
        return WPixmap::kPixelDXT1A;
    case GL_COMPRESSED_RGBA_S3TC_DXT3_EXT:
        return WPixmap::kPixelDXT3;
    default:
        return WPixmap::kPixelDXT5;
    }
}

// Each side halves, rounding down, and stops at 1 on its own: 8 x 2 goes to 4 x 1, 2 x 1, 1 x 1.
int NextLevelSide(int side)
{
    return side > 1 ? side / 2 : 1;
}

// The upper limit is the largest int16_t, the type of mWidth and mHeight; a larger side would not
// survive the cast when it is stored.
bool IsValidSide(int side)
{
    return side >= 1 && side <= 32767;
}

// Each channel is cut to its low 8 bits. Opaque red (255, 0, 0, 255) packs to 0x0000FFFF: alpha in
// the lowest byte, red in the next.
uint32_t PackColour(int r, int g, int b, int a)
{
    return static_cast<uint32_t>(a & 0xFF) | (static_cast<uint32_t>(r & 0xFF) << 8) |
           (static_cast<uint32_t>(g & 0xFF) << 16) | (static_cast<uint32_t>(b & 0xFF) << 24);
}
} // namespace

WPixmap::WPixmap() : mPixelFormat(GL_RGBA), mInternalFormat(GL_RGBA)
{
    // Chosen by the first pixmap made once the context's version is known: one made before
    // (version 0.0) would otherwise fix the old clamp for the rest of the run.
    const int* version = gRenderState->mGLVersion;
    if (sClampMode == 0 && version[0] != 0)
    {
        // Version 1.1 gives false and so GL_CLAMP; 1.2 and 2.0 give true, since GL_CLAMP_TO_EDGE
        // came into core OpenGL with 1.2.
        const bool above11 = version[0] > 1 || (version[0] == 1 && version[1] > 1);
        sClampMode = above11 ? GL_CLAMP_TO_EDGE : GL_CLAMP;
    }
    mFilter = gRenderState->mAnisotropyLevel != 0 ? kFilterAnisotropic : kFilterLinear;
    WPixmap* self = this;
    PixmapList().Add(&self);
}

WPixmap::~WPixmap()
{
    // The entry has to go before the object does: GetTextureStats follows every pointer in the
    // list.
    WPixmap* self = this;
    PixmapList().Remove(&self);
    if (mTextureCreated)
        glDeleteTextures(1, &mTextureName);
    FreeData();
}

// Drops both buffers but keeps the size, format and level count, so a pixmap whose pixels were
// freed after upload still knows its dimensions. mOwnsData is left as it is; a method that
// installs a new buffer sets it afterwards.
void WPixmap::FreeData()
{
    // One flag speaks for both buffers. Borrowed memory is merely forgotten, and the pointers are
    // cleared either way so that no stale address stays behind.
    if (mOwnsData)
    {
        TrackedFree(mPixmap);
        TrackedFree(mSecondData);
    }
    mPixmap = nullptr;
    mSecondData = nullptr;
    mDataSize = 0;
}

uint8_t* WPixmap::GetData() const
{
    return mPixmap;
}

uint32_t WPixmap::GetPixelFormat() const
{
    return mPixelFormat;
}

int WPixmap::GetWrapS() const
{
    return mWrapS;
}

int WPixmap::GetWrapT() const
{
    return mWrapT;
}

int WPixmap::GetDataSize() const
{
    // The internal format is settled during Upload; before that there is no texture memory to
    // count.
    if (!mUploaded)
        return 0;
    int size = 0;
    if (IsCompressedFormat(mInternalFormat))
    {
        if (!mTextureCreated)
            return 0;
        // OpenGL answers for the bound texture, so asking for the size needs a current context and
        // leaves this texture bound, although the method is const.
        glBindTexture(GL_TEXTURE_2D, mTextureName);
        gRenderer->CountTextureBind();
        GLint compressed = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_COMPRESSED_IMAGE_SIZE_ARB, &compressed);
        size = compressed;
    }
    else
    {
        int bytes = 0;
        switch (mInternalFormat)
        {
        case GL_RGB:
            bytes = 3;
            break;
        case GL_RGBA:
            bytes = 4;
            break;
        // Upload stores GL_RGB data as GL_RGB5, so an RGB image counts 2 bytes a pixel here while
        // its memory copy takes 3.
        case GL_RGB5:
        case GL_RGBA4:
        case GL_RGB5_A1:
            bytes = 2;
            break;
        case GL_RGBA2:
            bytes = 1;
            break;
        default:
            // OpenGL also accepts the plain numbers 1 to 4 as internal formats; they mean the
            // number of components, taken here as one byte each.
            if (mInternalFormat >= 1 && mInternalFormat <= 4)
                bytes = static_cast<int>(mInternalFormat);
            else
                WASSERT_TEXT(false, "0");
            break;
        }
        size = mWidth * mHeight * bytes;
    }
    // A full mip chain adds 1/4 + 1/16 + ..., about a third of level 0. A 256 x 256 GL_RGBA
    // texture is 262144 bytes, reported as 349516 with mip levels.
    if (mMipLevels >= 2)
        size = static_cast<int>(size * 1.3333);
    return size;
}

void WPixmap::SetOwnsData(bool owns)
{
    mOwnsData = owns;
}

void WPixmap::MakeNoise()
{
    FreeData();
    constexpr int kSide = 128;
    mDataSize = static_cast<size_t>(kSide) * kSide * 4;
    mPixmap = static_cast<uint8_t*>(TrackedMalloc(mDataSize));
    mOwnsData = true;
    if (!mPixmap)
    {
        // The old pixels are already gone at this point, while width, height, format and level
        // count keep their earlier values.
        mDataSize = 0;
        return;
    }
    uint8_t* pixel = mPixmap;
    for (int i = 0; i < kSide * kSide; ++i, pixel += 4)
    {
        pixel[0] = static_cast<uint8_t>(RandomInt() % 201 + 50);
        pixel[1] = static_cast<uint8_t>(RandomInt() % 201 + 50);
        pixel[2] = static_cast<uint8_t>(RandomInt() % 201 + 50);
        pixel[3] = 255;
    }
    for (int row = 0; row < 4; ++row)
    {
        for (int x = 0; x < kSide; ++x)
        {
            uint8_t* p = mPixmap + (static_cast<size_t>(row) * kSide + x) * 4;
            p[0] = 0;
            p[1] = 255;
            p[2] = 255;
            p[3] = row == 0 ? 255 : 50;
        }
    }
    mWidth = kSide;
    mHeight = kSide;
    mPixelFormat = GL_RGBA;
    mMipLevels = 1;
}

void WPixmap::Create(int width, int height, uint32_t format)
{
    if (!IsValidSide(width) || !IsValidSide(height))
    {
        LogMessage("WPixmap::Create: size %d x %d refused\n", width, height);
        return;
    }
    FreeData();
    // A 64 x 32 GL_RGB image takes 64 x 32 x 3 = 6144 bytes.
    const size_t bytes = format == GL_RGB ? 3 : (format == GL_RGBA ? 4 : 1);
    mDataSize = static_cast<size_t>(width) * height * bytes;
    mPixmap = static_cast<uint8_t*>(TrackedCalloc(mDataSize, 1));
    // The dimensions and format are set even when the buffer could not be had, which is why Upload
    // and CheckedPixel test mPixmap and mDataSize before they touch pixels.
    if (!mPixmap)
        mDataSize = 0;
    mOwnsData = true;
    mWidth = static_cast<int16_t>(width);
    mHeight = static_cast<int16_t>(height);
    mPixelFormat = format;
    mMipLevels = 1;
}

void WPixmap::SetDataRef(uint8_t* data, int width, int height, int type)
{
    if (type != kPixelRGB && type != kPixelRGBA)
    {
        WASSERT_TEXT(false, "0");
        return;
    }
    if (!IsValidSide(width) || !IsValidSide(height))
    {
        LogMessage("WPixmap::SetDataRef: size %d x %d refused\n", width, height);
        return;
    }
    // Must come before mOwnsData is cleared: FreeData reads the flag to decide whether the
    // previous buffer is to be freed.
    FreeData();
    mPixmap = data;
    mOwnsData = false;
    mWidth = static_cast<int16_t>(width);
    mHeight = static_cast<int16_t>(height);
    mPixelFormat = type == kPixelRGB ? GL_RGB : GL_RGBA;
    // Null data is accepted and counts as 0 bytes; the pixmap then has a size but no pixels.
    mDataSize = data ? static_cast<size_t>(width) * height * (type == kPixelRGB ? 3 : 4) : 0;
    mMipLevels = 1;
}

bool WPixmap::SetData(const uint8_t* data, size_t length, int width, int height, int type, bool keepPixels,
                      int mipLevels)
{
    if (type < kPixelRGB || type > kPixelDXT5)
    {
        WASSERT_TEXT(false, "0");
        return false;
    }
    // Computed from the data's own type, before any decoding. It is -1 for a bad size or fewer
    // than one level, which the test below refuses.
    const int64_t needed = GetMipDataSize(type, width, height, mipLevels);
    if (!data || !IsValidSide(width) || !IsValidSide(height) || needed < 0 || static_cast<uint64_t>(needed) > length)
    {
        LogMessage("WPixmap::SetData: %d x %d pixels of type %d in %d levels do not fit %zu bytes; refused\n", width,
                   height, type, mipLevels, length);
        return false;
    }

    const bool decode = type >= kPixelDXT1 && !gRenderState->mS3TC;
    // Decoding makes the buffer larger: one 256 x 256 level of DXT1 is 64 x 64 blocks x 8 = 32768
    // bytes, but 256 x 256 x 3 = 196608 as RGB.
    const size_t size = static_cast<size_t>(decode ? GetDecodedSize(type, width, height, mipLevels) : needed);
    auto* copy = static_cast<uint8_t*>(TrackedMalloc(size));
    if (!copy)
        return false;
    if (decode)
        DecodeBlocks(type, data, length, width, height, mipLevels, copy, size);
    else
        std::memcpy(copy, data, size);

    // The old buffer goes only after the new one is filled. A failed allocation therefore leaves
    // the pixmap unchanged, and `data` may even point into the buffer that is being replaced.
    FreeData();
    mPixmap = copy;
    mDataSize = size;
    mOwnsData = true;
    mKeepPixels = keepPixels;
    mWidth = static_cast<int16_t>(width);
    mHeight = static_cast<int16_t>(height);
    mMipLevels = mipLevels;
    // The format must describe what is now in memory: the plain format after decoding, the block
    // format otherwise. Upload and GetPixels work out their sizes from it.
    switch (type)
    {
    case kPixelRGB:
        mPixelFormat = GL_RGB;
        break;
    case kPixelRGBA:
        mPixelFormat = GL_RGBA;
        break;
    case kPixelDXT1:
        mPixelFormat = decode ? GL_RGB : GL_COMPRESSED_RGB_S3TC_DXT1_EXT;
        break;
    case kPixelDXT1A:
        // Decoded DXT1A is marked GL_RGB5_A1 although memory holds 4 full bytes a pixel. The mark
        // makes Upload ask for a texture with one alpha bit, which is all the source had.
        mPixelFormat = decode ? GL_RGB5_A1 : GL_COMPRESSED_RGBA_S3TC_DXT1_EXT;
        break;
    case kPixelDXT3:
        mPixelFormat = decode ? GL_RGBA : GL_COMPRESSED_RGBA_S3TC_DXT3_EXT;
        break;
    default:
        mPixelFormat = decode ? GL_RGBA : GL_COMPRESSED_RGBA_S3TC_DXT5_EXT;
        break;
    }
    return true;
}

int WPixmap::BytesPerPixelOfData() const
{
    switch (mPixelFormat)
    {
    case GL_RGB:
        return 3;
    case GL_RGBA:
    // GL_RGB5_A1 stands for decoded DXT1A data, kept as four separate bytes and not as a packed
    // 16-bit word.
    case GL_RGB5_A1:
        return 4;
    default:
        return 1;
    }
}

void WPixmap::GetPixels(int format, uint8_t** outBuffer)
{
    WASSERT_TEXT(outBuffer != nullptr && *outBuffer == nullptr, "outBound != NULL && *outBound == NULL");
    // Refusing a non-null *outBuffer keeps the caller's buffer from being overwritten and lost. On
    // any later failure *outBuffer stays null, so callers can test it for success.
    if (!outBuffer || *outBuffer)
        return;
    if (format != BITMAP_FORMAT_RGB24 && format != BITMAP_FORMAT_RGB32)
    {
        WASSERT_TEXT(false, "0");
        return;
    }
    WASSERT_TEXT(mPixmap != nullptr, "mPixmap != NULL");
    if (!mPixmap)
        return;

    // The levels as RGB or RGBA first: block data decoded, the rest read in place.
    const uint8_t* source = mPixmap;
    int sourceChannels = 0;
    uint8_t* decoded = nullptr;
    int64_t pixelBytes = 0;
    if (IsCompressedFormat(mPixelFormat))
    {
        const int type = PixelTypeOfCompressed(mPixelFormat);
        pixelBytes = GetDecodedSize(type, mWidth, mHeight, mMipLevels);
        decoded = pixelBytes > 0 ? static_cast<uint8_t*>(TrackedMalloc(static_cast<size_t>(pixelBytes))) : nullptr;
        if (!decoded || !DecodeBlocks(type, mPixmap, mDataSize, mWidth, mHeight, mMipLevels, decoded,
                                      static_cast<size_t>(pixelBytes)))
        {
            TrackedFree(decoded);
            LogMessage("WPixmap::GetPixels: the block data could not be decoded\n");
            return;
        }
        source = decoded;
        // DecodeBlocks writes 3 bytes a pixel for plain DXT1 and 4 for the other block types, and
        // the copy loop has to step by the same amount.
        sourceChannels = type == kPixelDXT1 ? 3 : 4;
    }
    else if (mPixelFormat == GL_RGB || mPixelFormat == GL_RGBA || mPixelFormat == GL_RGB5_A1)
    {
        sourceChannels = mPixelFormat == GL_RGB ? 3 : 4;
        pixelBytes = GetMipDataSize(sourceChannels == 3 ? kPixelRGB : kPixelRGBA, mWidth, mHeight, mMipLevels);
        // The negative case is tested first, because the cast to unsigned would turn it into a
        // huge number.
        if (pixelBytes < 0 || static_cast<uint64_t>(pixelBytes) > mDataSize)
        {
            LogMessage("WPixmap::GetPixels: the pixel data is shorter than its levels\n");
            return;
        }
    }
    else
    {
        WASSERT_TEXT(false, "0");
        return;
    }

    // Pixels of all levels together: a 4 x 4 image in 3 levels has 16 + 4 + 1 = 21, so the result
    // is 63 bytes as RGB or 84 as RGBA.
    const size_t pixels = static_cast<size_t>(pixelBytes) / sourceChannels;
    const int channels = format == BITMAP_FORMAT_RGB24 ? 3 : 4;
    auto* out = static_cast<uint8_t*>(TrackedMalloc(pixels * channels));
    if (out)
    {
        for (size_t i = 0; i < pixels; ++i)
        {
            const uint8_t* from = source + i * sourceChannels;
            uint8_t* to = out + i * channels;
            to[0] = from[0];
            to[1] = from[1];
            to[2] = from[2];
            if (channels == 4)
                to[3] = sourceChannels == 4 ? from[3] : 255;
        }
        *outBuffer = out;
    }
    TrackedFree(decoded);
}

// Differs from Upload in asserting that there are pixels; Upload itself accepts a pixmap without
// any and makes a texture with no image.
void WPixmap::UploadData()
{
    WASSERT_TEXT(mPixmap != nullptr, "mPixmap != NULL");
    Upload();
}

void WPixmap::Upload()
{
    if (mUploaded)
        return;
    // Set before anything is sent, so the work is not tried again on later calls, even when there
    // was no data to send.
    mUploaded = true;
    if (mTextureCreated)
    {
        glDeleteTextures(1, &mTextureName);
        mTextureCreated = false;
    }

    // Rows are packed without padding. With OpenGL's default alignment of 4, a 5 pixel RGB row of
    // 15 bytes would be read as 16 and each following row would slip.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glGenTextures(1, &mTextureName);
    // Texture parameters belong to the bound texture, so the new name is bound before wrap, image
    // and filter are set.
    BindTexture();
    ApplyWrap();

    GLenum sendFormat = mPixelFormat;
    int bytesPerPixel = 1;
    switch (mPixelFormat)
    {
    case GL_RGBA:
        mInternalFormat = GL_RGBA;
        bytesPerPixel = 4;
        break;
    case GL_RGB5_A1:
        // The data goes out as four bytes a pixel, and the driver reduces it to 5 bits a colour
        // and one alpha bit.
        sendFormat = GL_RGBA;
        mInternalFormat = GL_RGB5_A1;
        bytesPerPixel = 4;
        break;
    case GL_RGB:
        mInternalFormat = GL_RGB5;
        bytesPerPixel = 3;
        break;
    // Block formats and one-byte formats are passed on unchanged; bytesPerPixel stays 1 and is not
    // used for blocks.
    default:
        mInternalFormat = mPixelFormat;
        break;
    }
    const bool compressed = IsCompressedFormat(mPixelFormat);

    const int divisor = gRenderState->mTextureLevelDivisor > 0 ? gRenderState->mTextureLevelDivisor : 1;
    // With 8 levels a divisor of 2 leaves 4; with 3 levels it leaves 1, and the texture is then
    // sent without mip levels. The levels dropped are the smallest ones, at the end of the chain.
    int levels = mMipLevels / divisor;
    if (levels < 2)
        levels = 1;
    if (levels > mMipLevels)
        levels = mMipLevels;

    int sent = 0;
    if (mPixmap)
    {
        const int maxSize = gRenderState->mMaxTextureSize;
        int width = mWidth;
        int height = mHeight;
        size_t offset = 0;
        for (int level = 0; level < levels; ++level)
        {
            // Partial blocks count as whole ones: a 10 x 6 DXT1 level is 3 x 2 blocks x 8 = 48
            // bytes.
            const size_t size = compressed ? static_cast<size_t>((height + 3) / 4) * ((width + 3) / 4) *
                                                 BlockBytesOf(mPixelFormat)
                                           : static_cast<size_t>(width) * height * bytesPerPixel;
            // Stops before a level that would run past the buffer; the levels already sent stay in
            // use.
            if (offset + size > mDataSize)
                break;
            // An oversized level is passed over without raising `sent`, so the first one that fits
            // becomes OpenGL's level 0. With a limit of 2048, a 4096 x 4096 chain starts at its
            // 2048 x 2048 level. A single level is sent whatever its size, as there is no smaller
            // one to take its place.
            if (levels == 1 || (width <= maxSize && height <= maxSize))
            {
                if (compressed)
                    glCompressedTexImage2DARB(GL_TEXTURE_2D, sent, mInternalFormat, width, height, 0,
                                              static_cast<GLsizei>(size), mPixmap + offset);
                else
                    glTexImage2D(GL_TEXTURE_2D, sent, static_cast<GLint>(mInternalFormat), width, height, 0,
                                 sendFormat, GL_UNSIGNED_BYTE, mPixmap + offset);
                ++sent;
            }
            // Advances for skipped levels too, since their bytes still lie in the buffer.
            offset += size;
            width = NextLevelSide(width);
            height = NextLevelSide(height);
        }
    }
    // A chain that stops before 1 x 1 is still complete when OpenGL knows where it stops;
    // otherwise a mip-mapped filter would leave the texture blank.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, sent > 0 ? sent - 1 : 0);
    // Has to be set before ApplyFilter, which picks a mip-mapped filter from this count. mWidth
    // and mHeight keep the original size even when large levels were skipped.
    mMipLevels = sent > 0 ? sent : 1;
    ApplyFilter();
    mTextureCreated = true;

    // Borrowed data is left alone here: mPixmap goes on pointing at the caller's buffer.
    if (mOwnsData && !mKeepPixels)
        FreeData();
}

void WPixmap::BindTexture()
{
    // Sprites of one archive draw one after another from one texture: it is bound once. Asked of
    // OpenGL rather than remembered, since fonts, materials and effects bind textures too.
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    if (static_cast<GLuint>(bound) == mTextureName)
        return;
    glBindTexture(GL_TEXTURE_2D, mTextureName);
    gRenderer->CountTextureBind();
}

// Works on whichever texture is bound, so callers bind this one first. A mode other than
// kWrapClamp repeats.
void WPixmap::ApplyWrap()
{
    // sClampMode is still 0 when every pixmap so far was made before the context's version was
    // known.
    const GLenum clamp = sClampMode != 0 ? sClampMode : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, mWrapS == kWrapClamp ? clamp : GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, mWrapT == kWrapClamp ? clamp : GL_REPEAT);
}

void WPixmap::SetWrap(int wrapS, int wrapT)
{
    mWrapS = wrapS;
    mWrapT = wrapT;
    // Before the texture exists the modes are just stored, and Upload applies them.
    if (mTextureCreated)
    {
        BindTexture();
        ApplyWrap();
    }
}

void WPixmap::SetWrapBoth(int wrap)
{
    SetWrap(wrap, wrap);
}

void WPixmap::Bind()
{
    // Comes first because it creates the texture name that BindTexture needs; once uploaded, it
    // returns at once.
    Upload();
    BindTexture();
    // GetTextureStats reads this flag to count textures that were used but are not resident.
    mUsed = true;
}

void WPixmap::SetFilter(int mode)
{
    if (mode == mFilter)
        return;
    const bool leavingAnisotropic = mFilter == kFilterAnisotropic;
    mFilter = mode;
    // The anisotropy value stays with the texture, and ApplyFilter writes it only in anisotropic
    // mode, so without this reset the old level would remain in force under the new filter.
    if (leavingAnisotropic && mTextureName != 0 && gRenderState->mMaxAnisotropy != 0)
    {
        BindTexture();
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, 1.0f);
    }
    ApplyFilter();
}

void WPixmap::ApplyFilter()
{
    // Before the upload there is no texture to set; the upload applies the filter.
    if (mTextureName == 0)
        return;
    BindTexture();
    const GLint magnify = mFilter == kFilterNearest ? GL_NEAREST : GL_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magnify);
    if (mFilter == kFilterAnisotropic && gRenderState->mMaxAnisotropy != 0)
    {
        // OpenGL rejects an anisotropy below 1, so a level of 0 is raised to 1.
        const int level = gRenderState->mAnisotropyLevel > 1 ? gRenderState->mAnisotropyLevel : 1;
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, static_cast<GLfloat>(level));
    }
    GLint minify = magnify;
    // Only minification can use mip levels. Linear filtering with two or more levels gives
    // GL_LINEAR_MIPMAP_LINEAR when trilinear is on and GL_LINEAR_MIPMAP_NEAREST when it is off;
    // with one level both directions share the same filter.
    if (mMipLevels >= 2)
    {
        const bool nearest = magnify == GL_NEAREST;
        if (gRenderState->mTrilinear)
            minify = nearest ? GL_NEAREST_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_LINEAR;
        else
            minify = nearest ? GL_NEAREST_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_NEAREST;
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minify);
}

void WPixmap::GetAverageColor(uint32_t* outColour) const
{
    if (!mPixmap)
        return;
    if (mPixelFormat != GL_RGB && mPixelFormat != GL_RGBA)
    {
        WASSERT_TEXT(false, "0 && \"Texture Format not supported: WPixmap::GetAverageColor\"");
        *outColour = PackColour(0, 0, 0, 255);
        return;
    }
    const int channels = mPixelFormat == GL_RGB ? 3 : 4;
    const size_t pixels = static_cast<size_t>(mWidth) * mHeight;
    // An empty image must leave here: it would yield no samples, and the mean below would divide
    // by zero.
    if (pixels == 0 || pixels * channels > mDataSize)
        return;
    // Only level 0 is sampled. A 1024 x 1024 image has step 2048 and gives 512 samples; the whole
    // division means 1023 pixels still have step 1 and are all read.
    const size_t step = pixels >= 512 ? pixels / 512 : 1;
    uint64_t sums[3] = {0, 0, 0};
    uint64_t samples = 0;
    for (size_t i = 0; i < pixels; i += step, ++samples)
    {
        const uint8_t* p = mPixmap + i * channels;
        sums[0] += p[0];
        sums[1] += p[1];
        sums[2] += p[2];
    }
    *outColour = PackColour(static_cast<int>(sums[0] / samples), static_cast<int>(sums[1] / samples),
                            static_cast<int>(sums[2] / samples), 255);
}

uint8_t* WPixmap::CheckedPixel(int x, int y) const
{
    if (mPixelFormat != GL_RGB && mPixelFormat != GL_RGBA)
    {
        WASSERT_TEXT(false, "0");
        return nullptr;
    }
    const int channels = mPixelFormat == GL_RGB ? 3 : 4;
    // A pixel number, not a byte offset: in an RGB image 4 wide, (1, 2) is pixel 9 at byte 27, and
    // the buffer must hold at least 30 bytes. A negative x or y makes this wrap, but `inside`
    // tests the coordinates before relying on it.
    const size_t index = static_cast<size_t>(y) * mWidth + x;
    const bool inside = mPixmap && x >= 0 && y >= 0 && x < mWidth && y < mHeight && (index + 1) * channels <= mDataSize;
    WASSERT_TEXT(inside, "x >= 0 && y >= 0 && x < mWidth && y < mHeight && mPixmap != NULL");
    return inside ? mPixmap + index * channels : nullptr;
}

void WPixmap::GetPixel(int x, int y, uint32_t* outColour) const
{
    const uint8_t* const p = CheckedPixel(x, y);
    // *outColour is left untouched on a refused point, so callers that need a defined value set
    // one beforehand, as Combine does.
    if (!p)
        return;
    const int channels = mPixelFormat == GL_RGB ? 3 : 4;
    *outColour = PackColour(p[0], p[1], p[2], channels == 4 ? p[3] : 255);
}

void WPixmap::SetPixel(int x, int y, uint32_t colour)
{
    uint8_t* const p = CheckedPixel(x, y);
    if (!p)
        return;
    const int channels = mPixelFormat == GL_RGB ? 3 : 4;
    // Undoes PackColour, each cast keeping the low byte: 0x332211FF gives red 0x11, green 0x22,
    // blue 0x33 and alpha 0xFF.
    p[0] = static_cast<uint8_t>(colour >> 8);
    p[1] = static_cast<uint8_t>(colour >> 16);
    p[2] = static_cast<uint8_t>(colour >> 24);
    if (channels == 4)
        p[3] = static_cast<uint8_t>(colour);
}

WPixmap* WPixmap::Combine(WPixmap* first, WPixmap* second)
{
    if (!first || !second)
        return nullptr;
    WASSERT_TEXT(first->GetWidth() == second->GetWidth(), "p1->GetWidth() == p2->GetWidth()");
    WASSERT_TEXT(first->GetHeight() == second->GetHeight(), "p1->GetHeight() == p2->GetHeight()");
    if (first->GetWidth() != second->GetWidth() || first->GetHeight() != second->GetHeight())
        return nullptr;
    // The caller owns the result and deletes it.
    auto* result = new WPixmap;
    const int width = first->GetWidth();
    const int height = first->GetHeight();
    result->Create(width, height, GL_RGBA);
    // Set before Upload below, which would otherwise free the mixed pixels.
    result->mKeepPixels = true;
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            // Zero stands in for a pixel that GetPixel refuses, for instance when the source's
            // pixels were freed after upload; the mixed pixel then becomes 0 in all channels.
            uint32_t a = 0;
            uint32_t b = 0;
            first->GetPixel(x, y, &a);
            second->GetPixel(x, y, &b);
            // Alpha is mixed like the colours. 128 with 255 stays 128, and 128 with 128 gives
            // 16384 / 255 = 64.
            uint32_t mixed = 0;
            // (a / 255) (b / 255) 255 is a b / 255; whole numbers keep white exact.
            for (int shift = 0; shift < 32; shift += 8)
                mixed |= ((((a >> shift) & 0xFF) * ((b >> shift) & 0xFF)) / 255) << shift;
            result->SetPixel(x, y, mixed);
        }
    }
    // Written straight to the fields, as no texture exists yet; Upload applies them.
    result->mWrapS = first->mWrapS;
    result->mWrapT = first->mWrapT;
    result->Upload();
    return result;
}

void WPixmap::GetTextureStats(int* outTotalBytes, int* outUploaded, int* outResident, int* outUsedNotResident,
                              int* outNotUploaded)
{
    GLuint names[MAX_TEXTURES];
    bool used[MAX_TEXTURES];
    int count = 0;
    int totalBytes = 0;
    int notUploaded = 0;
    WStdList& list = PixmapList();
    for (int i = 0; i < list.GetCount(); ++i)
    {
        WPixmap* pixmap = nullptr;
        list.GetAt(i, &pixmap);
        if (!pixmap || !pixmap->mUploaded || !pixmap->mTextureCreated)
        {
            ++notUploaded;
            continue;
        }
        WASSERT_TEXT(count < MAX_TEXTURES, "count < MAX_TEXTURES");
        // Pixmaps past the limit are left out of every figure, the byte total and the not-uploaded
        // count included.
        if (count >= MAX_TEXTURES)
            continue;
        // For compressed textures this binds each one in turn, so gathering the statistics changes
        // the current binding.
        totalBytes += pixmap->GetDataSize();
        names[count] = pixmap->mTextureName;
        used[count] = pixmap->mUsed;
        ++count;
    }
    int resident = 0;
    int usedNotResident = 0;
    if (count > 0)
    {
        GLboolean residences[MAX_TEXTURES];
        // When all textures are resident OpenGL returns true and leaves the array unwritten, so
        // `residences` may be read only in the other branch.
        if (glAreTexturesResident(count, names, residences))
        {
            resident = count;
        }
        else
        {
            for (int i = 0; i < count; ++i)
            {
                if (residences[i])
                    ++resident;
                else if (used[i])
                    ++usedNotResident;
            }
        }
    }
    if (outTotalBytes)
        *outTotalBytes = totalBytes;
    if (outUploaded)
        *outUploaded = count;
    if (outResident)
        *outResident = resident;
    if (outUsedNotResident)
        *outUsedNotResident = usedNotResident;
    if (outNotUploaded)
        *outNotUploaded = notUploaded;
}

int WPixmap::GetPixmapCount()
{
    return PixmapList().GetCount();
}
