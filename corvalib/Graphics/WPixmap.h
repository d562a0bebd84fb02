#pragma once
// One image in memory and the OpenGL texture made from it. Takes pixel data in six pixel types,
// uploads it once with its mip levels, and draws itself as a textured quad in the 2D interface.
// When the driver cannot take S3TC textures (the render state's mS3TC), block data is decoded in
// software when it is set. Every pixmap is in one global list, which the texture statistics
// read. Main thread only; everything that uploads, binds or draws needs the context current.
//
// Pixel data holds its mip levels one after the other, level 0 first, each level half the one
// before (never below 1). Uncompressed levels are rows of pixels, top row first, bytes in the
// order R, G, B (, A); block levels are 4 x 4 blocks in rows, 8 bytes a block (DXT1) or 16 (DXT3,
// DXT5), partial blocks at the right and bottom edges included.
//
// Colours passed in and out are packed words: alpha in bits 0-7, red 8-15, green 16-23, blue
// 24-31. Formats are OpenGL enumerants (GL_RGB, GL_RGBA, GL_RGB5_A1, the S3TC formats), kept as
// plain integers here so this header needs no GL header.

#include <cstddef>
#include <cstdint>
#include <span>

class WPixmap
{
public:
    // The type codes of SetData (and of image archives).
    enum PixelType : int
    {
        kPixelRGB = 1,   // 3 bytes a pixel (BITMAP_FORMAT_RGB24)
        kPixelRGBA = 2,  // 4 bytes a pixel (BITMAP_FORMAT_RGB32)
        kPixelDXT1 = 3,  // DXT1 blocks; decoded to RGB
        kPixelDXT1A = 4, // DXT1 blocks with one-bit alpha; decoded to RGBA
        kPixelDXT3 = 5,  // DXT3 blocks; decoded to RGBA
        kPixelDXT5 = 6   // DXT5 blocks; decoded to RGBA
    };
    static constexpr int BITMAP_FORMAT_RGB24 = kPixelRGB;
    static constexpr int BITMAP_FORMAT_RGB32 = kPixelRGBA;
    enum Wrap : int
    {
        kWrapRepeat = 1,
        kWrapClamp = 2
    };
    enum Filter : int
    {
        kFilterNearest = 0,
        kFilterLinear = 1,
        kFilterAnisotropic = 2  // linear, with the render state's anisotropy level
    };
    // The texture statistics handle at most this many pixmaps.
    static constexpr int MAX_TEXTURES = 1024;

    // No data, owns data, GL_RGBA, one level, repeat, not uploaded; filter 2 when the render
    // state's anisotropy level is not 0, else 1. Joins the global list. The first pixmap built
    // chooses the clamp mode for all: GL_CLAMP_TO_EDGE above OpenGL 1.1, else GL_CLAMP.
    WPixmap();
    WPixmap(const WPixmap&) = delete;
    WPixmap& operator=(const WPixmap&) = delete;
    // Leaves the global list, deletes the texture, frees owned data.
    virtual ~WPixmap();

    // Null once freed after upload.
    virtual uint8_t* GetData() const;
    virtual uint32_t GetPixelFormat() const;
    virtual int GetWrapS() const;
    virtual int GetWrapT() const;
    // Texture memory in bytes: 0 before upload; compressed: OpenGL's size of level 0; else
    // width x height x bytes per pixel of the internal format, times 1.3333 with mip levels.
    virtual int GetDataSize() const;
    virtual void SetOwnsData(bool owns);
    // A 128 x 128 RGBA placeholder of random greys-and-colours (red, green, blue each 50..250
    // from the shared generator), its first four rows cyan (alpha 255 in row 0, 50 below).
    virtual void MakeNoise();
    // A new owned, zeroed buffer: 3 bytes a pixel for GL_RGB, 4 for GL_RGBA, 1 for any other.
    virtual void Create(int width, int height, uint32_t format);
    // Uses the caller's buffer (type 1 or 2, one level) without copying or owning it; the
    // buffer must hold width x height pixels and outlive the pixmap's use of it.
    virtual void SetDataRef(uint8_t* data, int width, int height, int type);
    // Copies `length` bytes of `mipLevels` levels (owned). Width and height 1..32767. Data too
    // short for its levels, an unknown type or a bad size is refused with a log line and leaves
    // the pixmap as it was. Block types are decoded here when S3TC upload is not usable.
    virtual bool SetData(const uint8_t* data, size_t length, int width, int height, int type, bool keepPixels,
                         int mipLevels);
    // All levels as RGB (format 1) or RGBA (format 2) in a new tracked buffer (TrackedFree);
    // *outBuffer must be null on entry. Needs the pixel data (kept pixels).
    virtual void GetPixels(int format, uint8_t** outBuffer);
    // Upload; culling, lighting, depth test and colour material off; texturing on; flat shading.
    // Modulate: the render state's colour tints the texture. Alpha test and blending (source
    // alpha, one minus source alpha) are on when the texture carries alpha or, modulating, the
    // colour's alpha is below 255; otherwise off (one, zero).
    virtual void BeginDraw(bool modulate);
    // Only the blending part of BeginDraw: on for a texture with alpha, off otherwise.
    virtual void SetDrawBlend(bool modulate);

