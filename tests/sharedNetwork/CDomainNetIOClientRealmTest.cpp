// The domain client end to end against the vesk_test_realm program on free ports: logged in
// through the realm's login server, then into its domain server with the issued cookie; the
// set-up brings the nation, its home territory and walls, and a build comes back as a building
// in the nation and on the map. A nation created through the login server enters the same way.
// The pushed updates are checked against the realm in process, where the test can ask for them.
#include "source/sharedNetwork/CDomainNetIOClient.h"

#include "corvalib/Net/WNetNode.h"
#include "corvalib/Utils/WBytes.h"
#include "source/sharedNetwork/CNetMessageListener.h"
#include "source/sharedNetwork/CLoginNetIOClient.h"
#include "source/sharedNetwork/UserInfo.h"
#include "tests/kit/NetPump.h"
#include "tests/kit/TestRealm.h"
#include "tests/sharedNetwork/DomainClientFixture.h"
#include "tests/sharedNetwork/RealmProcess.h"
#include "tools/writers/CardListWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

using namespace DomainFixtureTypes;

namespace
{
// The time each client is told has passed per turn of the pump, whatever the real time was.
constexpr float kFrame = 1.0f / 60.0f;

// Holds a login client, a domain client and one realm, either the separate program or an object in
// this process. A test calls LogIn, puts the nation's id in mNation, then calls EnterDomain; the
// domain login relies on what the first two left in mUser and mNation.
class DomainRealmTest : public DomainClientFixture
{
protected:
    void SetUp() override
    {
        DomainClientFixture::SetUp();
        // The realm's cards (its login server lists types 1, 2 and 5).
        CardListWriter cards;
        for (const int16_t type : {1, 2, 5})
        {
            CardWriterEntry card;
            card.mName = "Card";
            card.Values().Type = type;
            cards.AddCard(card);
        }
        // The list has to be on disk before the Load below, and gCardList is set only once that
        // has succeeded.
        ASSERT_TRUE(cards.Save("cards/card_list.slb"));
        mCards = std::make_unique<CCardList>();
        ASSERT_TRUE(mCards->Load());
        gCardList = mCards.get();
        // This test's client talks to the realm.
        gCDomainNetIO = nullptr;
        // The base fixture's client goes, after the global that named it, so that the only domain
        // client left is the one EnterDomain makes.
        mClient.reset();
        // A virtual call works here because the test object is fully built by the time SetUp runs;
        // in the constructor it would get this class's answer even for the push tests.
        if (RealmInProcess())
        {
            mLocalRealm = std::make_unique<TestRealm>(TestRealmPorts{}, [](const std::string&) {});
            ASSERT_TRUE(mLocalRealm->IsListening());
            // The ports are not fixed in advance: they are read back from the running realm, here
            // from the object and in the other branch from the program.
            mPorts.mLogin = mLocalRealm->GetPorts().mLogin;
            mPorts.mDomain = mLocalRealm->GetPorts().mDomain;
        }
        else
        {
            mRealm = std::make_unique<RealmProcess>();
            ASSERT_TRUE(mRealm->ReadPorts(mPorts));
        }
        // The overrides belong to the class, not to a client, so they are in place before LogIn
        // makes the first client and are set back to 0 in TearDown, or they would carry over into
        // later tests in the same process.
        CNetIOClient::SetPortOverrideForTest(NetClientKind::Login, mPorts.mLogin);
        CNetIOClient::SetPortOverrideForTest(NetClientKind::Domain, mPorts.mDomain);
        const std::u16string demo = u"demo";
        // Only the four letters are copied, without a terminator; the end of each string relies on
        // the zeros already in mUser.
        std::copy(demo.begin(), demo.end(), mUser.mAccountName);
        std::copy(demo.begin(), demo.end(), mUser.mPassword);
        mUser.mLoginOrigin = 1;
        gUserInfo = &mUser;
    }
    void TearDown() override
    {
        // Taken down from the outside in: first the global, then the clients, then the user record
        // they work with, and the realm after the clients connected to it.
        gCDomainNetIO = nullptr;
        mDomain.reset();
        mLogin.reset();
        gUserInfo = nullptr;
        mLocalRealm.reset();
        mRealm.reset();
        CNetIOClient::SetPortOverrideForTest(NetClientKind::Login, 0);
        CNetIOClient::SetPortOverrideForTest(NetClientKind::Domain, 0);
        DomainClientFixture::TearDown();
    }
    // Clients and an in-process realm move only while this runs, so whatever a test waits for has
    // to be waited for here. The null checks let it serve every stage: before the domain client
    // exists, only the login client is updated. The result is false if the pump gives up before
    // the condition holds.
    bool RunUntil(const std::function<bool()>& done)
    {
        NetPump pump;
        pump.Add([this] {
            if (mLocalRealm)
                mLocalRealm->Service();
            if (mLogin)
                mLogin->Update(kFrame);
            if (mDomain)
                mDomain->Update(kFrame);
        });
        return pump.RunUntil(done);
    }
    void LogIn()
    {
        mLogin = std::make_unique<CLoginNetIOClient>("127.0.0.1", "English");
        // The client is given the addresses of these bytes before anything is requested, so a
        // result has somewhere to land however soon it comes. They must outlive the client, and
        // mResults is a member declared ahead of mLogin.
        mLogin->SetResultByte(LoginResult::LoginComplete, &mResult(LoginResult::LoginComplete));
        mLogin->SetResultByte(LoginResult::NationCreated, &mResult(LoginResult::NationCreated));
        // The request is made only once the connection is open.
        ASSERT_TRUE(RunUntil([this] { return mLogin->GetNode()->GetOpenConnection(0) != nullptr; }));
        mLogin->RequestLogin();
        ASSERT_TRUE(RunUntil([this] { return mResult(LoginResult::LoginComplete) == 1; }));
    }
    // Into the domain with the nation record of the fixture, then its set-up.
    void EnterDomain()
    {
        // The caller must have put the nation's id in mNation first, since that chooses the nation
        // to enter. The steps are strictly in order: connected, logged in, set-up requested.
        mDomain = std::make_unique<CDomainNetIOClient>("127.0.0.1");
        gCDomainNetIO = mDomain.get();
        ASSERT_TRUE(RunUntil([this] { return mDomain->IsConnected(); }));
        mDomain->RequestLogin();
        ASSERT_TRUE(RunUntil([this] { return mDomain->IsLoggedIn(); }));
        mDomain->RequestSetupInfo();
        // The set-up arrives as several messages, so the wait asks for both signs of it: the home
        // territory loaded exactly once, and at least three calls to the HUD. Card lists are not
        // part of the condition and may still be on their way when this returns.
        ASSERT_TRUE(RunUntil([this] {
            return std::count(mMode->mCalls.begin(), mMode->mCalls.end(), "territory 0 changed (loading)") == 1 &&
                   mHud.mCalls.size() >= 3;
        }));
    }
    uint8_t& mResult(LoginResult result) { return mResults[static_cast<size_t>(result)]; }
    // The realm runs in this process (its servers reachable from the test) instead of as the program.
    virtual bool RealmInProcess() const { return false; }

