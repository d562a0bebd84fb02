#pragma once
// Fixture fonts for the font, layout and text-box tests, and a font that records the lines it is
// asked to draw.
//
// The fixture font: cell height 10, glyph gap 1, line gap 2 (line advance 12). Index 0 is '?'
// (width 7), so a code the font lacks measures 7. ' ' is 3 wide and transparent; the other
// printable ASCII characters are 5 wide, except 'i' (2) and 'W' (9); '~' is left out. Six
// Japanese characters are 10 wide. Every visible glyph is opaque and of its own colour
// (FixtureGlyphColour: red 255, green and blue per code), so a pixel tells which glyph and page
// it came from. Small pages spread the glyphs over many pages.

#include "corvalib/Graphics/WFont2d_MemSingle.h"

#include <cstdint>
#include <string>
#include <vector>

constexpr int kFixtureHeight = 10;
constexpr int kFixtureGap = 1;
constexpr int kFixtureLineAdvance = 12;
constexpr char16_t kFixtureKana[] = u"\u3042\u3044\u3046\u3048\u304A\u3041";

struct FixtureFontOptions
{
    uint32_t version = 6;
    bool proportional = true;
    bool perCharacter = false;
    int pageWidth = 64;        // a row of about ten glyphs a page
    int pageHeight = 12;
    bool leadByte81 = false;   // marks 0x81 as a lead byte and adds the code 0x8140
    std::vector<uint16_t> extraCodes = {}; // added after the others, 5 wide each (10 for kana)
};

// The codes in glyph order.
std::vector<uint16_t> FixtureCodes(bool leadByte81 = false);
int FixtureWidth(uint16_t code);
// Opaque; alpha 0 for the space.
uint32_t FixtureGlyphColour(uint16_t code);
// Writes the font's files; false when they cannot be written.
bool WriteFixtureFont(const std::string& fonPath, const FixtureFontOptions& options = {});

// A shared-page font that keeps every line its word wrap or text box hands to DrawTextInBox,
// then draws it as usual.
class RecordingFont : public WFont2d_MemSingle
{
public:
    struct Line
    {
        float left = 0.0f;
        float right = 0.0f;
        float y = 0.0f;
        std::u16string text;   // narrow text widened byte by byte
        int alignment = 0;
        bool wide = false;
        uint32_t shadow = 0;   // the font's shadow colour while it was drawn
    };

    void DrawTextInBox(float left, float right, float y, const void* text, const uint32_t* colour, int alignment,
                       bool wide) override;

    // The texts alone, each without a closing line feed or carriage return.
    std::vector<std::u16string> Texts() const;

    std::vector<Line> mLines;
};

// Switches Mesa's shader disk cache off for the process. Its worker thread can make
// LeakSanitizer's scan at exit crash (seen with these drawing tests under parallel load); a
// fixture holds one as a member before its GlTestWindow, so it acts before the first context.
struct NoShaderDiskCache
{
    NoShaderDiskCache();
};

// Narrow text widened byte by byte (for comparing recorded lines).
std::u16string Widen(const std::string& text);
