/*
 * Checks the line breaking shared by narrow and wide text: where a line is split, what is written
 * out, how many lines are counted and which rectangle is reported. Layout walks the text with the
 * font's glyph widths, and the colour, output text and rectangle pointers may each be null. The
 * window has to be ready before the font is loaded, although nothing here looks at pixels.
 */
#include "corvalib/Graphics/WTextLayout.h"

#include "corvalib/Graphics/WFont2d_MemSingle.h"
#include "corvalib/Graphics/WRenderState.h"
#include "tests/corvalib/FontTestSupport.h"
#include "tests/kit/GlTestWindow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
class WTextLayoutTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mWindow.IsReady());
        ASSERT_TRUE(WriteFixtureFont("fixture.FON"));
        ASSERT_TRUE(mFont.LoadFile("fixture.FON"));
    }

    NoShaderDiskCache mNoShaderCache;
    GlTestWindow mWindow{32, 32};
    WFont2d_MemSingle mFont;
};

TEST_F(WTextLayoutTest, BreaksAtSpacesAndTabsWritingALineFeedAtEveryBreak)
{
    struct Case
    {
        const char* name;
        std::string text;
        float right;
        bool shrink;
        std::string expected;
        int lines;
    };
    // Letters are 5 wide, the space 3, a missing code (the tab) 7, with a gap of 1.
    const std::vector<Case> cases = {
        {"at the last space, which is dropped", "hello world", 51.0f, false, "hello\nworld", 2},
        {"at a tab", "ab\tcd", 17.0f, false, "ab\ncd", 2},
        {"not before a space followed by '!'", "Hello !", 33.0f, false, "Hello \n!", 2},
        {"not before a space followed by ':'", "Hello :", 33.0f, false, "Hello \n:", 2},
        {"not before a space followed by ';'", "Hello ;", 33.0f, false, "Hello \n;", 2},
        {"not before a space followed by '?'", "Hello ?", 33.0f, false, "Hello \n?", 2},
        {"before a space followed by '.'", "Hello .", 33.0f, false, "Hello\n.", 2},
        {"a long word is cut before the character that overflows", "abcdef", 17.0f, false, "abc\ndef", 2},
        {"shrink to fit does not split a word", "abcdef", 17.0f, true, "abcdef", 1},
        {"shrink to fit still breaks at spaces", "abcdef ab", 17.0f, true, "abcdef\nab", 2},
        {"a character wider than the span keeps its own line", "aW", 4.0f, false, "a\nW", 2},
        {"line feeds and carriage returns end lines", "a\nb\rc", 100.0f, false, "a\nb\rc", 3},
        {"an empty text is one line", "", 100.0f, false, "", 1},
    };
    for (const Case& c : cases)
    {
        std::string out;
        EXPECT_EQ(WTextLayout::Layout(c.text.c_str(), mFont, nullptr, 0.0f, 0.0f, c.right, c.shrink, &out, nullptr),
                  c.lines)
            << c.name;
        EXPECT_EQ(out, c.expected) << c.name;
        std::u16string wideOut;
        // Widening byte by byte works because the cases are plain ASCII.
        const std::u16string wide(c.text.begin(), c.text.end());
        EXPECT_EQ(WTextLayout::LayoutW(wide.c_str(), mFont, nullptr, 0.0f, 0.0f, c.right, c.shrink, &wideOut, nullptr),
                  c.lines)
            << c.name << " (wide)";
        EXPECT_EQ(wideOut, std::u16string(c.expected.begin(), c.expected.end())) << c.name << " (wide)";
    }
}

TEST_F(WTextLayoutTest, RectangleHoldsTheWidestLineAndTheBottom)
{
    float rect[4] = {};
    const uint32_t colour = 0x112233FF;
    // The top comes before the left edge in the arguments, 5 and then 3, while the rectangle
    // starts with the left edge.
    EXPECT_EQ(WTextLayout::Layout("hello world", mFont, &colour, 5.0f, 3.0f, 51.0f, false, nullptr, rect), 2);
    EXPECT_EQ(rect[0], 3.0f);
    EXPECT_EQ(rect[1], 5.0f);
    // This entry is the width of "hello" without the left edge of 3 added, whereas the last entry
    // is a bottom coordinate that includes the top of 5.
    EXPECT_EQ(rect[2], 29.0f);
    EXPECT_EQ(rect[3], 5.0f + 2.0f * kFixtureLineAdvance);
    // The colour passed in stays set on the font after the call.
    EXPECT_EQ(mFont.GetColorWord(), colour);
}

TEST_F(WTextLayoutTest, ALineLongerThanItsBufferIsBrokenWhereTheBufferEnds)
{
    // Shrink to fit never breaks a word, so the line grows until the buffer is full.
    const std::string text(1500, 'a');
    std::string out;
    EXPECT_EQ(WTextLayout::Layout(text.c_str(), mFont, nullptr, 0.0f, 0.0f, 20.0f, true, &out, nullptr), 2);
    // A line holds 1023 characters, and the remaining 1500 - 1023 = 477 go to the second line. No
    // character is lost at the forced break.
    EXPECT_EQ(out, std::string(1023, 'a') + "\n" + std::string(477, 'a'));
}
} // namespace