    // Each uploads when needed, binds, sets the used flag and draws one quad with the texture
    // corners (0, 0), (0, 1), (1, 1), (1, 0) at the vertices in the order given. The caller has
    // begun the draw state (BeginDraw). Coordinates are those of the current modelview (logical
    // units in 2D); z is the depth.
    // At (x, y), natural size: DrawScaled(x, y, 0, 1, 1).
    virtual void Draw(float x, float y);
    // (x, y), (x, y + h sy), (x + w sx, y + h sy), (x + w sx, y). Filter linear when scaled; at
    // scale 1 linear only when the render state's scale factor is not 0, else nearest.
    virtual void DrawScaled(float x, float y, float z, float scaleX, float scaleY);
    // DrawScaled at each origin (x, y pairs) in order, as one batch: one bind, one begin and end.
    // The quads blend over each other exactly as separate draws would.
    void DrawScaledBatch(std::span<const float> origins, float z, float scaleX, float scaleY);
    // A negative width or height means the natural one. Texture rectangle (u, v) to
    // (u + du, v + dv). Vertices (x, y), (x + skewX, y + height), (x + width + skewX,
    // y + height + skewY), (x + width, y + skewY). Linear when the size is not the natural one or
    // the render state's scale factor is not 0, else nearest.
    virtual void DrawEx(float x, float y, float z, float width, float height, float u, float v, float du, float dv,
                        float skewX, float skewY);
    // The w sx by h sy quad centred on (x + w sx / 2, y + h sy / 2), turned about that centre by
    // `angle` radians the way the engine's Z rotation matrix turns (counterclockwise on the
    // y-down 2D screen for a positive angle). Linear filtering.
    virtual void DrawRotated(float x, float y, float z, float scaleX, float scaleY, float angle);
    // The four corners (3 floats each) in order; filter unchanged.
    virtual void DrawQuad(const float* a, const float* b, const float* c, const float* d);
    virtual void DrawSubWhite(float x, float y, float scaleX, float scaleY, float width, float height, float sourceX,
                              float sourceY);
    // The source pixels (sourceX, sourceY, width, height) drawn at (x, y) scaled; the colour is
    // set on the render state. Filter unchanged.
    virtual void DrawSub(float x, float y, float scaleX, float scaleY, uint32_t colour, float width, float height,
                         float sourceX, float sourceY);

    // Sends the data once (later changes of the data are not sent again); frees owned data
    // afterwards unless pixels are kept. Levels above the render state's maximum texture size
    // are skipped; the render state's level divisor reduces the levels sent.
    virtual void Upload();
    virtual void UploadData();
    // Wrap modes (1 repeat, 2 clamp), applied at once when the texture exists.
    virtual void SetWrap(int wrapS, int wrapT);
    virtual void SetWrapBoth(int wrap);
    // Upload when needed, bind, used flag set.
    virtual void Bind();
    // Mean red, green and blue of up to about 512 sampled pixels, alpha 255. RGB or RGBA data
    // only (other formats give opaque black); no data: outColour is left untouched.
    virtual void GetAverageColor(uint32_t* outColour) const;
    // RGB or RGBA data only; reading RGB gives alpha 255, writing RGB drops alpha. A point
    // outside the image or missing data is reported and changes nothing.
    virtual void GetPixel(int x, int y, uint32_t* outColour) const;
    virtual void SetPixel(int x, int y, uint32_t colour);
    // The texture's filters for the filter mode (see SetFilter), mip levels and trilinear flag.
    virtual void ApplyFilter();

