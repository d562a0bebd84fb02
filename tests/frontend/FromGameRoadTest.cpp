// After a game mode the front end starts again on 'FGWT': the return-from-game screen logs the
// kept account in again through the connecting screen against the local test realm and reaches
// the nation list ('NMGT') without any input. Runs under Xvfb with the screen harness's clock.
#include "source/frontend/CFromGameScreen.h"

#include "corvalib/Interface/WScreenManager.h"
#include "corvalib/Net/WNetNode.h"
#include "corvalib/Utils/WCycleUpdater.h"
#include "source/frontend/CFrontEnd.h"
#include "source/frontend/CLoginScreen.h"
#include "source/frontend/CStandInScreen.h"
#include "source/game/CGameSettings.h"
#include "source/sharedNetwork/CLoginNetIOClient.h"
#include "source/sharedNetwork/UserInfo.h"
#include "tests/kit/ScreenHarness.h"
#include "tests/kit/TestFiles.h"
#include "tests/kit/TestRealm.h"
#include "tools/sampledata/LoginLayouts.h"
#include "tools/writers/ScreenTableWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace
{
class RealmService final : public WCycleUpdater
{
public:
    explicit RealmService(TestRealm& realm) : mRealm(realm) {}
    void Update() override { mRealm.Service(); }

private:
    TestRealm& mRealm;
};

class FromGameRoadTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!mHarness.IsReady())
            GTEST_SKIP() << "no display";
        WNetStartUp();
        ASSERT_TRUE(mRealm.IsListening());
        CNetIOClient::SetPortOverrideForTest(NetClientKind::Login, mRealm.GetPort());
        for (const auto& [path, bytes] : LoginLayoutFiles())
            ASSERT_TRUE(WriteWholeFile(path, bytes));
        ScreenTableWriter screens;
        screens.AddScreen(kScreenLogin, kLoginLayoutPath);
        screens.AddScreen(kScreenMain, kLoginLayoutPath);
        screens.AddScreen(kScreenFromGame, "gui/front_end/scr_connecting.slb"); // any layout
        screens.AddScreen(kScreenNationManagement, "gui/front_end/scr_connecting.slb");
        ASSERT_TRUE(WriteWholeFile("gui/front_end/screen_list.slb", screens.Build()));

        gGameSettings = &mSettings;
        mSettings.mLanguage = "English";
        std::strcpy(mSettings.mLoginServerIP, "127.0.0.1");
        // What the login screen kept before the game.
        gUserInfo = new UserInfo;
        std::memcpy(gUserInfo->mAccountName, u"demo", sizeof(u"demo"));
        std::memcpy(gUserInfo->mPassword, u"demo", sizeof(u"demo"));
        gUserInfo->mRealmId = 1;
        gUserInfo->mLoginOrigin = 1;

        mManager = std::make_unique<WScreenManager>();
        mManager->CreateBaseGroup();
        mManager->LoadScreenTable("gui/front_end/screen_list.slb");
        mFrontEnd = std::make_unique<CFrontEnd>(mManager.get(), nullptr);
        mManager->SetSuperCommander(mFrontEnd.get());
    }
    void TearDown() override
    {
        if (!mHarness.IsReady())
            return;
        mFrontEnd.reset();
        mManager.reset();
        delete gCLoginNetIO;
        gCLoginNetIO = nullptr;
        delete gUserInfo;
        gUserInfo = nullptr;
        gGameSettings = nullptr;
        CNetIOClient::SetPortOverrideForTest(NetClientKind::Login, 0);
        WNetShutDown();
    }

    bool IsStandInCurrent(int32_t code) const
    {
        const auto* screen = dynamic_cast<const CStandInScreen*>(mManager->GetCurrentScreen());
        return screen != nullptr && screen->GetCode() == code;
    }

    ScreenHarness mHarness;
    TestRealm mRealm{0, [](const std::string&) {}};
    RealmService mRealmService{mRealm};
    CGameSettings mSettings;
    std::unique_ptr<WScreenManager> mManager;
    std::unique_ptr<CFrontEnd> mFrontEnd;
};
} // namespace

TEST_F(FromGameRoadTest, TheKeptAccountLogsInAgainAndReachesTheNationList)
{
    int32_t code = kScreenFromGame;
    mFrontEnd->HandleCommand(CFrontEnd::kCmdShowScreen, &code);
    ASSERT_NE(dynamic_cast<CFromGameScreen*>(mManager->GetCurrentScreen()), nullptr);
    EXPECT_EQ(gUserInfo->mLoginOrigin, 0);

    for (int frame = 0; frame < 1200 && !IsStandInCurrent(kScreenNationManagement); ++frame)
        mHarness.RunFrames(1);
    ASSERT_TRUE(IsStandInCurrent(kScreenNationManagement));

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
    int32_t code = kScreenFromGame;
    mFrontEnd->HandleCommand(CFrontEnd::kCmdShowScreen, &code);
    for (int frame = 0; frame < 1200 && dynamic_cast<CFromGameScreen*>(mManager->GetCurrentScreen()); ++frame)
        mHarness.RunFrames(1);
    EXPECT_NE(dynamic_cast<CLoginScreen*>(mManager->GetCurrentScreen()), nullptr);
    EXPECT_EQ(mRealm.GetServer().GetReceivedWithId(PACKET_ID_REQUEST_NATION_LIST).size(), 0U);
    EXPECT_FALSE(IsStandInCurrent(kScreenNationManagement));
}
