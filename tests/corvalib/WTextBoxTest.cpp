/*
 * Runs a text box against a fixture font of known glyph sizes and checks the stored text, its
 * measurements and what reaches the font or the screen. Text goes in through the narrow, wide, key
 * and append setters and is read back in either form through the two helpers. Layout is checked
 * through the lines the recording font collects, which pile up until a test clears them, while the
 * shrinking test reads pixels back. The fixture opens the window before loading the font, and the
 * font is set on the box before any measuring. Several tests search the log for, or for the
 * absence of, a message.
 */
#include "corvalib/Graphics/WTextBox.h"

#include "corvalib/Graphics/WRenderState.h"
#include "corvalib/Io/WFile.h"
#include "source/sharedNetwork/TextDatabase.h"
#include "tests/corvalib/FontTestSupport.h"
#include "tests/kit/GlTestWindow.h"
#include "tests/kit/ScopedTextDatabase.h"
#include "tests/kit/TestFiles.h"
#include "tools/writers/LangFileWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace
{
constexpr uint32_t kBlack = 0x000000FF;

// Asks for the text as UTF-8 even when the box holds the wide form. Texts above 511 bytes would
// come back cut, so the long append test checks the length instead.
std::string NarrowText(const WTextBox& box)
{
    char text[512] = {};
    box.GetText(text, sizeof(text));
    return text;
}

std::u16string WideText(const WTextBox& box)
{
    // GetTextW gets its capacity in 16-bit units, not bytes, hence 512 and not sizeof(text).
    char16_t text[512] = {};
    box.GetTextW(text, 512);
    return text;
}

// A box with the recording fixture font, and a 64 x 32 window cleared to black.
class WTextBoxTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A failed ASSERT in SetUp keeps the test body from running, so no test draws without a
        // window or a font.
        ASSERT_TRUE(mWindow.IsReady());
        mWindow.Begin2D(kBlack);
        ASSERT_TRUE(WriteFixtureFont("fixture.FON"));
        ASSERT_TRUE(mFont.LoadFile("fixture.FON"));
        mBox.SetFont(&mFont);
        mBox.SetRect(0.0f, 0.0f, 100.0f, 40.0f);
    }

    // Any colour clearly away from the cleared black counts as lit; the tolerance of 8 ignores
    // small differences in what is read back.
    bool Lit(int x, int y) const { return !ColoursNearRgb(mWindow.ReadPixel(x, y), kBlack, 8); }

    // Members are destroyed in reverse order: the box goes before the font it points to, and the
    // font before the window it was loaded under.
    ScopedTextDatabase mTexts;
    NoShaderDiskCache mNoShaderCache;
    GlTestWindow mWindow{64, 32};
    RecordingFont mFont;
    WTextBox mBox;
};

TEST_F(WTextBoxTest, ANarrowTextEndingInDotTextShowsThatFile)
{
    ASSERT_TRUE(WriteWholeFile("greeting.text", std::string_view("from a file")));
    ASSERT_TRUE(WriteWholeFile("chain.text", std::string_view("greeting.text")));
    // The file exists on purpose, so the ".text" case fails if the name is ever looked up.
    ASSERT_TRUE(WriteWholeFile(".text", std::string_view("hidden")));
    struct Case
    {
        const char* text;
        const char* shown;
    };
    const std::vector<Case> cases = {
        {"greeting.text", "from a file"},
        {"missing.text", "missing.text"},
        {"chain.text", "greeting.text"}, // a file's content is not followed again
        {".text", ".text"},              // too short to be a file name
        {"greeting.txt", "greeting.txt"},
    };
    // Turned on so that a missing file would be reported if the box opened it the ordinary way.
    // The lookup has to stay quiet and still leave the flag on, which the checks after the loop
    // confirm.
    WFile::SetAutoAssert(true);
    for (const Case& c : cases)
    {
        mBox.SetTextA(c.text);
        EXPECT_EQ(NarrowText(mBox), c.shown) << c.text;
        EXPECT_FALSE(mBox.IsUnicode());
    }
    EXPECT_TRUE(gAutoAssert);
    EXPECT_EQ(ReadLog().find("missing.text"), std::string::npos) << "a missing text file is not reported";
    // The wide setter takes the same name literally, although the file exists.
    mBox.SetTextW(u"greeting.text");
    EXPECT_EQ(WideText(mBox), u"greeting.text");
}

