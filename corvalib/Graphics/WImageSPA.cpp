/*
 * Reads SPA archives into frames of pixmaps, draws and times them, and shares loaded archives by
 * name. A load resolves the name, reads the whole file and checks it into a plan that points into
 * the file's bytes; only a plan that passes is turned into pixmaps and then into mFrames, so a
 * refused file leaves no half-built frames. Acquire, AddRef and Release work on cSharedList, a
 * reference-counted list that exists only while it has entries. LoadResolved and Acquire both turn
 * to sFallbackName when an archive cannot be had.
 */
#include "corvalib/Graphics/WImageSPA.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WPixmap.h"
#include "corvalib/Io/WFile.h"
#include "corvalib/Utils/WDeltaTime.h"
#include "corvalib/Utils/WStdList.h"
#include "corvalib/Utils/WStringUtils.h"
#include "source/sharedNetwork/TextDatabase.h"

#include <cmath>
#include <cstring>

WStdList* WImageSPA::cSharedList = nullptr;

namespace
{
// One record of the shared cache.
struct SharedSpa
{
    // Owned by the cache; Release deletes it when the last reference goes.
    WImageSPA* spa;
    char name[kMaxSpaResourceName]; // the cache key, terminated
    // Acquire and AddRef calls not yet matched by a Release.
    int32_t refCount;
};

std::string sFallbackName; // empty when none is set

// A validated image or frame, pointing into the file image, before any pixmap is made.
struct PlannedImage
{
    SpaImageHeader header;
    // Borrowed from the file buffer, which LoadResolved frees once ReadFile returns, so a plan
    // must not outlive that call.
    const uint8_t* data;
};
struct PlannedFrame
{
    SpaFrameHeader header;
    std::vector<PlannedImage> images;
};

template <typename Record>
bool ReadRecord(const uint8_t* file, int64_t length, int64_t& inOutAt, Record& outRecord)
{
    // Compares with the bytes that remain instead of adding to the offset: at 90 of 100 bytes, a
    // record of 16 finds 10 left and is refused. The offset does not move on failure.
    if (inOutAt < 0 || length - inOutAt < static_cast<int64_t>(sizeof(Record)))
        return false;
    // Copied because a record can start at any byte offset, where reading it through a typed
    // pointer could be misaligned.
    std::memcpy(&outRecord, file + inOutAt, sizeof(Record));
    inOutAt += static_cast<int64_t>(sizeof(Record));
    return true;
}

bool IsValidPixelType(int type)
{
    // Relies on the pixel type constants running without a gap from kPixelRGB to kPixelDXT5.
    return type >= WPixmap::kPixelRGB && type <= WPixmap::kPixelDXT5;
}

bool IsPowerOfTwoSide(int side)
{
    // A power of two has one bit set, so 64 & 63 is 0, while 96 & 95 is 64. Zero would pass the
    // bit test and is ruled out first.
    return side > 0 && (side & (side - 1)) == 0;
}

std::string Describe(const char* format, int a, int b = 0)
{
    char text[160];
    // A format with a single placeholder ignores b; text beyond 159 characters is cut.
    std::snprintf(text, sizeof(text), format, a, b);
    return text;
}

// Checks the pixel data of one image: its length is inside the file and holds the whole mip
// chain of the frame's pixel type. Advances inOutAt over the data.
bool CheckPixelData(int type, int width, int height, int levels, int32_t dataLength, int64_t fileLength,
                    int64_t& inOutAt, std::string& outReason)
{
    // The sign is tested first, since a negative length would pass the comparison and move the
    // offset backwards.
    if (dataLength < 0 || fileLength - inOutAt < dataLength)
    {
        outReason = Describe("pixel data of %d bytes passes the end of the file", dataLength);
        return false;
    }
    const int64_t needed = WPixmap::GetMipDataSize(type, width, height, levels);
    // A negative size means the mip chain could not be worked out. Data longer than the chain is
    // accepted.
    if (needed < 0 || needed > dataLength)
    {
        outReason = Describe("%d mip levels do not fit %d bytes of pixel data", levels, dataLength);
        return false;
    }
    // Steps over the stated length, not the needed one, so spare bytes after the mip chain do not
    // shift the next record.
    inOutAt += dataLength;
    return true;
}

bool CheckFrameHeader(int type, int width, int height, std::string& outReason)
{
    WASSERT_TEXT(width > 0 && width < 10000, "singleFrame.header.width > 0 && singleFrame.header.width < 10000");
    if (!IsValidPixelType(type))
    {
        outReason = Describe("unknown pixel type %d", type);
        return false;
    }
    if (width < 1 || width > WImageSPA::kMaxFrameSide || height < 1 || height > WImageSPA::kMaxFrameSide)
    {
        outReason = Describe("frame size %d x %d", width, height);
        return false;
    }
    return true;
}

bool MakeImages(const std::vector<PlannedFrame>& plan, bool keepPixels, bool upload, bool uploadPowersOfTwoOnly,
                std::vector<std::unique_ptr<WPixmap>>& outPixmaps)
{
    // Pixmaps come out in one flat list in plan order, and the callers hand them back to frames by
    // that order. After a failure the list may hold the images made so far, which the callers
    // drop.
    for (const PlannedFrame& frame : plan)
    {
        for (const PlannedImage& image : frame.images)
        {
            const SpaImageHeader& header = image.header;
            auto pixmap = std::make_unique<WPixmap>();
            if (!pixmap->SetData(image.data, static_cast<size_t>(header.dataLength), header.width, header.height,
                                 frame.header.pixelType, keepPixels, header.mipLevels))
                return false;
            pixmap->SetExtraFlag((header.flags & WImageSPA::kImageExtraFlag) != 0);
            // With uploadPowersOfTwoOnly set, a 64 x 32 image is uploaded, while a 100 x 64 one is
            // kept without an upload and is not an error.
            if (upload && (!uploadPowersOfTwoOnly ||
                           (IsPowerOfTwoSide(header.width) && IsPowerOfTwoSide(header.height))))
                pixmap->Upload();
            outPixmaps.push_back(std::move(pixmap));
        }
    }
    return true;
}

// The index of the archive's record, searching from the last; -1 when it is not cached.
int FindShared(const WStdList* list, const WImageSPA* archive)
{
    if (!list)
        return -1;
    // The decrement inside the test visits 2, 1, 0 for three records and nothing for an empty
    // list.
    for (int i = list->GetCount(); i-- > 0;)
    {
        if (static_cast<const SharedSpa*>(list->GetItemAddress(i))->spa == archive)
            return i;
    }
    return -1;
}

SharedSpa* SharedAt(WStdList* list, int index)
{
    // Turns FindShared's -1 into null before the list is touched, so the two can be chained even
    // when no list exists.
    return index >= 0 ? static_cast<SharedSpa*>(list->GetItemAddress(index)) : nullptr;
}
} // namespace

