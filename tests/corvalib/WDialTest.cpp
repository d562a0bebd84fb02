#include "corvalib/Interface/WDial.h"

#include "corvalib/Events/WListener.h"
#include "corvalib/Graphics/WGraphic2DGroup.h"
#include "corvalib/Graphics/WSprite.h"
#include "corvalib/Io/WInput.h"
#include "platform/win32/Win32Keys.h"
#include "tests/kit/ScreenHarness.h"
#include "tests/kit/TestFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace
{
constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
constexpr float kLow = 3.3161256f;
constexpr float kHigh = 3.4906585f;
constexpr int kValueMessage = 7100;

class ValueListener : public WListener
{
public:
    void ListenToMessage(int message, void* ioParam) override
    {
        if (message == kValueMessage)
        {
            mLast = *static_cast<int32_t*>(ioParam);
            ++mCount;
        }
    }
    int32_t mLast = -1;
    int mCount = 0;
};
} // namespace

TEST(WDial, AnglesMapToValuesAroundTheDeadZone)
{
    struct Case
    {
        const char* name;
        float start;      // angle and previous angle before the call (through SetAngleQuiet and SetValue)
        int32_t startValue;
        float set;
        float angle;
        int32_t value;
    };
    const Case cases[] = {
        {"low side", 0.0f, 50, 0.5f, 0.5f, 42},
        {"low limit reads 0", 0.0f, 50, kLow, kLow, 0},
        {"dead zone from below stops at the low limit", 0.0f, 50, 3.4f, kLow, 0},
        {"high limit from above reads 100", 0.0f, 100, kHigh, kHigh, 100},
        {"dead zone from above stops at the high limit", 0.0f, 100, 3.35f, kHigh, 100},
        {"below 0 continues from 2 pi", 0.0f, 50, -0.01f, kTwoPi, 50},
        {"above 2 pi continues from 0", 0.0f, 50, 7.0f, 0.0f, 50},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WDial dial;
        dial.SetValue(c.startValue);
        dial.SetAngle(c.set);
        EXPECT_NEAR(dial.GetAngle(), c.angle, 1e-5f);
        EXPECT_EQ(dial.GetValue(), c.value);
    }
}

TEST(WDial, SetValueReadsBackEveryValueQuietly)
{
    WDial dial;
    ValueListener listener;
    dial.AddListener(&listener);
    dial.SetValueMessage(kValueMessage);
    for (int32_t value = 0; value <= 100; ++value)
    {
        dial.SetValue(value);
        EXPECT_EQ(dial.GetValue(), value);
        EXPECT_EQ(dial.ValueForAngle(dial.GetAngle()), value) << "value " << value;
    }
    EXPECT_EQ(listener.mCount, 0);
    EXPECT_NEAR(WDial().GetAngle(), 0.0f, 0.0f);
    dial.SetValue(50);
    EXPECT_EQ(dial.GetAngle(), 0.0f);
    dial.SetValue(101);
    dial.SetValue(-1);
    EXPECT_EQ(dial.GetValue(), 50);
    EXPECT_NE(ReadLog().find("value <= 100 && value >= 0"), std::string::npos);
    dial.SetFixed(true);
    dial.SetValue(10);
    EXPECT_EQ(dial.GetValue(), 50);
    dial.RemoveListener(&listener);
}

TEST(WDial, RangeSetsTheLimitsWithoutClampingTheValue)
{
    WDial dial;
    dial.SetValue(42);
    dial.SetRange(160, 999);
    EXPECT_EQ(dial.GetMinimum(), 160);
    EXPECT_EQ(dial.GetMaximum(), 999);
    EXPECT_EQ(dial.GetValue(), 42);
    EXPECT_NEAR(dial.GetLowLimit(), 160.0f * std::numbers::pi_v<float> / 180.0f, 1e-5f);
    EXPECT_NEAR(dial.GetHighLimit(), 200.0f * std::numbers::pi_v<float> / 180.0f, 1e-5f);
    // An empty arc (minimum 0: both limits at the ends) gives its end values, not a division by 0.
    dial.SetRange(0, 0);
    for (const float angle : {0.0f, 0.5f, kTwoPi})
        EXPECT_GE(dial.ValueForAngle(angle), 0);
    dial.SetValue(20);
    dial.SetValue(80);
    EXPECT_TRUE(std::isfinite(dial.GetAngle()));
}

TEST(WDial, NeedleFollowsAndBorderIsBound)
{
    WGraphic2DGroup group;
    auto* border = new WSprite(&group);
    border->SetID(WDial::kBorderId);
    WSprite needle;
    WDial dial;
    dial.SetNeedle(&needle);
    dial.BindBorder(&group);
    EXPECT_EQ(dial.GetBorderGraphic(), border);
    dial.SetAngle(0.5f);
    EXPECT_FLOAT_EQ(needle.GetRotation(), 0.5f);
    WGraphic2DGroup empty;
    dial.BindBorder(&empty);
    EXPECT_EQ(dial.GetBorderGraphic(), nullptr);
    EXPECT_NE(ReadLog().find("mBorder != NULL"), std::string::npos);
}