TEST_F(WTextBoxTest, DollarKeysResolveInTheGuiTexts)
{
    // The language file has to be on disk before LoadLanguages scans the folder, and a language
    // has to be selected before a key resolves. Namespace "Common" and item "OK" together form the
    // key "$Common.OK".
    LangFileWriter gui;
    gui.BeginNamespace("Common");
    gui.AddItem("OK", "Fine \xE2\x9C\x93");
    gui.EndNamespace();
    std::filesystem::create_directories("Language/english");
    ASSERT_TRUE(gui.Save("Language/english/Gui.lang"));
    gTextDatabase.LoadLanguages("Language/", "*");
    ASSERT_NE(gTextDatabase.SetLanguage("english"), nullptr);

    // Starting from narrow text shows that the key lookup itself switches the box to the wide
    // form.
    mBox.SetTextA("narrow");
    mBox.SetTextByKey("$Common.OK");
    EXPECT_TRUE(mBox.IsUnicode());
    EXPECT_EQ(WideText(mBox), u"Fine \u2713");
    mBox.SetTextByKey("");
    EXPECT_TRUE(mBox.IsUnicode());
    EXPECT_EQ(WideText(mBox), u"");
}

TEST_F(WTextBoxTest, AppendingAndCopyingOutKeepTheTextWhole)
{
    mBox.SetTextA("one");
    EXPECT_FALSE(mBox.IsMultiLine());
    mBox.AppendText("\ntwo", false);
    EXPECT_TRUE(mBox.IsMultiLine());
    EXPECT_EQ(NarrowText(mBox), "one\ntwo");

    // The form passed along must match the box's own. A mismatch logs the failed condition and
    // leaves the text as it was.
    mBox.AppendText(u"wide", true);
    EXPECT_EQ(NarrowText(mBox), "one\ntwo");
    EXPECT_NE(ReadLog().find("unicode == mUnicode"), std::string::npos);

    // The 7 characters already there plus 1000 make 1007, and the terminator brings the smallest
    // possible buffer to 1008.
    const std::string longText(1000, 'x');
    mBox.AppendText(longText.c_str(), false);
    EXPECT_GE(mBox.GetBufferSize(), 1008);
    EXPECT_EQ(mBox.GetTextLength(), 1007);
    // Seven characters and the terminator fill the 8 bytes exactly, so the long tail is cut off
    // right after "two".
    char small[8] = {};
    mBox.GetText(small, sizeof(small));
    EXPECT_EQ(std::string(small), "one\ntwo");

    // Three Cyrillic letters of two bytes each, converted from UTF-8 to UTF-16 and then back
    // again.
    mBox.SetTextA("\xD0\x9F\xD1\x80\xD0\xB8");
    EXPECT_EQ(WideText(mBox), u"\u041F\u0440\u0438");
    mBox.SetTextW(u"\u041F\u0440\u0438");
    EXPECT_EQ(NarrowText(mBox), "\xD0\x9F\xD1\x80\xD0\xB8");
    // Three bytes are left beside the terminator, room for one and a half letters; the copy stops
    // after the first one, at two bytes.
    char cut[4] = {};
    mBox.GetText(cut, sizeof(cut));
    EXPECT_EQ(std::string(cut), "\xD0\x9F") << "never half a character";

    // Reading the bytes in the other form finds a terminator inside the buffer.
    mBox.SetTextA("abc");
    // As 16-bit units the four bytes of "abc" and its terminator form two non-zero values, so the
    // narrow terminator alone would not end the wide text.
    mBox.SetUnicode(true);
    EXPECT_LE(mBox.GetTextLength(), mBox.GetBufferSize() / 2);
}

