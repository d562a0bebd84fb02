/*
 * Checks a fixed-size text buffer that drops old lines to make room for new ones and shows a
 * window of its lines. The first tests need no font: they add text, then compare the whole content
 * or the window, whose bounds are byte offsets in both the narrow and the wide form. The drawing
 * tests add a window and a recording font for wrapping and rendering. A buffer's size, line limit
 * and wrapping are set before text is added, as adding is when lines are dropped and broken.
 */
#include "corvalib/Graphics/WTextLineBuffer.h"

#include "corvalib/Graphics/WRenderState.h"
#include "tests/corvalib/FontTestSupport.h"
#include "tests/kit/GlTestWindow.h"
#include "tests/kit/TestFiles.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace
{
constexpr uint32_t kBlack = 0x000000FF;

// The buffer's whole text, or its window, widened for comparing either form.
std::u16string TextOf(const WTextLineBuffer& buffer, size_t from, size_t to)
{
    // The offsets count bytes, so they are halved to index 16-bit units in the wide form.
    std::u16string text;
    const auto* bytes = static_cast<const uint8_t*>(buffer.GetText());
    if (buffer.IsUnicode())
    {
        const auto* wide = reinterpret_cast<const char16_t*>(bytes);
        text.assign(wide + from / 2, wide + to / 2);
    }
    else
    {
        text.assign(bytes + from, bytes + to);
    }
    return text;
}

std::u16string WholeText(const WTextLineBuffer& buffer)
{
    return TextOf(buffer, 0, buffer.GetTextBytes());
}

std::u16string WindowText(WTextLineBuffer& buffer)
{
    // GetWindow is read after UpdateWindow, which brings the bounds up to date with the text and
    // settings.
    buffer.UpdateWindow();
    size_t start = 0;
    size_t end = 0;
    buffer.GetWindow(&start, &end);
    return TextOf(buffer, start, end);
}

void Add(WTextLineBuffer& buffer, const std::u16string& text, bool newline)
{
    if (buffer.IsUnicode())
    {
        buffer.AddText(text.c_str(), newline);
        return;
    }
    // Each unit is cut down to one byte, so a narrow buffer may be given only ASCII through here;
    // the UTF-8 check further down calls AddText directly.
    std::string narrow;
    for (const char16_t c : text)
        narrow.push_back(static_cast<char>(c));
    buffer.AddText(narrow.c_str(), newline);
}

std::u16string Repeat(const std::u16string& piece, int times)
{
    std::u16string text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

TEST(WTextLineBuffer, DropsItsOldestLinesWhenFull)
{
    struct Case
    {
        bool unicode;
        int size;
        std::u16string kept;
    };
    // The last byte stays unused and two bytes end the text: 29 bytes of text in 32.
    const std::vector<Case> cases = {
        {false, 32, u"line6\nline7\nline8\nline9\n"},
        {true, 64, u"line5\nline6\nline7\nline8\nline9\n"},
    };
    for (const Case& c : cases)
    {
        WTextLineBuffer buffer(c.unicode);
        buffer.SetBufferSize(c.size);
        for (int i = 1; i <= 9; ++i)
            Add(buffer, u"line" + std::u16string(1, static_cast<char16_t>(u'0' + i)), true);
        EXPECT_EQ(WholeText(buffer), c.kept) << (c.unicode ? "wide" : "narrow");
    }
}

TEST(WTextLineBuffer, ATextLargerThanTheBufferIsCutToWhatFits)
{
    // These used to loop for ever: no line feed was left to drop.
    struct Case
    {
        const char* name;
        bool unicode;
        std::u16string before;
        std::u16string text;
        bool newline;
        std::u16string kept;
    };
    const std::u16string cyrillic = u"\u0436"; // two bytes in UTF-8
    const std::u16string emoji = u"\U0001F600"; // a surrogate pair
    // The line feed counts towards the 29 bytes, leaving 28 narrow characters. In the wide form 29
    // bytes hold 14 units, 13 beside the line feed, and so six whole surrogate pairs of two units.
    // The 28 'y' and their line feed fill the buffer exactly, so the unfinished "abc" has to go
    // completely.
    const std::vector<Case> cases = {
        {"narrow, with its line feed", false, u"", std::u16string(100, u'x'), true, std::u16string(28, u'x') + u"\n"},
        {"narrow, without", false, u"", std::u16string(100, u'x'), false, std::u16string(29, u'x')},
        {"wide", true, u"", std::u16string(100, u'x'), true, std::u16string(13, u'x') + u"\n"},
        {"an old line without a line feed goes", false, u"abc", std::u16string(28, u'y'), true,
         std::u16string(28, u'y') + u"\n"},
        {"wide, never half a surrogate pair", true, u"", Repeat(emoji, 10), true, Repeat(emoji, 6) + u"\n"},
    };
    for (const Case& c : cases)
    {
        WTextLineBuffer buffer(c.unicode);
        buffer.SetBufferSize(32);
        if (!c.before.empty())
            Add(buffer, c.before, false);
        Add(buffer, c.text, c.newline);
        EXPECT_EQ(WholeText(buffer), c.kept) << c.name;
    }

    // Narrow text is cut between UTF-8 sequences: 14 two-byte characters in 29 bytes.
    WTextLineBuffer narrow(false);
    narrow.SetBufferSize(32);
    std::string utf8;
    for (int i = 0; i < 20; ++i)
        utf8 += "\xD0\xB6";
    narrow.AddText(utf8.c_str(), false);
    EXPECT_EQ(std::string(static_cast<const char*>(narrow.GetText())), utf8.substr(0, 28));
    // Cutting a text is reported in the log, unlike a silent loss.
    EXPECT_NE(ReadLog().find("cut"), std::string::npos);
}

TEST(WTextLineBuffer, WindowShowsTheLastOrTheFirstLines)
{
    struct Case
    {
        const char* name;
        int maxLines;
        int scrollBack;
        bool topAnchored;
        std::u16string window;
    };
    // Scrolling back moves the end of the window up by that many lines. With 3 of the 4 lines
    // skipped just "l1" is left, so the window is shorter than its limit of 2. A limit of -1 means
    // no limit.
    const std::vector<Case> cases = {
        {"the last two", 2, 0, false, u"l3\nl4\n"},
        {"one line scrolled back", 2, 1, false, u"l2\nl3\n"},
        {"scrolled back to the first line", 2, 3, false, u"l1\n"},
        {"the first two", 2, 0, true, u"l1\nl2\n"},
        {"every line", -1, 0, false, u"l1\nl2\nl3\nl4\n"},
    };
    for (const Case& c : cases)
    {
        WTextLineBuffer buffer(true);
        buffer.SetMaxVisibleLines(c.maxLines);
        buffer.SetScrollBackLines(c.scrollBack);
        buffer.SetTopAnchored(c.topAnchored);
        for (const char16_t* line : {u"l1", u"l2", u"l3", u"l4"})
            Add(buffer, line, true);
        EXPECT_EQ(WindowText(buffer), c.window) << c.name;
    }
}

TEST(WTextLineBuffer, FindLineStartCountsLineFeeds)
{
    WTextLineBuffer buffer(false);
    buffer.AddText("ab\ncd\nef\n", false);
    struct Case
    {
        int count;
        bool forward;
        std::optional<size_t> from;
        size_t expected;
    };
    // The line feeds sit at 2, 5 and 8 and the text ends at 9. Forward, the result is the byte
    // after the count-th line feed, or the end when there are too few. Backward, count line feeds
    // are skipped and the result follows the next one, or is 0 if there is none. The byte at the
    // starting offset is examined too: from 4 the line feed at 2 gives 3, but from 5 the one at 5
    // gives 6.
    const std::vector<Case> cases = {
        {0, true, std::nullopt, 0}, {1, true, std::nullopt, 3}, {2, true, 1, 6},     {5, true, std::nullopt, 9},
        {0, false, std::nullopt, 9}, {1, false, std::nullopt, 6}, {3, false, std::nullopt, 0}, {0, false, 4, 3},
        {0, false, 5, 6},
    };
    for (const Case& c : cases)
        EXPECT_EQ(buffer.FindLineStart(c.count, c.forward, c.from), c.expected)
            << c.count << (c.forward ? " forward" : " backward");
}

class WTextLineBufferDrawTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mWindow.IsReady());
        mWindow.Begin2D(kBlack);
        ASSERT_TRUE(WriteFixtureFont("fixture.FON"));
        ASSERT_TRUE(mFont.LoadFile("fixture.FON"));
    }

    NoShaderDiskCache mNoShaderCache;
    // Declared before the font so that it is still open when the font is destroyed.
    GlTestWindow mWindow{64, 48};
    RecordingFont mFont;
};

