/*
 * Checks the splash screen in two ways: the brightness and colour formulas on their own, and a
 * real screen run under a front end. For the run, SetUp writes a sprite file, links the
 * application, front end and screen manager, and makes the splash the current screen. The tests
 * then step it by calling Update with gDeltaTime held at 0.1 s, or send it a cancel, and look at
 * which screen is current afterwards.
 */
#include "source/frontend/CLegalScreen.h"

#include "corvalib/Graphics/WSprite.h"
#include "corvalib/Interface/WScreenManager.h"
#include "corvalib/Utils/WDeltaTime.h"
#include "source/frontend/CFrontEnd.h"
#include "source/frontend/CLoginScreen.h"
#include "tests/kit/ScopedFrontEndState.h"
#include "tests/kit/ScreenHarness.h"
#include "tools/writers/SpaWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
TEST(CLegalScreenTest, BrightnessFadesInOverTheFirstAndOutOverTheLastHalfSecond)
{
    struct Case
    {
        float timeLeft;
        float brightness;
    };
    // The argument is the time left of a 4 s frame, so brightness rises from 4.0 to 3.5 and falls
    // from 0.5 to 0. For 3.75 it is (4.0 - 3.75) / 0.5 = 0.5; times outside 0 to 4 give 0.
    const Case cases[] = {
        {4.5f, 0.0f},  {4.0f, 0.0f},  {3.75f, 0.5f}, {3.5f, 1.0f}, {2.0f, 1.0f},
        {0.5f, 1.0f},  {0.25f, 0.5f}, {0.0f, 0.0f},  {-0.1f, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(CLegalScreen::Brightness(c.timeLeft), c.brightness) << c.timeLeft;
    EXPECT_EQ(CLegalScreen::GreyColour(0.0f), 0x000000FFu);
    // 0.5 * 255 is 127.5, cut to 127 (0x7F) in red, green and blue.
    EXPECT_EQ(CLegalScreen::GreyColour(0.5f), 0x7F7F7FFFu) << "truncated, alpha 255";
    EXPECT_EQ(CLegalScreen::GreyColour(1.0f), 0xFFFFFFFFu);
}

// The splash under a front end, with a two-frame sprite; frames are stepped by hand with the
// test clock (gDeltaTime).
class CLegalScreenFlowTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!mHarness.IsReady())
            GTEST_SKIP() << "no display";
        SpaWriter spa;
        for (int frame = 0; frame < 2; ++frame)
            spa.AddSingleImageFrame(2, 8, 4, std::vector<uint8_t>(8 * 4 * 4, 0xFF));
        ASSERT_TRUE(spa.Save("splash.spa"));

        mFrontEnd = std::make_unique<CFrontEnd>(&mScreens);
        mFrontEnd->SetSuperCommander(&mApp);
        mScreens.SetSuperCommander(mFrontEnd.get());
        mScreens.CreateBaseGroup();

        mScreen = new CLegalScreen(nullptr);
        mScreen->SetRect(0.0f, 0.0f, 640.0f, 480.0f);
        mSprite = new WSprite(mScreen);
        mSprite->LoadImage("splash.spa");
        mSprite->SizeToFrame();
        mSprite->SetID(CLegalScreen::kSpriteId);
        mScreen->OnScreenLoaded(nullptr);
        mFrontEnd->ChangeScreen(kScreenLegal, mScreen);
        gDeltaTime = 0.1f;
    }
    void TearDown() override
    {
        // TearDown also runs after a skipped SetUp, which leaves mFrontEnd null.
        if (mFrontEnd)
            mFrontEnd->Stop(false);
    }

    uint32_t SpriteColour() const
    {
        uint32_t colour = 0;
        mSprite->GetColor(&colour);
        return colour;
    }

    ScopedFrontEndState mFrontEndState; // as a program that just started has it
    ScopedGlobal<float> mDelta{gDeltaTime};
    ScreenHarness mHarness;
    WCommander mApp;
    WScreenManager mScreens;
    // Declared after mScreens so that it is destroyed first: it was built with a pointer to that
    // manager.
    std::unique_ptr<CFrontEnd> mFrontEnd;
    CLegalScreen* mScreen = nullptr;
    WSprite* mSprite = nullptr;
};

TEST_F(CLegalScreenFlowTest, EachFrameShowsFourSecondsThenTheLoginScreenFollows)
{
    ASSERT_EQ(mSprite->GetFrameCount(), 2);
    EXPECT_EQ(SpriteColour(), CLegalScreen::kOpaqueBlack) << "black once loaded";
    float x = 0.0f;
    float y = 0.0f;
    mSprite->GetPosition(&x, &y);
    EXPECT_FLOAT_EQ(x, (640.0f - 8.0f) / 2.0f);
    EXPECT_FLOAT_EQ(y, (480.0f - 4.0f) / 2.0f);

    std::vector<uint32_t> colours;
    int updates = 0;
    // The limit of 200 stops the loop if the splash never gives way; 82 updates are expected.
    while (mScreens.GetCurrentScreen() == mScreen && updates < 200)
    {
        mScreen->Update();
        ++updates;
        // The last update has already replaced the splash, so this read relies on the front end
        // keeping the retired screen and its sprite alive.
        colours.push_back(SpriteColour());
        if (updates == 41)
        {
            EXPECT_EQ(mSprite->GetFrame(), 1) << "the second frame after four seconds";
        }
    }
    // 4.0 s of 0.1 s steps ends a frame on the 41st step (the timer must go below 0).
    EXPECT_EQ(updates, 82);
    // The test clock's steps add up with float rounding: a level may be one less.
    const auto level = [&](size_t index) { return static_cast<int>(colours[index] >> 24); };
    // Index 1 is the second update: 0.2 s into the fade gives 0.2 / 0.5 = 0.4, and 0.4 * 255 =
    // 102. Index 38 has 0.1 s left, so 0.2 * 255 = 51.
    EXPECT_NEAR(level(1), 102, 1) << "fading in (0.4)";
    EXPECT_EQ(colours[1] & 0xFFu, 0xFFu) << "opaque";
    EXPECT_EQ(colours[20], 0xFFFFFFFFu) << "full in the middle";
    EXPECT_NEAR(level(38), 51, 1) << "fading out (0.2)";
    EXPECT_EQ(colours[40], CLegalScreen::kOpaqueBlack) << "the next frame starts black";
    EXPECT_NEAR(level(41), 51, 1) << "and fades in again (0.2)";
    EXPECT_NE(dynamic_cast<CLoginScreen*>(mScreens.GetCurrentScreen()), nullptr);
    EXPECT_EQ(gFrontEndState, 2);
    EXPECT_EQ(mFrontEnd->GetRetiredScreenCount(), 1) << "the splash outlives its own update";
}

TEST_F(CLegalScreenFlowTest, CancelEndsTheSplashThroughTheFrontEnd)
{
    WInputEventData data;
    data.mCode = kNavCancel;
    // No Update has run, so the change of screen comes from the cancel and not from the timer.
    mScreens.HandleInputEvent(kInputNavigation, data);
    EXPECT_NE(dynamic_cast<CLoginScreen*>(mScreens.GetCurrentScreen()), nullptr);
}
} // namespace
