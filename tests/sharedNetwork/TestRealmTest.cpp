/*
 * Sends login, list, account and nation requests through the login client and checks both ends:
 * what the client is told and what the realm keeps and logs. An answer arrives as a byte set to 1
 * in mResults, and WaitFor pumps frames until that byte shows. Bytes stay set, so Clear has to
 * come before a request whose answer may use the same one, as the list requests do with Done.
 * Account, nation table and realm list are globals the client works on, and the tests read the
 * results from there.
 */
#include "tests/kit/TestRealm.h"

#include "corvalib/Net/WNetNode.h"
#include "source/sharedNetwork/CLoginNetIOClient.h"
#include "source/sharedNetwork/NationInfo.h"
#include "source/sharedNetwork/RealmList.h"
#include "source/sharedNetwork/UserInfo.h"
#include "tests/kit/NetPump.h"
#include "tests/kit/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <memory>
#include <string>
#include <vector>

namespace
{
// The real login client against the realm's answers, both driven frame by frame in process.
class TestRealmTest : public testing::Test
{
protected:
    void SetUp() override
    {
        WNetStartUp();
        // Port 0 leaves the choice of a free port to the system, and GetPort tells the client's
        // override which one it became. The log lines are kept for Logged.
        mRealm = std::make_unique<TestRealm>(0, [this](const std::string& line) { mLines.push_back(line); });
        ASSERT_TRUE(mRealm->IsListening());
        mUser = std::make_unique<UserInfo>();
        gUserInfo = mUser.get();
        CNetIOClient::SetPortOverrideForTest(NetClientKind::Login, mRealm->GetPort());
        // The callbacks go through mClient on each frame and capture no client, because Connect
        // replaces it and it is null between a reset and the next Connect.
        mPump.Add([this] { mRealm->Service(); }).Add([this] {
            if (mClient)
                mClient->Update(1.0f / 60.0f);
        }, [this] { return mClient ? mClient->GetNode() : nullptr; });
        // Needs the override and the pump from above, so it stays last.
        Connect();
    }

    void TearDown() override
    {
        // Client and realm both use the network library, so they are destroyed before
        // WNetShutDown.
        mClient.reset();
        mRealm.reset();
        gUserInfo = nullptr;
        gpCurrNationRef = nullptr;
        gRealmList.Clear();
        CNetIOClient::SetPortOverrideForTest(NetClientKind::Login, 0);
        WNetShutDown();
    }

    void Connect()
    {
        std::fill(std::begin(mResults), std::end(mResults), uint8_t{0});
        mClient = std::make_unique<CLoginNetIOClient>("127.0.0.1", "English");
        // The client gets addresses inside mResults and sets the bytes there itself, so the array
        // must stay where it is while the client lives.
        for (size_t i = 0; i < static_cast<size_t>(LoginResult::Count); ++i)
            mClient->SetResultByte(static_cast<LoginResult>(i), &mResults[i]);
        ASSERT_TRUE(mPump.RunUntil([this] { return mClient->GetNode()->GetOpenConnection(0) != nullptr; }));
    }

    // Runs until the result byte is set; false when it never is.
    bool WaitFor(LoginResult result)
    {
        // Returns true at once if an earlier answer left the byte set.
        return mPump.RunUntil([&] { return mResults[static_cast<size_t>(result)] == 1; });
    }

    void Clear() { std::fill(std::begin(mResults), std::end(mResults), uint8_t{0}); }

    void SetAccount(const std::u16string& name, const std::u16string& password)
    {
        std::copy(name.begin(), name.end(), mUser->mAccountName);
        // The terminator is written by hand, so a shorter text leaves no tail of a longer one:
        // "demo" after "guest" ends at index 4. An empty password is just this terminator. The
        // text must be shorter than its field.
        mUser->mAccountName[name.size()] = 0;
        std::copy(password.begin(), password.end(), mUser->mPassword);
        mUser->mPassword[password.size()] = 0;
        mUser->mLoginOrigin = 1;
    }

