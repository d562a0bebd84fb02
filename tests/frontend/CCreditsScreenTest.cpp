/*
 * Checks how the credits pane turns text into heading and normal lines, scrolls them and draws the
 * part in view. The parsing cases need no window: they give AppendCredits a string and compare
 * GetLines() with a table. The fixture tests hang a pane in a container and give it a recording
 * font, so scrolling is read back from the container's y and drawing from the recorded strings.
 */
#include "source/frontend/CCreditsScreen.h"

#include "corvalib/Graphics/WGraphic2DGroup.h"
#include "corvalib/Utils/WDeltaTime.h"
#include "tests/corvalib/FontTestSupport.h"
#include "tests/kit/GlTestWindow.h"
#include "tests/kit/ScopedGlobals.h"
#include "tests/kit/TestFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using Kind = CCreditsScreen::LineKind;

struct Expected
{
    std::u16string text;
    Kind kind;
};

void ExpectLines(const CCreditsScreen& pane, const std::vector<Expected>& expected)
{
    // An ASSERT leaves just this helper, which is enough: with unequal sizes the loop could index
    // past the end of GetLines().
    ASSERT_EQ(pane.GetLines().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ(pane.GetLines()[i].mText, expected[i].text) << i;
        EXPECT_EQ(pane.GetLines()[i].mKind, expected[i].kind) << i;
    }
}

TEST(CCreditsScreenLinesTest, LinesFollowTheCreditsFileRules)
{
    struct Case
    {
        const char* name;
        std::string text;
        std::vector<Expected> lines;
    };
    // A leading tab makes a normal line, and a line without one is a heading. The UTF-16 case
    // passes length 6 for five characters, so the literal's closing zero byte is part of the text
    // and the line must still come out as A.
    const std::vector<Case> cases = {
        {"heading and normal line", "Design\n\tAda  \t\r\n", {{u"Design", Kind::kHeading}, {u"Ada", Kind::kNormal}}},
        {"comment skipped", "; note\nArt\n", {{u"Art", Kind::kHeading}}},
        {"tab alone is a spacer", "A\n\t\nB\n", {{u"A", Kind::kHeading}, {u"", Kind::kNormal}, {u"B", Kind::kHeading}}},
        {"empty line ends the file", "A\n\nB\n", {{u"A", Kind::kHeading}}},
        {"CRLF empty line ends too", "A\r\n\r\nB\r\n", {{u"A", Kind::kHeading}}},
        {"tilde ends the file", "A\n~\nB\n", {{u"A", Kind::kHeading}}},
        {"UTF-8 mark line skipped whole", "\xEF\xBB\xBFTitle\nA\n", {{u"A", Kind::kHeading}}},
        {"UTF-16 mark line skipped whole", std::string("\xFF\xFEx\nA", 6), {{u"A", Kind::kHeading}}},
        {"no final line feed", "A", {{u"A", Kind::kHeading}}},
        {"nothing", "", {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CCreditsScreen pane(nullptr);
        pane.AppendCredits(c.text);
        ExpectLines(pane, c.lines);
    }
}

// The pane in a 300-high container, drawn with the fixture font (line advance 12) in a 64 x 120
// window.
class CCreditsScreenTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mWindow.IsReady());
        mWindow.Begin2D(0x000000FF);
        ASSERT_TRUE(WriteFixtureFont("fixture.FON"));
        ASSERT_TRUE(mFont.LoadFile("fixture.FON"));
        mContainer.SetRect(0.0f, 0.0f, 400.0f, 300.0f);
        mPane = new CCreditsScreen(&mContainer);
        mPane->SetFont(&mFont);
        mPane->SetAltFont(&mFont);
        mPane->SetRect(0.0f, 0.0f, 400.0f, 2000.0f);
    }
    ScopedGlobal<float> mDelta{gDeltaTime};
    NoShaderDiskCache mNoShaderCache;
    GlTestWindow mWindow{64, 120};
    RecordingFont mFont;
    WGraphic2DGroup mContainer;
    CCreditsScreen* mPane = nullptr; // owned by the container
};

TEST_F(CCreditsScreenTest, TheFilesJoinInOrderAndTheTextStartsNearTheBottom)
{
    // The files are written in another order than they are joined in: credits.text is written
    // last, yet its line stands between the two from general.
    ASSERT_TRUE(WriteWholeFile("general/credits.text", std::string_view("Main\n")));
    ASSERT_TRUE(WriteWholeFile("general/credits_initial.text", std::string_view("Initial\n")));
    ASSERT_TRUE(WriteWholeFile("credits.text", std::string_view("\tLocal\n")));
    mPane->LoadCredits(&mContainer);
    ExpectLines(*mPane, {{u"Main", Kind::kHeading}, {u"Local", Kind::kNormal}, {u"Initial", Kind::kHeading}});
    EXPECT_FLOAT_EQ(mPane->GetScrollOffset(), 250.0f);
    EXPECT_FLOAT_EQ(mContainer.GetYf(), 250.0f);
}

TEST_F(CCreditsScreenTest, ScrollingRestartsFromTheBottomOnceEverythingHasPassed)
{
    gDeltaTime = 0.5f;
    // Half a second moves the text by 15, so -80 becomes -95. The wrap to the container's height
    // of 300 waits until the offset has gone below minus the content height.
    mPane->SetScrollOffset(-80.0f);
    mPane->Update();
    EXPECT_FLOAT_EQ(mPane->GetScrollOffset(), -95.0f);
    EXPECT_FLOAT_EQ(mContainer.GetYf(), -95.0f);
    mPane->Update(); // -110: past the content height (100 before any draw)
    EXPECT_FLOAT_EQ(mPane->GetScrollOffset(), 300.0f);

    WInputEventData data;
    // Code 1 adds 100 to the offset and code 0 takes 100 off, so zero is a direction here and not
    // the absence of movement.
    data.mCode = 1;
    mPane->HandleInputEvent(kInputWheel, data);
    EXPECT_FLOAT_EQ(mPane->GetScrollOffset(), 400.0f);
    data.mCode = 0;
    mPane->HandleInputEvent(kInputWheel, data);
    EXPECT_FLOAT_EQ(mPane->GetScrollOffset(), 300.0f);
}

TEST_F(CCreditsScreenTest, OnlyLinesInViewAreDrawnAndCounted)
{
    std::string text;
    for (int i = 0; i < 30; ++i)
        text += "\tline " + std::to_string(i) + "\n";
    mPane->AppendCredits(text);

    // Viewport height 120: lines at y = 20, 32, ... 116 are in view at offset 0.
    mPane->SetScrollOffset(0.0f);
    mPane->Draw();
    EXPECT_EQ(mPane->GetDrawnLineCount(), 9);
    EXPECT_EQ(mPane->GetContentHeight(), 20 + 9 * 12);

    // Scrolled up by 40: the first line is above the top, three more come into view.
    mFont.mLines.clear();
    mPane->SetScrollOffset(-40.0f);
    mPane->Draw();
    EXPECT_EQ(mPane->GetDrawnLineCount(), 11);
    EXPECT_EQ(mPane->GetContentHeight(), 20 + 12 * 12);
    std::vector<std::u16string> drawn;
    for (const std::u16string& line : mFont.Texts())
        if (!line.empty())
            drawn.push_back(line);
    ASSERT_EQ(drawn.size(), 11u);
    EXPECT_EQ(drawn.front(), u"line 1");
    EXPECT_EQ(drawn.back(), u"line 11");
}
} // namespace
