/*
 * Checks how text is broken into lines and how colour escapes are written and kept whole. A
 * recording font collects the lines the wrapper hands out, with span, height and alignment, so the
 * wrapping tests compare texts and numbers instead of pixels. The narrow and the wide wrapper
 * follow different break rules and have separate expected lists. The escape tests call static
 * functions and need neither window nor font.
 */
#include "corvalib/Graphics/WFont2d.h"

#include "corvalib/Graphics/WRenderState.h"
#include "tests/corvalib/FontTestSupport.h"
#include "tests/kit/GlTestWindow.h"
#include "tests/kit/TestFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Letters are 5 wide with a gap of 1 and the space 3: "hello wor" is 51 wide.
constexpr float kHelloWorWidth = 51.0f;

class WFont2dWordWrapTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mWindow.IsReady());
        // The render state is a global while the window is new for each test, so the mode is
        // cleared first and Begin2D does not build on what an earlier test left.
        gRenderState->ClearMode();
        gRenderState->Begin2D();
        ASSERT_TRUE(WriteFixtureFont("fixture.FON"));
        ASSERT_TRUE(mFont.LoadFile("fixture.FON"));
    }

    std::vector<std::u16string> Wrap(const std::u16string& text, float width, bool wide)
    {
        // One font serves several calls in a test, so lines of the call before must go first.
        mFont.mLines.clear();
        if (wide)
        {
            mFont.WordWrapW(0.0f, 0.0f, width, 100.0f, text.c_str(), 0);
        }
        else
        {
            // Copies each unit into one char, which keeps its value only for codes below 256.
            const std::string narrow(text.begin(), text.end());
            mFont.WordWrap(0.0f, 0.0f, width, 100.0f, narrow.c_str(), 0);
        }
        return mFont.Texts();
    }

    NoShaderDiskCache mNoShaderCache;
    GlTestWindow mWindow{64, 64};
    RecordingFont mFont;
};

using Lines = std::vector<std::u16string>;

TEST_F(WFont2dWordWrapTest, BreaksByTheLineBreakRules)
{
    struct Case
    {
        const char* name;
        std::u16string text;
        float width;
        Lines narrow;
        Lines wide;
    };
    // "hello wor" is 8 x 5 + 3 + 8 gaps = 51, so it just fits; the next letter would make 57 and
    // the break goes back to the space. In "aWa" the W is 9 wide in a box of 6: it still gets a
    // line, or wrapping would never move on.
    const std::vector<Case> cases = {
        {"the space ends the narrow line and stays on the wide one", u"hello world", kHelloWorWidth,
         {u"hello", u"world"}, {u"hello ", u"world"}},
        {"after a hyphen", u"well-known", 47.0f, {u"well-", u"known"}, {u"well-", u"known"}},
        {"'(' may not end a narrow line; the wide break is after the space", u"( abc", 21.0f, {u"( ab", u"c"},
         {u"( ", u"abc"}},
        {"'!' may not start a line after a hyphen", u"ab-!cd", 29.0f, {u"ab-!c", u"d"}, {u"ab-!c", u"d"}},
        {"a narrow line ends before a space; a wide one may not end before '!'", u"abc !d", 27.0f,
         {u"abc", u"!d"}, {u"abc !", u"d"}},
        {"text without spaces wraps at any character", u"\u3042\u3044\u3046\u3041\u3048", 32.0f,
         {}, {u"\u3042\u3044\u3046", u"\u3041\u3048"}},
        {"a carriage return and a line feed each end a line", u"a\r\nb", 100.0f, {u"a", u"", u"b"},
         {u"a", u"", u"b"}},
        {"a glyph wider than the box stands alone", u"aWa", 6.0f, {u"a", u"W", u"a"}, {u"a", u"W", u"a"}},
        {"an empty text is one empty line", u"", 10.0f, {u""}, {u""}},
    };
    for (const Case& c : cases)
    {
        // An empty list means that the case has no narrow form, as with the text whose codes do
        // not fit in a char.
        if (!c.narrow.empty())
        {
            EXPECT_EQ(Wrap(c.text, c.width, false), c.narrow) << c.name;
        }
        EXPECT_EQ(Wrap(c.text, c.width, true), c.wide) << c.name << " (wide)";
    }
}

