#pragma once
// Image archives (.spa): a sequence of frames, each one or more images (pixmaps) placed at an
// offset inside the frame, with a frame rate and bounce / loop flags for animation. Archives are
// shared through one cache (Acquire / Release, counted by reference), so an image used by many
// widgets is loaded and uploaded once. Names may be text keys (starting with '$'); a missing
// archive is replaced by the fallback image when one is set. Main thread only; uploading and
// drawing need the window's context current.
//
// The file: a 16-byte header (SpaHeader), then the frames. Version 3: each frame a 16-byte
// SpaFrameHeader and its images, each a 16-byte SpaImageHeader and its pixel data (level 0
// first, in the frame's pixel type, WPixmap::PixelType). Version 2: each frame a 16-byte
// SpaFrameHeaderV2 and the pixel data of its one image (one level, offset 0, 0). Little-endian.
//
// A file is read whole before any image is made: one whose header, frames, images or mip chains
// do not fit the file, or whose counts or sizes are 0 or negative, is refused whole with a log
// line and yields no frames.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class WPixmap;
class WStdList;

constexpr int16_t SPA_CUR_VERSION = 3;
constexpr int16_t SPA_OLD_VERSION = 2;
// Size of a cache record's name field: names of at most 62 characters are cached.
constexpr int kMaxSpaResourceName = 64;

struct SpaHeader
{
    char code[2];       // 'S', 'p'
    int16_t version;    // SPA_CUR_VERSION or SPA_OLD_VERSION
    int16_t numFrames;  // 1 to 9999
    int16_t unused;
    int32_t flags;      // WImageSPA::kFlagBounce, kFlagLoop
    float frameRate;    // frames a second; 0 is not animated
};
static_assert(sizeof(SpaHeader) == 16);

struct SpaFrameHeader
{
    int16_t pixelType;  // WPixmap::PixelType of every image of the frame
    uint8_t unused1[2];
    int16_t width;      // 1 to 9999
    int16_t height;     // 1 to 9999
    uint8_t unused2[6];
    int16_t numImages;  // at least 1
};
static_assert(sizeof(SpaFrameHeader) == 16);

struct SpaFrameHeaderV2
{
    int16_t pixelType;
    uint8_t unused1[2];
    int16_t width;
    int16_t height;
    uint8_t unused2[4];
    int32_t dataLength; // bytes of pixel data after the header
};
static_assert(sizeof(SpaFrameHeaderV2) == 16);

struct SpaImageHeader
{
    uint8_t flags;      // bit 3 (kImageExtraFlag) becomes the pixmap's extra flag
    uint8_t unused;
    int16_t mipLevels;  // at least 1
    int16_t width;
    int16_t height;
    int16_t x;          // offset inside the frame
    int16_t y;
    int32_t dataLength; // bytes of pixel data after the header
};
static_assert(sizeof(SpaImageHeader) == 16);

class WImageSPA
{
public:
    enum : int32_t
    {
        kFlagBounce = 0x1, // play back and forth
        kFlagLoop = 0x2
    };
    static constexpr uint8_t kImageExtraFlag = 0x8;
    static constexpr int kMaxFrames = 9999;
    static constexpr int kMaxFrameSide = 9999;
    // Resolved names must be shorter than this (WFILE_MAX_FILE_NAME - 4).
    static constexpr int kMaxResolvedName = 252;

    WImageSPA();
    // Loads at once, with upload; a failure leaves it empty (or holding the fallback image).
    WImageSPA(const char* name, bool keepPixels);
    WImageSPA(const WImageSPA&) = delete;
    WImageSPA& operator=(const WImageSPA&) = delete;
    virtual ~WImageSPA();

    // 0, or -1: a missing file (the fallback file is read in its place when a fallback is set,
    // after "ERROR!  Failed to load spa: %s\n"), a refused file, a name too long. With
    // keepPixels the pixmaps keep their data after upload; with upload every image is sent at
    // once (version 2: only images whose sides are powers of two; the others when first drawn).
    virtual int Load(const char* name, bool keepPixels, bool upload);
    // A one-frame archive holding the pixmap (owned from now on) at offset 0: version 3, flags 0,
    // frame rate 0; a frame pixel type of RGB for 24 bits a pixel, else RGBA.
    virtual void MakeFromPixmap(WPixmap* pixmap, int bitsPerPixel);
    // Deletes every pixmap and empties the frames.
    virtual void FreeImages();
    // DrawFrame without modulation.
    virtual void Draw(int frame, float x, float y, float scaleX, float scaleY);
    // Each image begins its draw state (modulate: the render state's colour tints it) and is
    // drawn scaled; a frame of one image at (x, y), of several each at (x + scaleX · its x
    // offset, y + scaleY · its y offset). A frame outside the archive is reported and not drawn.
    virtual void DrawFrame(int frame, float x, float y, float scaleX, float scaleY, bool modulate);
    // The pixmaps' DrawEx; several images at (x + x offset, y + y offset), unscaled offsets.
    virtual void DrawFrameEx(int frame, float x, float y, float width, float height, bool modulate, float u, float v,
                             float du, float dv, float skewX, float skewY);
    // The pixmaps' DrawRotated (angle in radians); offsets as DrawFrame.
    virtual void DrawFrameRotated(int frame, float x, float y, float scaleX, float scaleY, float angle,
                                  bool modulate);
    // The frame header's width and height; 0, 0 (reported) for a frame outside the archive.
    virtual void GetFrameSize(int frame, int* outWidth, int* outHeight) const;
    // Reads a version-2 body (the header already read); 0, or -1 when refused.
    virtual int LoadVersion2(const uint8_t* file, int32_t length, bool keepPixels, bool upload);

