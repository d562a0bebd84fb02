/*
 * Builds a bitmap font as a descriptor, page images and glyph headers. AddGlyph collects checked
 * glyphs, Pack gives each one a page and position, and PageImage and BuildCharHeaders look those
 * placements up by glyph index, so Pack must run after the last AddGlyph and before them. Both
 * save methods call Pack themselves. The version decides between the old and current record
 * layouts, and a save stops at the first file that fails, with the earlier ones already written.
 */
#include "tools/writers/FontFileWriter.h"

#include "tools/writers/WriterFiles.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{
// Appends the object's memory as it stands, so T must be trivially copyable and have exactly the
// file's layout, padding included.
template <typename T>
void AppendRecord(std::vector<uint8_t>& out, const T& record)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(&record);
    out.insert(out.end(), bytes, bytes + sizeof(T));
}

// The glyph's cell size; the reader keeps a byte of it and refuses 256 or more.
uint16_t FullSize(int16_t size)
{
    return static_cast<uint16_t>(std::clamp<int>(size, 0, 255));
}
} // namespace

FontFileWriter::FontFileWriter(uint16_t pixelFormat, int pageWidth, int pageHeight)
    : mPixelFormat(pixelFormat), mPageWidth(pageWidth), mPageHeight(pageHeight)
{
}

void FontFileWriter::SetCellSize(int16_t monoWidth, int16_t monoHeight)
{
    mMonoWidth = monoWidth;
    mMonoHeight = monoHeight;
}

void FontFileWriter::SetSpacing(int16_t x, int16_t y)
{
    mSpacingX = x;
    mSpacingY = y;
}

void FontFileWriter::SetName(std::string_view name)
{
    mName = name;
}

void FontFileWriter::SetLeadByte(uint8_t byte, bool lead)
{
    mLeadBytes[byte] = lead ? 1 : 0;
}

bool FontFileWriter::AddGlyph(const Glyph& glyph)
{
    // Refuses a glyph larger than a page, which Pack could never place, and a pixel buffer of the
    // wrong length, which the row copies rely on. Negative sizes are caught before the cast to
    // size_t. A glyph with a zero side passes if it has no pixels.
    if (glyph.width < 0 || glyph.height < 0 || glyph.width > mPageWidth || glyph.height > mPageHeight ||
        glyph.pixels.size() != static_cast<size_t>(glyph.width) * glyph.height * BytesPerPixel())
        return false;
    mGlyphs.push_back(glyph);
    // The old placements no longer cover every glyph, so they are dropped until the next Pack.
    mPlacements.clear();
    mPageCount = 0;
    return true;
}

// Fills rows from left to right in the order the glyphs were added, leaving one pixel free between
// neighbours and between rows. On a page 64 wide, glyphs 20 wide go at x = 0, 21 and 42; x is then
// 63, so the next one starts a new row.
int FontFileWriter::Pack()
{
    mPlacements.clear();
    int page = 0;
    int x = 0;
    int y = 0;
    int rowHeight = 0;
    for (const Glyph& glyph : mGlyphs)
    {
        if (x + glyph.width > mPageWidth)
        {
            x = 0;
            y += rowHeight + 1;
            rowHeight = 0;
        }
        // Tested after the row wrap, because moving down may be what pushes the glyph off the
        // page. A fresh page has room for it, given AddGlyph's limits.
        if (y + glyph.height > mPageHeight)
        {
            ++page;
            x = 0;
            y = 0;
            rowHeight = 0;
        }
        mPlacements.push_back({page, x, y});
        x += glyph.width + 1;
        rowHeight = std::max(rowHeight, static_cast<int>(glyph.height));
    }
    // A font without glyphs still has one blank page.
    mPageCount = mGlyphs.empty() ? 1 : page + 1;
    return mPageCount;
}

