#pragma once
// Writes bitmap fonts, the files WFont2d_MemSingle and WFont2d_MemMultiple read (record layouts
// in corvalib/Graphics/WFont2dRecords.h): the descriptor (".FON", code "Font", version 6 or an
// older one), the page files (".FNT") and the character-header file (".FN1").
//
// Glyphs are given as images in the font's pixel format (RGB or RGBA rows, top first) and packed
// on pages of a fixed size in the order added: left to right in rows, one pixel apart, a new row
// when a glyph does not fit the row, a new page when it does not fit the page. Shared by the
// tests (fixtures) and the font builder. The Build functions give the bytes of each file, so
// fixtures can damage them on purpose.

#include "corvalib/Graphics/WFont2dRecords.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class FontFileWriter
{
public:
    struct Glyph
    {
        uint16_t code = 0;
        int16_t width = 0;          // quad width and advance
        int16_t height = 0;
        std::vector<uint8_t> pixels; // width x height pixels in the font's format
    };

    struct Placement
    {
        int page = 0;
        int u = 0;                  // top-left pixel on the page
        int v = 0;
    };

    // `pixelFormat` kFontPixelRGB or kFontPixelRGBA.
    explicit FontFileWriter(uint16_t pixelFormat = kFontPixelRGBA, int pageWidth = 256, int pageHeight = 256);

    // 6, or 5 and below for the old layouts (one shared page, 20-byte character headers).
    void SetVersion(uint32_t version) { mVersion = version; }
    void SetCellSize(int16_t monoWidth, int16_t monoHeight);
    void SetProportional(bool proportional) { mProportional = proportional; }
    void SetSpacing(int16_t x, int16_t y);
    void SetName(std::string_view name);
    void SetLeadByte(uint8_t byte, bool lead);

    // False (nothing added) when the glyph is larger than a page, has a negative size or its
    // pixels do not match its size.
    bool AddGlyph(const Glyph& glyph);
    int GetGlyphCount() const { return static_cast<int>(mGlyphs.size()); }
    const Glyph& GetGlyph(int index) const { return mGlyphs.at(index); }

    // Places the glyphs on pages; answers the page count.
    int Pack();
    int GetPageCount() const { return mPageCount; }
    const Placement& GetPlacement(int glyph) const { return mPlacements.at(glyph); }

    // The files' bytes (after Pack).
    std::vector<uint8_t> BuildDescriptor(uint32_t pageKind) const;
    // A shared page in the current layout (24-byte header) or, `old`, the 20-byte one.
    std::vector<uint8_t> BuildPage(int page, bool old = false) const;
    std::vector<uint8_t> BuildCharHeaders() const;
    // A per-character page: the glyph alone, its rectangle at (0, 0) in the header.
    std::vector<uint8_t> BuildCharacterPage(int glyph) const;

    // Packs and writes a shared-page font: the descriptor at `fonPath`, "<base>_<i>.FNT" (or
    // "<base>.FNT" below version 6, which must fit one page) and "<base>.FN1". False when a
    // file cannot be written or an old font needs more than one page.
    bool SaveShared(const std::string& fonPath);
    // Writes a per-character font: the descriptor and "<base>_<code as %04x>.FNT" per glyph.
    bool SavePerCharacter(const std::string& fonPath);

    // The path up to its last '.' (the whole path when it has none).
    static std::string BaseName(const std::string& path);

private:
    int BytesPerPixel() const { return mPixelFormat == kFontPixelRGB ? 3 : 4; }
    std::vector<uint8_t> PageImage(int page) const;

    uint16_t mPixelFormat;
    int mPageWidth;
    int mPageHeight;
    uint32_t mVersion = kFontCurrentVersion;
    int16_t mMonoWidth = 8;
    int16_t mMonoHeight = 8;
    bool mProportional = true;
    int16_t mSpacingX = 0;
    int16_t mSpacingY = 0;
    std::string mName = "font";
    std::array<uint8_t, 256> mLeadBytes{};
    std::vector<Glyph> mGlyphs;
    std::vector<Placement> mPlacements;
    int mPageCount = 0;
};
