/*
 * Checks a bar that shows its value by uncovering part of a sprite. The first test sets a fill's
 * value directly and compares covered length, clip rectangle and sprite position for the eight
 * combinations of the three fill flags, so no time step is involved. The second lets Update move
 * the value and covers a maximum of zero and fill indexes out of range. The third writes an image
 * and a layout to disk, loads them as panes and follows the layout's fields into the bar.
 */
#include "corvalib/Interface/WFillSpriteBar.h"

#include "corvalib/Graphics/WSprite.h"
#include "corvalib/Interface/WMenuScreen.h"
#include "corvalib/Io/WFile.h"
#include "corvalib/Io/WSlkLoad.h"
#include "corvalib/Utils/WDeltaTime.h"
#include "tests/kit/GlTestWindow.h"
#include "tests/kit/ScopedGlobals.h"
#include "tests/kit/TestFiles.h"
#include "tools/writers/LayoutWriter.h"
#include "tools/writers/SpaWriter.h"

#include <gtest/gtest.h>

#include <filesystem>

TEST(WFillSpriteBar, TrackScissorAndSpriteBounds)
{
    // A 220 x 40 bar with margins 10 / 5 (track 200 long, 30 high), maximum 100, start margin 4.
    // Value 50 of 100 on a 196-pixel track (200 less the start margin) uncovers 98 pixels, seen
    // through 98 + the start margin; upright, 13 of the 26 pixels (30 less the start margin).
    struct Case
    {
        const char* name;
        int32_t flags;
        int covered;
        // Left, top, width and height, with y growing downward. Left to right, the clip starts at
        // 10 and is 98 + 4 = 102 wide; reversed, it ends at the track's right edge, so its left is
        // 210 - 102 = 108.
        float scissor[4];
        // Left and top of the sprite. Without kFillMoving it stays at the track's corner and only
        // the clip changes. With it the sprite's leading edge follows the fill: the right edge is
        // at 10 + 102 = 112, so a sprite 50 wide starts at 62. Dropping from the top, the bottom
        // edge is at 5 + 17 = 22, so a sprite 30 high starts at -8.
        float sprite[2];
    };
    constexpr int32_t kUp = WFillSpriteBar::kFillVertical;
    constexpr int32_t kMoving = WFillSpriteBar::kFillMoving;
    constexpr int32_t kReversed = WFillSpriteBar::kFillReversed;
    const Case cases[] = {
        {"left to right", 0, 98, {10, 5, 102, 30}, {10, 5}},
        {"right to left", kReversed, 98, {108, 5, 102, 30}, {10, 5}},
        {"moving: slides in from the left", kMoving, 98, {10, 5, 102, 30}, {62, 5}},
        {"moving reversed", kMoving | kReversed, 98, {108, 5, 102, 30}, {108, 5}},
        // Upright fills grow from the bottom, reversed ones from the top.
        {"bottom to top", kUp, 13, {10, 18, 200, 17}, {10, 5}},
        {"top to bottom", kUp | kReversed, 13, {10, 5, 200, 17}, {10, 5}},
        {"moving: rises from the bottom", kUp | kMoving, 13, {10, 18, 200, 17}, {10, 18}},
        {"moving: drops from the top", kUp | kMoving | kReversed, 13, {10, 5, 200, 17}, {10, -8}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WFillSpriteBar bar;
        bar.SetRect(0.0f, 0.0f, 220.0f, 40.0f);
        bar.SetMaximum(100.0f, 100.0f);
        bar.SetMargins(10, 5);
        WFillSpriteBar::SpriteFill fill;
        fill.mFlags = c.flags;
        fill.mStartMargin = 4;
        fill.mValue = 50.0f;
        auto* sprite = new WSprite();
        sprite->SetSize(50.0f, 30.0f);
        fill.mSprite = sprite;
        bar.AddFill(fill);
        const WFillSpriteBar::SpriteFill& added = *bar.GetFill(0);
        EXPECT_EQ(bar.CoveredLength(added), c.covered);
        float scissor[4];
        bar.ScissorBounds(added, scissor);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(scissor[i], c.scissor[i]) << i;
        float rect[4];
        bar.SpriteBounds(added, rect);
        EXPECT_EQ(rect[0], c.sprite[0]);
        EXPECT_EQ(rect[1], c.sprite[1]);
    }
}

TEST(WFillSpriteBar, GlidesAndNeverDividesByZero)
{
    WFillSpriteBar bar;
    bar.SetRect(0.0f, 0.0f, 110.0f, 20.0f);
    bar.SetMargins(5, 0);
    // An upright fill measures its value against the second number, so the zero here is the
    // divisor the test is about.
    bar.SetMaximum(100.0f, 0.0f);
    WFillSpriteBar::SpriteFill across;
    across.mSprite = new WSprite();
    bar.AddFill(across);
    WFillSpriteBar::SpriteFill upright;
    upright.mFlags = WFillSpriteBar::kFillVertical;  // maximum y is 0
    upright.mSprite = new WSprite();
    bar.AddFill(upright);
    ScopedGlobal<float> deltaTime(gDeltaTime);
    gDeltaTime = 0.1f;
    bar.Update();
    // 1 pixel a unit, gain 3: 100 x 3 x 0.1 = 30 units in the first step.
    EXPECT_NEAR(bar.GetFill(0)->mValue, 30.0f, 1e-3f);
    EXPECT_EQ(bar.GetFill(1)->mValue, 100.0f);  // no range: snaps
    EXPECT_EQ(bar.CoveredLength(*bar.GetFill(1)), 0);
    for (int i = 0; i < 100; ++i)
        bar.Update();
    // Exact equality: the glide has to land on its end value, not just come near it.
    EXPECT_EQ(bar.GetFill(0)->mValue, 100.0f);
    // The two fills have indexes 0 and 1. One past the end and a negative index both give null,
    // and a line goes to the log.
    EXPECT_EQ(bar.GetFill(2), nullptr);
    EXPECT_EQ(bar.GetFill(-1), nullptr);
    EXPECT_NE(ReadLog().find("Invalid Fill Index."), std::string::npos);
}

TEST(WFillSpriteBar, BuiltFromALayout)
{
    GlTestWindow window(64, 64);
    ASSERT_TRUE(window.IsReady());
    ClearPaneFactories();
    RegisterStandardPaneFactories();
    SpaWriter image;
    image.AddSingleImageFrame(2, 40, 10, std::vector<uint8_t>(40 * 10 * 4, 255));
    ASSERT_TRUE(image.Save("fill.spa"));
    LayoutPane pane;
    pane.mType = static_cast<uint32_t>(WFourCC("WSFB"));
    pane.mId = WFourCC("FILL");
    pane.mWidth = 60;
    pane.mHeight = 20;
    pane.mTextOffsetX = 100;  // maximum x
    pane.mTextOffsetY = 50;   // maximum y
    pane.mScalePercent = 3;   // margin x
    pane.mWord124 = 2;        // margin y
    pane.mColours = {0x11111111, 0x22222222, 0, 0, 0};
    // "Other" names the same existing file as the first entry, so it is dropped for its name and
    // not for a missing image. The two "Bar" entries make the two fills expected below.
    pane.mEntries = {{"Bar", "fill"}, {"Other", "fill"}, {"Bar", ""}};
    LayoutWriter writer;
    writer.AddPane(pane);
    std::filesystem::create_directories("gui");
    ASSERT_TRUE(writer.Save("gui/fill.slb"));

    WGraphic2D* group = WMenuScreen::LoadPanes("gui/fill", nullptr, nullptr);
    ASSERT_NE(group, nullptr);
    auto* bar = dynamic_cast<WFillSpriteBar*>(group->FindChildByID(WFourCC("FILL")));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetMaximumX(), 100.0f);
    EXPECT_EQ(bar->GetMaximumY(), 50.0f);
    EXPECT_EQ(bar->GetMarginX(), 3);
    EXPECT_EQ(bar->GetMarginY(), 2);
    ASSERT_EQ(bar->GetFillCount(), 2);  // "Other" is skipped; a "Bar" without file keeps an empty sprite
    uint32_t colour = 0;
    bar->GetFill(0)->mSprite->GetColor(&colour);
    EXPECT_EQ(colour, 0x11111111u);
    // The sprite takes the image's width of 40, not the pane's 60.
    EXPECT_EQ(bar->GetFill(0)->mSprite->GetWidthf(), 40.0f);
    EXPECT_EQ(bar->GetFill(1)->mSprite->GetImage(), nullptr);
    EXPECT_NE(ReadLog().find("Spirte Resource Not Provided For Fill Bar."), std::string::npos);
    bar->OnPanesBuilt(nullptr);
    EXPECT_TRUE(bar->GetClipping());
    window.Begin2D(0x000000FF);
    // No pixel is read back; the drawing only has to run through.
    group->Render();
    // The bar was found inside this group, so the pointer must not be used from here on.
    delete group;
    ClearPaneFactories();
}
