/*
 * Loads and draws a font whose glyphs lie together on a few page textures. LoadData fills the base
 * tables, then loads the pages, then the character headers; that order is needed because each
 * header's page number is checked against the pages loaded. Pages and their file data live in a
 * reference-counted PageSet, which ShareFrom lets several fonts hold at once. Between BeginDraw
 * and EndDraw one page at a time is begun, tracked by mCurrentPage, and DrawChar switches it when
 * a glyph lies elsewhere.
 */
#include "corvalib/Graphics/WFont2d_MemSingle.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WFont2d_Pixmap.h"
#include "corvalib/Io/WFile.h"

#include <cmath>
#include <cstring>

namespace
{
// Copies a page file's header of either layout. False (logged) when the file is shorter.
template <typename Header>
bool ReadPageHeader(const char* fontName, const char* pageName, const uint8_t* data, int32_t length,
                    Header* outHeader)
{
    // The size is cast to signed so that a negative length counts as too short instead of turning
    // into a huge unsigned value.
    if (length < static_cast<int32_t>(sizeof(Header)))
    {
        LogMessage("Font '%s': page '%s' is shorter than its header; refused\n", fontName, pageName);
        return false;
    }
    std::memcpy(outHeader, data, sizeof(Header));
    return true;
}

// Checks a page file and finds its pixels. False (logged) when the file is shorter than its
// header or its pixels, or names an unknown pixel format.
bool ReadPageFile(const char* fontName, const char* pageName, const uint8_t* data, int32_t length, bool old,
                  const uint8_t** outPixels, int* outWidth, int* outHeight, int* outFormat)
{
    uint16_t format = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    size_t headerSize = 0;
    if (old)
    {
        WFont2dPageHeaderOld header;
        headerSize = sizeof(header);
        if (!ReadPageHeader(fontName, pageName, data, length, &header))
            return false;
        format = header.mPixelFormat;
        width = header.mWidth;
        height = header.mHeight;
    }
    else
    {
        WFont2dPageHeader header;
        headerSize = sizeof(header);
        if (!ReadPageHeader(fontName, pageName, data, length, &header))
            return false;
        format = header.mPixelFormat;
        width = header.mFullWidth;
        height = header.mFullHeight;
    }
    if (format != kFontPixelRGB && format != kFontPixelRGBA)
    {
        LogMessage("Font '%s': page '%s' has pixel format %u; refused\n", fontName, pageName, format);
        return false;
    }
    // 64-bit arithmetic, since two 16-bit sides times 4 can exceed 32 bits. A version 6 RGBA page
    // of 512 x 256 needs 524288 bytes of pixels plus 24 of header.
    const uint64_t pixelBytes = static_cast<uint64_t>(width) * height * (format == kFontPixelRGB ? 3 : 4);
    if (width == 0 || height == 0 || width > 32767 || height > 32767 ||
        headerSize + pixelBytes > static_cast<uint64_t>(length))
    {
        LogMessage("Font '%s': page '%s' of %u x %u pixels does not fit its %d bytes; refused\n", fontName, pageName,
                   width, height, length);
        return false;
    }
    *outPixels = data + headerSize;
    *outWidth = width;
    *outHeight = height;
    *outFormat = format;
    // The outputs are written only on success. The pixel pointer aims into the caller's file data,
    // so it is good only while that file stays loaded.
    return true;
}
} // namespace

// The page files and textures of a shared-page font, freed with the last font that holds them.
struct WFont2d_MemSingle::PageSet
{
    PageSet() = default;
    // A copy would free the same files a second time.
    PageSet(const PageSet&) = delete;
    PageSet& operator=(const PageSet&) = delete;
    ~PageSet()
    {
        // Must be explicit: members are destroyed after this body has run, so otherwise the pages
        // would outlive the file data their pixels came from.
        mPages.clear();
        for (const void* file : mFiles)
            WFile::FreeFile(file);
    }

    std::vector<const void*> mFiles;                    // page file data, through WFile
    std::vector<std::unique_ptr<WFont2d_Pixmap>> mPages;
};

WFont2d_MemSingle::WFont2d_MemSingle()
{
    Clear();
}

WFont2d_MemSingle::~WFont2d_MemSingle()
{
    Unload();
}

void WFont2d_MemSingle::Clear()
{
    WFont2d::Clear();
    // Drops only this font's hold; the files are freed here only if no other font shares the set.
    mPages.reset();
    mCurrentPage = 0;
}

bool WFont2d_MemSingle::LoadFile(const char* name)
{
    void* descriptor = nullptr;
    int32_t length = 0;
    if (!name || WFile::LoadFileCopy(name, &descriptor, &length) != 0)
    {
        LogMessage("Font '%s' could not be loaded\n", name ? name : "(null)");
        return false;
    }
    const bool loaded = LoadData(name, static_cast<const uint8_t*>(descriptor), length);
    WFile::FreeFile(descriptor);
    return loaded;
}

