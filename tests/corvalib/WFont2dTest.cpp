/*
 * Tests bitmap fonts from the files on disk to the pixels in a window. The tests write a small
 * generated font, load it, and compare measured widths, pen positions and pixels read back with
 * the fixture's known glyph widths and colours. Escape codes and lead bytes are mixed into the
 * texts, and several tests run the narrow and the wide form of a call side by side to hold them to
 * the same result. The last tests cover damaged files, pages shared between two fonts and calls
 * made in the wrong draw state.
 */
#include "corvalib/Graphics/WFont2d.h"

#include "corvalib/Debug/WLog.h"
#include "corvalib/Graphics/WFont2d_MemMultiple.h"
#include "corvalib/Graphics/WFont2d_MemSingle.h"
#include "corvalib/Graphics/WFont2d_Pixmap.h"
#include "corvalib/Graphics/WRenderState.h"
#include "tests/corvalib/FontTestSupport.h"
#include "tests/kit/GlTestWindow.h"
#include "tests/kit/TestFiles.h"
#include "tools/writers/FontFileWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr uint32_t kBlack = 0x000000FF;
constexpr uint32_t kWhite = 0xFFFFFFFF;

// Builds a colour word with alpha in the low byte and red, green and blue above it: Pack(255, 0,
// 0) is 0x0000FFFF.
uint32_t Pack(uint32_t r, uint32_t g, uint32_t b, uint32_t a = 255)
{
    return a | (r << 8) | (g << 16) | (b << 24);
}

// The fixture glyph's colour tinted by a colour, as modulation gives it.
uint32_t Tinted(uint16_t code, uint32_t colour)
{
    const uint32_t glyph = FixtureGlyphColour(code);
    uint32_t result = 0xFF;
    // Red, green and blue sit at shifts 8, 16 and 24. Each is multiplied by the tint's byte and
    // divided by 255, rounding down: 200 tinted by 100 gives 20000 / 255 = 78. A white tint leaves
    // the glyph's colour as it is.
    for (int shift = 8; shift < 32; shift += 8)
        result |= (((glyph >> shift) & 0xFF) * ((colour >> shift) & 0xFF) / 255) << shift;
    return result;
}

// A 160 x 64 window in the 2D mode, cleared to black.
class WFont2dTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test draws without a
        // window.
        ASSERT_TRUE(mWindow.IsReady());
        mWindow.Begin2D(kBlack);
    }

    void Load(WFont2d& font, const FixtureFontOptions& options = {})
    {
        // Inside a helper, ASSERT_TRUE returns from the helper only. After a failed load the test
        // body goes on, with the failure already recorded.
        ASSERT_TRUE(WriteFixtureFont("fixture.FON", options));
        ASSERT_TRUE(font.LoadFile("fixture.FON")) << ReadLog();
    }

    void LoadWithLeadByte81(WFont2d& font)
    {
        FixtureFontOptions options;
        options.leadByte81 = true;
        Load(font, options);
    }

    void ExpectPixel(int x, int y, uint32_t expected, const char* what) const
    {
        const uint32_t actual = mWindow.ReadPixel(x, y);
        // An EXPECT, so one wrong pixel does not hide the results for the others; the text in
        // "what" tells which one it was.
        EXPECT_TRUE(ColoursNearRgb(actual, expected, 3))
            << what << " at (" << x << ", " << y << "): " << DescribeColour(actual) << ", expected "
            << DescribeColour(expected);
    }

    // Declared before the window, so it is constructed first and destroyed last and spans the
    // window's whole life.
    NoShaderDiskCache mNoShaderCache;
    GlTestWindow mWindow{160, 64};
};

