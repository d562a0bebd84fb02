/*
 * Renders the requested characters with FreeType and lays them out as equally high cells for a
 * FontFileWriter. Build works in two passes: the first renders and keeps the glyphs, because the
 * common baseline and cell height are known only once all have been measured; the second copies
 * each glyph into its cell and hands it to the writer. Pack comes last, after the cell size and
 * spacing are set. Save writes whatever the latest Build left in the writer, so it belongs after a
 * Build that returned true.
 */
#include "tools/fontbuilder/TrueTypeFontBuilder.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <memory>

namespace
{
struct RenderedGlyph
{
    uint16_t code = 0;
    int left = 0;                  // ink left of the origin (may be negative)
    int top = 0;                   // ink rows above the baseline
    int width = 0;                 // ink size
    int rows = 0;
    int advance = 0;               // pixels
    std::vector<uint8_t> coverage; // width x rows, 0..255
};

struct LibraryCloser
{
    void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
struct FaceCloser
{
    void operator()(FT_Face face) const { FT_Done_Face(face); }
};

void SetError(std::string* outError, std::string text)
{
    if (outError)
        *outError = std::move(text);
}

// The bitmap FreeType rendered, as one coverage byte a pixel.
std::vector<uint8_t> CoverageOf(const FT_Bitmap& bitmap)
{
    const int width = static_cast<int>(bitmap.width);
    const int rows = static_cast<int>(bitmap.rows);
    std::vector<uint8_t> coverage(static_cast<size_t>(width) * rows, 0);
    for (int y = 0; y < rows; ++y)
    {
        // Rows lie pitch bytes apart, which can be more than the width because of padding.
        const unsigned char* row = bitmap.buffer + static_cast<ptrdiff_t>(y) * bitmap.pitch;
        for (int x = 0; x < width; ++x)
        {
            uint8_t value = 0;
            // One-bit bitmaps, which a font may carry ready-made, store the leftmost pixel in the
            // highest bit: x = 10 is in byte 1 under the mask 0x80 >> 2 = 0x20.
            if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO)
                value = (row[x / 8] & (0x80 >> (x % 8))) ? 255 : 0;
            else
                value = row[x];
            coverage[static_cast<size_t>(y) * width + x] = value;
        }
    }
    return coverage;
}
} // namespace

std::vector<TrueTypeFontBuilder::CodeRange> TrueTypeFontBuilder::DefaultRanges()
{
    return {
        {0x0020, 0x007E}, {0x00A0, 0x00FF}, {0x0400, 0x045F}, {0x2013, 0x2014}, {0x2018, 0x201E},
        {0x2022, 0x2022}, {0x2026, 0x2026}, {0x20AC, 0x20AC}, {0x2116, 0x2116}, {0x2122, 0x2122},
    };
}