TEST_F(WFont2dWordWrapTest, LinesGoOneLineAdvanceApartAlignedInTheSpan)
{
    // The box height of 0 does not drop the second line.
    mFont.WordWrap(10.0f, 20.0f, kHelloWorWidth, 0.0f, "hello world", 4);
    ASSERT_EQ(mFont.mLines.size(), 2u);
    EXPECT_EQ(mFont.mLines[0].y, 20.0f);
    EXPECT_EQ(mFont.mLines[1].y, 20.0f + kFixtureLineAdvance);
    for (const RecordingFont::Line& line : mFont.mLines)
    {
        // Each line gets the whole span, 10 to 61, and the alignment code unchanged; placing the
        // text within the span is left to the drawing call.
        EXPECT_EQ(line.left, 10.0f);
        EXPECT_EQ(line.right, 10.0f + kHelloWorWidth);
        EXPECT_EQ(line.alignment, 4);
    }
}

TEST_F(WFont2dWordWrapTest, ALineLongerThanItsBufferIsBrokenWhereTheBufferEnds)
{
    // Used to be written past the 1024-character line buffer.
    const std::u16string text(1500, u'a');
    // The width is far beyond the text's, so only the buffer can end a line: 1023 characters and a
    // terminator fill it, and 1500 - 1023 = 477 go to the next line with nothing lost.
    const Lines lines = Wrap(text, 1.0e9f, true);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].size(), 1023u);
    EXPECT_EQ(lines[1].size(), 477u);
    EXPECT_EQ(Wrap(text, 1.0e9f, false), lines);
}

TEST(WFont2dColorCode, EscapesAreWrittenWithNoZeroChannel)
{
    char narrow[8] = {};
    const uint32_t green = 0x00FF0000; // green 255, red, blue and alpha 0
    // Counts save, set and four channels but not the terminator, which the comparison below relies
    // on.
    EXPECT_EQ(WFont2d::WriteColorCode(narrow, &green), 6);
    EXPECT_EQ(std::string(narrow), std::string("\x96\x98\x01\xFF\x01\x01"));
    char16_t wide[8] = {};
    EXPECT_EQ(WFont2d::WriteColorCodeW(wide, &green), 6);
    EXPECT_EQ(std::u16string(wide), std::u16string(u"\x96\x98\x01\xFF\x01\x01"));
    // Reuses the buffer that still holds the longer escape, so the comparison passes only if a
    // terminator is written after the one unit.
    EXPECT_EQ(WFont2d::WriteColorResetCodeW(wide), 1);
    EXPECT_EQ(std::u16string(wide), u"\x97");
    EXPECT_EQ(std::u16string(WFont2d::ColorResetCodeW()), u"\x97");
}

TEST(WFont2dColorCode, ACutNeverSplitsAnEscape)
{
    // "ab", save, set (5 units), "cd": the set escape covers units 3 to 7.
    const std::u16string text = u"ab\x96\x98\x10\x20\x30\x40" u"cd";
    struct Case
    {
        int count;
        int expected;
    };
    // A cut at 3 falls between save and set and stays. Cuts at 4 and 6 are inside the set and move
    // to 8, just after its last channel. A count past the end of the text, 40, is left alone.
    const std::vector<Case> cases = {{0, 0}, {2, 2}, {3, 3}, {4, 8}, {6, 8}, {8, 8}, {9, 9}, {40, 40}};
    for (const Case& c : cases)
    {
        int count = c.count;
        WFont2d::ExtendCutPastColorCode(text.c_str(), &count, true);
        EXPECT_EQ(count, c.expected) << "wide cut " << c.count;
        const std::string narrow(text.begin(), text.end());
        count = c.count;
        WFont2d::ExtendCutPastColorCode(narrow.c_str(), &count, false);
        EXPECT_EQ(count, c.expected) << "narrow cut " << c.count;
    }
    // An escape cut short by the end of the text: the cut stops at the terminator.
    int count = 2;
    WFont2d::ExtendCutPastColorCode("a\x98\x10", &count, false);
    // A full set would end at 1 + 5 = 6, but the text has only 3 units.
    EXPECT_EQ(count, 3);
}
} // namespace