TEST_F(WTextLineBufferDrawTest, RewrapBreaksTheVisibleTextInPlace)
{
    WTextLineBuffer buffer(false);
    buffer.SetFont(&mFont);
    buffer.SetRect(0.0f, 0.0f, 51.0f, 48.0f);
    // With this on, breaks are written into the stored text as it is added, so the line count and
    // the content both change.
    buffer.SetPreAutoWrap(true);
    buffer.AddText("hello world", true);
    EXPECT_EQ(WholeText(buffer), u"hello\nworld\n");
    EXPECT_EQ(buffer.GetLineCount(), 2);

    // Breaks lengthen the text past the buffer: the oldest lines go, nothing is written past it.
    WTextLineBuffer small(true);
    small.SetFont(&mFont);
    small.SetRect(0.0f, 0.0f, 17.0f, 48.0f);
    small.SetPreAutoWrap(true);
    small.SetBufferSize(64);
    // The 29 letters and a line feed are 60 bytes and fit at first. Broken three to a line they
    // become ten lines, 29 + 10 = 39 units or 78 bytes, which is more than the 61 available.
    small.AddText(std::u16string(29, u'a').c_str(), true);
    const std::u16string text = WholeText(small);
    // The 3 are the unused last byte and the two bytes that end the text.
    EXPECT_LE(small.GetTextBytes() + 3, 64u);
    EXPECT_EQ(text.back(), u'\n');
    // Whole lines are dropped, so the text still begins at the start of a line.
    EXPECT_EQ(text.substr(0, 8), u"aaa\naaa\n");
}

