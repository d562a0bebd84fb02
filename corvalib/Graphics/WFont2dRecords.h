#pragma once
// The file records of bitmap fonts, all little-endian and read by copying them out of the loaded
// bytes (archive entries lie in place at any offset).
//
// A font is a descriptor (".FON" by default) naming its character codes and metrics, plus page
// files (".FNT") holding the glyph images and, for shared-page fonts, a character-header file
// (".FN1") placing every glyph on its page. Version 6 is current; versions 5 and below use the
// "Old" layouts.
//   descriptor, version 6:  WFont2dHeader, numChars u16 codes, numChars x 16 bytes glyph table
//   descriptor, version <=5: WFont2dHeaderOld, then the same two tables
//   page file:              WFont2dPageHeader, then width x height pixels of 3 (RGB) or 4 (RGBA)
//                           bytes, rows top first
//   old page file:          WFont2dPageHeaderOld, then the pixels
//   character headers:      numChars WFont2dCharHeader (version 6) or WFont2dCharHeaderOld

#include <cstdint>

// The descriptor's code, 'F' 'o' 'n' 't'.
constexpr char CUR_FONT_CODE_1 = 'F';
constexpr char CUR_FONT_CODE_2 = 'o';
constexpr char CUR_FONT_CODE_3 = 'n';
constexpr char CUR_FONT_CODE_4 = 't';
constexpr uint32_t kFontCurrentVersion = 6;
// Bytes of the unused glyph table entry that follows each code.
constexpr uint32_t kFontGlyphTableEntrySize = 16;
// Page files of a shared-page font.
constexpr int kFontMaxPages = 99;
// Page kinds.
constexpr uint32_t kFontPagePerCharacter = 0; // WFont2d_MemMultiple
constexpr uint32_t kFontPageShared = 1;       // WFont2d_MemSingle
// Page pixel formats.
constexpr uint16_t kFontPixelRGB = 1;
constexpr uint16_t kFontPixelRGBA = 2;

struct WFont2dHeader
{
    char mCode[4];              // "Font"
    uint32_t mVersion;          // at most 6
    uint32_t mNumChars;         // > 0
    uint16_t mNumImgs;          // pages, > 0
    int16_t mMonoWidth;         // cell width of a fixed font, != 0
    int16_t mMonoHeight;        // glyph height of every line, != 0
    uint16_t mUnused;
    uint32_t mProportional;     // non-zero: every glyph has its own width
    int16_t mSpacingX;          // extra pixels between glyphs, >= -20
    int16_t mSpacingY;          // extra pixels between lines, >= -20
    char mName[32];             // not read
    uint8_t mLeadBytes[256];    // narrow byte b with mLeadBytes[b] != 0 starts a two-byte code
    uint32_t mPageKind;         // kFontPagePerCharacter or kFontPageShared
};
static_assert(sizeof(WFont2dHeader) == 320);

struct WFont2dHeaderOld
{
    char mCode[4];
    uint32_t mVersion;
    uint32_t mNumChars;
    int16_t mMonoWidth;
    int16_t mMonoHeight;
    uint32_t mProportional;
    int16_t mSpacingX;
    int16_t mSpacingY;
    char mName[32];
    uint8_t mLeadBytes[256];
    uint32_t mPageKind;
};
static_assert(sizeof(WFont2dHeaderOld) == 316);

struct WFont2dPageHeader
{
    uint8_t mUnused0[6];
    uint16_t mPixelFormat;      // kFontPixelRGB or kFontPixelRGBA
    uint8_t mUnused1[4];
    uint16_t mFullWidth;        // page width in pixels
    uint16_t mFullHeight;
    int16_t mU;                 // the glyph's rectangle (per-character pages only)
    int16_t mV;
    int16_t mWidth;
    int16_t mHeight;
};
static_assert(sizeof(WFont2dPageHeader) == 24);

struct WFont2dPageHeaderOld
{
    uint8_t mUnused0[6];
    uint16_t mPixelFormat;
    uint16_t mWidth;
    uint16_t mHeight;
    uint8_t mUnused1[8];
};
static_assert(sizeof(WFont2dPageHeaderOld) == 20);

struct WFont2dCharHeader
{
    uint8_t mUnused0[8];
    uint16_t mPage;             // below the descriptor's page count
    uint16_t mUnused1;
    uint16_t mFullWidth;        // below 256
    uint16_t mFullHeight;       // below 256
    int16_t mU;                 // top-left pixel of the glyph on its page
    int16_t mV;
    int16_t mWidth;             // quad width and advance
    int16_t mHeight;
};
static_assert(sizeof(WFont2dCharHeader) == 24);

struct WFont2dCharHeaderOld
{
    uint8_t mUnused0[8];
    uint16_t mFullWidth;
    uint16_t mFullHeight;
    int16_t mU;
    int16_t mV;
    int16_t mWidth;
    int16_t mHeight;
};
static_assert(sizeof(WFont2dCharHeaderOld) == 20);