TEST_F(WFont2dTest, MeasuresGlyphWidthsPlusAGapBetweenGlyphs)
{
    WFont2d_MemSingle font;
    Load(font);
    struct Case
    {
        const char* name;
        std::string text;
        float width;
    };
    // With a and b 5 wide, i 2, W 9 and a gap of 1, "ab" is 5 + 1 + 5 = 11 and "WWW" is 27 + 2 =
    // 29, the widest of its three lines. The literal is split before the b because b is a hex
    // digit and would otherwise be read as part of \x40.
    const std::vector<Case> cases = {
        {"empty", "", 0.0f},
        {"one glyph has no gap", "a", 5.0f},
        {"two glyphs, one gap", "ab", 11.0f},
        {"own widths", "iW", 2.0f + 1.0f + 9.0f},
        {"a missing code measures as glyph 0", "~", 7.0f},
        {"escapes measure nothing", "a\x96\x98\x10\x20\x30\x40" "b\x97", 11.0f},
        {"a text ending inside an escape", "a\x98\x10", 5.0f},
        {"the widest line", "ab\nWWW\na", 29.0f},
        {"a line feed ends the first line only", "a\n", 5.0f},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(font.MeasureText(c.text.c_str()), c.width) << c.name;
        EXPECT_EQ(font.MeasureTextW(Widen(c.text).c_str()), c.width) << c.name << " (wide)";
    }
    EXPECT_EQ(font.GetCharWidth(0x96), 0);
    EXPECT_EQ(font.GetCharWidth(0x98), 0);
    EXPECT_EQ(font.GetCharAdvance('\n'), 0);
    EXPECT_EQ(font.GetMaxDigitWidth(), 5);
    EXPECT_EQ(font.GetMaxNonDigitWidth(), 10);

    // Scaled: trunc(2 x 5 + 0.5) a glyph and trunc(2 x 1 + 0.5) between them.
    font.SetScale(2.0f, 3.0f);
    // 10 + 2 + 10 = 22: glyph and gap are rounded one by one, not the sum. The heights take the
    // second factor: a line advance of 12 becomes 36 and a glyph height of 10 becomes 30.
    EXPECT_EQ(font.MeasureText("ab"), 22.0f);
    EXPECT_EQ(font.GetLineAdvance(), 36.0f);
    EXPECT_EQ(font.GetHeight(), 30.0f);
}

TEST_F(WFont2dTest, FixedFontMeasuresEveryGlyphAsTheCell)
{
    WFont2d_MemSingle font;
    FixtureFontOptions options;
    options.proportional = false;
    Load(font, options);
    // i and W, 2 and 9 wide in the proportional font, both count as the cell width of 6.
    EXPECT_EQ(font.MeasureText("iW"), 6.0f + 1.0f + 6.0f);
    // In a fixed font even the code of the restore escape has the cell's width here, whereas the
    // proportional font gives escape codes 0.
    EXPECT_EQ(font.GetCharWidth(0x97), 6);
}

TEST_F(WFont2dTest, AlignmentCodesPlaceTheFirstLine)
{
    WFont2d_MemSingle font;
    Load(font);
    // x 100, y 50 and a line 20 wide; the font is 10 high.
    struct Case
    {
        int code;
        float x;
        float y;
    };
    // The remainder of code / 3 picks left, centre or right: x less 0, 10 or 20. The quotient
    // picks the height: 0 puts the top at y, 1 the middle (50 - 5 = 45), 2 and 3 both the bottom
    // (50 - 10 = 40).
    const std::vector<Case> cases = {
        {0, 100, 50}, {1, 90, 50}, {2, 80, 50},  {3, 100, 45}, {4, 90, 45},  {5, 80, 45},
        {6, 100, 40}, {7, 90, 40}, {8, 80, 40},  {9, 100, 40}, {10, 90, 40}, {11, 80, 40},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(font.AlignX(c.code, 100.0f, 20.0f), c.x) << "code " << c.code;
        EXPECT_EQ(font.AlignY(c.code, 50.0f), c.y) << "code " << c.code;
    }
    // AnchorX picks a point of the span 10..30 by the same codes: its middle for 1, its right end
    // for 11. Code 12 has its left end.
    EXPECT_EQ(WFont2d::AnchorX(1, 10.0f, 30.0f), 20.0f);
    EXPECT_EQ(WFont2d::AnchorX(11, 10.0f, 30.0f), 30.0f);
    EXPECT_EQ(WFont2d::AnchorX(12, 10.0f, 30.0f), 10.0f);

    // Codes outside the known range, on either side, give position 0 and a line in the log.
    EXPECT_EQ(font.AlignX(13, 100.0f, 20.0f), 0.0f);
    EXPECT_EQ(font.AlignY(13, 50.0f), 0.0f);
    EXPECT_EQ(font.AlignY(-1, 50.0f), 0.0f);
    const std::string log = ReadLog();
    EXPECT_NE(log.find("You should never see this (556620) !!!"), std::string::npos) << log;
    EXPECT_NE(log.find("You should never see this (3525235235) !!!"), std::string::npos) << log;
}