    int GetWidth() const { return mWidth; }
    int GetHeight() const { return mHeight; }
    // No change when equal; leaving mode 2 resets the texture's anisotropy to 1.
    void SetFilter(int mode);
    int GetFilter() const { return mFilter; }
    uint32_t GetInternalFormat() const { return mInternalFormat; }
    int GetMipLevels() const { return mMipLevels; }
    uint32_t GetTextureName() const { return mTextureName; }
    bool IsTextureCreated() const { return mTextureCreated; }
    bool IsUploaded() const { return mUploaded; }
    bool IsUsed() const { return mUsed; }
    // The flag image archives copy from their image headers; the pixmap does not read it.
    void SetExtraFlag(bool on) { mExtraFlag = on; }
    bool GetExtraFlag() const { return mExtraFlag; }

    // A new RGBA pixmap, pixels kept, uploaded at once: each channel (a / 255) (b / 255) 255,
    // truncated, of the two pixmaps' GetPixel values; the first one's wrap modes. The two must
    // have the same size (reported, and null returned, otherwise).
    static WPixmap* Combine(WPixmap* first, WPixmap* second);
    // Over the global list: texture bytes of uploaded pixmaps, the uploaded count, the resident
    // count, used-but-not-resident, not uploaded. Any out pointer may be null.
    static void GetTextureStats(int* outTotalBytes, int* outUploaded, int* outResident, int* outUsedNotResident,
                                int* outNotUploaded);
    // Pixmaps alive now.
    static int GetPixmapCount();

    // Software block decoding (no GL; WPixmap_Dxt.cpp).
    // Bytes of one level of the type (blocks rounded up); -1 for an unknown type or a size
    // below 1.
    static int64_t GetLevelDataSize(int type, int width, int height);
    // Bytes of `levels` levels; -1 as above or for fewer than 1 level.
    static int64_t GetMipDataSize(int type, int width, int height, int levels);
    // Bytes DecodeBlocks writes: the sum over the levels of width x height x 3 (DXT1) or x 4.
    static int64_t GetDecodedSize(int type, int width, int height, int levels);
    // Decodes every level of block data (types 3 to 6) into RGB (type 3) or RGBA rows; partial
    // blocks write only the pixels inside their level. False, writing nothing, when the type is
    // not a block type or `length` / `outCapacity` are too small for the levels.
    static bool DecodeBlocks(int type, const uint8_t* data, size_t length, int width, int height, int levels,
                             uint8_t* outPixels, size_t outCapacity);

protected:
    // For subclasses (font pages): the second buffer, freed with the pixel data.
    void SetSecondData(uint8_t* data) { mSecondData = data; }
    uint8_t* GetSecondData() const { return mSecondData; }

private:
    void FreeData();
    void BindTexture();
    bool HasAlpha() const;
    void DrawTexturedQuad(const float* corners, const float* texCoords);
    void ApplyWrap();
    int BytesPerPixelOfData() const;
    // The first byte of pixel (x, y) in RGB or RGBA data; null (asserted) for another format or
    // a pixel outside the image or the data.
    uint8_t* CheckedPixel(int x, int y) const;

    uint8_t* mPixmap = nullptr;          // pixel data
    size_t mDataSize = 0;                // bytes at mPixmap
    uint8_t* mSecondData = nullptr;      // subclasses' extra buffer, freed with the first
    bool mOwnsData = true;
    int16_t mWidth = 0;
    int16_t mHeight = 0;
    bool mUsed = false;                  // bound or drawn since creation
    int mWrapS = kWrapRepeat;
    int mWrapT = kWrapRepeat;
    uint32_t mPixelFormat;               // OpenGL format of the data
    uint32_t mInternalFormat;            // OpenGL internal format used at upload
    uint32_t mTextureName = 0;
    bool mTextureCreated = false;
    int mMipLevels = 1;                  // levels in the data; after upload the levels sent
    int mFilter = kFilterLinear;
    bool mExtraFlag = false;
    bool mUploaded = false;
    bool mKeepPixels = false;            // the data stays after upload
};