// The whole path: keys through the window's queue, the chain of command and the dial's frames.
class WDialWindowTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!mHarness.IsReady())
            GTEST_SKIP() << "no display";
        mDial = new WDial(mHarness.GetRoot());
        mDial->SetRect(100.0f, 100.0f, 80.0f, 80.0f);
        mDial->SetValueMessage(kValueMessage);
        mDial->AddListener(&mListener);
        mDial->SetNeedle(&mNeedle);
        WCommander::SwitchTarget(mDial);
        mHarness.RunFrames(2);
    }
    void TearDown() override
    {
        if (mDial != nullptr)
            mDial->RemoveListener(&mListener);
        WCommander::SwitchTarget(nullptr);
    }

    ScreenHarness mHarness{640, 480};
    WDial* mDial = nullptr;  // owned by the root
    WSprite mNeedle;
    ValueListener mListener;
};

TEST_F(WDialWindowTest, KeyPressTurnsByBothStepsAndPageKeysGoToTheLimits)
{
    mHarness.PressKey(win32::VK_LEFT);
    ASSERT_TRUE(mHarness.RunScript());
    mHarness.RunFrames(1);
    // The key's own step and the navigation command's.
    EXPECT_NEAR(mDial->GetAngle(), WDial::kKeyStep + WDial::kNavigationStep, 1e-6f);
    EXPECT_EQ(mDial->GetValue(), 49);
    EXPECT_EQ(mListener.mLast, 49);
    EXPECT_FLOAT_EQ(mNeedle.GetRotation(), mDial->GetAngle());

    mHarness.PressKey(win32::VK_RIGHT);
    mHarness.PressKey(win32::VK_RIGHT);
    ASSERT_TRUE(mHarness.RunScript());
    mHarness.RunFrames(1);  // the last key is read by the next frame
    // Past 0 the dial went on from 2 pi.
    EXPECT_GT(mDial->GetAngle(), kHigh);
    EXPECT_EQ(mDial->GetValue(), 50);

    mHarness.PressKey(win32::VK_NEXT);  // page down from above the high limit
    ASSERT_TRUE(mHarness.RunScript());
    mHarness.RunFrames(1);
    EXPECT_EQ(mDial->GetValue(), 100);
    mDial->SetValue(30);
    mHarness.PressKey(win32::VK_PRIOR);  // page up
    ASSERT_TRUE(mHarness.RunScript());
    mHarness.RunFrames(1);
    EXPECT_EQ(mDial->GetValue(), 0);
}

TEST_F(WDialWindowTest, GrabbingDeviceTurnsTheDialByItsStick)
{
    WInputDevice* pad = gInputHandler->GetDevice(1);
    ASSERT_NE(pad, nullptr);
    pad->mIsPad = true;
    pad->mPointerActive = true;
    pad->mButtonsHeld = kPadAccept;
    pad->mPointerX = 140;
    pad->mPointerY = 140;
    pad->mPointerDirectionX = 0.0f;
    pad->mPointerDirectionY = 1.0f;
    WInputEventData accept;
    accept.mCode = static_cast<int32_t>(kPadAccept);
    mDial->HandleInputEvent(kInputPadButton, accept);
    ASSERT_TRUE(mDial->IsGrabbed(1));

    // A quarter turn of the stick turns the dial a quarter turn.
    pad->mPointerDirectionX = -1.0f;
    pad->mPointerDirectionY = 0.0f;
    mHarness.RunFrames(1);
    EXPECT_NEAR(mDial->GetAngle(), std::numbers::pi_v<float> / 2.0f, 1e-4f);
    EXPECT_EQ(mDial->GetValue(), 26);
    // Turns below 4 degrees are ignored.
    pad->mPointerDirectionX = -std::cos(0.05f);
    pad->mPointerDirectionY = -std::sin(0.05f);
    mHarness.RunFrames(1);
    EXPECT_NEAR(mDial->GetAngle(), std::numbers::pi_v<float> / 2.0f, 1e-4f);
    // Letting go ends the grab.
    pad->mButtonsHeld = 0;
    mHarness.RunFrames(1);
    EXPECT_FALSE(mDial->IsGrabbed(1));
    pad->mIsPad = false;
    pad->mPointerActive = false;
}