TEST_F(WFont2dTest, DrawsAlignedTextWhereTheCodeSays)
{
    WFont2d_MemSingle font;
    Load(font);
    // "ab" is 11 wide: centred in the span 0..100 it runs from 44.5 (drawn at 44) to 55; code 4
    // puts the middle of the line at y 30, so its top at 25. Code 12 is the font's default, 3.
    font.DrawTextInBox(0.0f, 100.0f, 30.0f, "ab", &kWhite, 4, false);
    // Pixels just inside and just outside the text pin its edges. b starts at 44 + 5 + 1 = 50, so
    // its last column is 54; the line covers rows 25 to 34.
    ExpectPixel(44, 25, FixtureGlyphColour('a'), "left edge of a");
    ExpectPixel(43, 25, kBlack, "before a");
    ExpectPixel(54, 34, FixtureGlyphColour('b'), "bottom right of b");
    ExpectPixel(55, 34, kBlack, "after b");
    ExpectPixel(44, 24, kBlack, "above the line");

    // Default alignment 3 is left and middle: x stays 120 and the top is at 40 - 5 = 35.
    font.DrawText("a", 120.0f, 40.0f, 12, &kWhite, false);
    ExpectPixel(120, 35, FixtureGlyphColour('a'), "default alignment, top");
    ExpectPixel(120, 34, kBlack, "default alignment, above");
}

TEST_F(WFont2dTest, ColourEscapesSetRedGreenBlueAndRestoreTheSavedColour)
{
    WFont2d_MemSingle font;
    Load(font);
    // Red with alpha 0: written with 1 in green, blue and alpha; only red, green and blue act.
    const uint32_t red = Pack(255, 0, 0, 0);
    const std::string escape = WFont2d::ColorCode(&red);
    // Save (0x96), then set (0x98) with four channel bytes. A channel of 0 is written as 1 because
    // a zero byte would end the text.
    EXPECT_EQ(escape, std::string("\x96\x98\xFF\x01\x01\x01"));
    const std::string text = "a" + escape + "bb" + WFont2d::ColorResetCode() + "c";

    font.DrawTextAligned(text.c_str(), 10.0f, 10.0f, 0, &kWhite);
    // a at 10, b at 16 and 22, c at 28.
    ExpectPixel(12, 14, Tinted('a', kWhite), "a before the escape");
    ExpectPixel(18, 14, Pack(255, 1, 1), "b in the escape's colour, opaque");
    ExpectPixel(24, 14, Pack(255, 1, 1), "second b");
    ExpectPixel(30, 14, Tinted('c', kWhite), "c after the restore");
    // The colour passed to the call held for that call only: afterwards the font has the white it
    // had before.
    EXPECT_EQ(font.GetColorWord(), kWhite);

    // Without a colour of the call, the escapes leave the font's colour changed.
    const std::u16string wide = u"a" + std::u16string(WFont2d::ColorCodeW(&red)) + u"b";
    font.SetColorWord(Pack(0, 255, 0));
    // The text has no restore code and the call passes no colour, so nothing puts the green back.
    // The final word keeps alpha 255, which shows that the escape's alpha byte of 1 was not
    // applied.
    font.DrawTextAlignedW(wide.c_str(), 10.0f, 30.0f, 0, nullptr);
    ExpectPixel(12, 34, Tinted('a', Pack(0, 255, 0)), "wide a in green");
    ExpectPixel(18, 34, Pack(255, 1, 1), "wide b in red");
    EXPECT_EQ(font.GetColorWord(), Pack(255, 1, 1, 255));
}