WImageSPA::WImageSPA() = default;

WImageSPA::WImageSPA(const char* name, bool keepPixels)
{
    // The result is dropped, so after a failed load the archive has no frames, or those of the
    // fallback.
    Load(name, keepPixels, true);
}

WImageSPA::~WImageSPA()
{
    FreeImages();
}

bool WImageSPA::ResolveName(const char* name, std::string& outResolved)
{
    if (!name)
    {
        LogMessage("WImageSPA: no image name\n");
        return false;
    }
    std::string resolved = name;
    // A leading '$' marks a text key that is looked up for the current language, so each language
    // can name its own image.
    if (name[0] == '$')
        gTextDatabase.ResolveA(gTextDatabase.GetCurrentLanguage(), name, resolved, nullptr, nullptr);
    // Tested before ".spa" is added, so the final name can be four characters longer than the one
    // measured here.
    if (static_cast<int>(resolved.size()) >= kMaxResolvedName)
    {
        WASSERT_TEXT(false, "strlen(source) < WFILE_MAX_FILE_NAME - 4");
        LogMessage("WImageSPA: image name of %zu characters is too long; refused\n", resolved.size());
        return false;
    }
    // "ui/ok" and "ui/ok.tga" both become "ui/ok.spa"; a name with another extension is left as it
    // is.
    const char* const extension = FindExtension(resolved.c_str());
    if (!extension)
        resolved += ".spa";
    else if (ComparePaths(extension, ".tga") == 0)
        resolved.replace(static_cast<size_t>(extension - resolved.c_str()), std::string::npos, ".spa");
    outResolved = std::move(resolved);
    return true;
}