    std::unique_ptr<RealmProcess> mRealm;
    std::unique_ptr<TestRealm> mLocalRealm;
    RealmPorts mPorts;
    UserInfo mUser;
    // Zeroed at the start, so 0 reads as "no result yet" and 1 as success.
    uint8_t mResults[static_cast<size_t>(LoginResult::Count)] = {};
    std::unique_ptr<CLoginNetIOClient> mLogin;
    std::unique_ptr<CDomainNetIOClient> mDomain;
};
// Running the realm in this process lets a test change a nation's record on the server and push
// it, which the separate program gives no access to.
class DomainRealmPushTest : public DomainRealmTest
{
protected:
    bool RealmInProcess() const override { return true; }
};
} // namespace

TEST_F(DomainRealmTest, ANationEntersAndBuilds)
{
    LogIn();
    mNation->mUIDcode = 101; // Avalon, Light, city 1001
    EnterDomain();
    EXPECT_EQ(std::u16string(mNation->mName), u"Avalon");
    // The low byte holds the faction as a bit: 1 for Light here, 4 for Magic in the next test.
    EXPECT_EQ(mNation->mValue16 & 0xFF, 1);
    EXPECT_EQ(mNation->mTerritories[0].mapId, 1001u);
    // The whole list is compared, so an additional or repeated HUD call during set-up fails the
    // test too.
    EXPECT_EQ(mHud.mCalls, (std::vector<std::string>{"progress 2", "progress 4", "progress 4"}));
    ASSERT_EQ(mNation->mTerritories[0].buildings.size(), 2u);
    EXPECT_EQ(mNation->mTerritories[0].buildings[0].GetInfo().cellX, 20 + kMargin);
    ASSERT_TRUE(RunUntil([this] { return mNation->mCards.GetUnassigned(5) == 3; })) << "the card lists follow";

    // A build names the map's own cells, margin included, both ways.
    mDomain->RequestBuild(kPointsType, kMargin + 5, kMargin + 6, 0, 0);
    // The new building is added behind the two from the set-up, hence index 2 below.
    ASSERT_TRUE(RunUntil([this] { return mNation->mTerritories[0].buildings.size() == 3; }));
    const BuildingInfo& built = mNation->mTerritories[0].buildings[2].GetInfo();
    EXPECT_EQ(built.type, kPointsType);
    EXPECT_EQ(built.cellX, kMargin + 5);
    EXPECT_EQ(built.cellY, kMargin + 6);
    const MapCell* cell = gMap->GetCell(kMargin + 5, kMargin + 6);
    ASSERT_NE(cell, nullptr);
    EXPECT_NE(cell->mFlags & 0x80, 0) << "the footprint is blocked";
    EXPECT_EQ(cell->mBuilding, kPointsType);
    // The gold comes in a message after the building's, so it is waited for and not just checked.
    // Comparing floats with == is fine because 950 has an exact value.
    ASSERT_TRUE(RunUntil([this] { return mNation->mResources[kResGold] == 950.0f; })) << "the build's cost follows";

    // The same cell again: code 2, a chat line and no building.
    mDomain->RequestBuild(kPointsType, kMargin + 5, kMargin + 6, 0, 0);
    // This relies on the first build having left the chat box empty; a line from it would end the
    // wait before the refusal came.
    ASSERT_TRUE(RunUntil([this] { return !mChatBox.mLines.empty(); }));
    EXPECT_EQ(mNation->mTerritories[0].buildings.size(), 3u);
}

