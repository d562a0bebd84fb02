// After a game mode the front end starts again on 'FGWT': the return-from-game screen logs the
// kept account in again through the connecting screen against the local test realm and reaches
// the nation list ('NMGT') without any input. Runs under Xvfb with the screen harness's clock.
#include "source/frontend/CFromGameScreen.h"

#include "source/frontend/CFrontEnd.h"
#include "source/frontend/CLoginScreen.h"
#include "source/sharedNetwork/CLoginNetIOClient.h"
#include "source/sharedNetwork/UserInfo.h"
#include "tests/frontend/FrontEndRoadFixture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
class FromGameRoadTest : public FrontEndRoadFixture
{
protected:
    void SetUp() override
    {
        FrontEndRoadFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(WriteScreenTable({kScreenFromGame, kScreenNationManagement}));
        std::strcpy(mSettings.mLoginServerIP, "127.0.0.1");
        // What the login screen kept before the game.
        gUserInfo = new UserInfo;
        std::memcpy(gUserInfo->mAccountName, u"demo", sizeof(u"demo"));
        std::memcpy(gUserInfo->mPassword, u"demo", sizeof(u"demo"));
        gUserInfo->mRealmId = 1;
        gUserInfo->mLoginOrigin = 1;
        StartFrontEnd();
    }
};
} // namespace

TEST_F(FromGameRoadTest, TheKeptAccountLogsInAgainAndReachesTheNationList)
{
    ShowScreen(kScreenFromGame);
    ASSERT_NE(dynamic_cast<CFromGameScreen*>(mManager->GetCurrentScreen()), nullptr);
    EXPECT_EQ(gUserInfo->mLoginOrigin, 0);

    ASSERT_TRUE(RunUntilScreen(kScreenNationManagement, 1200));

    const FakeLoginServer& server = mRealm.GetServer();
    EXPECT_EQ(server.GetReceivedWithId(PACKET_ID_VERSION).size(), 1U);
    EXPECT_EQ(server.GetReceivedWithId(PACKET_ID_LOGIN_INFO).size(), 1U);
    EXPECT_EQ(server.GetReceivedWithId(PACKET_ID_REQUEST_NATION_LIST).size(), 1U);
    EXPECT_EQ(server.GetReceivedWithId(PACKET_ID_REQUEST_CARD_LIST).size(), 1U);
    EXPECT_NE(gCLoginNetIO, nullptr) << "the login connection stays for the nation screens";
}

TEST_F(FromGameRoadTest, AWrongKeptPasswordEndsOnAFreshLoginScreen)
{
    std::memcpy(gUserInfo->mPassword, u"nope", sizeof(u"nope"));
    ShowScreen(kScreenFromGame);
    for (int frame = 0; frame < 1200 && dynamic_cast<CFromGameScreen*>(mManager->GetCurrentScreen()); ++frame)
        mHarness.RunFrames(1);
    EXPECT_NE(dynamic_cast<CLoginScreen*>(mManager->GetCurrentScreen()), nullptr);
    EXPECT_EQ(mRealm.GetServer().GetReceivedWithId(PACKET_ID_REQUEST_NATION_LIST).size(), 0U);
    EXPECT_FALSE(IsScreenCurrent(kScreenNationManagement));
}