std::string_view WImageSPA::CacheKey(std::string_view resolved)
{
    // Keeps only what follows the last slash, so "ui/icons/ok.spa" gives "ok.spa" and archives of
    // the same file name in different folders share one cache entry. The backslash counts only
    // when there is no '/'. The view points into the caller's text, which must outlive it.
    size_t cut = resolved.rfind('/');
    if (cut == std::string_view::npos)
        cut = resolved.rfind('\\');
    return cut == std::string_view::npos ? resolved : resolved.substr(cut + 1);
}

int WImageSPA::Load(const char* name, bool keepPixels, bool upload)
{
    FreeImages();
    std::string resolved;
    if (!ResolveName(name, resolved))
        return -1;
    return LoadResolved(resolved, keepPixels, upload);
}

int WImageSPA::LoadResolved(const std::string& resolved, bool keepPixels, bool upload)
{
    const bool hasFallback = !sFallbackName.empty();
    const void* file = nullptr;
    int32_t length = 0;
    // With a fallback to show, a missing archive is not worth a report box.
    const bool previousAutoAssert = hasFallback ? WFile::SetAutoAssert(false) : gAutoAssert;
    int loaded = WFile::LoadFile(resolved.c_str(), &file, &length);
    // Put back right after the read, so that the silence covers this one file only.
    if (hasFallback)
        WFile::SetAutoAssert(previousAutoAssert);

    int result = 0;
    std::string readName = resolved;
    if (loaded != 0)
    {
        if (!hasFallback)
        {
            WASSERT_TEXT(false, "res == SUCCESS");
            return -1;
        }
        LogMessage("ERROR!  Failed to load spa: %s\n", resolved.c_str());
        std::string previousPath;
        // The fallback is looked up with an empty current path. The caller's path is restored
        // before the result is tested, so the failure exit does not leave it changed.
        WFile::SetCurrentPath("", &previousPath);
        loaded = WFile::LoadFile(sFallbackName.c_str(), &file, &length);
        WFile::SetCurrentPath(previousPath.c_str());
        if (loaded != 0)
            return -1;
        readName = sFallbackName;
        // The result stays -1 although the fallback's images are loaded. Acquire depends on this:
        // it discards such an archive and asks for the fallback under its own name, so those
        // images are not cached under the missing one's key.
        result = -1;
    }

    // Must come before FreeFile, because the plans point into the file buffer.
    const bool read = ReadFile(static_cast<const uint8_t*>(file), length, keepPixels, upload, readName);
    WFile::FreeFile(file);
    return read ? result : -1;
}

bool WImageSPA::ReadFile(const uint8_t* file, int32_t length, bool keepPixels, bool upload, const std::string& name)
{
    FreeImages();
    std::string reason;
    int64_t at = 0;
    bool accepted = false;
    if (!file || !ReadRecord(file, length, at, mHeader))
    {
        reason = "shorter than its header";
    }
    else
    {
        // The asserts only report; the chain below repeats the tests to refuse the file and to
        // pick the reason for the log.
        const bool codeOk = mHeader.code[0] == 'S' && mHeader.code[1] == 'p';
        const bool versionOk = mHeader.version == SPA_CUR_VERSION || mHeader.version == SPA_OLD_VERSION;
        const bool countOk = mHeader.numFrames > 0 && mHeader.numFrames < 10000;
        WASSERT_TEXT(codeOk, "mHeader.code[0] == 'S' && mHeader.code[1] == 'p'");
        WASSERT_TEXT(versionOk, "mHeader.version == SPA_CUR_VERSION || mHeader.version == SPA_OLD_VERSION");
        WASSERT_TEXT(countOk, "mHeader.numFrames > 0 && mHeader.numFrames < 10000");
        if (!codeOk)
            reason = "no \"Sp\" code";
        else if (!versionOk)
            reason = Describe("version %d", mHeader.version);
        else if (!countOk)
            reason = Describe("%d frames", mHeader.numFrames);
        else if (!std::isfinite(mHeader.frameRate) || mHeader.frameRate < 0.0f)
            reason = "frame rate not a number of frames a second";
        else if (mHeader.version == SPA_OLD_VERSION)
            accepted = ReadVersion2(file, length, keepPixels, upload, reason);
        else
            accepted = ReadVersion3(file, length, keepPixels, upload, reason);
    }
    if (!accepted)
    {
        LogMessage("ERROR!  Bad spa %s: %s; refused\n", name.c_str(), reason.c_str());
        FreeImages();
        // Goes with the empty frame list, so that Animate and FrameAtTime do not work with the
        // values of a refused file.
        mHeader = SpaHeader{};
    }
    return accepted;
}