std::vector<uint8_t> FontFileWriter::BuildDescriptor(uint32_t pageKind) const
{
    std::vector<uint8_t> out;
    // The fields both header layouts share.
    const auto fill = [&](auto& header) {
        std::memcpy(header.mCode, "Font", 4);
        header.mVersion = mVersion;
        header.mNumChars = static_cast<uint32_t>(mGlyphs.size());
        header.mMonoWidth = mMonoWidth;
        header.mMonoHeight = mMonoHeight;
        header.mProportional = mProportional ? 1 : 0;
        header.mSpacingX = mSpacingX;
        header.mSpacingY = mSpacingY;
        // Copies at most size - 1 characters; the header starts zeroed, so a long name is cut but
        // still ends in 0.
        std::strncpy(header.mName, mName.c_str(), sizeof(header.mName) - 1);
        std::memcpy(header.mLeadBytes, mLeadBytes.data(), sizeof(header.mLeadBytes));
        header.mPageKind = pageKind;
    };
    if (mVersion < kFontCurrentVersion)
    {
        WFont2dHeaderOld header{};
        fill(header);
        AppendRecord(out, header);
    }
    else
    {
        WFont2dHeader header{};
        fill(header);
        // The count is 0 until Pack has run, and is then stored as 1.
        header.mNumImgs = static_cast<uint16_t>(std::max(mPageCount, 1));
        AppendRecord(out, header);
    }
    // Codes go out in the order the glyphs were added, as BuildCharHeaders does, so index i means
    // the same glyph in both.
    for (const Glyph& glyph : mGlyphs)
        WriterPutU16(out, glyph.code);
    // The glyph table that follows the codes is not read.
    out.resize(out.size() + mGlyphs.size() * kFontGlyphTableEntrySize, 0);
    return out;
}

std::vector<uint8_t> FontFileWriter::PageImage(int page) const
{
    const int bpp = BytesPerPixel();
    std::vector<uint8_t> pixels(static_cast<size_t>(mPageWidth) * mPageHeight * bpp, 0);
    // Without placements the loop does nothing and the page stays all zero.
    for (size_t i = 0; i < mGlyphs.size() && i < mPlacements.size(); ++i)
    {
        if (mPlacements[i].page != page)
            continue;
        const Glyph& glyph = mGlyphs[i];
        for (int row = 0; row < glyph.height; ++row)
        {
            const uint8_t* from = glyph.pixels.data() + static_cast<size_t>(row) * glyph.width * bpp;
            // On a page 64 wide, v = 10, row = 2 and u = 5 give pixel 12 * 64 + 5 = 773, which is
            // then scaled to bytes.
            uint8_t* to = pixels.data() +
                          (static_cast<size_t>(mPlacements[i].v + row) * mPageWidth + mPlacements[i].u) * bpp;
            std::memcpy(to, from, static_cast<size_t>(glyph.width) * bpp);
        }
    }
    return pixels;
}

std::vector<uint8_t> FontFileWriter::BuildPage(int page, bool old) const
{
    std::vector<uint8_t> out;
    if (old)
    {
        WFont2dPageHeaderOld header{};
        header.mPixelFormat = mPixelFormat;
        header.mWidth = static_cast<uint16_t>(mPageWidth);
        header.mHeight = static_cast<uint16_t>(mPageHeight);
        AppendRecord(out, header);
    }
    else
    {
        WFont2dPageHeader header{};
        header.mPixelFormat = mPixelFormat;
        header.mFullWidth = static_cast<uint16_t>(mPageWidth);
        header.mFullHeight = static_cast<uint16_t>(mPageHeight);
        AppendRecord(out, header);
    }
    const std::vector<uint8_t> pixels = PageImage(page);
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
}

