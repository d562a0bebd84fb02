// The battle client against a fake battle server over the network: login replies, the game info
// loaded and its progress report, players ready, buildings, keep-alive pings and relayed orders.
#include "source/ai/CBattleArmy.h"
#include "source/ai/CGameClientObject.h"
#include "source/ai/CUnitAI.h"
#include "source/ai/UnitStatsRecord.h"
#include "source/game/LoadingDepth.h"
#include "source/sharedNetwork/BattleGameInfo.h"
#include "source/sharedNetwork/CBattleNetIOClient.h"
#include "source/sharedNetwork/ItemRecords.h"
#include "source/sharedNetwork/NationInfo.h"
#include "source/sharedNetwork/UserInfo.h"
#include "corvalib/Net/WNetNode.h"
#include "corvalib/Utils/WBytes.h"
#include "tests/ai/BattleWorldFixture.h"
#include "tests/kit/FakeBattleServer.h"
#include "tests/kit/NetBody.h"
#include "tests/kit/NetPump.h"
#include "tests/kit/ScopedTextDatabase.h"
#include "tools/writers/LangFileWriter.h"
#include "tools/writers/ScenarioListWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

namespace
{
constexpr float kFrame = 1.0f / 60.0f;

// The smallest game the loopback tests load: two armies on teams 1 and 2 with one melee unit each,
// the player owning army 0. Every call builds an equal value, so a test can call it again just to
// read the scenario id.
BattleGameInfo Skirmish()
{
    BattleGameInfo info;
    info.mCommandPointLimit = 40;
    info.mScenarioId = 0x534B524D; // 'SKRM'
    info.mOwnArmy = 0;
    for (uint32_t k = 0; k < 2; ++k)
    {
        BattleGameInfoArmy army;
        army.mTeam = k + 1;
        army.mFactionFlags = 1;
        army.mName = k == 0 ? "Own" : "Realm";
        BattleGameInfoUnit unit;
        unit.mCardId = kMeleeCard;
        unit.mTroops = 5;
        army.mUnits.push_back(unit);
        info.mArmies.push_back(army);
    }
    return info;
}

// Runs a real client against the fake server over a local connection. SetUp leaves the client
// connected but not logged in, so a test starts with LogIn. The world is the one the client builds
// from the game info, not the base fixture's.
class BattleLoopbackTest : public BattleWorldFixture
{
protected:
    void SetUp() override
    {
        BattleWorldFixture::SetUp();
        // The army pointers refer into the base fixture's world, so they are dropped before that
        // world is destroyed.
        mArmies = {};
        mWorld.reset();
        ResetBattleClientGlobals();
        std::memcpy(mUser.mCookie, kCookie, sizeof(kCookie));
        // The login and loading code reads the user and nation through globals, which point at
        // members of this fixture and must be cleared before it goes away.
        gUserInfo = &mUser;
        mNation.ClearRecord();
        mNation.mUIDcode = 4321;
        gpCurrNationRef = &mNation;
        // The override has to be set before Connect, since the fake server's port is only known at
        // run time.
        CNetIOClient::SetPortOverrideForTest(NetClientKind::Battle, mServer.GetPort());
        mClient = std::make_unique<CBattleNetIOClient>("127.0.0.1");
        gBattleNetIO = mClient.get();
        mClient->SetModeLink(&mMode);
        mMode.mHasLobby = true;
        ASSERT_TRUE(mClient->Connect());
        // Each pump frame serves the server and then steps the client. The lambda reads mFrameTime
        // anew on each call, so a test can change the client's clock speed midway.
        mPump.Add(mServer).Add([this] { mClient->Update(mFrameTime, false); }, [this] { return mClient->GetNode(); });
        ASSERT_TRUE(mPump.RunUntil([this] { return mServer.GetOpenCount() == 1 && mClient->IsConnected(); }));
    }
    void TearDown() override
    {
        // The global is cleared before the client it points to is destroyed, and the base fixture
        // is torn down last.
        gBattleNetIO = nullptr;
        mClient.reset();
        ResetBattleClientGlobals();
        ResetLoading();
        gUserInfo = nullptr;
        gpCurrNationRef = nullptr;
        CNetIOClient::SetPortOverrideForTest(NetClientKind::Battle, 0);
        BattleWorldFixture::TearDown();
    }
    // A failed assertion in here leaves only this helper, not the calling test, which then goes on
    // with a client that is not logged in.
    void LogIn()
    {
        mClient->RequestLogin();
        ASSERT_TRUE(mPump.RunUntil([this] { return mClient->GetState() == kBattleStateLoggedIn; }));
    }
    void Deliver(const std::vector<uint8_t>& body)
    {
        ASSERT_TRUE(mServer.SendBody(mServer.GetFirstOpenSlot(), body));
        // Delivery goes through the network, so the message needs some frames to arrive and be
        // handled before the caller checks anything.
        mPump.RunFrames(20);
    }