TEST_F(WFont2dTest, ATextEndingInsideAnEscapeStopsDrawingThere)
{
    WFont2d_MemSingle font;
    Load(font);
    font.SetColorWord(kWhite);
    // The set code needs four channel bytes and the text ends after two. Reading on for the rest
    // would run past the terminator.
    const char* text = "a\x98\x40\x40";
    EXPECT_EQ(font.DrawLine(text, 10.0f, 10.0f), nullptr);
    // The pen has moved past a and its gap, 10 + 5 + 1, and not for the cut escape. The colour is
    // untouched and the draw bracket is closed again.
    EXPECT_EQ(font.GetPenX(), 16.0f);
    EXPECT_EQ(font.GetColorWord(), kWhite);
    EXPECT_EQ(font.GetDrawState(), WFont2d::drawState_pre);
}

TEST_F(WFont2dTest, CarriageReturnGoesOneGlyphHeightDownAndLineFeedOneLineAdvance)
{
    struct Case
    {
        const char* text;
        int topOfB;
    };
    // The first line is at y 10. A carriage return adds the glyph height, 10 + 10 = 20; a line
    // feed adds the line advance, 10 + 12 = 22.
    const std::vector<Case> cases = {{"a\rb", 20}, {"a\nb", 22}};
    for (const Case& c : cases)
    {
        // Cleared for each case, since the b of the case before would still be on the rows checked
        // here.
        mWindow.Clear(kBlack);
        WFont2d_MemSingle font;
        Load(font);
        font.DrawTextAligned(c.text, 10.0f, 10.0f, 0, &kWhite);
        // Top row, bottom row and the row below it together fix b's place: a shift of even one row
        // either way makes one of the three fail.
        ExpectPixel(11, c.topOfB, FixtureGlyphColour('b'), c.text);
        ExpectPixel(11, c.topOfB + kFixtureHeight - 1, FixtureGlyphColour('b'), c.text);
        ExpectPixel(11, c.topOfB + kFixtureHeight, kBlack, c.text);
    }
}

TEST_F(WFont2dTest, GlyphsOfManyPagesDrawFromTheirOwnPages)
{
    WFont2d_MemSingle font;
    Load(font);
    ASSERT_GE(font.GetPageCount(), 8);
    // Glyphs from pages far apart, back and forth, in the texture's own colours.
    const std::string text = "A}0z!m";
    font.DrawLine(text.c_str(), 4.0f, 4.0f);
    // Follows the pen by the fixture's own widths, so a glyph from the wrong page and a wrong
    // advance both show up as a wrong colour.
    int x = 4;
    for (const char c : text)
    {
        ExpectPixel(x + 1, 8, FixtureGlyphColour(static_cast<uint16_t>(c)), std::string(1, c).c_str());
        x += FixtureWidth(static_cast<uint16_t>(c)) + kFixtureGap;
    }
    // The line leaves no page selected other than 0 and no bracket open, so the next draw starts
    // from a known state.
    EXPECT_EQ(font.GetCurrentPage(), 0);
    EXPECT_EQ(font.GetDrawState(), WFont2d::drawState_pre);

    // Re-created textures draw the same.
    font.RestoreTextures();
    EXPECT_NE(font.GetPage(3)->GetPageTexture(), 0u);
    // Without this the pixel could still come from the line drawn before the textures were made
    // again.
    mWindow.Clear(kBlack);
    font.DrawLine("z", 4.0f, 4.0f);
    ExpectPixel(5, 8, FixtureGlyphColour('z'), "z after RestoreTextures");
}

TEST_F(WFont2dTest, ShadowDrawsBehindTheGlyphAtItsOffset)
{
    WFont2d_MemSingle font;
    Load(font);
    font.SetShadowColor(0, 0, 255, 255);
    font.SetShadowOffset(3.0f, 4.0f);
    font.DrawTextAligned("a", 10.0f, 10.0f, 0, &kWhite);
    // The glyph covers columns 10 to 14 and rows 10 to 19. The offset moves its shadow to columns
    // 13 to 17 and rows 14 to 23, so (16, 20) is shadow alone and (12, 21) is below the glyph but
    // one column left of the shadow.
    ExpectPixel(11, 11, Tinted('a', kWhite), "the glyph over its shadow");
    // The shadow is the same glyph tinted by the shadow colour, not a flat fill.
    ExpectPixel(16, 20, Tinted('a', Pack(0, 0, 255)), "the shadow right of and below the glyph");
    ExpectPixel(12, 21, kBlack, "left of the shadow's start");
}

