// The login road end to end: the front end opens the login screen, the player types a name and
// a password and presses OK, and the screens talk to the local test realm over loopback until
// the nation list ('NMGT') is current. Runs under Xvfb with the screen harness's test clock.
#include "source/frontend/CLoginScreen.h"

#include "platform/win32/Win32Profile.h"

#include "corvalib/Graphics/WTextBox.h"
#include "corvalib/Interface/WEditText.h"
#include "source/frontend/CConnectingScreen.h"
#include "source/frontend/CFrontEnd.h"
#include "source/frontend/CLoginQueueDialog.h"
#include "source/sharedNetwork/CLoginNetIOClient.h"
#include "source/sharedNetwork/UserInfo.h"
#include "tests/frontend/FrontEndRoadFixture.h"
#include "tests/kit/CommandRecorder.h"
#include "tools/sampledata/DialogLayouts.h"
#include "tools/writers/RealmListWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <algorithm>
#include <vector>

namespace
{
class LoginRoadTest : public FrontEndRoadFixture
{
protected:
    void SetUp() override
    {
        FrontEndRoadFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(WriteWholeFile("gui/HUD/scr_login_queue.slb", BuildLoginQueueLayout()));
        ASSERT_NO_FATAL_FAILURE(WriteScreenTable({kScreenNationManagement}));
        StartFrontEnd();
        ShowScreen(kScreenLogin);
    }

    CLoginScreen* LoginScreen() const { return dynamic_cast<CLoginScreen*>(mManager->GetCurrentScreen()); }