TEST_F(WTextBoxTest, MeasuresItsText)
{
    // A letter is 5 wide, a space 3 and the gap 1, so "hello" is 5 * 5 + 4 = 29 and the whole text
    // 29 + 1 + 3 + 1 + 29 = 63. That is over 51 and gives two lines, yet GetTextWidth reports the
    // unwrapped 63.
    mBox.SetRect(0.0f, 0.0f, 51.0f, 40.0f);
    mBox.SetTextA("hello world");
    EXPECT_EQ(mBox.CountLines(), 2);
    EXPECT_EQ(mBox.GetLineCount(), 2);
    EXPECT_EQ(mBox.GetTextWidth(), 63);

    mBox.SetTextA("ab\nb");
    // The wider line "ab" is 11, doubled to 22. Two lines of 12 at 1.5 make 36, and passing true
    // gives the height of a single line, 18.
    mBox.SetScale(2.0f, 1.5f);
    EXPECT_EQ(mBox.GetTextWidth(), 22);
    EXPECT_EQ(mBox.GetTextHeight(false), 36);
    EXPECT_EQ(mBox.GetTextHeight(true), 18);
    // Negative and zero factors are refused, and both axes keep their earlier values.
    mBox.SetScale(-1.0f, 0.0f);
    EXPECT_EQ(mBox.GetScaleX(), 2.0f);
    EXPECT_EQ(mBox.GetScaleY(), 1.5f);

    mBox.SetScale(1.0f);
    mBox.SetPosition(7.0f, 9.0f);
    // SetPosition kept the width of 51, so the text wraps again and the rectangle is as wide as
    // "hello", 29, rather than 63.
    mBox.SetTextA("hello world");
    mBox.SetAutoWrap(true);
    mBox.SetAlignment(0);
    float x = 0, y = 0, width = 0, height = 0;
    mBox.GetTextRect(&x, &y, &width, &height);
    EXPECT_EQ(x, 7.0f);
    EXPECT_EQ(y, 9.0f);
    EXPECT_EQ(width, 29.0f);
    EXPECT_EQ(height, 2.0f * kFixtureLineAdvance);
}

TEST_F(WTextBoxTest, WrapTextPutsALineFeedAtEveryBreak)
{
    mBox.SetRect(0.0f, 0.0f, 51.0f, 40.0f);
    mBox.SetTextA("hello world, hello");
    mBox.SetAutoWrap(true);
    // WrapText measures at scale 1 and leaves the box at that scale. At 3 even "hello" would be 87
    // wide and would not fit into 51.
    mBox.SetScale(3.0f);
    mBox.WrapText();
    EXPECT_EQ(NarrowText(mBox), "hello\nworld,\nhello");
    EXPECT_EQ(mBox.GetLineCount(), 3);
    EXPECT_EQ(mBox.GetScaleX(), 1.0f);
}

TEST_F(WTextBoxTest, AlignmentRowsPlaceSingleAndMultiLineTexts)
{
    // The box is 40 high; two lines are 24.
    struct Case
    {
        int alignment;
        std::vector<float> single;
        std::vector<float> multi;
    };
    // The y values are those handed to the font. In the middle row two lines start at (40 - 24) /
    // 2 = 8, while a single line is given the centre, 20. In the bottom row the last line is given
    // the box's lower edge, 40, and the one before it 40 - 12 = 28. Code 10 is placed like the top
    // row.
    const std::vector<Case> cases = {
        {1, {0.0f}, {0.0f, 12.0f}},
        {4, {20.0f}, {8.0f, 20.0f}},
        {7, {40.0f}, {28.0f, 40.0f}},
        {10, {0.0f}, {0.0f, 12.0f}},
    };
    for (const Case& c : cases)
    {
        mBox.SetAlignment(c.alignment);
        for (const bool multi : {false, true})
        {
            mBox.SetTextA(multi ? "a\nb" : "a");
            // The font keeps recording across draws, so lines left from the previous case would
            // spoil the count.
            mFont.mLines.clear();
            mBox.Draw();
            const std::vector<float>& expected = multi ? c.multi : c.single;
            ASSERT_EQ(mFont.mLines.size(), expected.size()) << c.alignment;
            for (size_t i = 0; i < expected.size(); ++i)
            {
                EXPECT_EQ(mFont.mLines[i].y, expected[i]) << "alignment " << c.alignment << " line " << i;
                EXPECT_EQ(mFont.mLines[i].left, 0.0f);
                EXPECT_EQ(mFont.mLines[i].right, 100.0f);
                EXPECT_EQ(mFont.mLines[i].alignment, c.alignment);
            }
        }
    }
}