TEST_F(WTextLineBufferDrawTest, DrawsOnlyItsWindow)
{
    WTextLineBuffer buffer(false);
    buffer.SetFont(&mFont);
    buffer.SetRect(0.0f, 0.0f, 64.0f, 48.0f);
    buffer.SetPreAutoWrap(true);
    // With a limit of one line the window holds just "b", while "a" stays in the buffer.
    buffer.SetMaxVisibleLines(1);
    buffer.AddText("a", true);
    buffer.AddText("b", true);
    buffer.Render();
    // The window's one line starts one font height down.
    const uint32_t shown = mWindow.ReadPixel(1, 12);
    EXPECT_TRUE(ColoursNearRgb(shown, FixtureGlyphColour('b'), 3)) << DescribeColour(shown);
    EXPECT_TRUE(ColoursNearRgb(mWindow.ReadPixel(1, 24), kBlack, 3)) << "nothing after the window";
    EXPECT_EQ(WholeText(buffer), u"a\nb\n") << "the text is whole again after the draw";

    float rect[4] = {};
    buffer.GetTextRect(rect);
    // The height follows the visible lines, not the stored ones: 12 for one and 24 once the limit
    // is lifted.
    EXPECT_EQ(rect[3], 12.0f);
    buffer.SetMaxVisibleLines(-1);
    buffer.GetTextRect(rect);
    EXPECT_EQ(rect[3], 24.0f);

    // Without pre-wrapping the font's word wrap draws the window.
    WTextLineBuffer wrapped(false);
    wrapped.SetFont(&mFont);
    wrapped.SetRect(0.0f, 0.0f, 51.0f, 48.0f);
    wrapped.AddText("hello world", true);
    // The first buffer drew through the same font, so its recorded lines have to go.
    mFont.mLines.clear();
    wrapped.Draw();
    // The line feed that ends the added text opens a third, empty line.
    ASSERT_EQ(mFont.Texts(), (std::vector<std::u16string>{u"hello", u"world", u""}));
    EXPECT_EQ(mFont.mLines[0].y, static_cast<float>(kFixtureHeight));
}
} // namespace