    bool Logged(const std::string& part) const
    {
        return std::any_of(mLines.begin(), mLines.end(), [&](const std::string& line) {
            return line.find(part) != std::string::npos;
        });
    }

    std::unique_ptr<TestRealm> mRealm;
    // Collected over the whole test: Clear empties the result bytes but not these lines.
    std::vector<std::string> mLines;
    std::unique_ptr<UserInfo> mUser;
    std::unique_ptr<CLoginNetIOClient> mClient;
    uint8_t mResults[static_cast<size_t>(LoginResult::Count)] = {};
    NetPump mPump;
};
} // namespace

TEST_F(TestRealmTest, DemoLogsInAndListsTwoNations)
{
    mClient->RequestVersionCheck();
    ASSERT_TRUE(WaitFor(LoginResult::VersionAccepted));

    SetAccount(u"demo", u"demo");
    mClient->RequestLogin();
    ASSERT_TRUE(WaitFor(LoginResult::LoginComplete));
    EXPECT_EQ(mResults[static_cast<size_t>(LoginResult::LoginFailed)], 0);
    EXPECT_EQ(mUser->mRealmId, TestRealm::kHomeRealm);

    // The nation, realm and card lists all answer with Done, so without a Clear before each the
    // wait would return before the list had arrived.
    Clear();
    mClient->RequestNationList();
    ASSERT_TRUE(WaitFor(LoginResult::Done));
    const NationTable& table = GetNationTable();
    ASSERT_EQ(table.mCount, 2);
    EXPECT_EQ(std::u16string(table.mNations[0].mName), u"Avalon");
    EXPECT_EQ(std::u16string(table.mNations[1].mName), u"Brightmoor");
    EXPECT_GT(table.mNations[1].mUIDcode, 0);

    Clear();
    mClient->RequestRealmList();
    ASSERT_TRUE(WaitFor(LoginResult::Done));
    ASSERT_EQ(gRealmList.GetCount(), 3);
    for (int32_t id : {0, 1, 2})
    {
        // Looked up by id, so the test does not depend on the order in which the realms are
        // listed.
        const RealmRecord* realm = gRealmList.FindById(id);
        ASSERT_NE(realm, nullptr) << "realm " << id;
        for (const auto& host : realm->mHosts)
            EXPECT_STREQ(host, "127.0.0.1");
    }

    Clear();
    mClient->RequestCardList();
    ASSERT_TRUE(WaitFor(LoginResult::Done));
    EXPECT_EQ(gCardCounts[0][5], 3);

    for (const char* line : {"version check: accepted", "login \"demo\": accepted", "nation list: 2 nations",
                             "realm list", "card list"})
        EXPECT_TRUE(Logged(line)) << line;
}

// The moved account belongs to realm 2: the first login is sent there, the next one is accepted
// with realm 2, and the one after that is sent on again (a new start of the road by hand).
TEST_F(TestRealmTest, MovedAccountIsSentToRealmTwoOnceThenAccepted)
{
    int32_t redirect = TestRealm::kHomeRealm;
    // The client works on this variable by address: the answer to the first login changes it to
    // realm 2, and the next login then counts as one for that realm.
    mClient->SetRealmRedirect(&redirect);
    SetAccount(u"moved", u"moved");
    mClient->RequestLogin();
    ASSERT_TRUE(mPump.RunUntil([&] { return redirect == TestRealm::kMovedRealm; }));
    // Being sent on is not a login, so LoginComplete must still be unset.
    EXPECT_EQ(mResults[static_cast<size_t>(LoginResult::LoginComplete)], 0);

    mClient->RequestLogin();
    ASSERT_TRUE(WaitFor(LoginResult::LoginComplete));
    EXPECT_EQ(mUser->mRealmId, TestRealm::kMovedRealm);

    // Back at the home realm the account would be sent on again if its password were right. With a
    // wrong one the value must stay, which shows that the password is checked before the redirect.
    redirect = TestRealm::kHomeRealm;
    Clear();
    SetAccount(u"moved", u"wrong");
    mClient->RequestLogin();
    ASSERT_TRUE(WaitFor(LoginResult::LoginFailed));
    EXPECT_EQ(redirect, TestRealm::kHomeRealm) << "a wrong password is refused, not redirected";
    EXPECT_TRUE(Logged("login \"moved\": sent to realm 2"));
    EXPECT_TRUE(Logged("login \"moved\": accepted, realm 2"));
}