TEST_F(WTextBoxTest, PasswordBoxDrawsItsCharacterOncePerCharacter)
{
    // The recorded lines are not cleared between the draws, so the expected list holds all four in
    // order. The mask is counted in characters: six Cyrillic letters are twelve bytes in UTF-8 but
    // give six bullets.
    mBox.SetPassword(true);
    mBox.SetPasswordChar(u'*');
    mBox.SetTextA("secret");
    mBox.Draw();
    mBox.SetPasswordChar(u'\u2022');
    mBox.SetTextW(u"\u041F\u0430\u0440\u043E\u043B\u044C");
    mBox.Draw();
    // A zero mask character shows the real text although the box is still a password box.
    mBox.SetPasswordChar(0);
    mBox.Draw();
    EXPECT_EQ(WideText(mBox), u"\u041F\u0430\u0440\u043E\u043B\u044C") << "the text itself is kept";
    // A mask outside the narrow range over a narrow text: one glyph per character (it used to
    // be drawn as the three bytes of its UTF-8 form).
    mBox.SetPasswordChar(u'\u2022');
    mBox.SetTextA("pass");
    mBox.Draw();
    const std::vector<std::u16string> expected = {u"******", u"\u2022\u2022\u2022\u2022\u2022\u2022",
                                                  u"\u041F\u0430\u0440\u043E\u043B\u044C",
                                                  u"\u2022\u2022\u2022\u2022"};
    EXPECT_EQ(mFont.Texts(), expected);
    EXPECT_EQ(NarrowText(mBox), "pass") << "the text itself is kept";
}

TEST_F(WTextBoxTest, ShrinkToFitScalesAWideTextIntoTheBox)
{
    // "abcdefgh" is 47 wide; the box 30.
    mBox.SetRect(0.0f, 0.0f, 30.0f, 20.0f);
    mBox.SetAlignment(0);
    mBox.SetTextA("abcdefgh");
    mBox.Render();
    EXPECT_TRUE(Lit(40, 5)) << "without shrinking the text runs past the box";

    // Wipes the pixels of the unshrunk draw, which would otherwise still be lit at column 40.
    mWindow.Clear(kBlack);
    // The factor is 30 / 47, about 0.638, and applies to x alone, so the glyphs still reach down
    // to row 9.
    mBox.SetShrinkToFit(true);
    mBox.Render();
    EXPECT_TRUE(Lit(1, 5));
    EXPECT_TRUE(Lit(29, 5));
    EXPECT_FALSE(Lit(32, 5));
    EXPECT_TRUE(Lit(1, 9)) << "the height is not scaled";
    EXPECT_FALSE(Lit(1, 10));
    EXPECT_EQ(mBox.GetScaleX(), 1.0f) << "the scale is for the draw only";
    float fontScaleX = 0.0f;
    float fontScaleY = 0.0f;
    mFont.GetScale(&fontScaleX, &fontScaleY);
    EXPECT_EQ(fontScaleX, 1.0f);

    // With auto wrap, words are kept whole and the shrunk scale stays.
    mBox.SetTextA("abcdefgh ab");
    // Here the factor comes from the longest word: "abcdefgh" has to fit into 30 by itself, and
    // "ab" moves to a line of its own. The break is written into the stored text.
    mBox.SetAutoWrap(true);
    mBox.Render();
    EXPECT_EQ(NarrowText(mBox), "abcdefgh\nab");
    EXPECT_NEAR(mBox.GetScaleX(), 30.0f / 47.0f, 1e-5f);
}

