/*
 * Tests the scrolling of the licence text on widgets built by hand under the ids the screen looks
 * for, which OnScreenLoaded then connects. A scrolling test calls Load() first, since the line
 * count, line height and slider range come from the text present at that call. The tests then move
 * the text by ScrollTo, slider, keys, wheel and commands, and compare the current line with the
 * slider and the view's offset.
 */
#include "source/frontend/CEndUserLAScreen.h"

#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Interface/WScrollView.h"
#include "corvalib/Interface/WSlider.h"
#include "tests/corvalib/FontTestSupport.h"
#include "tests/kit/GlTestWindow.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// The licence screen's widgets built by hand, with the fixture font (line advance 12).
class CEndUserLAScreenTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(WriteFixtureFont("fixture.FON"));
        ASSERT_TRUE(mFont.LoadFile("fixture.FON"));
        mScreen.SetRect(0.0f, 0.0f, 640.0f, 480.0f);
        mScroller = new WScrollView(&mScreen);
        mScroller->SetID(CEndUserLAScreen::kScrollerId);
        // A height of 180 is 15 lines of 12, which matches the fifteen lines the scroll limit
        // keeps in view.
        mScroller->SetRect(0.0f, 0.0f, 400.0f, 180.0f);
        mText = new WTextBox(mScroller);
        mText->SetID(CEndUserLAScreen::kTextId);
        mText->SetFont(&mFont);
        mText->SetRect(0.0f, 0.0f, 400.0f, 1000.0f);
        auto* top = new WGraphic2DGroup(&mScreen);
        top->SetID(CEndUserLAScreen::kSliderGroupId);
        auto* container = new WGraphic2DGroup(top);
        container->SetID(CEndUserLAScreen::kSliderContainerId);
        mSlider = new WSlider(container);
        mSlider->SetID(CEndUserLAScreen::kSliderId);
        mFill = new WGraphic2DGroup(container);
        mFill->SetID('sfil');
        for (const int32_t id : {'slab', 'slla', 'shla'})
        {
            auto* label = new WTextBox(container);
            label->SetID(id);
            label->SetTextA("label");
        }
    }

    void Load(int lines)
    {
        // The line feed goes between lines and not after the last, so the line count is exactly
        // the number asked for.
        std::string text;
        for (int i = 0; i < lines; ++i)
            text += (i ? "\n" : "") + std::string("line ") + std::to_string(i);
        mText->SetTextA(text.c_str());
        mScreen.OnScreenLoaded(nullptr);
    }

    NoShaderDiskCache mNoShaderCache;
    GlTestWindow mWindow{64, 32};
    RecordingFont mFont;
    CEndUserLAScreen mScreen{nullptr};
    WScrollView* mScroller = nullptr;
    WTextBox* mText = nullptr;
    WSlider* mSlider = nullptr;
    WGraphic2DGroup* mFill = nullptr;
};

TEST_F(CEndUserLAScreenTest, TextIsWrappedToTheBoxEvenWithoutAutoWrap)
{
    // Used to wrap only a box with auto-wrap on, leaving one endless line here.
    ASSERT_FALSE(mText->GetAutoWrap());
    std::string text;
    for (int i = 0; i < 200; ++i)
        text += "word ";
    mText->SetTextA(text.c_str());
    mScreen.OnScreenLoaded(nullptr);

    EXPECT_GT(mScreen.GetLineCount(), 2);
    // The source string has no line feed, so one found here was put in by the screen. The buffer
    // leaves room for the 1000 characters and the breaks.
    char wrapped[2048] = {};
    mText->GetText(wrapped, sizeof(wrapped));
    EXPECT_NE(std::string(wrapped).find('\n'), std::string::npos);
}

TEST_F(CEndUserLAScreenTest, ScrollingIsClampedToTheLastFifteenLines)
{
    Load(40);
    ASSERT_EQ(mScreen.GetLineCount(), 40);
    EXPECT_EQ(mScreen.GetLineHeight(), kFixtureLineAdvance);
    EXPECT_EQ(mSlider->GetMaximum(), 26) << "one line past the scroll clamp";
    EXPECT_FALSE(mFill->IsVisible());

    struct Case
    {
        int32_t line;
        int32_t shown;
    };
    // The last line that can stand at the top is 40 - 15 = 25, so 26 and 1000 both stop there,
    // with a view offset of -25 * 12 = -300, and -5 stops at 0.
    for (const Case c : {Case{3, 3}, Case{-5, 0}, Case{25, 25}, Case{26, 25}, Case{1000, 25}})
    {
        mScreen.ScrollTo(c.line);
        EXPECT_EQ(mScreen.GetCurrentLine(), c.shown) << c.line;
        EXPECT_EQ(mSlider->GetValue(), c.shown) << c.line;
        EXPECT_FLOAT_EQ(mScroller->GetScrollOffsetY(), -static_cast<float>(c.shown * kFixtureLineAdvance));
    }

    // Dragging the slider to its end shows the clamped line and writes it back.
    mScreen.ScrollTo(10);
    mSlider->SetClampedValue(26);
    EXPECT_EQ(mScreen.GetCurrentLine(), 25);
    EXPECT_EQ(mSlider->GetValue(), 25);
}

TEST_F(CEndUserLAScreenTest, KeysWheelAndCommandsMoveALineAtATime)
{
    Load(40);
    WInputEventData data;
    data.mCode = kNavDown;
    EXPECT_EQ(mScreen.HandleInputEvent(kInputNavigation, data), 1);
    EXPECT_EQ(mScreen.GetCurrentLine(), 1);
    mScreen.HandleCommand(CEndUserLAScreen::kCmdLineDown, nullptr);
    EXPECT_EQ(mScreen.GetCurrentLine(), 2);
    data.mCode = -3; // wheel towards the user: down three lines
    mScreen.HandleInputEvent(kInputWheel, data);
    EXPECT_EQ(mScreen.GetCurrentLine(), 5);
    mScreen.HandleCommand(CEndUserLAScreen::kCmdLineUp, nullptr);
    data.mCode = kNavUp;
    mScreen.HandleInputEvent(kInputNavigation, data);
    EXPECT_EQ(mScreen.GetCurrentLine(), 3);
}

TEST_F(CEndUserLAScreenTest, AShortTextCannotScroll)
{
    // With 10 lines in a view of 15 the same subtraction gives -5, so the limit has to stop at 0
    // and the slider has no range.
    Load(10);
    for (const int32_t line : {1, 5, -1, 20})
    {
        mScreen.ScrollTo(line);
        EXPECT_EQ(mScreen.GetCurrentLine(), 0) << line;
    }
    EXPECT_EQ(mSlider->GetMaximum(), 0);
}
} // namespace
