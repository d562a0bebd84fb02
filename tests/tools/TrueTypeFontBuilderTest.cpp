/*
 * Builds bitmap fonts from a TrueType file and checks both the glyph cells and what they look like
 * on screen. The first test takes the full path: build, save, load into the drawing font, draw in
 * an OpenGL window, read the pixels back and compare them with the cells the builder still holds.
 * The window must be ready before the font is loaded and drawn. The other tests need no window and
 * look only at the glyphs in the builder's writer.
 */
#include "tools/fontbuilder/TrueTypeFontBuilder.h"

#include "corvalib/Graphics/WFont2d_MemSingle.h"
#include "corvalib/Graphics/WRenderState.h"
#include "tests/kit/GlTestWindow.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace
{
// The font must be installed at this exact path, otherwise the Build calls fail their assertions.
constexpr const char* kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr uint32_t kWhite = 0xFFFFFFFF;
// Pixels of white text on black: lit above this; texels that must show are at least kSolid.
constexpr int kLit = 40;
// The gap between the two limits leaves room for soft edges: a cell alpha from 21 to 63 may come
// out lit or dark without failing.
constexpr int kSolid = 64;

// Pages of 128 x 128 are small enough that the default ranges need several, which the first test
// relies on when it expects at least two.
TrueTypeFontBuilder::Options SansOptions()
{
    TrueTypeFontBuilder::Options options;
    options.fontFile = kDejaVuSans;
    options.pixelSize = 16;
    options.pageWidth = 128;
    options.pageHeight = 128;
    return options;
}

// Alpha of a glyph's cell pixel.
int CellAlpha(const FontFileWriter::Glyph& glyph, int x, int y)
{
    // Pixels are stored row by row, four bytes each with alpha last. In a cell 10 wide, pixel (2,
    // 1) has its alpha at (10 + 2) * 4 + 3 = 51.
    return glyph.pixels[(static_cast<size_t>(y) * glyph.width + x) * 4 + 3];
}

TEST(TrueTypeFontBuilder, DrawsHelloPrivetWithEveryGlyphInsideItsBoxAndNoneMissing)
{
    constexpr int kWidth = 200;
    constexpr int kHeight = 40;
    // Mesa's shader disk cache thread can make LeakSanitizer's scan at exit crash.
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
    GlTestWindow window(kWidth, kHeight);
    ASSERT_TRUE(window.IsReady());
    TrueTypeFontBuilder builder;
    std::string error;
    ASSERT_TRUE(builder.Build(SansOptions(), &error)) << error;
    ASSERT_TRUE(builder.Save("sans.FON"));
    WFont2d_MemSingle font;
    ASSERT_TRUE(font.LoadFile("sans.FON"));
    EXPECT_GE(font.GetPageCount(), 2);

    // Finds a cell by character code. The pointers lead into the builder's writer, so the builder
    // must not build again while they are used.
    std::map<uint16_t, const FontFileWriter::Glyph*> cells;
    const FontFileWriter& writer = builder.GetWriter();
    for (int i = 0; i < writer.GetGlyphCount(); ++i)
        cells[writer.GetGlyph(i).code] = &writer.GetGlyph(i);

    const std::u16string text = u"Hello, \u041F\u0440\u0438\u0432\u0435\u0442";
    window.Begin2D(0x000000FF);
    constexpr int kLeft = 4;
    constexpr int kTop = 4;
    font.DrawTextAlignedW(text.c_str(), kLeft, kTop, 0, &kWhite);

    // A row is 200 * 4 = 800 bytes, a multiple of OpenGL's default pack alignment of 4, so the
    // rows arrive without padding.
    std::vector<uint8_t> rgba(static_cast<size_t>(kWidth) * kHeight * 4);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // glReadPixels delivers the bottom row first, so y = 0 reads row 39. The red byte alone serves
    // as brightness because the text is white on black.
    const auto shade = [&](int x, int y) { return rgba[(static_cast<size_t>(kHeight - 1 - y) * kWidth + x) * 4]; };

    // Each glyph's box, left to right, as the font measures and places it.
    std::vector<int> owner(kWidth, -1);
    int penX = kLeft;
    for (size_t i = 0; i < text.size(); ++i)
    {
        ASSERT_TRUE(font.HasChar(text[i])) << "character " << i;
        const int width = font.GetCharWidth(text[i]);
        // Stores the index in the text, not the code, so the two l's stay separate boxes even if
        // no gap lies between them. Gap columns keep -1 and must stay dark.
        for (int x = penX; x < penX + width && x < kWidth; ++x)
            owner[x] = static_cast<int>(i);
        penX += width + font.GetGlyphGap();
    }
    // The pen has also passed the gap after the last glyph, so the measured width has to include
    // that trailing gap.
    EXPECT_EQ(penX - kLeft, static_cast<int>(font.MeasureTextW(text.c_str())));

    for (int y = 0; y < kHeight; ++y)
    {
        for (int x = 0; x < kWidth; ++x)
        {
            const int glyph = owner[x];
            const bool insideRows = y >= kTop && y < kTop + builder.GetCellHeight();
            if (glyph < 0 || !insideRows)
            {
                EXPECT_LE(shade(x, y), kLit) << "ink outside every glyph box at (" << x << ", " << y << ")";
                continue;
            }
            // Walks back to the first column of this box; the distance from there is the column
            // inside the glyph's cell.
            int cellLeft = x;
            while (cellLeft > 0 && owner[cellLeft - 1] == glyph)
                --cellLeft;
            const int alpha = CellAlpha(*cells.at(text[glyph]), x - cellLeft, y - kTop);
            // The check runs both ways: light on screen needs some alpha in the cell, and a solid
            // cell pixel needs light on screen. Either alone would miss stray ink or lost ink.
            if (shade(x, y) > kLit)
            {
                EXPECT_GT(alpha, kLit / 2) << "character " << glyph << " lit where its cell is clear at (" << x
                                           << ", " << y << ")";
            }
            if (alpha >= kSolid)
            {
                EXPECT_GT(shade(x, y), kLit) << "character " << glyph << " missing at (" << x << ", " << y << ")";
            }
        }
    }
}

TEST(TrueTypeFontBuilder, CellsShareOneBaseline)
{
    TrueTypeFontBuilder builder;
    ASSERT_TRUE(builder.Build(SansOptions(), nullptr));
    const FontFileWriter& writer = builder.GetWriter();
    // The lowest solid row of each glyph.
    const auto bottom = [&](uint16_t code) {
        for (int i = 0; i < writer.GetGlyphCount(); ++i)
        {
            const FontFileWriter::Glyph& glyph = writer.GetGlyph(i);
            if (glyph.code != code)
                continue;
            for (int y = glyph.height - 1; y >= 0; --y)
            {
                for (int x = 0; x < glyph.width; ++x)
                {
                    // Half alpha or more counts as solid, so a faint smoothed row under a letter
                    // does not lower its bottom. A missing or blank glyph gives -1.
                    if (CellAlpha(glyph, x, y) >= 128)
                        return y;
                }
            }
        }
        return -1;
    };
    // GetBaseline is the first row below the letters, so a flat-footed character ends one row
    // above it.
    for (const uint16_t code : {u'H', u'x', u'1', u'\u041F'})
        EXPECT_EQ(bottom(code), builder.GetBaseline() - 1) << static_cast<char>(code);
    // Row GetBaseline() is already below the letters, so this asks for a tail of at least two
    // rows.
    EXPECT_GT(bottom(u'g'), builder.GetBaseline()) << "descenders below the baseline";
    for (int i = 0; i < writer.GetGlyphCount(); ++i)
        EXPECT_EQ(writer.GetGlyph(i).height, builder.GetCellHeight());
}

TEST(TrueTypeFontBuilder, LeavesOutCharactersTheFontLacks)
{
    TrueTypeFontBuilder::Options options = SansOptions();
    // Both ends of a range are included, so A to A is one character. DejaVu Sans has no glyph for
    // the two ideographs, and Build still succeeds without them.
    options.ranges = {{u'A', u'A'}, {0x4E00, 0x4E01}};
    TrueTypeFontBuilder builder;
    ASSERT_TRUE(builder.Build(options, nullptr));
    ASSERT_EQ(builder.GetWriter().GetGlyphCount(), 1);
    EXPECT_EQ(builder.GetWriter().GetGlyph(0).code, u'A');

    // The same builder is used again: a failed Build must return false and name the file even
    // after an earlier success.
    options.fontFile = "no-such-font.ttf";
    std::string error;
    EXPECT_FALSE(builder.Build(options, &error));
    EXPECT_NE(error.find("no-such-font.ttf"), std::string::npos) << error;
}
} // namespace