TEST_F(DomainRealmTest, ANationCreatedThroughLoginEntersToo)
{
    LogIn();
    mNation->ClearRecord();
    // Six characters for five letters: the terminating zero is copied as well.
    std::copy_n(u"Cairn", 6, mNation->mName);
    mNation->mValue16 = 4;          // Magic
    mNation->mValueAfterUid = 1005; // its city
    mLogin->RequestCreateNation();
    ASSERT_TRUE(RunUntil([this] { return mResult(LoginResult::NationCreated) == 1; }));
    // The login client has written the new id into mNation. 101 and 102 are the nations the realm
    // starts with, so a newly created one must lie above them.
    ASSERT_GT(mNation->mUIDcode, 102);
    // Name and faction are wiped so that the checks after EnterDomain can pass only with what the
    // domain server sent. The id stays, as it is what the nation enters with.
    mNation->mName[0] = 0;
    mNation->mValue16 = 0;
    EnterDomain();
    EXPECT_EQ(std::u16string(mNation->mName), u"Cairn");
    EXPECT_EQ(mNation->mValue16 & 0xFF, 4);
    EXPECT_EQ(mNation->mTerritories[0].mapId, 1005u);
    mDomain->RequestBuild(3, kMargin + 7, kMargin + 7, 0, 1);
    ASSERT_TRUE(RunUntil([this] { return mNation->mTerritories[0].buildings.size() == 3; }));
    // The faction's bit turned into its position: 4 is 1 << 2, so index 2.
    EXPECT_EQ(mNation->mTerritories[0].buildings[2].GetInfo().FactionIndex(), 2) << "Magic";
}

TEST_F(DomainRealmPushTest, ResourceAndMailUpdatesArePushed)
{
    LogIn();
    mNation->mUIDcode = 102; // Brightmoor
    EnterDomain();
    FakeDomainServer& server = mLocalRealm->GetDomainServer();
    FakeDomainServer::Nation* nation = server.FindNation(102);
    ASSERT_NE(nation, nullptr);
    // Changing the server's record sends nothing by itself; the push does. The server's resource 0
    // is the client's kResGold.
    nation->mResources[0] = 1234.0f;
    server.PushResources(102);
    ASSERT_TRUE(RunUntil([this] { return mNation->mResources[kResGold] == 1234.0f; }));

    server.PushMail(102, FakeDomainServer::Mail{.mFlags = 1, .mSender = "Scout", .mSubject = "Raiders",
                                                      .mBody = "They come from the east."});
    // Waits for both the mail in the mode and the HUD's call to show it. Reading back() is allowed
    // because EnterDomain left at least three calls in the list.
    ASSERT_TRUE(RunUntil([this] { return !mMode->mMails.empty() && mHud.mCalls.back() == "mail shown"; }));
    EXPECT_EQ(mMode->mMails[0].mSubject, u"Raiders");
    EXPECT_EQ(mMode->mMails[0].mBody, u"They come from the east.");
}