    // The shared load: the archive under the name's cache key (see CacheKey) with one more
    // reference, loaded (uploaded, pixels dropped) when not cached. When it cannot be loaded,
    // or its key does not fit a cache record (refused with a log line): with allowFallback, the
    // fallback image shared under its own name; otherwise null.
    static WImageSPA* Acquire(const char* name, bool allowFallback);
    // One more reference to an archive from Acquire; another archive is reported ("0").
    static void AddRef(WImageSPA* archive);
    // Clears the holder's pointer and gives up its reference; the last one deletes the archive,
    // and the last record the cache. Every Acquire is matched by one Release.
    static void Release(WImageSPA** holder);
    // The image Acquire (and Load) fall back to; set by the application before the first screen.
    static void SetFallbackName(const char* name);
    static void ClearFallbackName();
    static const char* GetFallbackName();

    // The name as files are looked up: a '$' key resolved in the current language, ".spa"
    // appended when the name has no extension, ".tga" replaced by ".spa". False (reported) for
    // a null name or a result of kMaxResolvedName characters or more.
    static bool ResolveName(const char* name, std::string& outResolved);
    // The part after the last '/'; without one, after the last '\'; else the whole name.
    static std::string_view CacheKey(std::string_view resolved);

    // The cache: records held (0 without a cache) and an archive's reference count (0 when it is
    // not cached).
    static int GetSharedCount();
    static int GetRefCount(const WImageSPA* archive);

    // The first image's pixmap; null for a frame without images or outside the archive.
    WPixmap* GetFramePixmap(int frame) const;
    // The OpenGL texture name of frame 0's first image, -1 when there is none.
    int GetTextureID() const;
    // frame rate × seconds, truncated; outside the frames it is reported and gives 0.
    int FrameAtTime(float seconds) const;
    // Moves an animation clock by gFrameDeltaSeconds (backwards while *inOutBackwards): at the
    // end a bouncing archive turns back, a looping one wraps; a clock never leaves
    // [0, duration - 0.01]. True when the end (or, backwards, the start) was reached; false and
    // unchanged for a frame rate of 0.
    bool Animate(float* inOutTime, bool* inOutBackwards) const;
    // Wrap mode (1 repeat, 2 clamp) of every pixmap in both directions.
    void SetWrap(int mode);

    int GetFrameCount() const { return static_cast<int>(mFrames.size()); }
    int GetImageCount(int frame) const;
    int GetVersion() const { return mHeader.version; }
    int32_t GetFlags() const { return mHeader.flags; }
    float GetFrameRate() const { return mHeader.frameRate; }

private:
    struct Image
    {
        SpaImageHeader header;
        std::unique_ptr<WPixmap> pixmap;
    };
    struct Frame
    {
        SpaFrameHeader header;
        std::vector<Image> images;
    };

    int LoadResolved(const std::string& resolved, bool keepPixels, bool upload);
    // Reads a whole file image; false (frames left empty) when refused.
    bool ReadFile(const uint8_t* file, int32_t length, bool keepPixels, bool upload, const std::string& name);
    bool ReadVersion3(const uint8_t* file, int32_t length, bool keepPixels, bool upload, std::string& outReason);
    bool ReadVersion2(const uint8_t* file, int32_t length, bool keepPixels, bool upload, std::string& outReason);
    const Frame* CheckedFrame(int frame) const;
    // Begins each image of a frame in turn and hands it to drawImage(WPixmap&, x, y): a lone
    // image at (x, y), others offset by their place times (offsetScaleX, offsetScaleY).
    template <typename DrawImage>
    void DrawImages(int frame, float x, float y, float offsetScaleX, float offsetScaleY, bool modulate,
                    DrawImage drawImage);

    SpaHeader mHeader{};
    std::vector<Frame> mFrames;

    static WStdList* cSharedList;  // records of the shared archives; null when none is shared
};