bool WImageSPA::ReadVersion3(const uint8_t* file, int32_t length, bool keepPixels, bool upload,
                             std::string& outReason)
{
    // Needs the frame count ReadFile has already limited to 1..9999.
    std::vector<PlannedFrame> plan(static_cast<size_t>(mHeader.numFrames));
    // The header has been read by ReadFile, so frames start right after it.
    int64_t at = sizeof(SpaHeader);
    for (int f = 0; f < mHeader.numFrames; ++f)
    {
        PlannedFrame& frame = plan[static_cast<size_t>(f)];
        if (!ReadRecord(file, length, at, frame.header))
        {
            outReason = Describe("frame %d passes the end of the file", f);
            return false;
        }
        const SpaFrameHeader& header = frame.header;
        if (!CheckFrameHeader(header.pixelType, header.width, header.height, outReason))
            return false;
        if (header.numImages < 1)
        {
            outReason = Describe("frame %d has %d images", f, header.numImages);
            return false;
        }
        frame.images.resize(static_cast<size_t>(header.numImages));
        for (PlannedImage& image : frame.images)
        {
            if (!ReadRecord(file, length, at, image.header))
            {
                outReason = Describe("an image of frame %d passes the end of the file", f);
                return false;
            }
            const SpaImageHeader& imageHeader = image.header;
            if (imageHeader.width < 1 || imageHeader.height < 1 || imageHeader.mipLevels < 1)
            {
                outReason = Describe("an image of frame %d has a size or level count below 1", f);
                return false;
            }
            // Taken before CheckPixelData, which moves the offset past the pixels to the next
            // record.
            image.data = file + at;
            if (!CheckPixelData(header.pixelType, imageHeader.width, imageHeader.height, imageHeader.mipLevels,
                                imageHeader.dataLength, length, at, outReason))
                return false;
        }
    }

    std::vector<std::unique_ptr<WPixmap>> pixmaps;
    if (!MakeImages(plan, keepPixels, upload, false, pixmaps))
    {
        outReason = "its pixel data was not taken";
        return false;
    }
    // Walks the flat pixmap list in step with the nested loops below, which follow the same frame
    // and image order as MakeImages.
    auto next = pixmaps.begin();
    mFrames.resize(plan.size());
    for (size_t f = 0; f < plan.size(); ++f)
    {
        mFrames[f].header = plan[f].header;
        for (const PlannedImage& planned : plan[f].images)
            mFrames[f].images.push_back(Image{planned.header, std::move(*next++)});
    }
    return true;
}

int WImageSPA::LoadVersion2(const uint8_t* file, int32_t length, bool keepPixels, bool upload)
{
    // Empties the frames but leaves mHeader, from which ReadVersion2 takes the frame count; the
    // caller must have filled it in.
    FreeImages();
    std::string reason;
    if (ReadVersion2(file, length, keepPixels, upload, reason))
        return 0;
    LogMessage("ERROR!  Bad spa: %s; refused\n", reason.c_str());
    return -1;
}