TEST_F(DomainRealmPushTest, SentMailComesBackWithItsAttachments)
{
    // Collects the packets as they arrive, for comparing raw bytes. It is handed to nothing, so
    // the listener base must hook it up on construction. The login client is still being updated
    // beside the domain client, hence the filter on the source.
    struct Inbox final : CNetMessageListener
    {
        void OnNetMessage(const uint8_t* packet, int32_t length, int32_t source) override
        {
            if (source == kNetSourceDomain)
                mPackets.emplace_back(packet, packet + length);
        }
        std::vector<std::vector<uint8_t>> mPackets;
    } inbox;
    LogIn();
    mNation->mUIDcode = 102;
    EnterDomain();
    FakeDomainServer& server = mLocalRealm->GetDomainServer();
    const FakeDomainServer::Nation* nation = server.FindNation(102);
    ASSERT_NE(nation, nullptr);
    // Widens the name one char at a time, which is right only for ASCII names.
    const std::u16string self(nation->mName.begin(), nation->mName.end());

    // Nine words with zeros, a large positive value and -1 among them, so a word that is dropped,
    // moved, clamped or narrowed on the way shows up.
    const int32_t attachments[9] = {300, 0, 0, 25, 0, 5, 2, 0x7FFF0001, -1};
    const size_t before = nation->mMails.size();
    // Addressed to the sender's own nation, so the same client can fetch it again.
    mDomain->SendEmail(self, u"Tribute", u"For the walls", attachments);
    ASSERT_TRUE(RunUntil([nation, before] { return nation->mMails.size() == before + 1; }))
        << "delivered to the named nation";
    // Drops the packets of the login and set-up, so that index 0 is the first packet of the mail
    // list and the mail just sent sits at index before.
    inbox.mPackets.clear();
    mDomain->RequestEmails();
    // The test for empty comes first because back() needs an element; the id is the first four
    // bytes of a packet.
    const auto ends = [&inbox] {
        return !inbox.mPackets.empty() && BytesReadU32(inbox.mPackets.back().data()) == DomainMsg::kEmailsEnd;
    };
    ASSERT_TRUE(RunUntil(ends)) << "the list ends with 4027";
    // With three mails there already, for example, five packets come: indices 0 to 2 are the old
    // ones, 3 the sent one and 4 the end.
    ASSERT_EQ(inbox.mPackets.size(), before + 2) << "the mails already there, the sent one, the end";
    const std::vector<uint8_t>& sent = inbox.mPackets[before];
    NetBody want(DomainMsg::kEmail);
    want.U32(nation->mMails[before].mId).U32(0).U32(0);
    for (const int32_t word : attachments)
        want.U32(static_cast<uint32_t>(word));
    want.Text(nation->mName).Text("Tribute").Text("For the walls");
    EXPECT_EQ(sent, want.Get()) << "the nine attachment words travel unchanged both ways";
}

TEST_F(DomainRealmPushTest, DeadCardsComeWithTheCardListsAndAResurrectionBringsThemBack)
{
    LogIn();
    mNation->mUIDcode = 101;
    EnterDomain();
    // The dead counts are not covered by EnterDomain's wait, so they are waited for here before
    // the figures below are taken as the starting point.
    ASSERT_TRUE(RunUntil([this] { return mNation->mCards.GetDead(1) == 2 && mNation->mCards.GetDead(2) == 1; }));
    EXPECT_EQ(mNation->mCards.GetUnassigned(1), 4);
    // Two copies asked for, one of a type with none dead: only the dead ones come back.
    const std::pair<int32_t, int32_t> cards[] = {{1, 1}, {5, 3}};
    mDomain->RequestResurrect(cards);
    // One card of type 1 moves from dead to unassigned: 2 becomes 1 and 4 becomes 5. Only the dead
    // count is waited for, so the unassigned one must have changed by the same time. Type 5 had
    // none dead and stays at 3.
    ASSERT_TRUE(RunUntil([this] { return mNation->mCards.GetDead(1) == 1; }));
    EXPECT_EQ(mNation->mCards.GetUnassigned(1), 5);
    EXPECT_EQ(mNation->mCards.GetUnassigned(5), 3);
}