TEST_F(WFont2dTest, LeadBytesJoinTwoUnitsIntoOneCode)
{
    WFont2d_MemSingle font;
    LoadWithLeadByte81(font);
    struct Case
    {
        const char* name;
        std::string text;
        uint32_t code;
        size_t advance;
    };
    // The first unit becomes the high byte: 0x81 and 0x40 give 0x8140. Before the terminator a
    // lead byte advances by one unit only, so that the next read still finds the end of the text.
    const std::vector<Case> cases = {
        {"a lead byte and its trail", "\x81\x40z", 0x8140, 2},
        {"a lead byte before the terminator stands alone", "\x81", 0x81, 1},
        {"an ordinary byte", "az", 'a', 1},
    };
    for (const Case& c : cases)
    {
        uint32_t code = 0;
        const char* next = font.ReadChar(c.text.c_str(), &code);
        EXPECT_EQ(code, c.code) << c.name;
        EXPECT_EQ(next, c.text.c_str() + c.advance) << c.name;
        const std::u16string wide = Widen(c.text);
        const char16_t* nextWide = font.ReadCharW(wide.c_str(), &code);
        EXPECT_EQ(code, c.code) << c.name << " (wide)";
        EXPECT_EQ(nextWide, wide.c_str() + c.advance) << c.name << " (wide)";
    }
    // One joined glyph, 10 wide, with no gap inside it.
    EXPECT_EQ(font.MeasureText("\x81\x40"), 10.0f);
}

// Text layout measures its line as it grows; every length must measure as the whole line does.
TEST_F(WFont2dTest, MeasuringALineAsItGrowsGivesTheWholeLineWidthAtEveryLength)
{
    WFont2d_MemSingle font;
    LoadWithLeadByte81(font);
    struct Case
    {
        const char* name;
        std::string text;
        float scale;
    };
    // The scaled case uses 1.7 so that rounding matters: a glyph 5 wide becomes trunc(8.5 + 0.5) =
    // 9 and a gap trunc(1.7 + 0.5) = 2. The last unit of the escape case leaves a colour set
    // unfinished at the terminator.
    const std::vector<Case> cases = {
        {"plain words", "Hello wide World, iiii WWWW ~~", 1.0f},
        {"colour escapes, a set cut at every unit", "a\x96" "b\x98\x10\x20\x30\x40" "c\x97" "d\x98\x11\x22", 1.0f},
        {"lead bytes joining the unit after them", "a\x81\x40" "b\x81\x81" "c\x81", 1.0f},
        {"scaled widths and gaps", "scaled iW text", 1.7f},
    };
    for (const Case& c : cases)
    {
        font.SetScale(c.scale, c.scale);
        // Texts of the cases may have at most 63 units, which leaves room for the terminator
        // written after each one.
        char line[64] = {};
        char16_t wideLine[64] = {};
        // Carries the measured part from one length to the next, so it belongs to one text at one
        // scale and starts afresh for each case.
        WFont2d::LineProgress progress;
        WFont2d::LineProgress wideProgress;
        for (size_t length = 1; length <= c.text.size(); ++length)
        {
            line[length - 1] = c.text[length - 1];
            line[length] = 0;
            // Goes through unsigned char because a signed char would turn 0x96 into 0xFF96, which
            // is no escape code.
            wideLine[length - 1] = static_cast<unsigned char>(c.text[length - 1]);
            wideLine[length] = 0;
            EXPECT_EQ(font.MeasureLineFrom(line, progress), font.MeasureLine(line, nullptr))
                << c.name << ", " << length << " units";
            EXPECT_EQ(font.MeasureLineFromW(wideLine, wideProgress), font.MeasureLineW(wideLine, nullptr))
                << c.name << ", " << length << " units (wide)";
            EXPECT_LE(progress.mUnits, static_cast<int>(length)) << c.name;
        }
        // Only a lead unit or a colour set cut by the terminator is measured again.
        EXPECT_GE(progress.mUnits, static_cast<int>(c.text.size()) - 3) << c.name;
    }
}