bool WImageSPA::ReadVersion2(const uint8_t* file, int32_t length, bool keepPixels, bool upload,
                             std::string& outReason)
{
    // Tested here as well, because LoadVersion2 arrives without the checks of ReadFile.
    if (!file || mHeader.numFrames < 1 || mHeader.numFrames > kMaxFrames)
    {
        outReason = "no frames to read";
        return false;
    }
    std::vector<PlannedFrame> plan(static_cast<size_t>(mHeader.numFrames));
    int64_t at = sizeof(SpaHeader);
    for (int f = 0; f < mHeader.numFrames; ++f)
    {
        SpaFrameHeaderV2 header;
        if (!ReadRecord(file, length, at, header))
        {
            outReason = Describe("frame %d passes the end of the file", f);
            return false;
        }
        if (!CheckFrameHeader(header.pixelType, header.width, header.height, outReason))
            return false;
        PlannedFrame& frame = plan[static_cast<size_t>(f)];
        // A version 2 frame has no image record, so one is made up with a single mip level and the
        // frame's own size. From there on both versions share the same plan.
        frame.header = SpaFrameHeader{};
        frame.header.pixelType = header.pixelType;
        frame.header.width = header.width;
        frame.header.height = header.height;
        frame.header.numImages = 1;
        PlannedImage image{};
        image.header.mipLevels = 1;
        image.header.width = header.width;
        image.header.height = header.height;
        image.header.dataLength = header.dataLength;
        image.data = file + at;
        if (!CheckPixelData(header.pixelType, header.width, header.height, 1, header.dataLength, length, at,
                            outReason))
            return false;
        frame.images.push_back(image);
    }

    std::vector<std::unique_ptr<WPixmap>> pixmaps;
    // Unlike version 3, images whose sides are not powers of two are not uploaded here.
    if (!MakeImages(plan, keepPixels, upload, true, pixmaps))
    {
        outReason = "its pixel data was not taken";
        return false;
    }
    mFrames.resize(plan.size());
    for (size_t f = 0; f < plan.size(); ++f)
    {
        mFrames[f].header = plan[f].header;
        // With exactly one image in a frame, the frame index is also the pixmap index.
        mFrames[f].images.push_back(Image{plan[f].images.front().header, std::move(pixmaps[f])});
    }
    return true;
}

void WImageSPA::MakeFromPixmap(WPixmap* pixmap, int bitsPerPixel)
{
    // Deletes the current pixmaps, so the one passed in must not already belong to this archive. A
    // null pixmap leaves the archive without frames.
    FreeImages();
    if (!pixmap)
        return;
    mHeader = SpaHeader{{'S', 'p'}, SPA_CUR_VERSION, 1, 0, 0, 0.0f};
    Frame frame;
    frame.header = SpaFrameHeader{};
    // A depth other than 24 counts as RGBA.
    frame.header.pixelType = static_cast<int16_t>(bitsPerPixel == 24 ? WPixmap::kPixelRGB : WPixmap::kPixelRGBA);
    frame.header.width = static_cast<int16_t>(pixmap->GetWidth());
    frame.header.height = static_cast<int16_t>(pixmap->GetHeight());
    frame.header.numImages = 1;
    SpaImageHeader image{};
    image.mipLevels = static_cast<int16_t>(pixmap->GetMipLevels());
    image.width = frame.header.width;
    image.height = frame.header.height;
    // The archive owns the pixmap from here on and deletes it with its frames; the caller must
    // not.
    frame.images.push_back(Image{image, std::unique_ptr<WPixmap>(pixmap)});
    mFrames.push_back(std::move(frame));
}

void WImageSPA::FreeImages()
{
    // Deletes the pixmaps through their owners and leaves mHeader untouched.
    mFrames.clear();
}

const WImageSPA::Frame* WImageSPA::CheckedFrame(int frame) const
{
    const bool inside = frame >= 0 && frame < static_cast<int>(mFrames.size());
    WASSERT_TEXT(inside, "inFrame >= 0 && inFrame < static_cast<int>(mFrames.size())");
    // Null tells the callers to draw nothing or to report a size of 0 x 0.
    return inside ? &mFrames[static_cast<size_t>(frame)] : nullptr;
}

void WImageSPA::Draw(int frame, float x, float y, float scaleX, float scaleY)
{
    DrawFrame(frame, x, y, scaleX, scaleY, false);
}

template <typename DrawImage>
void WImageSPA::DrawImages(int frame, float x, float y, float offsetScaleX, float offsetScaleY, bool modulate,
                           DrawImage drawImage)
{
    const Frame* const checked = CheckedFrame(frame);
    if (!checked)
        return;
    // A lone image is drawn at the given point and its stored offset is ignored. With several, an
    // offset of 64 at scale 0.5 from x = 10 puts the image at 42.
    const bool single = checked->images.size() == 1;
    for (const Image& image : checked->images)
    {
        image.pixmap->BeginDraw(modulate);
        const float atX = single ? x : x + offsetScaleX * image.header.x;
        const float atY = single ? y : y + offsetScaleY * image.header.y;
        drawImage(*image.pixmap, atX, atY);
    }
}

void WImageSPA::DrawFrame(int frame, float x, float y, float scaleX, float scaleY, bool modulate)
{
    DrawImages(frame, x, y, scaleX, scaleY, modulate, [&](WPixmap& pixmap, float atX, float atY) {
        pixmap.DrawScaled(atX, atY, 0.0f, scaleX, scaleY);
    });
}