// The account update carries the ten account fields, cut inside their fields; the realm keeps it
// and answers done.
TEST_F(TestRealmTest, AccountUpdateIsStoredAndAnsweredDone)
{
    // The counts include the terminator: "Ann" is 3 + 1 = 4, the address below 16 + 1 = 17, and
    // the password 6 + 1 = 7.
    std::copy_n(u"Ann", 4, mUser->mAccountTexts0);
    std::fill(std::begin(mUser->mAccountTexts7), std::end(mUser->mAccountTexts7), u'x'); // no terminator
    std::copy_n(u"ann@example.test", 17, mUser->mAccountTexts8);
    mUser->mAccountValue = 0xA5A5;
    std::copy_n(u"s3cret", 7, mUser->mPassword);
    mClient->UpdateAccountInfo();
    ASSERT_TRUE(WaitFor(LoginResult::Done));
    // Asserted before the first entry is read, since an empty list has none.
    ASSERT_EQ(mRealm->GetAccountUpdates().size(), 1U);
    const AccountUpdateRequest& update = mRealm->GetAccountUpdates()[0];
    EXPECT_EQ(update.mId, PACKET_ID_UPDATE_ACCOUNT_INFO);
    EXPECT_EQ(std::u16string(update.mTexts0), u"Ann");
    // The field was filled to its last character, yet 15 arrive: the text is cut to leave room for
    // a terminator in the request.
    EXPECT_EQ(std::u16string(update.mTexts7), std::u16string(15, u'x'));
    EXPECT_EQ(std::u16string(update.mTexts8), u"ann@example.test");
    EXPECT_EQ(update.mAccountValue, 0xA5A5U);
    const std::vector<FakeServerMessage> sent = mRealm->GetServer().GetReceivedWithId(PACKET_ID_UPDATE_ACCOUNT_INFO);
    ASSERT_EQ(sent.size(), 1U);
    const std::span<const uint8_t> body = sent[0].GetBody();
    // The first four letters of the password as UTF-16, low byte first. The search runs over the
    // raw body, so it would find them at any position and not just in a named field.
    const uint8_t secret[] = {'s', 0, '3', 0, 'c', 0, 'r', 0};
    EXPECT_EQ(std::search(body.begin(), body.end(), std::begin(secret), std::end(secret)), body.end())
        << "the password is no account field";
}

TEST_F(TestRealmTest, WrongPasswordOrAccountIsRefused)
{
    struct Case
    {
        const char* mName;
        std::u16string mAccount;
        std::u16string mPassword;
        LoginResult mExpected;
        const char* mLogged;
    };
    // An empty password and one that starts with the right one would both pass a comparison that
    // stopped at the shorter length. An unknown account has its own result, apart from the one for
    // a wrong password.
    const std::vector<Case> cases = {
        {"wrong password", u"demo", u"Sw0rdfish-77", LoginResult::LoginFailed, "login \"demo\": wrong password"},
        {"empty password", u"demo", u"", LoginResult::LoginFailed, "login \"demo\": wrong password"},
        {"password with a suffix", u"demo", u"demoX", LoginResult::LoginFailed, "login \"demo\": wrong password"},
        {"unknown account", u"guest", u"demo", LoginResult::InvalidAccountA, "login \"guest\": unknown account"},
    };
    for (const Case& c : cases)
    {
        // The cases share one connection, and three of them expect LoginFailed, so an earlier
        // refusal must not count for the next.
        Clear();
        SetAccount(c.mAccount, c.mPassword);
        mClient->RequestLogin();
        EXPECT_TRUE(WaitFor(c.mExpected)) << c.mName;
        EXPECT_EQ(mResults[static_cast<size_t>(LoginResult::LoginComplete)], 0) << c.mName;
        EXPECT_TRUE(Logged(c.mLogged)) << c.mName;
    }
    // This password was chosen to be unlike any other text here; "demo" could not be searched for,
    // since it is also the account's name in the log.
    EXPECT_FALSE(Logged("Sw0rdfish")) << "password logged";
    EXPECT_EQ(ReadLog().find("Sw0rdfish"), std::string::npos) << "password logged";
}

