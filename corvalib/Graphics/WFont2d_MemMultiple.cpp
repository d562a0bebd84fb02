/*
 * Loads and draws a font in which each character code has its own page file and texture. LoadFile
 * fetches the descriptor and hands it to LoadData, which fills the base tables and then loads one
 * page per code, so the same index selects a code, its glyph and its page. The page files stay
 * loaded until Unload, and any failure while loading pages unloads the whole font. DrawChar works
 * only between BeginDraw and EndDraw.
 */
#include "corvalib/Graphics/WFont2d_MemMultiple.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WFont2d_Pixmap.h"
#include "corvalib/Io/WFile.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
constexpr int kMaxPageSide = 256;
} // namespace

WFont2d_MemMultiple::WFont2d_MemMultiple()
{
    Clear();
}

WFont2d_MemMultiple::~WFont2d_MemMultiple()
{
    Unload();
}

void WFont2d_MemMultiple::Clear()
{
    WFont2d::Clear();
    mTextures.clear();
    mPages.clear();
}

bool WFont2d_MemMultiple::LoadFile(const char* name)
{
    const void* descriptor = nullptr;
    int32_t length = 0;
    if (!name || WFile::LoadFile(name, &descriptor, &length) != 0)
    {
        LogMessage("Font '%s' could not be loaded\n", name ? name : "(null)");
        return false;
    }
    const bool loaded = LoadData(name, static_cast<const uint8_t*>(descriptor), length);
    // The descriptor is freed whether or not loading succeeded, so nothing kept in the font may
    // point into it.
    WFile::FreeFile(descriptor);
    return loaded;
}

bool WFont2d_MemMultiple::LoadData(const char* name, const uint8_t* descriptor, int32_t length)
{
    std::string base;
    if (!BeginLoadData(name, descriptor, length, &base))
        return false;
    for (size_t i = 0; i < mCodes.size(); ++i)
    {
        char suffix[16];
        // Code 0x41 gives "_0041.FNT": nine characters and the terminator, well within the buffer.
        std::snprintf(suffix, sizeof(suffix), "_%04x.FNT", mCodes[i]);
        const std::string pageName = base + suffix;
        const void* data = nullptr;
        int32_t fileLength = 0;
        if (WFile::LoadFile(pageName.c_str(), &data, &fileLength) != 0)
        {
            LogMessage("Font '%s': page '%s' is missing; refused\n", name, pageName.c_str());
            Unload();
            return false;
        }
        // Recorded before the checks, so that the Unload on a refused page frees this file too.
        mTextures.push_back(data);
        WFont2dPageHeader header;
        bool valid = fileLength >= static_cast<int32_t>(sizeof(header));
        if (valid)
        {
            std::memcpy(&header, data, sizeof(header));
            WASSERT_TEXT(header.mFullWidth <= kMaxPageSide, "mTextures[i]->header.full_width <= 256");
            WASSERT_TEXT(header.mFullHeight <= kMaxPageSide, "mTextures[i]->header.full_height <= 256");
            const int bytesPerPixel = header.mPixelFormat == kFontPixelRGB ? 3 : 4;
            // Widened to 64 bits because the sides are not yet known to be small. A 32 x 32 RGB
            // page needs 24 + 32 * 32 * 3 = 3096 bytes.
            const uint64_t needed =
                sizeof(header) + static_cast<uint64_t>(header.mFullWidth) * header.mFullHeight * bytesPerPixel;
            valid = (header.mPixelFormat == kFontPixelRGB || header.mPixelFormat == kFontPixelRGBA) &&
                    header.mFullWidth > 0 && header.mFullHeight > 0 && header.mFullWidth <= kMaxPageSide &&
                    header.mFullHeight <= kMaxPageSide && needed <= static_cast<uint64_t>(fileLength);
        }
        auto page = std::make_unique<WFont2d_Pixmap>();
        // The test of valid must come first: for a file shorter than its header, the header was
        // never filled in.
        if (!valid || !page->SetPage(static_cast<const uint8_t*>(data) + sizeof(header), header.mFullWidth,
                                     header.mFullHeight, header.mPixelFormat))
        {
            LogMessage("Font '%s': page '%s' is not a page of at most 256 x 256 pixels; refused\n", name,
                       pageName.c_str());
            Unload();
            return false;
        }
        TakeGlyphRect(header, &mGlyphs[i]);
        page->Upload();
        mPages.push_back(std::move(page));
    }
    return true;
}

void WFont2d_MemMultiple::Unload()
{
    if (mDrawState == drawState_in)
        EndDraw();
    // The pages go before the file data whose pixels they were given.
    mPages.clear();
    for (const void* file : mTextures)
        WFile::FreeFile(file);
    mTextures.clear();
    FreeTables();
}

void WFont2d_MemMultiple::BeginDraw()
{
    WFont2d::BeginDraw();
}

void WFont2d_MemMultiple::EndDraw()
{
    WFont2d::EndDraw();
}

void WFont2d_MemMultiple::RestoreTextures()
{
    for (const auto& page : mPages)
        page->Upload();
}

WFont2d_Pixmap* WFont2d_MemMultiple::GetPage(int index) const
{
    if (index < 0 || index >= static_cast<int>(mPages.size()))
        return nullptr;
    return mPages[index].get();
}

void WFont2d_MemMultiple::DrawChar(uint32_t code, float x, float y)
{
    if (mDrawState != drawState_in)
    {
        WASSERT_TEXT(false, "drawState == drawState_in");
        return;
    }
    const int index = GlyphIndexOf(code);
    const WFont2dGlyph* glyph = GetGlyph(index);
    WFont2d_Pixmap* page = GetPage(index);
    if (!glyph || !page)
        return;
    // Whole pixels, cut toward zero: 10.7 draws at 10. The caller's pen keeps its fraction.
    const float left = std::trunc(x);
    const float top = std::trunc(y);
    // The page is begun with the same flag that selects the draw call below, so a colour escape in
    // mid-line takes effect from the next glyph.
    page->BeginDraw(mColorSet);
    if (mColorSet)
        page->DrawGlyphColored(left, top, mScaleX, mScaleY, mColor, glyph->mWidth, glyph->mHeight, glyph->mU,
                               glyph->mV);
    else
        page->DrawGlyph(left, top, mScaleX, mScaleY, glyph->mWidth, glyph->mHeight, glyph->mU, glyph->mV);
    page->EndDraw();
}