    // Fills a field in a scripted step: the test data set has no font, and a field without one
    // takes no typed character.
    void TypeInto(uint32_t fieldId, const std::u16string& text)
    {
        mHarness.Do([this, fieldId, text] {
            auto* field = dynamic_cast<WEditText*>(mManager->GetCurrentScreen()->FindChildByID(static_cast<int>(fieldId)));
            ASSERT_NE(field, nullptr);
            field->SetTextW(text.c_str());
        });
    }
    // Types the demo account into the login screen, presses OK and plays the script.
    void LogInAsDemo()
    {
        TypeInto(CLoginScreen::kNameTextId, u"demo");
        TypeInto(CLoginScreen::kPasswordTextId, u"demo");
        mHarness.ClickById(static_cast<int32_t>(CLoginScreen::kOkButtonId));
        mHarness.RunScript(600);
    }
};

TEST_F(LoginRoadTest, TypedDemoAccountReachesNationListAndRewritesUserIni)
{
    // An earlier version's key must be gone after the rewrite.
    ASSERT_TRUE(WriteWholeFile("user.ini", std::string("\xFF\xFE[\0U\0S\0E\0R\0]\0\r\0\n\0o\0l\0d\0=\0x\0\r\0\n\0", 30)));
    ShowScreen(kScreenLogin);
    mHarness.RunFrames(2);
    ASSERT_NE(LoginScreen(), nullptr);
    EXPECT_STREQ(mSettings.mLoginServerIP, "127.0.0.1");

    LogInAsDemo();
    ASSERT_TRUE(RunUntilScreen(kScreenNationManagement, 1200));

    const std::vector<FakeServerMessage> versions = mRealm.GetServer().GetReceivedWithId(PACKET_ID_VERSION);
    const std::vector<FakeServerMessage> logins = mRealm.GetServer().GetReceivedWithId(PACKET_ID_LOGIN_INFO);
    EXPECT_EQ(versions.size(), 1U);
    EXPECT_EQ(logins.size(), 1U);
    EXPECT_EQ(mRealm.GetServer().GetReceivedWithId(PACKET_ID_REQUEST_NATION_LIST).size(), 1U);
    EXPECT_EQ(mRealm.GetServer().GetReceivedWithId(PACKET_ID_REQUEST_CARD_LIST).size(), 1U);

    const std::string ini = ReadWholeFile("user.ini");
    ASSERT_GE(ini.size(), 2U);
    EXPECT_EQ(static_cast<uint8_t>(ini[0]), 0xFF);
    EXPECT_EQ(static_cast<uint8_t>(ini[1]), 0xFE);
    char16_t name[64] = {};
    win32::GetPrivateProfileStringW(u"USER", u"username", u"", name, 64, u"user.ini");
    EXPECT_EQ(std::u16string(name), u"demo");
    EXPECT_EQ(win32::GetPrivateProfileIntW(u"USER", u"realm", -1, u"user.ini"), 1);
    EXPECT_EQ(win32::GetPrivateProfileIntW(u"USER", u"old", -1, u"user.ini"), -1);
}

TEST_F(LoginRoadTest, TheMapEditorButtonAsksTheApplicationForTheEditorWithoutALogin)
{
    CommandRecorder application;
    mFrontEnd->SetSuperCommander(&application);
    // The first click on the fresh screen does not reach its buttons here; each click is run
    // whole before the next.
    for (int click = 0; click < 2 && application.mCommands.empty(); ++click)
    {
        mHarness.ClickById(static_cast<int32_t>('edbt'));
        mHarness.RunScript(60);
    }
    mFrontEnd->SetSuperCommander(nullptr);
    EXPECT_EQ(std::count(application.mCommands.begin(), application.mCommands.end(), 1054), 1);
    EXPECT_NE(LoginScreen(), nullptr);
}

TEST_F(LoginRoadTest, SavedNameFocusesPasswordAndBadRealmFallsBack)
{
    ASSERT_TRUE(win32::WritePrivateProfileStringW(u"USER", u"username", u"saved", u"user.ini"));
    ASSERT_TRUE(win32::WritePrivateProfileStringW(u"USER", u"realm", u"7", u"user.ini"));
    ShowScreen(kScreenLogin);
    mHarness.RunFrames(2);
    CLoginScreen* const screen = LoginScreen();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(gTargetCommander, screen->GetPasswordText());
    ASSERT_NE(gUserInfo, nullptr);
    EXPECT_EQ(gUserInfo->mRealmId, CLoginScreen::kDefaultRealm);
    EXPECT_TRUE(screen->GetPasswordText()->GetTextBox().IsPassword());
    EXPECT_EQ(screen->GetPasswordText()->GetTextBox().GetPasswordChar(), u'\u2022');
}

TEST_F(LoginRoadTest, RealmListRefusesRealmsWithoutLoginServer)
{
    RealmListWriter realms;
    realms.AddRealm({"10.0.0.1"});
    realms.AddRealm({});
    ASSERT_TRUE(WriteWholeFile("general/realm_list.slb", realms.Build()));
    CLoginScreen screen(nullptr);
    EXPECT_TRUE(screen.IsRealmUsable(0));
    EXPECT_EQ(screen.ChooseLoginServer(0), "10.0.0.1");
    for (const int32_t index : {-1, 1, 2, 1000})
    {
        SCOPED_TRACE(index);
        EXPECT_FALSE(screen.IsRealmUsable(index));
        EXPECT_EQ(screen.ChooseLoginServer(index), "");
    }
}
} // namespace

namespace
{
// A scripted login server for the roads the test realm does not take: the login queue and the
// realm redirect. Serviced once a frame like the realm; `mOnFrame` runs after each service.
class ScriptedServer final : public WCycleUpdater
{
public:
    ScriptedServer()
    {
        mServer.AddReply(PACKET_ID_VERSION, FakeLoginServer::VersionReply(2, CLoginNetIOClient::kVersion));
        mServer.AddReply(PACKET_ID_REQUEST_NATION_LIST, FakeLoginServer::NationList(0, 0, FakeLoginServer::Blob({})));
        mServer.AddReply(PACKET_ID_REQUEST_CARD_LIST, FakeLoginServer::CardList({{5, 3}}));
    }
    void Update() override
    {
        mServer.Service();
        if (mOnFrame)
            mOnFrame();
    }
    static std::vector<uint8_t> LoginSuccess(uint8_t queued, int32_t realm)
    {
        const uint32_t cookie[4] = {1, 2, 3, 4};
        return FakeLoginServer::LoginSuccess(cookie, queued, 500,
                                             FakeLoginServer::Blob({FakeLoginServer::RealmRecordBytes(realm, "Local")}));
    }
    static std::vector<uint8_t> QueuePosition(uint32_t position, uint32_t length)
    {
        std::vector<uint8_t> body(12);
        const uint32_t words[3] = {PACKET_ID_LOGIN_QUEUE_POSITION, position, length};
        std::memcpy(body.data(), words, sizeof(words));
        return body;
    }