void WImageSPA::DrawFrameEx(int frame, float x, float y, float width, float height, bool modulate, float u, float v,
                            float du, float dv, float skewX, float skewY)
{
    // Width and height are sizes, not factors, so the images' offsets are added unscaled.
    DrawImages(frame, x, y, 1.0f, 1.0f, modulate, [&](WPixmap& pixmap, float atX, float atY) {
        pixmap.DrawEx(atX, atY, 0.0f, width, height, u, v, du, dv, skewX, skewY);
    });
}

void WImageSPA::DrawFrameRotated(int frame, float x, float y, float scaleX, float scaleY, float angle, bool modulate)
{
    DrawImages(frame, x, y, scaleX, scaleY, modulate, [&](WPixmap& pixmap, float atX, float atY) {
        pixmap.DrawRotated(atX, atY, 0.0f, scaleX, scaleY, angle);
    });
}

void WImageSPA::GetFrameSize(int frame, int* outWidth, int* outHeight) const
{
    const Frame* const checked = CheckedFrame(frame);
    *outWidth = checked ? checked->header.width : 0;
    *outHeight = checked ? checked->header.height : 0;
}

WImageSPA* WImageSPA::Acquire(const char* name, bool allowFallback)
{
    std::string resolved;
    const bool named = ResolveName(name, resolved);
    const std::string_view key = named ? CacheKey(resolved) : std::string_view();
    // At most kMaxSpaResourceName - 2 characters pass, which leaves room for the terminator in the
    // record.
    const bool keyFits = named && static_cast<int>(key.size()) < kMaxSpaResourceName - 1;
    if (named && !keyFits)
    {
        WASSERT_TEXT(false, "strlen(justName) < kMaxSpaResourceName-1");
        LogMessage("WImageSPA: image name '%.*s' is longer than %d characters; refused\n",
                   static_cast<int>(key.size()), key.data(), kMaxSpaResourceName - 2);
    }

    // A hit reads no file and only adds a reference, so each successful Acquire needs its own
    // Release.
    if (keyFits && cSharedList)
    {
        for (int i = cSharedList->GetCount(); i-- > 0;)
        {
            auto* const record = static_cast<SharedSpa*>(cSharedList->GetItemAddress(i));
            if (ComparePaths(record->name, key) == 0)
            {
                ++record->refCount;
                return record->spa;
            }
        }
    }

    if (keyFits)
    {
        auto* const archive = new WImageSPA;
        // Also non-zero when LoadResolved filled the archive from the fallback; it is deleted
        // then, and the fallback is acquired by name below.
        if (archive->LoadResolved(resolved, false, true) == 0)
        {
            if (!cSharedList)
                cSharedList = new WStdList(sizeof(SharedSpa));
            // Zeroed, which supplies the terminator that the memcpy of the key leaves out.
            SharedSpa record{};
            record.spa = archive;
            std::memcpy(record.name, key.data(), key.size());
            record.refCount = 1;
            cSharedList->Add(&record);
            return archive;
        }
        delete archive;
    }

    // A request that resolves to the fallback name itself ends in null here instead of asking for
    // the same file again.
    const bool isFallback = named && !sFallbackName.empty() && ComparePaths(resolved, sFallbackName) == 0;
    if (!allowFallback || sFallbackName.empty() || isFallback)
        return nullptr;
    // The reference counts on the fallback's own record, and Release finds that by pointer, so the
    // caller need not know which image it got.
    return Acquire(sFallbackName.c_str(), true);
}

void WImageSPA::AddRef(WImageSPA* archive)
{
    SharedSpa* const record = SharedAt(cSharedList, FindShared(cSharedList, archive));
    // An archive that did not come from Acquire has no record; it is reported and nothing is
    // counted.
    WASSERT_TEXT(record != nullptr, "0");
    if (record)
        ++record->refCount;
}