TEST_F(WFont2dTest, OldVersionFontLoadsFromItsOwnLayout)
{
    WFont2d_MemSingle font;
    FixtureFontOptions options;
    options.version = 5;
    options.pageWidth = 256;
    options.pageHeight = 64;
    Load(font, options);
    EXPECT_EQ(font.GetPageCount(), 1);
    // 5 + 1 + 9 = 15, the same widths as in the newer layout.
    EXPECT_EQ(font.MeasureText("aW"), 15.0f);
    font.DrawTextAligned("W", 10.0f, 10.0f, 0, &kWhite);
    // W is 9 wide and 10 high from (10, 10), so this is its bottom right corner, which fails if
    // width, height or page position is misread.
    ExpectPixel(18, 19, FixtureGlyphColour('W'), "W from the one old page");
}

TEST_F(WFont2dTest, PerCharacterFontDrawsEachGlyphFromItsOwnPage)
{
    WFont2d_MemMultiple font;
    FixtureFontOptions options;
    options.perCharacter = true;
    Load(font, options);
    EXPECT_EQ(font.MeasureText("ab"), 11.0f);
    // The shadow colour is set on purpose: the check below expects black just outside b's corner
    // all the same.
    font.SetShadowColor(0, 0, 255, 255);
    font.DrawTextAligned("ab", 10.0f, 10.0f, 0, &kWhite);
    ExpectPixel(10, 10, FixtureGlyphColour('a'), "a");
    ExpectPixel(20, 19, FixtureGlyphColour('b'), "b");
    ExpectPixel(21, 20, kBlack, "no shadow in this kind");
}

TEST_F(WFont2dTest, DamagedFontFilesAreRefusedWithALogLine)
{
    // Each case damages one file of a good font after it is written.
    struct Case
    {
        const char* name;
        std::function<void()> damage;
        const char* logged;
    };
    // Overwrites bytes in place and keeps the file's length, so only the value is wrong. Numbers
    // are given low byte first: {100, 0} is 100 and {0, 1} is 256.
    const auto patch = [](const std::string& path, size_t offset, std::vector<uint8_t> bytes) {
        std::vector<uint8_t> file = ReadFileBytes(path);
        ASSERT_LE(offset + bytes.size(), file.size());
        std::copy(bytes.begin(), bytes.end(), file.begin() + static_cast<ptrdiff_t>(offset));
        ASSERT_TRUE(WriteWholeFile(path, file));
    };
    const auto truncate = [](const std::string& path, size_t drop) {
        std::vector<uint8_t> file = ReadFileBytes(path);
        file.resize(file.size() - drop);
        ASSERT_TRUE(WriteWholeFile(path, file));
    };
    // Values are chosen just past a limit where there is one: 100 pages against 99, a width of 256
    // against 255, and one byte missing from a file. The huge character count is 0x7FFFFFFF, the
    // largest 32-bit signed number.
    const std::vector<Case> cases = {
        {"descriptor shorter than its tables", [&] { truncate("fixture.FON", 1); }, "refused"},
        {"wrong code", [&] { patch("fixture.FON", 3, {'x'}); }, "code[3] == CUR_FONT_CODE_4"},
        {"version 7", [&] { patch("fixture.FON", 4, {7}); }, "(version < 6 + 1)"},
        {"no characters", [&] { patch("fixture.FON", 8, {0, 0, 0, 0}); }, "numChars > 0"},
        {"character count past the file", [&] { patch("fixture.FON", 8, {0xFF, 0xFF, 0xFF, 0x7F}); }, "refused"},
        {"more than 99 pages", [&] { patch("fixture.FON", 12, {100, 0}); }, "more than 99"},
        {"page missing", [&] { std::filesystem::remove("fixture_3.FNT"); }, "is missing"},
        {"page shorter than its pixels", [&] { truncate("fixture_2.FNT", 1); }, "does not fit"},
        {"page of an unknown pixel format", [&] { patch("fixture_0.FNT", 6, {3, 0}); }, "pixel format 3"},
        {"character headers short", [&] { truncate("fixture.FN1", 24); }, "refused"},
        {"character on a page the font lacks", [&] { patch("fixture.FN1", 8, {0x40, 0}); }, "names page"},
        {"character 256 wide", [&] { patch("fixture.FN1", 24 + 12, {0, 1}); }, "full_width < 256"},
    };
    for (const Case& c : cases)
    {
        // Written anew each time, since the damage stays on disk and one case removes a page file.
        ASSERT_TRUE(WriteFixtureFont("fixture.FON"));
        c.damage();
        WFont2d_MemSingle font;
        EXPECT_FALSE(font.LoadFile("fixture.FON")) << c.name;
        // A refusal leaves no half-loaded font: both counts are back at 0.
        EXPECT_EQ(font.GetNumChars(), 0) << c.name;
        EXPECT_EQ(font.GetPageCount(), 0) << c.name;
        EXPECT_NE(ReadLog().find(c.logged), std::string::npos) << c.name << "\n" << ReadLog();
        // A refused font measures and draws nothing.
        EXPECT_EQ(font.MeasureText("ab"), 0.0f) << c.name;
        font.DrawTextAligned("ab", 0.0f, 0.0f, 0, &kWhite);
        // Each case needs a log of its own. "refused" is expected by several cases, and a line
        // left by an earlier one would let a later one pass.
        CloseLog();
        std::filesystem::remove("log.txt");
    }
}