bool TrueTypeFontBuilder::Build(const Options& options, std::string* outError)
{
    // A fresh writer, so that a second Build does not add to the glyphs of the first.
    mWriter = FontFileWriter(kFontPixelRGBA, options.pageWidth, options.pageHeight);
    FT_Library rawLibrary = nullptr;
    if (FT_Init_FreeType(&rawLibrary) != 0)
    {
        SetError(outError, "FreeType could not be started");
        return false;
    }
    const std::unique_ptr<FT_LibraryRec_, LibraryCloser> library(rawLibrary);
    FT_Face rawFace = nullptr;
    if (FT_New_Face(library.get(), options.fontFile.c_str(), 0, &rawFace) != 0)
    {
        SetError(outError, "cannot open the font '" + options.fontFile + "'");
        return false;
    }
    // Declared after the library so that it is destroyed first; closing the library also frees its
    // faces, and closing a face after that would free it twice.
    const std::unique_ptr<FT_FaceRec_, FaceCloser> face(rawFace);
    if (options.pixelSize <= 0 || FT_Set_Pixel_Sizes(face.get(), 0, static_cast<FT_UInt>(options.pixelSize)) != 0)
    {
        SetError(outError, "the font cannot be set to " + std::to_string(options.pixelSize) + " pixels");
        return false;
    }

    std::vector<RenderedGlyph> glyphs;
    for (const CodeRange& range : options.ranges)
    {
        // The counter is wider than the 16-bit codes: with a last code of 0xFFFF a 16-bit counter
        // would wrap to 0 and never end the loop.
        for (uint32_t code = range.first; code <= range.last; ++code)
        {
            // Index 0 means the font lacks the character. Without this test FreeType would render
            // the font's missing-glyph shape in its place.
            if (FT_Get_Char_Index(face.get(), code) == 0 ||
                FT_Load_Char(face.get(), code, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) != 0)
                continue;
            const FT_GlyphSlot slot = face->glyph;
            RenderedGlyph glyph;
            glyph.code = static_cast<uint16_t>(code);
            glyph.left = slot->bitmap_left;
            glyph.top = slot->bitmap_top;
            glyph.width = static_cast<int>(slot->bitmap.width);
            glyph.rows = static_cast<int>(slot->bitmap.rows);
            // Advances come in 1/64 pixel, and adding 32 rounds to the nearest: 598 (9.34 pixels)
            // gives 630 >> 6 = 9, and 610 (9.53) gives 642 >> 6 = 10.
            glyph.advance = static_cast<int>((slot->advance.x + 32) >> 6);
            // Copied out now, because the next load reuses the slot and its bitmap.
            glyph.coverage = CoverageOf(slot->bitmap);
            glyphs.push_back(std::move(glyph));
        }
    }
    if (glyphs.empty())
    {
        SetError(outError, "the font has none of the characters asked for");
        return false;
    }

    // One baseline for every cell, low enough for the tallest ink and high enough for the deepest.
    const FT_Size_Metrics& metrics = face->size->metrics;
    // Adding 63 rounds up, so no part of a row is lost: 950 gives 1013 >> 6 = 15. The descender is
    // negative below the baseline, so its sign is turned first: -250 gives 313 >> 6 = 4.
    int ascent = static_cast<int>((metrics.ascender + 63) >> 6);
    int descent = static_cast<int>((-metrics.descender + 63) >> 6);
    for (const RenderedGlyph& glyph : glyphs)
    {
        if (glyph.rows == 0)
            continue;
        ascent = std::max(ascent, glyph.top);
        // Ink rows below the baseline: 12 rows with a top of 9 leave 3.
        descent = std::max(descent, glyph.rows - glyph.top);
    }
    mBaseline = ascent;
    mCellHeight = ascent + descent;

    int widest = 1;
    for (const RenderedGlyph& glyph : glyphs)
    {
        // The cell spans both the advance and the ink. With left -2, ink width 9 and advance 6 it
        // runs from -2 to max(6, 7) = 7 and is 9 wide, and the first ink column lands at -2 + 2 =
        // 0.
        const int cellLeft = std::min(0, glyph.left);
        const int cellRight = std::max(glyph.advance, glyph.left + glyph.width);
        const int cellWidth = std::max(cellRight - cellLeft, 0);
        widest = std::max(widest, cellWidth);
        FontFileWriter::Glyph cell;
        cell.code = glyph.code;
        cell.width = static_cast<int16_t>(cellWidth);
        cell.height = static_cast<int16_t>(mCellHeight);
        cell.pixels.assign(static_cast<size_t>(cellWidth) * mCellHeight * 4, 0);
        // Colour is white even where alpha stays 0, so filtering at a glyph's edge mixes in no
        // black.
        for (size_t i = 0; i + 3 < cell.pixels.size(); i += 4)
        {
            cell.pixels[i] = 255;
            cell.pixels[i + 1] = 255;
            cell.pixels[i + 2] = 255;
        }
        for (int y = 0; y < glyph.rows; ++y)
        {
            // Stays inside the cell because the baseline is at least the largest top and the
            // descent at least the deepest ink: baseline 15, top 9 and 12 rows fill rows 6 to 17
            // of a cell at least 18 high.
            const int cellY = mBaseline - glyph.top + y;
            for (int x = 0; x < glyph.width; ++x)
            {
                const int cellX = glyph.left - cellLeft + x;
                cell.pixels[(static_cast<size_t>(cellY) * cellWidth + cellX) * 4 + 3] =
                    glyph.coverage[static_cast<size_t>(y) * glyph.width + x];
            }
        }
        if (!mWriter.AddGlyph(cell))
        {
            SetError(outError, "character " + std::to_string(glyph.code) + " does not fit a page");
            return false;
        }
    }
    mWriter.SetCellSize(static_cast<int16_t>(widest), static_cast<int16_t>(mCellHeight));
    mWriter.SetProportional(true);
    mWriter.SetSpacing(0, options.lineSpacing);
    // FreeType leaves the family name null when the font has none.
    mWriter.SetName(face->family_name ? face->family_name : "font");
    mWriter.Pack();
    return true;
}

bool TrueTypeFontBuilder::Save(const std::string& fonPath)
{
    return mWriter.SaveShared(fonPath);
}