void WImageSPA::Release(WImageSPA** holder)
{
    if (!holder || !*holder)
        return;
    // The holder is cleared before anything else, so it is null afterwards even when the archive
    // is not in the cache. Such an archive is not deleted here.
    WImageSPA* const archive = *holder;
    *holder = nullptr;
    const int index = FindShared(cSharedList, archive);
    WASSERT_TEXT(index >= 0, "0");
    if (index < 0)
        return;
    SharedSpa* const record = SharedAt(cSharedList, index);
    --record->refCount;
    WASSERT_TEXT(record->refCount >= 0, "shared.refCount >= 0");
    if (record->refCount > 0)
        return;
    // Taken off the list before it is deleted, so the cache does not hold a pointer to a deleted
    // archive. The record pointer must not be used after this.
    cSharedList->RemoveAt(index);
    delete archive;
    if (cSharedList->GetCount() == 0)
    {
        delete cSharedList;
        cSharedList = nullptr;
    }
}

void WImageSPA::SetFallbackName(const char* name)
{
    sFallbackName = name ? name : "";
}

void WImageSPA::ClearFallbackName()
{
    sFallbackName.clear();
}

const char* WImageSPA::GetFallbackName()
{
    return sFallbackName.empty() ? nullptr : sFallbackName.c_str();
}

int WImageSPA::GetSharedCount()
{
    return cSharedList ? cSharedList->GetCount() : 0;
}

int WImageSPA::GetRefCount(const WImageSPA* archive)
{
    const SharedSpa* const record = SharedAt(cSharedList, FindShared(cSharedList, archive));
    return record ? record->refCount : 0;
}

WPixmap* WImageSPA::GetFramePixmap(int frame) const
{
    // Gives null without an assert, so GetTextureID can ask an empty archive and return -1.
    if (frame < 0 || frame >= static_cast<int>(mFrames.size()))
        return nullptr;
    const Frame& checked = mFrames[static_cast<size_t>(frame)];
    return checked.images.empty() ? nullptr : checked.images.front().pixmap.get();
}

int WImageSPA::GetTextureID() const
{
    const WPixmap* const pixmap = GetFramePixmap(0);
    return pixmap ? static_cast<int>(pixmap->GetTextureName()) : -1;
}

int WImageSPA::FrameAtTime(float seconds) const
{
    // At 10 frames a second, 0.35 s gives frame 3. The range is tested while the index is still a
    // double, since converting a NaN or a huge value to int is undefined; both end up as frame 0.
    const double index = std::trunc(static_cast<double>(mHeader.frameRate) * seconds);
    const bool inside = index >= 0.0 && index < static_cast<double>(mFrames.size());
    WASSERT_TEXT(inside, "theFrame >= 0 && theFrame < mFrames.size()");
    return inside ? static_cast<int>(index) : 0;
}

bool WImageSPA::Animate(float* inOutTime, bool* inOutBackwards) const
{
    // A rate of 0 means a still image, and it would divide by zero below.
    if (mHeader.frameRate == 0.0f)
        return false;
    const float duration = static_cast<float>(GetFrameCount()) / mHeader.frameRate;
    float time = *inOutTime + (*inOutBackwards ? -gFrameDeltaSeconds : gFrameDeltaSeconds);
    bool turned = false;
    if (time >= duration)
    {
        // For 20 frames at 10 a second the duration is 2 s. Arriving at 2.1 s, a bounce turns back
        // to 1.9 and a loop goes on at 0.1. Bounce wins when both flags are set, and with neither
        // the time is held at the end below.
        if (mHeader.flags & kFlagBounce)
        {
            *inOutBackwards = true;
            time = 2.0f * duration - time;
        }
        else if (mHeader.flags & kFlagLoop)
        {
            time -= duration;
        }
        turned = true;
    }
    // A backward run that passes the start is mirrored, so -0.05 becomes 0.05 and runs forward.
    if (*inOutBackwards && time < 0.0f)
    {
        *inOutBackwards = false;
        time = -time;
        turned = true;
    }
    if (time < 0.0f)
        time = 0.0f;
    // Keeps the time short of the end, where FrameAtTime would compute an index one past the last
    // frame. This also catches a step longer than the whole animation.
    if (time >= duration)
        time = duration - 0.01f;
    *inOutTime = time;
    return turned;
}

void WImageSPA::SetWrap(int mode)
{
    for (Frame& frame : mFrames)
    {
        for (Image& image : frame.images)
            image.pixmap->SetWrapBoth(mode);
    }
}

int WImageSPA::GetImageCount(int frame) const
{
    // An index out of range counts as no images and raises no assert.
    if (frame < 0 || frame >= static_cast<int>(mFrames.size()))
        return 0;
    return static_cast<int>(mFrames[static_cast<size_t>(frame)].images.size());
}