bool WFont2d_MemSingle::LoadData(const char* name, const uint8_t* descriptor, int32_t length)
{
    std::string base;
    if (!BeginLoadData(name, descriptor, length, &base))
        return false;
    // Checked before any page is opened. At the limit of 99 the page files run from "_0.FNT" to
    // "_98.FNT".
    if (mHeader.mNumImgs > kFontMaxPages)
    {
        LogMessage("Font '%s' has %u pages, more than %d; refused\n", name, mHeader.mNumImgs, kFontMaxPages);
        Unload();
        return false;
    }
    // LoadCharHeaders reads mPages, which LoadPages sets only on success, so the short circuit
    // matters. Unload then drops whatever was loaded.
    if (!LoadPages(name, base) || !LoadCharHeaders(name, base))
    {
        Unload();
        return false;
    }
    return true;
}

bool WFont2d_MemSingle::LoadPages(const char* name, const std::string& base)
{
    // Built in a local set: each early return below destroys it and frees the files gathered so
    // far, and mPages changes only once every page is ready.
    auto pages = std::make_shared<PageSet>();
    const bool old = mHeader.mVersion < kFontCurrentVersion;
    // Older versions have a single page, "<base>.FNT" without a number, whatever the page count in
    // mHeader.
    const int count = old ? 1 : mHeader.mNumImgs;
    for (int i = 0; i < count; ++i)
    {
        const std::string pageName = old ? base + ".FNT" : base + "_" + std::to_string(i) + ".FNT";
        const void* data = nullptr;
        int32_t length = 0;
        if (WFile::LoadFile(pageName.c_str(), &data, &length) != 0)
        {
            LogMessage("Font '%s': page '%s' is missing; refused\n", name, pageName.c_str());
            return false;
        }
        // Handed to the set before the checks, so a refused page is freed with the rest.
        pages->mFiles.push_back(data);
        const uint8_t* pixels = nullptr;
        int width = 0;
        int height = 0;
        int format = 0;
        if (!ReadPageFile(name, pageName.c_str(), static_cast<const uint8_t*>(data), length, old, &pixels, &width,
                          &height, &format))
            return false;
        auto page = std::make_unique<WFont2d_Pixmap>();
        if (!page->SetPage(pixels, width, height, format))
            return false;
        page->Upload();
        pages->mPages.push_back(std::move(page));
    }
    mPages = std::move(pages);
    return true;
}

bool WFont2d_MemSingle::LoadCharHeaders(const char* name, const std::string& base)
{
    const std::string headerName = base + ".FN1";
    void* file = nullptr;
    int32_t length = 0;
    if (WFile::LoadFileCopy(headerName.c_str(), &file, &length) != 0)
    {
        LogMessage("Font '%s': character headers '%s' are missing; refused\n", name, headerName.c_str());
        return false;
    }
    const auto* bytes = static_cast<const uint8_t*>(file);
    const bool old = mHeader.mVersion < kFontCurrentVersion;
    const size_t recordSize = old ? sizeof(WFont2dCharHeaderOld) : sizeof(WFont2dCharHeader);
    // Record i belongs to glyph i, so the file must hold one for each glyph; surplus bytes are
    // ignored. For 100 glyphs that is 2400 bytes, or 2000 in the old layout.
    bool valid = static_cast<uint64_t>(mGlyphs.size()) * recordSize <= static_cast<uint64_t>(length);
    if (!valid)
        LogMessage("Font '%s': '%s' holds %d bytes, %zu characters need %zu; refused\n", name, headerName.c_str(),
                   length, mGlyphs.size(), mGlyphs.size() * recordSize);
    for (size_t i = 0; valid && i < mGlyphs.size(); ++i)
    {
        // Zeroed because the old layout has no page number: mPage stays 0, the only page such a
        // font has.
        WFont2dCharHeader header{};
        if (old)
        {
            WFont2dCharHeaderOld oldHeader;
            std::memcpy(&oldHeader, bytes + i * recordSize, sizeof(oldHeader));
            header.mFullWidth = oldHeader.mFullWidth;
            header.mFullHeight = oldHeader.mFullHeight;
            header.mU = oldHeader.mU;
            header.mV = oldHeader.mV;
            header.mWidth = oldHeader.mWidth;
            header.mHeight = oldHeader.mHeight;
        }
        else
        {
            std::memcpy(&header, bytes + i * recordSize, sizeof(header));
        }
        WASSERT_TEXT(header.mFullWidth < 256, "charHeaders[i].full_width < 256");
        WASSERT_TEXT(header.mFullHeight < 256, "charHeaders[i].full_height < 256");
        // Pages count from 0, so with 3 pages a header naming page 3 is refused. A failure leaves
        // the loop by break, not return, so that the file is still freed below.
        if (header.mPage >= mPages->mPages.size() || header.mFullWidth >= 256 || header.mFullHeight >= 256)
        {
            LogMessage("Font '%s': character %zu names page %u of %zu or a size of 256 or more; refused\n", name, i,
                       header.mPage, mPages->mPages.size());
            valid = false;
            break;
        }
        mGlyphs[i].mPage = header.mPage;
        TakeGlyphRect(header, &mGlyphs[i]);
    }
    WFile::FreeFile(file);
    return valid;
}