    FakeLoginServer mServer;
    std::function<void()> mOnFrame;
};

// The fixture's login screen, now talking to the scripted server.
void UseServer(CFrontEnd& frontEnd, ScriptedServer& server)
{
    delete gCLoginNetIO;
    gCLoginNetIO = nullptr;
    CNetIOClient::SetPortOverrideForTest(NetClientKind::Login, server.mServer.GetPort());
    int32_t code = kScreenLogin;
    frontEnd.HandleCommand(CFrontEnd::kCmdShowScreen, &code);
}
} // namespace

TEST_F(LoginRoadTest, LoginQueueShowsPositionThenGoesOnToNationList)
{
    ScriptedServer server;
    server.mServer.AddReply(PACKET_ID_LOGIN_INFO, ScriptedServer::LoginSuccess(1, 1));
    std::string shownPosition;
    int queueFrames = 0;
    server.mOnFrame = [&] {
        auto* dialog = dynamic_cast<CLoginQueueDialog*>(mManager->GetCurrentScreen());
        if (dialog == nullptr)
            return;
        const int32_t slot = server.mServer.GetFirstOpenSlot();
        if (queueFrames == 0)
            server.mServer.SendBody(slot, ScriptedServer::QueuePosition(3, 10));
        if (queueFrames == 30 && dialog->GetQueuePosText() != nullptr)
        {
            char text[64] = {};
            dialog->GetQueuePosText()->GetText(text, sizeof(text));
            shownPosition = text;
            server.mServer.SendBody(slot, ScriptedServer::QueuePosition(0, 10));
        }
        ++queueFrames;
    };
    UseServer(*mFrontEnd, server);
    mHarness.RunFrames(2);
    LogInAsDemo();
    ASSERT_TRUE(RunUntilScreen(kScreenNationManagement, 1200));
    EXPECT_EQ(shownPosition, "Position 3 out of 10");
    EXPECT_EQ(gLoginQueued, 0);
    EXPECT_EQ(server.mServer.GetReceivedWithId(PACKET_ID_REQUEST_NATION_LIST).size(), 1U);
}

TEST_F(LoginRoadTest, RealmRedirectReconnectsWithoutAnotherClick)
{
    ScriptedServer server;
    int logins = 0;
    server.mServer.SetHandler([&](FakeServer& fake, const FakeServerMessage& message) {
        if (message.GetId() != PACKET_ID_LOGIN_INFO)
            return;
        // The first login is sent to realm 0; the login there succeeds.
        if (logins++ == 0)
            fake.SendBody(message.mSlot, FakeLoginServer::CodeReply(PACKET_ID_REALM_REDIRECT, 0));
        else
            fake.SendBody(message.mSlot, ScriptedServer::LoginSuccess(0, 0));
    });
    UseServer(*mFrontEnd, server);
    mHarness.RunFrames(2);
    LogInAsDemo();
    ASSERT_TRUE(RunUntilScreen(kScreenNationManagement, 2400));
    EXPECT_EQ(logins, 2);
    EXPECT_EQ(server.mServer.GetReceivedWithId(PACKET_ID_VERSION).size(), 2U);
    EXPECT_EQ(win32::GetPrivateProfileIntW(u"USER", u"realm", -1, u"user.ini"), 0);
}
