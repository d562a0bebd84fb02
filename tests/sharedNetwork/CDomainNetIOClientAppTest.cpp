// The domain client inside the application's frame: a domain mode owns it and polls it in its
// cycle, as the real mode does; a handler or the idle logout that ends the mode must leave the
// client alone from then on.
#include "source/sharedNetwork/CDomainNetIOClient.h"

#include "corvalib/Io/WFile.h"
#include "corvalib/Io/WWindowLayer.h"
#include "corvalib/Net/WNetNode.h"
#include "source/frontend/CFrontEnd.h"
#include "source/game/CVeskApp.h"
#include "tests/sharedNetwork/DomainClientFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
std::vector<std::string> gModeEvents;          // what the owning mode saw, in order
std::vector<std::vector<uint8_t>> gModeFeed;   // queued on the client's connection when it is made
std::vector<ScriptedSent> gModeSent;           // what the client sent
CNationHost* gModeHost = nullptr;

// A domain mode as the application makes it: it owns the client and polls it in its cycle.
class OwningDomainMode final : public RecordingDomainMode
{
public:
    OwningDomainMode() : RecordingDomainMode(gModeHost)
    {
        mOwnClient = new CDomainNetIOClient("");
        auto connection = std::make_unique<ScriptedNetCon>(gModeSent);
        mConnection = connection.get();
        for (const auto& body : gModeFeed)
            mConnection->Feed(body);
        mOwnClient->GetNode()->AddConnection(std::move(connection));
        gCDomainNetIO = mOwnClient;
        mOnNationInfoFailed = [this] { App().HandleCommand(CVeskApp::kCommandBack, nullptr); };
    }
    ~OwningDomainMode() override
    {
        gModeEvents.push_back("delete, " + std::to_string(mConnection->GetMessageCount()) + " queued");
        gCDomainNetIO = nullptr;
        delete mOwnClient;
    }
    void Update() override
    {
        gModeEvents.push_back("cycle");
        mOwnClient->Update(0.1f);
        gModeEvents.push_back("cycle done");
    }
    void LoadDomainEffects() override { gModeEvents.push_back("effects"); }
    CVeskApp& App() const { return *static_cast<CVeskApp*>(GetSuperCommander()); }

private:
    CDomainNetIOClient* mOwnClient = nullptr;
    ScriptedNetCon* mConnection = nullptr;
};

class DomainClientAppTest : public DomainClientFixture
{
protected:
    void SetUp() override
    {
        DomainClientFixture::SetUp();
        HandWorldToGameMode();
        // Only the application's mode and its client take part here.
        gCDomainNetIO = nullptr;
        mClient.reset();
        mMode.reset();
        gModeEvents.clear();
        gModeFeed.clear();
        gModeSent.clear();
        gModeHost = &mHost;
        WFile::AddSearchDir("./", false);
        CVeskApp::SetGameModeFactory(CVeskApp::GameModeKind::kDomain,
                                     [] { return static_cast<CVeskGame*>(new OwningDomainMode); });
    }
    void TearDown() override
    {
        mApp.KillFrontEnd(false);
        mApp.KillGameMode();
        CVeskApp::SetGameModeFactory(CVeskApp::GameModeKind::kDomain, nullptr);
        gModeHost = nullptr;
        DomainClientFixture::TearDown();
    }

    ScopedGlobal<bool> mAppDone{gAppDone};
    ScopedLoadCallback mLoadCallback; // the front end's start sets the audio's
    CVeskApp mApp;
};
} // namespace

TEST_F(DomainClientAppTest, AMessageThatEndsTheModeStopsThePoll)
{
    gModeFeed = {NetBody(4099).U32(10), NetBody(7).U32(5), NetBody(4099).U32(20)};
    mApp.HandleCommand(CVeskApp::kCommandDomainMode, nullptr);
    ASSERT_NE(gVeskGame, nullptr);
    mApp.Update();
    EXPECT_EQ(gModeEvents, (std::vector<std::string>{"cycle", "effects", "cycle done", "delete, 1 queued"}));
    EXPECT_EQ(mNation->mExperience, 10) << "the third message stayed queued";
    EXPECT_EQ(gVeskGame, nullptr);
    EXPECT_NE(gFrontEnd, nullptr);
    EXPECT_EQ(gCDomainNetIO, nullptr);
}

TEST_F(DomainClientAppTest, IdleLogoutReachesTheFrontEnd)
{
    mApp.HandleCommand(CVeskApp::kCommandDomainMode, nullptr);
    ASSERT_NE(gVeskGame, nullptr);
    gIdleTime = 899.95f;
    mApp.Update();
    ASSERT_EQ(gModeSent.size(), 1u);
    EXPECT_EQ(gModeSent[0].mBody, NetBody(8).Get());
    EXPECT_EQ(mBox.mShown, (std::vector<std::string>{"$Error.Disconnect | $Error.Idle disconnect | $Common.OK"}));
    EXPECT_EQ(gModeEvents, (std::vector<std::string>{"cycle", "cycle done", "delete, 0 queued"}));
    EXPECT_EQ(gVeskGame, nullptr);
    EXPECT_NE(gFrontEnd, nullptr);
}