void WFont2d_MemSingle::Unload()
{
    // Comes before the pages are dropped, because EndDraw still has to end the current one.
    if (mDrawState == drawState_in)
        EndDraw();
    // A shared page set is freed by the last font that holds it.
    mPages.reset();
    FreeTables();
    mCurrentPage = 0;
}

// Makes this font draw from the other's pages without loading them again; either may be unloaded
// first, as the set lives until its last holder lets go. The source must be a different font,
// since Unload runs before anything is copied.
void WFont2d_MemSingle::ShareFrom(const WFont2d_MemSingle& font)
{
    Unload();
    CopyStateFrom(font);
    mPages = font.mPages;
    mShared = true;
}

int WFont2d_MemSingle::GetPageCount() const
{
    return mPages ? static_cast<int>(mPages->mPages.size()) : 0;
}

WFont2d_Pixmap* WFont2d_MemSingle::GetPage(int page) const
{
    if (!mPages || page < 0 || page >= static_cast<int>(mPages->mPages.size()))
        return nullptr;
    return mPages->mPages[page].get();
}

void WFont2d_MemSingle::BeginPage(int page)
{
    if (WFont2d_Pixmap* pixmap = GetPage(page))
        pixmap->BeginDraw(mColorSet);
}

void WFont2d_MemSingle::EndPage(int page)
{
    if (WFont2d_Pixmap* pixmap = GetPage(page))
        pixmap->EndDraw();
}

void WFont2d_MemSingle::BeginDraw()
{
    if (mDrawState != drawState_pre)
    {
        WASSERT_TEXT(false, "drawState == drawState_pre");
        return;
    }
    WFont2d::BeginDraw();
    // Page 0 is begun without knowing the first glyph; DrawChar switches if that glyph lies on
    // another page.
    mCurrentPage = 0;
    BeginPage(mCurrentPage);
}

void WFont2d_MemSingle::EndDraw()
{
    if (mDrawState != drawState_in)
    {
        WASSERT_TEXT(false, "drawState == drawState_in");
        return;
    }
    WFont2d::EndDraw();
    // Ends whichever page DrawChar last switched to, so mCurrentPage may be reset only afterwards.
    EndPage(mCurrentPage);
    mCurrentPage = 0;
}

void WFont2d_MemSingle::RestoreTextures()
{
    for (int i = 0; i < GetPageCount(); ++i)
        GetPage(i)->Upload();
}

void WFont2d_MemSingle::DrawChar(uint32_t code, float x, float y)
{
    if (mDrawState != drawState_in)
    {
        WASSERT_TEXT(false, "drawState == drawState_in");
        return;
    }
    const WFont2dGlyph* glyph = GetGlyph(GlyphIndexOf(code));
    if (!glyph)
        return;
    // Neighbouring glyphs on one page share a single begin and end. For glyphs on pages 0, 0, 2, 0
    // the page changes twice, and EndDraw closes page 0.
    if (glyph->mPage != mCurrentPage)
    {
        EndPage(mCurrentPage);
        mCurrentPage = glyph->mPage;
        BeginPage(mCurrentPage);
    }
    WFont2d_Pixmap* page = GetPage(mCurrentPage);
    if (!page)
        return;
    const float left = std::trunc(x);
    const float top = std::trunc(y);
    const float width = glyph->mWidth;
    const float height = glyph->mHeight;
    const float u = glyph->mU;
    const float v = glyph->mV;
    // A shadow colour whose low byte is 0, such as 0xFFFFFF00, means no shadow. The shadow is
    // drawn first so that the glyph lands on top, and its offset is added without scaling.
    if ((mShadowColor & 0xFF) != 0)
        page->DrawGlyphColored(left + mShadowOffsetX, top + mShadowOffsetY, mScaleX, mScaleY, mShadowColor, width,
                               height, u, v);
    if (mColorSet)
        page->DrawGlyphColored(left, top, mScaleX, mScaleY, mColor, width, height, u, v);
    else
        page->DrawGlyph(left, top, mScaleX, mScaleY, width, height, u, v);
}