TEST_F(WFont2dTest, PerCharacterPageLargerThan256IsRefused)
{
    ASSERT_TRUE(WriteFixtureFont("fixture.FON", {.perCharacter = true}));
    std::vector<uint8_t> page = ReadFileBytes("fixture_0061.FNT");
    // The width is stored low byte first: 0x01 + 0x01 x 256 = 257, the first value over the limit.
    // 0061 in the file name is the code of a.
    page[12] = 0x01;
    page[13] = 0x01; // 257 wide
    ASSERT_TRUE(WriteWholeFile("fixture_0061.FNT", page));
    WFont2d_MemMultiple font;
    EXPECT_FALSE(font.LoadFile("fixture.FON"));
    const std::string log = ReadLog();
    EXPECT_NE(log.find("mTextures[i]->header.full_width <= 256"), std::string::npos) << log;
}

TEST_F(WFont2dTest, ASharedFontOutlivesTheFontItShares)
{
    // Held by pointer so that it can be destroyed in the middle of the test, before the copy
    // draws.
    auto original = std::make_unique<WFont2d_MemSingle>();
    Load(*original);
    WFont2d_MemSingle copy;
    copy.ShareFrom(*original);
    EXPECT_TRUE(copy.IsShared());
    // The same page object and not an equal one; it has to stay alive until the last font using it
    // is gone.
    EXPECT_EQ(copy.GetPage(1), original->GetPage(1));
    original.reset();
    copy.DrawTextAligned("Az", 10.0f, 10.0f, 0, &kWhite);
    ExpectPixel(11, 11, FixtureGlyphColour('A'), "A through the shared pages");
    ExpectPixel(17, 11, FixtureGlyphColour('z'), "z through the shared pages");
}

TEST_F(WFont2dTest, DrawingOutsideItsBracketIsRefused)
{
    WFont2d_MemSingle font;
    Load(font);
    // DrawChar and EndDraw need an open bracket and BeginDraw a closed one. The first two calls
    // come too early and the second BeginDraw is one too many. Brackets do not nest, so a single
    // EndDraw returns the font to drawState_pre.
    font.DrawChar('a', 0.0f, 0.0f);
    font.EndDraw();
    font.BeginDraw();
    font.BeginDraw();
    font.EndDraw();
    const std::string log = ReadLog();
    EXPECT_NE(log.find("drawState == drawState_in"), std::string::npos) << log;
    EXPECT_NE(log.find("drawState == drawState_pre"), std::string::npos) << log;
    EXPECT_EQ(font.GetDrawState(), WFont2d::drawState_pre);
}
} // namespace
