// The chat box against the test realm's chat server over loopback, frame by frame: the box makes
// its client, logs in, says so once, sends what is typed and files what another nation says.
#include "source/gameiface/CChatBox.h"

#include "corvalib/Graphics/WGraphic2DGroup.h"
#include "corvalib/Graphics/WTextLineBuffer.h"
#include "corvalib/Interface/WEditText.h"
#include "corvalib/Net/WNetNode.h"
#include "corvalib/Utils/WDeltaTime.h"
#include "source/game/CGameSettings.h"
#include "source/sharedNetwork/CChatClient.h"
#include "source/sharedNetwork/NationInfo.h"
#include "source/sharedNetwork/UserInfo.h"
#include "tests/kit/NetPump.h"
#include "tests/kit/RealmLogIn.h"
#include "tests/kit/ScopedGlobals.h"
#include "tests/kit/TestRealm.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{
constexpr float kFrame = 1.0f / 60.0f;

// Nothing moves unless mPump runs: a test pushes the update of each client onto mSteps and then
// pumps until a condition holds.
class ChatBoxRealmTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        WNetStartUp();
        mRealm = std::make_unique<TestRealm>(TestRealmPorts{}, [](const std::string&) {});
        ASSERT_TRUE(mRealm->IsListening());
        // The ports are read back from the realm once it listens, and the overrides must be in
        // place before the login below opens its connection.
        CNetIOClient::SetPortOverrideForTest(NetClientKind::Login, mRealm->GetPorts().mLogin);
        CNetIOClient::SetPortOverrideForTest(NetClientKind::Chat, mRealm->GetPorts().mChat);
        mSettings.SetDefaults();
        std::snprintf(mSettings.mChatServerIP, sizeof(mSettings.mChatServerIP), "127.0.0.1");
        gGameSettings = &mSettings;
        gFrameDeltaSeconds = kFrame;
        MakeDemoAccountCurrent(mUser, mNations);
        PumpRealmThenSteps(mPump, *mRealm, mSteps);
        ASSERT_TRUE(LogInDemoAccount(mPump, mSteps, mUser, kFrame));
    }
    void TearDown() override
    {
        // The steps go first because they refer to mOther and to locals of the test that has
        // ended. The second client goes before the server, and the network is shut down last.
        mSteps.clear();
        mOther.reset();
        mRealm.reset();
        CNetIOClient::SetPortOverrideForTest(NetClientKind::Login, 0);
        CNetIOClient::SetPortOverrideForTest(NetClientKind::Chat, 0);
        WNetShutDown();
    }
    // Lines holding the text (without a language loaded, texts show their keys).
    int Count(const CChatBox& box, std::u16string_view text) const
    {
        // Counts lines of tab 0, not occurrences: a line holding the text twice counts once.
        int found = 0;
        for (const CChatLine* line : box.GetTabLines(0))
            found += line->mText.find(text) != std::u16string::npos;
        return found;
    }

    ScopedGlobal<CGameSettings*> mSavedSettings{gGameSettings};
    ScopedGlobal<UserInfo*> mSavedUser{gUserInfo};
    ScopedGlobal<NationInfo*> mSavedNation{gpCurrNationRef};
    ScopedGlobal<float> mSavedDelta{gFrameDeltaSeconds};
    ScopedGlobal<IChatBox*> mSavedBox{gChatBox};
    std::unique_ptr<TestRealm> mRealm;
    CGameSettings mSettings;
    UserInfo mUser;
    NationInfo mNations[2];
    std::vector<std::function<void()>> mSteps;
    NetPump mPump;
    std::unique_ptr<CChatClient> mOther;
};
} // namespace

TEST_F(ChatBoxRealmTest, ConnectsOnceSendsTypedLinesAndFilesOthersLines)
{
    WGraphic2DGroup group;
    auto* input = new WEditText(&group);
    input->SetID(static_cast<int>('chtI'));
    input->GetTextBox().SetUnicode(true);
    {
        // The inner scope ends the box's life before the last check, which expects the box to have
        // cleared gChatBox by itself.
        CChatBox box;
        gChatBox = &box;
        box.Attach(&group, false);
        box.Connect();
        mSteps.push_back([&] { box.Update(); });
        ASSERT_TRUE(mPump.RunUntil([&] { return box.GetState() == CChatBox::ChatState::kLoggedIn; }));
        // Half a second of further frames, in which a repeated notice would show up and make the
        // count 2.
        mPump.RunFrames(30);
        EXPECT_EQ(Count(box, u"Chat Connected"), 1);

        input->SetTextW(u"hello");
        box.SetInputFocus(nullptr, false, true, false);
        // Taken before the next pumped frame, so the typed line is not yet in the count and its
        // arrival raises it.
        const size_t before = mRealm->GetChatServer().GetReceivedWithId(kChatLine).size();
        ASSERT_TRUE(mPump.RunUntil(
            [&] { return mRealm->GetChatServer().GetReceivedWithId(kChatLine).size() > before; }));
        EXPECT_EQ(box.GetInputText(false), u"");

        // A second nation speaks on General: the box files it in every tab.
        gpCurrNationRef = &mNations[1];
        mOther = std::make_unique<CChatClient>("127.0.0.1");
        mSteps.push_back([this] {
            // The other client's lines are not this box's.
            IChatBox* const saved = gChatBox;
            // Received lines are filed through the global box. With it null during this update,
            // the second client's own copy cannot land in the box under test, so the count of 1
            // below stems from the first client's connection.
            gChatBox = nullptr;
            mOther->Update(kFrame);
            gChatBox = saved;
        });
        // The login request is only made once the connection is open.
        ASSERT_TRUE(mPump.RunUntil([&] { return mOther->GetNode()->GetOpenConnection(0) != nullptr; }));
        mOther->RequestLogin();
        ASSERT_TRUE(mPump.RunUntil([&] { return mOther->IsLoggedIn(); }));
        gpCurrNationRef = &mNations[0];
        mOther->SendChatLine(u"hi from afar", false);
        ASSERT_TRUE(mPump.RunUntil([&] { return Count(box, u"hi from afar") == 1; }));
        for (int tab = 0; tab < kChatTabCount; ++tab)
            EXPECT_FALSE(box.GetTabLines(tab).empty()) << tab;

        // The step holds a reference to the box, which is destroyed at the end of this scope.
        mSteps.clear();
        box.Disconnect();
        EXPECT_EQ(gChatClient, nullptr);
    }
    EXPECT_EQ(gChatBox, nullptr);
}