TEST_F(TestRealmTest, NationsCreatedAndDeletedShowInTheList)
{
    // A slot of the shared table serves as the new nation's record. Slot 5 lies beyond the nations
    // that the list fills in, which are two.
    NationInfo& nation = GetNationTable().mNations[5];
    nation.ClearRecord();
    std::copy_n(u"Cairn", 6, nation.mName);
    gpCurrNationRef = &nation;

    mClient->RequestCreateNation();
    ASSERT_TRUE(WaitFor(LoginResult::NationCreated));
    // The realm's answer puts the new id into the record. It lies above 102, the id of the second
    // demo nation.
    EXPECT_GT(nation.mUIDcode, 102);
    EXPECT_EQ(mRealm->GetNationCount(), 3);

    Clear();
    // The record is unchanged, so the second request repeats the name Cairn and is refused.
    mClient->RequestCreateNation();
    ASSERT_TRUE(WaitFor(LoginResult::NationNameUsed));

    Clear();
    // Just the name changes, while the id is still Cairn's. The list at the end has lost Avalon
    // and kept Cairn, so the realm deletes by name.
    std::copy_n(u"Avalon", 7, nation.mName);
    mClient->RequestDeleteNation(nation);
    ASSERT_TRUE(WaitFor(LoginResult::Done));
    EXPECT_EQ(mRealm->GetNationCount(), 2);

    Clear();
    // The same request again finds nothing to delete and gets a different answer from the first.
    mClient->RequestDeleteNation(nation);
    ASSERT_TRUE(WaitFor(LoginResult::NoSuchNation));

    Clear();
    mClient->RequestNationList();
    ASSERT_TRUE(WaitFor(LoginResult::Done));
    ASSERT_EQ(GetNationTable().mCount, 2);
    // The nations behind the deleted one move up: Brightmoor takes the first place and Cairn the
    // second.
    EXPECT_EQ(std::u16string(GetNationTable().mNations[0].mName), u"Brightmoor");
    EXPECT_EQ(std::u16string(GetNationTable().mNations[1].mName), u"Cairn");
}

// The realm runs for as long as it is left running: clients that leave give their slot back.
TEST_F(TestRealmTest, ClientsOneAfterAnotherReuseOneSlot)
{
    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE(round);
        Clear();
        mClient->RequestVersionCheck();
        ASSERT_TRUE(WaitFor(LoginResult::VersionAccepted));
        // A client that goes away says so; one that vanishes is noticed at ENet's time-out.
        mClient->GetNode()->CloseConnection(0);
        // The realm must have noticed the departure before the next client connects, or that
        // client would be given a second slot.
        ASSERT_TRUE(mPump.RunUntil([this] { return mRealm->GetServer().GetOpenCount() == 0; }));
        mPump.RunFrames(2);
        // Connect makes the new client before it lets go of the one it replaces, so the old one is
        // destroyed here to keep the two from overlapping.
        mClient.reset();
        Connect();
    }
    // Four clients have connected by now, one in SetUp and one at the end of each round, and the
    // server still counts a single slot.
    EXPECT_EQ(mRealm->GetServer().GetNode().GetConnectionCount(), 1);
    EXPECT_TRUE(Logged("slot 0: client left"));
}