    static constexpr uint32_t kCookie[4] = {1, 2, 3, 4};
    UserInfo mUser;
    NationInfo mNation;
    FakeBattleServer mServer;
    std::unique_ptr<CBattleNetIOClient> mClient;
    NetPump mPump;
    // Time passed to the client per pumped frame; at 0 the network still runs while the client's
    // clock stands still.
    float mFrameTime = kFrame;
};

// Refusals come in two forms that lead to the same states: a login reply (7) with a result word,
// or a message id of its own. Result 0 logs in, 1 is a bad version, 2 a bad cookie, and 9 ends as
// game not found.
TEST_F(BattleLoopbackTest, LoginRepliesAndRefusalsSetTheirStates)
{
    LogIn();
    struct Case
    {
        std::vector<uint8_t> reply;
        // The rows run on one client in order. The second row logs in again right after a bad
        // version, which shows that a refusal does not stick.
        int32_t state;
    } cases[] = {
        {NetBody(7).U32(1), kBattleStateBadVersion}, {NetBody(7).U32(0), kBattleStateLoggedIn},
        {NetBody(7).U32(2), kBattleStateBadCookie},  {NetBody(7).U32(9), kBattleStateGameNotFound},
        {NetBody(2000), kBattleStateBadVersion},     {NetBody(2001), kBattleStateBadCookie},
        {NetBody(2003), kBattleStateGameNotFound},
    };
    for (const Case& c : cases)
    {
        Deliver(c.reply);
        // The first word of a body is its message id, which labels a failing row.
        EXPECT_EQ(mClient->GetState(), c.state) << BytesReadU32(c.reply.data());
    }
}

TEST_F(BattleLoopbackTest, TheGameInfoLoadsAndTheServerHearsTheProgress)
{
    LogIn();
    mServer.SetGameInfo(WriteBattleGameInfo(Skirmish()));
    // The building list is served for army 1; its last value, 42, is the id that FindBuilding
    // looks up below.
    mServer.SetBuildings(1, {{kHutType, 10, 12, 1, 50, 0, 42}});
    mClient->RequestGameInfo();
    ASSERT_TRUE(mPump.RunUntil([this] { return mClient->GetState() == kBattleStateLoaded; }));
    // The loaded state can be reached before the server has read the last report, so the report is
    // awaited separately.
    ASSERT_TRUE(mPump.RunUntil([this] { return !mServer.GetReceivedWithId(2009).empty(); }));
    const FakeServerMessage report = mServer.GetReceivedWithId(2009).back();
    const auto progress = report.GetBody();
    ASSERT_EQ(progress.size(), static_cast<size_t>(kLoadProgressSize));
    // The fraction is a float at offset 8. The newest report has to match what the lobby was last
    // shown.
    EXPECT_FLOAT_EQ(BytesReadF32(progress.data() + 8), mMode.mLobbyProgress);
    ASSERT_NE(mClient->GetWorld(), nullptr);
    EXPECT_EQ(mClient->GetWorld()->GetArmyCount(), 2);

    // Readiness and buildings are separate requests made after loading, each answered by the
    // server and so each awaited.
    mClient->RequestPlayersReady();
    ASSERT_TRUE(mPump.RunUntil([this] { return mClient->ArePlayersReady(); }));
    mClient->RequestBuildingInfo(1);
    ASSERT_TRUE(mPump.RunUntil([this] { return mClient->HasBuildingInfo(1); }));
    EXPECT_NE(mClient->GetWorld()->FindBuilding(42), nullptr);
    const FakeServerMessage request = mServer.GetReceivedWithId(2010).back();
    // The building request is just the message id and one more word.
    EXPECT_EQ(request.GetBody().size(), 8u);
}

// Message 5 is a ping and 6 its answer, in either direction. The client sends its own ping after
// twenty seconds without a request.
TEST_F(BattleLoopbackTest, PingsAreAnsweredAndTwentyIdleSecondsSendOnePing)
{
    LogIn();
    Deliver(NetBody(5));
    ASSERT_TRUE(mPump.RunUntil([this] { return !mServer.GetReceivedWithId(6).empty(); }));
    mServer.ClearReceived();
    // From here the pumped frames add no time, so only the explicit Update calls move the idle
    // clock.
    mFrameTime = 0.0f;
    mClient->Update(19.9f, false);
    // 19.9 + 0.2 = 20.1 seconds passes the limit at the latest here. The third call must not send
    // a second ping, because sending one starts the clock afresh.
    mClient->Update(0.2f, false);
    mClient->Update(0.2f, false);
    mPump.RunFrames(20);
    EXPECT_EQ(mServer.GetReceivedWithId(5).size(), 1u);
    // A request resets the clock.
    mClient->Update(19.0f, false);
    mClient->RequestPlayersReady();
    // Without the reset, 19 + 2 = 21 seconds would have caused another ping; with it only 2
    // seconds have passed, so the count stays at one.
    mClient->Update(2.0f, false);
    mPump.RunFrames(20);
    EXPECT_EQ(mServer.GetReceivedWithId(5).size(), 1u);
}

TEST_F(BattleLoopbackTest, TheServersOrdersReachTheUnitsOfOtherArmies)
{
    LogIn();
    mServer.SetGameInfo(WriteBattleGameInfo(Skirmish()));
    mClient->RequestGameInfo();
    ASSERT_TRUE(mPump.RunUntil([this] { return mClient->GetState() == kBattleStateLoaded; }));
    CUnitAI* realm = mClient->GetWorld()->FindUnit(1, 0);
    ASSERT_NE(realm, nullptr);
    // The unit is taken out of reserve and made commandable first, so that the relayed order has a
    // unit on the field to act on.
    realm->SetInReserve(false);
    realm->SetCommandable(true);
    // A 36-byte move for army 1, unit 0: the point count 1 sits at 24 and the single point (5000,
    // 5000) at 28. Army 1 is not the player's, so the order is no echo of an own one.
    Deliver(NetBody(2061).U32(0).U16(1).U16(0).U32(0).U32(0).U32(0).U16(1).U8(0).U8(0).F32(5000.0f).F32(5000.0f));
    EXPECT_TRUE(realm->HasAction(3));
}

// Sends one unit message after another to the loaded game. The text files must be written and
// loaded before the login, because the summon's name and the chatter are looked up in them.
TEST_F(BattleLoopbackTest, TheServersUnitUpdatesReachTheNamedUnit)
{
    ScopedTextDatabase texts;
    LangFileWriter gui;
    gui.BeginNamespace("Battle");
    // #name# is replaced by the card's name, so the card called "Card 1" gives "Summoned Card 1".
    gui.AddItem("Summoned Unit Name", "Summoned #name#");
    gui.EndNamespace();
    std::filesystem::create_directories("Language/english");
    ASSERT_TRUE(gui.Save("Language/english/Gui.lang"));
    // The skirmish's own texts, in its scenario's namespace.
    LangFileWriter quests;
    quests.BeginNamespace("Fords");
    quests.AddItem("Hail", "Well met");
    quests.EndNamespace();
    ASSERT_TRUE(quests.Save("Language/english/Quests.lang"));
    gTextDatabase.LoadLanguages("Language/", "english");
    ASSERT_NE(gTextDatabase.SetLanguage("english"), nullptr);
    ScenarioListWriter scenarios;
    ScenarioListWriterEntry skirmish;
    // The scenario list entry carries the same id as the game info; that match leads the client to
    // the namespace Quests.Fords, built from the file Quests.lang and its namespace Fords.
    skirmish.mId = Skirmish().mScenarioId;
    skirmish.mTextNamespace = "Quests.Fords";
    scenarios.AddScenario(skirmish);
    ASSERT_TRUE(scenarios.Save("battle/scenario_list.slb"));
    mClient->SetDisplayLink(&mDisplay);

    LogIn();
    mServer.SetGameInfo(WriteBattleGameInfo(Skirmish()));
    mClient->RequestGameInfo();
    ASSERT_TRUE(mPump.RunUntil([this] { return mClient->GetState() == kBattleStateLoaded; }));
    CUnitAI* own = mClient->GetWorld()->FindUnit(0, 0);
    CUnitAI* realm = mClient->GetWorld()->FindUnit(1, 0);
    ASSERT_NE(own, nullptr);
    ASSERT_NE(realm, nullptr);
    // Both units go into reserve so that the deployment messages at the end of the table have
    // something to deploy.
    own->SetInReserve(true);
    realm->SetInReserve(true);

    // Starting from the unit's present statistics keeps the other fields valid; only the ones
    // checked below are changed.
    UnitStats sent = realm->GetStats();
    sent.maxHitPoints = 37;
    sent.attackRating = 44.0f;
    sent.morale = 6.5f;
    sent.cooldown = 3.0f;
    sent.unableToAttack = true;
    std::vector<uint8_t> block(kUnitStatsRecordSize);
    WriteUnitStatsRecord(sent, block.data());
    std::vector<uint8_t> badBlock = block;
    // 0x10000 is 65536, one more than an unsigned 16-bit value can hold.
    BytesWriteU32(badBlock.data() + 4, 0x10000);   // MaxHP past 16 bits
    // This message has no sequence word: army and unit follow the id directly, then the statistics
    // block.
    const auto statUpdate = [](const std::vector<uint8_t>& stats) { return NetBody(2139).U16(1).U16(0).Bytes(stats); };
    // Slot at 12, the item's three ids at 16, 20 and 24, the level at 28.
    const auto equip = [](uint32_t slot, uint16_t material, uint16_t level) {
        return NetBody(2155).U32(0).U16(1).U16(0).U32(slot).U32(2).U32(material).U32(4).U16(level).Zeros(6);
    };
    const auto deploy = [](uint16_t army) { return NetBody(2026).U32(0).U16(army).U16(0).U32(9000).U32(9000).Zeros(16); };

    // The rows build on each other and must keep their order: the armour row expects the weapon
    // from the row before, and the refused update expects the 37 hit points set by the accepted
    // one.
    struct Case
    {
        const char* what;
        std::vector<uint8_t> message;
        std::function<void()> check;
    } cases[] = {
        {"slot 1 equips the weapon", equip(1, 300, 3),
         [&] {
             EXPECT_EQ(realm->GetWeapon().item.mMaterial, 300);
             EXPECT_EQ(realm->GetWeapon().item.mQuality, 2);
             EXPECT_EQ(realm->GetWeapon().item.mSpecial, 4);
             EXPECT_EQ(realm->GetWeapon().param, 3);
             EXPECT_EQ(realm->GetArmor().item.mMaterial, kItemNoId);
         }},
        {"any other slot equips the armour", equip(2, 10002, 5),
         [&] {
             EXPECT_EQ(realm->GetArmor().item.mMaterial, 10002);
             EXPECT_EQ(realm->GetArmor().param, 5);
             EXPECT_EQ(realm->GetWeapon().item.mMaterial, 300);
         }},
        {"a stat update replaces the statistics", statUpdate(block),
         [&] {
             EXPECT_FLOAT_EQ(realm->GetStats().attackRating, 44.0f);
             EXPECT_FLOAT_EQ(realm->GetStats().cooldown, 3.0f);
             EXPECT_TRUE(realm->GetStats().unableToAttack);
             EXPECT_FLOAT_EQ(realm->GetMorale(), 6.5f);
             // The starting hit points are recomputed from the new maximum, 37 for each troop.
             EXPECT_EQ(realm->GetStartHitPoints(), realm->GetTroopCount() * 37);
         }},
        {"a MaxHP past 16 bits refuses the whole update", statUpdate(badBlock),
         [&] { EXPECT_EQ(realm->GetStats().maxHitPoints, 37); }},
        {"a summon is named after its card", NetBody(2098).U32(0).U16(1).U16(0).Zeros(24),
         [&] {
             EXPECT_TRUE(realm->IsSummoned());
             EXPECT_EQ(realm->GetName(), "Summoned Card 1");
             EXPECT_EQ(realm->GetWideName(), u"Summoned Card 1");
         }},
        {"a unit's chatter is the scenario's text", NetBody(2154).U16(1).U16(0).Text("$Hail").Get(),
         [&] {
             // The leading $ marks the text as a key to look up, here Hail. The assertion returns
             // from this lambda only, before back() would read an empty list.
             ASSERT_FALSE(mDisplay.mFloatingTexts.empty());
             EXPECT_EQ(mDisplay.mFloatingTexts.back().mText, "Well met");
         }},
        {"another army's deployment shows no tip and leaves the deploy countdown", deploy(1),
         [&] {
             // This row has to come before the own deployment, since tips and directions pile up
             // in the mode link and are not cleared between rows.
             EXPECT_TRUE(mMode.mTips.empty());
             EXPECT_TRUE(mMode.mDirections.empty());
         }},
        {"the own deployment shows the deploy tip and stops the deploy countdown", deploy(0),
         [&] {
             EXPECT_EQ(mMode.mTips, std::vector<std::string>{"deploy"});
             EXPECT_EQ(mMode.mDirections, std::vector<std::string>{"surrender countdown off"});
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Deliver(c.message);
        // The check runs after Deliver has pumped its frames, so it sees the message's effect.
        c.check();
    }
}
} // namespace
