/*
 * Builds a font whose glyph widths and colours are computed from the character code, so a test can
 * work out the expected layout and pixels without reading the font file. WriteFixtureFont takes
 * the code list, asks for each code's width and colour, and hands solid glyphs to the writer.
 * RecordingFont notes each line before passing it on to the real drawing, and Texts reduces those
 * notes to plain strings.
 */
#include "tests/corvalib/FontTestSupport.h"

#include "tools/writers/FontFileWriter.h"

#include <cstdlib>

std::vector<uint16_t> FixtureCodes(bool leadByte81)
{
    std::vector<uint16_t> codes = {'?', ' '};
    for (uint16_t code = 33; code <= 125; ++code)
    {
        if (code != '?')
            codes.push_back(code);
    }
    // The string conversion stops at the terminating zero; looping over the array itself would add
    // code 0 as a glyph.
    for (const char16_t kana : std::u16string(kFixtureKana))
        codes.push_back(kana);
    if (leadByte81)
        codes.push_back(0x8140);
    return codes;
}

int FixtureWidth(uint16_t code)
{
    switch (code)
    {
    case '?':
        return 7;
    case ' ':
        return 3;
    case 'i':
        return 2;
    case 'W':
        return 9;
    default:
        // The wide range also takes in the lead-byte code 0x8140, which is therefore 10 wide.
        return code >= 0x3000 ? 10 : 5;
    }
}

uint32_t FixtureGlyphColour(uint16_t code)
{
    if (code == ' ')
        return 0;
    // Multiples of 17 survive the 4-bit channels of the page textures exactly.
    const uint32_t green = 17u * (8 + code % 8);
    // Green uses the code's low three bits and blue the next three, each from 136 to 255. For 'A'
    // (65), green is 17 * 9 = 153 and blue is 17 * 8 = 136.
    const uint32_t blue = 17u * (8 + (code / 8) % 8);
    return 0xFFu | (255u << 8) | (green << 16) | (blue << 24);
}

bool WriteFixtureFont(const std::string& fonPath, const FixtureFontOptions& options)
{
    FontFileWriter writer(kFontPixelRGBA, options.pageWidth, options.pageHeight);
    writer.SetVersion(options.version);
    writer.SetCellSize(6, kFixtureHeight);
    writer.SetProportional(options.proportional);
    writer.SetSpacing(kFixtureGap, kFixtureLineAdvance - kFixtureHeight);
    writer.SetName("fixture");
    if (options.leadByte81)
        writer.SetLeadByte(0x81, true);
    std::vector<uint16_t> codes = FixtureCodes(options.leadByte81);
    codes.insert(codes.end(), options.extraCodes.begin(), options.extraCodes.end());
    for (const uint16_t code : codes)
    {
        FontFileWriter::Glyph glyph;
        glyph.code = code;
        glyph.width = static_cast<int16_t>(FixtureWidth(code));
        glyph.height = kFixtureHeight;
        const uint32_t colour = FixtureGlyphColour(code);
        for (int i = 0; i < glyph.width * glyph.height; ++i)
        {
            // The colour word keeps alpha in its lowest byte, then red, green and blue, so alpha
            // is written last to give RGBA order.
            glyph.pixels.push_back(static_cast<uint8_t>(colour >> 8));
            glyph.pixels.push_back(static_cast<uint8_t>(colour >> 16));
            glyph.pixels.push_back(static_cast<uint8_t>(colour >> 24));
            glyph.pixels.push_back(static_cast<uint8_t>(colour));
        }
        if (!writer.AddGlyph(glyph))
            return false;
    }
    return options.perCharacter ? writer.SavePerCharacter(fonPath) : writer.SaveShared(fonPath);
}

void RecordingFont::DrawTextInBox(float left, float right, float y, const void* text, const uint32_t* colour,
                                  int alignment, bool wide)
{
    Line line;
    line.left = left;
    line.right = right;
    line.y = y;
    line.alignment = alignment;
    line.wide = wide;
    line.shadow = GetShadowColorWord();
    // Null text is still recorded, as a line with an empty string.
    if (text && wide)
        line.text = static_cast<const char16_t*>(text);
    else if (text)
        line.text = Widen(static_cast<const char*>(text));
    mLines.push_back(line);
    WFont2d_MemSingle::DrawTextInBox(left, right, y, text, colour, alignment, wide);
}

std::vector<std::u16string> RecordingFont::Texts() const
{
    std::vector<std::u16string> texts;
    for (const Line& line : mLines)
    {
        std::u16string text = line.text;
        // At most one character goes, so "ab\r\n" becomes "ab\r".
        if (!text.empty() && (text.back() == u'\n' || text.back() == u'\r'))
            text.pop_back();
        texts.push_back(text);
    }
    return texts;
}

std::u16string Widen(const std::string& text)
{
    std::u16string wide;
    // Without the unsigned cast, a byte such as 0x81 would become 0xFF81 where char is signed.
    for (const char c : text)
        wide.push_back(static_cast<unsigned char>(c));
    return wide;
}

NoShaderDiskCache::NoShaderDiskCache()
{
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
}