TEST_F(WDialWindowTest, MousePressGrabsDeviceZeroUntilReleased)
{
    // A press grabs; the first frame without the button held lets go.
    EXPECT_TRUE(mDial->HandleMouseDown(0, 140.0f, 140.0f));
    EXPECT_TRUE(mDial->IsGrabbed(0));
    mHarness.RunFrames(1);
    EXPECT_FALSE(mDial->IsGrabbed(0));
    // A click through the window's queue reaches the dial; the mouse device has no stick, so
    // the press alone does not turn it.
    mHarness.ClickAt(140.0f, 140.0f);
    ASSERT_TRUE(mHarness.RunScript());
    mHarness.RunFrames(2);
    EXPECT_FALSE(mDial->IsGrabbed(0));
    EXPECT_EQ(mDial->GetAngle(), 0.0f);
    EXPECT_TRUE(mDial->IsTarget());
}

TEST_F(WDialWindowTest, LosingTheFocusDropsGrabs)
{
    mDial->OnMouseDown(0, 1.0f, 1.0f);
    EXPECT_TRUE(mDial->IsGrabbed(0));
    WCommander::SwitchTarget(nullptr);
    EXPECT_FALSE(mDial->IsGrabbed(0));
}

// The stick's turn is taken the short way round, also across its upward direction.
TEST_F(WDialWindowTest, StickTurnsAcrossUpwardTakeTheShortWay)
{
    struct Case
    {
        float fromDegrees; // the stick's direction, counted from up toward the left
        float toDegrees;
        float turnDegrees;
    };
    const Case cases[] = {
        {170.0f, 200.0f, 30.0f}, {200.0f, 170.0f, -30.0f}, // away from up
        {350.0f, 10.0f, 20.0f},  {10.0f, 350.0f, -20.0f},  // across up
        {0.0f, 300.0f, -60.0f},  {300.0f, 0.0f, 60.0f},
    };
    constexpr float kToRadians = std::numbers::pi_v<float> / 180.0f;
    WInputDevice* pad = gInputHandler->GetDevice(2);
    ASSERT_NE(pad, nullptr);
    auto point = [pad](float degrees) {
        pad->mPointerDirectionX = -std::sin(degrees * kToRadians);
        pad->mPointerDirectionY = std::cos(degrees * kToRadians);
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.fromDegrees << " to " << c.toDegrees);
        mDial->SetValue(30);
        const float start = mDial->GetAngle();
        pad->mIsPad = true;
        pad->mPointerActive = true;
        pad->mButtonsHeld = kPadAccept;
        pad->mPointerX = 140;
        pad->mPointerY = 140;
        point(c.fromDegrees);
        WInputEventData accept;
        accept.mCode = static_cast<int32_t>(kPadAccept);
        mDial->HandleInputEvent(kInputPadButton, accept);
        ASSERT_TRUE(mDial->IsGrabbed(2));
        point(c.toDegrees);
        mHarness.RunFrames(1);
        EXPECT_NEAR(mDial->GetAngle(), start + c.turnDegrees * kToRadians, 1e-3f);
        pad->mButtonsHeld = 0;
        mHarness.RunFrames(1);
        EXPECT_FALSE(mDial->IsGrabbed(2));
    }
    pad->mIsPad = false;
    pad->mPointerActive = false;
    pad->mPointerDirectionX = 0.0f;
    pad->mPointerDirectionY = 0.0f;
}

#include "tests/kit/ScopedGlobals.h"

// While a dial has the focus the stick's sideways travel turns it instead of moving the focus;
// a dial destroyed with the focus (its screen closed) gives the stick its sideways events back.
TEST(WDialFocus, DestroyedWhileFocusedGivesTheStickItsSidewaysEventsBack)
{
    WInput input;
    ScopedGlobal<WInput*> handler(gInputHandler);
    gInputHandler = &input;
    input.InitDirectInput();
    // The switches are the input module's own; whatever happens here, they end as they start.
    struct SwitchesBack
    {
        ~SwitchesBack()
        {
            WInput::SetDirectionRepeat(true, true);
            WInput::SetAxisOptions(true, true);
        }
    } switchesBack;
    WInputDevice* stick = input.GetDevice(0);
    ASSERT_NE(stick, nullptr);
    // Pushes the stick left for one poll and lets it go for the next; true when a press of left
    // was posted.
    auto pushLeft = [&] {
        stick->mLeftStickX = -1.0f;
        input.Poll();
        bool left = false;
        WInputEvent event;
        while (input.PopEvent(&event))
            left = left || (event.mType == kInputPadButton && event.mData.mCode == static_cast<int32_t>(kPadLeft));
        stick->mLeftStickX = 0.0f;
        input.Poll();
        while (input.PopEvent(&event))
        {
        }
        return left;
    };
    EXPECT_TRUE(pushLeft());

    auto* dial = new WDial();
    WCommander::SwitchTarget(dial);
    EXPECT_FALSE(pushLeft()) << "the focused dial takes the stick's sideways travel";
    delete dial;
    EXPECT_EQ(gTargetCommander, nullptr);
    EXPECT_TRUE(pushLeft());

    WCommander::SwitchTarget(nullptr);
    input.ShutdownDevices();
}