std::vector<uint8_t> FontFileWriter::BuildCharHeaders() const
{
    std::vector<uint8_t> out;
    const bool old = mVersion < kFontCurrentVersion;
    for (size_t i = 0; i < mGlyphs.size(); ++i)
    {
        const Glyph& glyph = mGlyphs[i];
        // A glyph not yet packed gets a default placement, so there is still one header per glyph.
        const Placement placement = i < mPlacements.size() ? mPlacements[i] : Placement{};
        if (old)
        {
            WFont2dCharHeaderOld header{};
            header.mFullWidth = FullSize(glyph.width);
            header.mFullHeight = FullSize(glyph.height);
            header.mU = static_cast<int16_t>(placement.u);
            header.mV = static_cast<int16_t>(placement.v);
            header.mWidth = glyph.width;
            header.mHeight = glyph.height;
            AppendRecord(out, header);
        }
        else
        {
            WFont2dCharHeader header{};
            header.mPage = static_cast<uint16_t>(placement.page);
            header.mFullWidth = FullSize(glyph.width);
            header.mFullHeight = FullSize(glyph.height);
            header.mU = static_cast<int16_t>(placement.u);
            header.mV = static_cast<int16_t>(placement.v);
            header.mWidth = glyph.width;
            header.mHeight = glyph.height;
            AppendRecord(out, header);
        }
    }
    return out;
}

std::vector<uint8_t> FontFileWriter::BuildCharacterPage(int glyphIndex) const
{
    const Glyph& glyph = mGlyphs.at(glyphIndex);
    std::vector<uint8_t> out;
    WFont2dPageHeader header{};
    header.mPixelFormat = mPixelFormat;
    header.mFullWidth = static_cast<uint16_t>(std::max<int>(glyph.width, 1));
    header.mFullHeight = static_cast<uint16_t>(std::max<int>(glyph.height, 1));
    header.mWidth = glyph.width;
    header.mHeight = glyph.height;
    AppendRecord(out, header);
    const size_t bytes = static_cast<size_t>(header.mFullWidth) * header.mFullHeight * BytesPerPixel();
    std::vector<uint8_t> pixels(bytes, 0);
    // The image is larger than the glyph only when a side is 0 and was raised to 1. There are then
    // no pixels to copy, so a straight copy needs no row stride.
    std::copy(glyph.pixels.begin(), glyph.pixels.end(), pixels.begin());
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
}

std::string FontFileWriter::BaseName(const std::string& path)
{
    const size_t dot = path.rfind('.');
    return dot == std::string::npos ? path : path.substr(0, dot);
}

bool FontFileWriter::SaveShared(const std::string& fonPath)
{
    Pack();
    const bool old = mVersion < kFontCurrentVersion;
    // The old layout writes a single page file and no page number per glyph, so a font that needs
    // more pages is refused before anything is saved.
    if (old && mPageCount > 1)
        return false;
    const std::string base = BaseName(fonPath);
    bool saved = WriterSaveBytes(fonPath, BuildDescriptor(kFontPageShared));
    for (int page = 0; saved && page < mPageCount; ++page)
    {
        const std::string pageName = old ? base + ".FNT" : base + "_" + std::to_string(page) + ".FNT";
        saved = WriterSaveBytes(pageName, BuildPage(page, old));
    }
    return saved && WriterSaveBytes(base + ".FN1", BuildCharHeaders());
}

bool FontFileWriter::SavePerCharacter(const std::string& fonPath)
{
    // Character pages do not use the placements, but the descriptor still stores Pack's page count
    // in the current layout.
    Pack();
    const std::string base = BaseName(fonPath);
    bool saved = WriterSaveBytes(fonPath, BuildDescriptor(kFontPagePerCharacter));
    for (size_t i = 0; saved && i < mGlyphs.size(); ++i)
    {
        char suffix[16];
        // Code 0x41 gives "_0041.FNT". The code is all that tells the files apart, so each glyph
        // needs its own.
        std::snprintf(suffix, sizeof(suffix), "_%04x.FNT", mGlyphs[i].code);
        saved = WriterSaveBytes(base + suffix, BuildCharacterPage(static_cast<int>(i)));
    }
    return saved;
}