TEST_F(WTextBoxTest, TheBoxShadowAppliesWhileItDraws)
{
    // The font gets a shadow of its own first, to show that the draw puts back both the colour and
    // the offset it replaced.
    mFont.SetShadowColorWord(0x11223344);
    mFont.SetShadowOffset(5.0f, 6.0f);
    mBox.SetShadowColor(1, 2, 3, 255);
    mBox.SetShadowOffset(2.0f, 2.0f);
    mBox.SetTextA("a");
    mBox.Draw();
    ASSERT_EQ(mFont.mLines.size(), 1u);
    // The first three arguments land in reverse order above the alpha byte: 1, 2, 3, 255 becomes
    // 03 02 01 FF.
    EXPECT_EQ(mFont.mLines[0].shadow, 0x030201FFu);
    EXPECT_EQ(mFont.GetShadowColorWord(), 0x11223344u);
    float x = 0.0f;
    float y = 0.0f;
    mFont.GetShadowOffset(&x, &y);
    EXPECT_EQ(x, 5.0f);
    EXPECT_EQ(y, 6.0f);
}

TEST_F(WTextBoxTest, BackgroundIsSizedAroundTheText)
{
    // "ab" is 11 wide and one line 12 high; margins 4 and 2.
    WGraphic2D background;
    mBox.SetRect(100.0f, 50.0f, 200.0f, 40.0f);
    mBox.SetTextA("ab");
    struct Case
    {
        int alignment;
        float x;
        float y;
    };
    // The background is 11 + 2 * 4 = 19 wide and 12 + 2 * 2 = 16 high. Its x follows the text: 100
    // - 4 = 96 on the left, 100 + (200 - 19) / 2 = 190.5 in the centre, 300 - 11 - 4 = 285 on the
    // right. Its y is 50 + (40 - 16) / 2 = 62 whichever row the code names. Code 13 falls back to
    // the box's corner.
    const std::vector<Case> cases = {
        {0, 96.0f, 62.0f}, {1, 190.5f, 62.0f}, {2, 285.0f, 62.0f},
        {7, 190.5f, 62.0f}, {11, 285.0f, 62.0f}, {13, 100.0f, 50.0f},
    };
    for (const Case& c : cases)
    {
        mBox.SetAlignment(c.alignment);
        mBox.SetBackground(&background, 4, 2);
        float rect[4] = {};
        background.GetRect(rect);
        EXPECT_EQ(rect[0], c.x) << c.alignment;
        EXPECT_EQ(rect[1], c.y) << c.alignment;
        EXPECT_EQ(rect[2], 19.0f) << c.alignment;
        EXPECT_EQ(rect[3], 16.0f) << c.alignment;
    }
    mBox.SetAlignment(0);
    // The box refits the background on a text change without another SetBackground call: 2 * 12 +
    // 2 * 2 = 28.
    mBox.SetTextA("ab\nab");
    float rect[4] = {};
    background.GetRect(rect);
    EXPECT_EQ(rect[3], 28.0f) << "a multi-line text refits too";
    mBox.SetVisible(false);
    EXPECT_FALSE(background.IsVisible());
    // The background is a local that dies before the fixture's box does, so the box has to let go
    // of it here.
    mBox.SetBackground(nullptr, 0, 0);
}

TEST_F(WTextBoxTest, WithoutAFontOnlyTheBorderIsDrawn)
{
    WTextBox box;
    box.SetRect(0.0f, 0.0f, 20.0f, 20.0f);
    box.SetTextA("a");
    box.Draw();
    // Starting from 1 shows that GetTextRect really writes a zero width when there is no font.
    float x = 1, y = 1, width = 1, height = 1;
    box.GetTextRect(&x, &y, &width, &height);
    EXPECT_EQ(width, 0.0f);
    EXPECT_EQ(box.CountLines(), 0);
    EXPECT_NE(ReadLog().find("mFont != NULL"), std::string::npos);
}
} // namespace
