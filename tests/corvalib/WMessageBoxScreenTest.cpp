#include "corvalib/Interface/WMessageBoxScreen.h"

#include "corvalib/Interface/WMessageBox.h"
#include "tests/corvalib/MessageTestSupport.h"
#include "tests/kit/TestFiles.h"

#include <string>
#include <vector>

namespace
{
constexpr int32_t kTimeUp = 55;

class WMessageBoxScreenTest : public MessageTestBase
{
protected:
    void SetUp() override
    {
        MessageTestBase::SetUp();
        mBox.SetScreenManager(&mManager);
    }
    void TearDown() override
    {
        while (mBox.GetQueueCount() > 0)
            mBox.RemoveMessage(0);
        MessageTestBase::TearDown();
    }

    // Shows a countdown message modally and records each body text seen, once, in order.
    int32_t RunCountdown(float seconds, const char* countdownText, std::vector<std::string>* outBodies)
    {
        int32_t result = -1;
        mHarness.Do([&, seconds, countdownText] {
            MessageInfo info;
            WMessageBox::FillMessageInfo("Wait", "body", &info, seconds, 0, 1);
            info.mButtons[kMessageBoxCountdownPair] = {countdownText, kTimeUp};
            result = mBox.ShowModalNow(&info);
        });
        mHarness.Do([&] { RecordWhileShown(outBodies); });
        EXPECT_TRUE(mHarness.RunScript(400));
        return result;
    }
    // Re-queues itself every frame while a message screen is shown (at most 600 frames, so a
    // countdown that never ends fails instead of hanging).
    void RecordWhileShown(std::vector<std::string>* outBodies)
    {
        if (dynamic_cast<WMessageBoxScreen*>(mManager.GetCurrentScreen()) == nullptr)
            return;
        if (++mRecordedFrames > 600)
        {
            ADD_FAILURE() << "the countdown did not end";
            mManager.HandleCommand(901, nullptr);
            return;
        }
        const std::string body = CurrentText(kMessageBodyId);
        if (outBodies->empty() || outBodies->back() != body)
            outBodies->push_back(body);
        mHarness.Do([this, outBodies] { RecordWhileShown(outBodies); });
    }

    WMessageBox mBox;
    int mRecordedFrames = 0;
};
} // namespace

TEST_F(WMessageBoxScreenTest, ACountdownShowsTheSecondsLeftAndReportsItsCommand)
{
    std::vector<std::string> bodies;
    EXPECT_EQ(RunCountdown(3.0f, "Closing in %d", &bodies), kTimeUp);
    // The first frame draws the body as given; the countdown rewrites it from its first update.
    EXPECT_EQ(bodies, (std::vector<std::string>{"body", "Closing in 3", "Closing in 2", "Closing in 1"}));
    EXPECT_EQ(mBox.GetQueueCount(), 0);
}

TEST_F(WMessageBoxScreenTest, ACountdownWithoutAUsableTextKeepsTheBody)
{
    struct Case
    {
        const char* name;
        const char* text;
        bool logged;
    };
    const Case cases[] = {
        {"no text", nullptr, false},
        // A string conversion would read an argument that is not there.
        {"a text with a string placeholder", "%s left %d", true},
        {"a text with two numbers", "%d of %d", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<std::string> bodies;
        EXPECT_EQ(RunCountdown(0.2f, c.text, &bodies), kTimeUp);
        EXPECT_EQ(bodies, std::vector<std::string>{"body"});
        EXPECT_EQ(ReadLog().find("countdown text refused") != std::string::npos, c.logged);
    }
}
