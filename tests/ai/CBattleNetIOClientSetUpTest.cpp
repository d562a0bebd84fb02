// The battle client's set-up messages on a fixture world: buildings of an army and the other
// players' load progress.
#include "source/ai/BattleBuilding.h"
#include "source/sharedNetwork/CBattleNetIOClient.h"
#include "corvalib/Net/WNetNode.h"
#include "tests/ai/BattleWorldFixture.h"
#include "tests/kit/NetBody.h"

#include <memory>
#include <string>
#include <vector>

namespace
{
class BattleClientSetUpTest : public BattleWorldFixture
{
protected:
    void SetUp() override
    {
        // The world has to exist before the client is given a pointer to it. TearDown goes the
        // other way round and drops the client before the world.
        BattleWorldFixture::SetUp();
        mClient = std::make_unique<CBattleNetIOClient>("");
        mClient->SetWorld(mWorld.get());
        mClient->SetModeLink(&mMode);
    }
    void TearDown() override
    {
        mClient.reset();
        ResetBattleClientGlobals();
        WNetShutDown();
        BattleWorldFixture::TearDown();
    }
    void Deliver(const std::vector<uint8_t>& body) { mClient->Dispatch(body.data(), static_cast<int32_t>(body.size())); }
    // The world's lists may be fewer than the army asked for; a missing list counts as no
    // buildings.
    size_t BuildingsOf(int32_t army) const
    {
        const auto& lists = mWorld->GetArmyBuildings();
        return static_cast<size_t>(army) < lists.size() ? lists[static_cast<size_t>(army)].size() : 0;
    }
    // Hides the fixture's recording link of the same name, so mClient in these tests is the real
    // client under test.
    std::unique_ptr<CBattleNetIOClient> mClient;
};

// Appends one building as the message carries it: four single bytes, then three 32-bit numbers, 16
// bytes in all. The order of the calls is the wire order.
void BuildingRecord(NetBody& body, uint8_t type, uint8_t x, uint8_t y, uint8_t placement, uint32_t hitPoints,
                       uint32_t damage, uint32_t id)
{
    body.U8(type).U8(x).U8(y).U8(placement).U32(hitPoints).U32(damage).U32(id);
}

TEST_F(BattleClientSetUpTest, BuildingInfoAddsTheArmysBuildingsAndTheirAIs)
{
    NetBody body;
    // The header names army 1 and promises two buildings. No team is sent: the one expected below
    // comes from the world's player entry.
    body.U32(PACKET_ID_BUILDINGINFO).U16(1).U16(2);
    BuildingRecord(body, kArcherTowerType, 10, 12, 5, 100, 20, 41);
    BuildingRecord(body, kHutType, 20, 22, 1, 50, 0, 42);
    Deliver(body);

    EXPECT_TRUE(mClient->HasBuildingInfo(1));
    EXPECT_FALSE(mClient->HasBuildingInfo(0));
    ASSERT_EQ(BuildingsOf(1), 2u);
    const BUILDING& tower = *mWorld->GetArmyBuildings()[1][0];
    EXPECT_EQ(tower.PLAYERIDX, 1u);
    EXPECT_EQ(tower.TEAMID, mWorld->GetPlayers()[1].mTeam);
    EXPECT_EQ(tower.UID, 41u);
    EXPECT_EQ(tower.TYPE, static_cast<uint32_t>(kArcherTowerType));
    EXPECT_EQ(tower.POSX, 10u);
    EXPECT_EQ(tower.POSY, 12u);
    EXPECT_EQ(tower.mPlacement, 5u);
    EXPECT_EQ(tower.HITPOINTS, 100u);
    EXPECT_EQ(tower.DAMAGE, 20u);
    EXPECT_EQ(tower.possessedBy, 1);
    EXPECT_EQ(mWorld->GetArmyBuildings()[1][1]->UID, 42u);
    // Only the tower attacks.
    EXPECT_EQ(mWorld->GetBuildingAIs().size(), 1u);
}

TEST_F(BattleClientSetUpTest, LyingBuildingInfoIsRefusedWhole)
{
    NetBody moreThanSent;
    moreThanSent.U32(PACKET_ID_BUILDINGINFO).U16(0).U16(3);
    BuildingRecord(moreThanSent, kHutType, 1, 1, 0, 50, 0, 7);
    NetBody pastTheArmies;
    pastTheArmies.U32(PACKET_ID_BUILDINGINFO).U16(5).U16(1);
    BuildingRecord(pastTheArmies, kHutType, 1, 1, 0, 50, 0, 7);
    // The first message promises three buildings and carries one, the second names army 5 where
    // the world has two, and the third ends before the count. Even the complete record in the
    // first must not be added, and the lists must not grow to reach army 5.
    const std::vector<uint8_t> cases[] = {
        moreThanSent,
        pastTheArmies,
        NetBody().U32(PACKET_ID_BUILDINGINFO).U16(0),
    };
    const size_t lists = mWorld->GetArmyBuildings().size();
    for (const std::vector<uint8_t>& body : cases)
    {
        Deliver(body);
        EXPECT_EQ(BuildingsOf(0), 0u);
        EXPECT_FALSE(mClient->HasBuildingInfo(0));
        EXPECT_FALSE(mClient->HasBuildingInfo(5));
        EXPECT_EQ(mWorld->GetArmyBuildings().size(), lists);
    }
}

TEST_F(BattleClientSetUpTest, LoadProgressReachesTheLobbyForPlayersZeroToTwo)
{
    auto progress = [](uint32_t player, float value, const std::string& name) {
        NetBody body;
        // For "Brenna" this writes a total of 7, a count of 1, the length 6 and then the six
        // letters.
        body.U32(PACKET_ID_PLAYERLOAD_UPDATE).U32(player).F32(value);
        // The packed blob: total, count, one field.
        body.U16(static_cast<uint16_t>(1 + name.size())).U16(1).U8(static_cast<uint8_t>(name.size())).Field(name, name.size());
        return std::vector<uint8_t>(body);
    };
    // Of these five messages only the first and the last get through. Player 3 is out of range,
    // the third has lost the final three letters of its name, and the fourth stops after the
    // player number.
    Deliver(progress(2, 40.5f, "Brenna"));
    Deliver(progress(3, 10.0f, "Nobody"));
    std::vector<uint8_t> cut = progress(1, 5.0f, "Tamsin");
    cut.resize(cut.size() - 3);
    Deliver(cut);
    Deliver(NetBody().U32(PACKET_ID_PLAYERLOAD_UPDATE).U32(0));
    // A length of 200 still fits its single byte, so the message is well formed; the name is
    // accepted but cut to 127 characters.
    Deliver(progress(0, 99.0f, std::string(200, 'n')));

    ASSERT_EQ(mMode.mPlayerProgress.size(), 2u);
    EXPECT_EQ(mMode.mPlayerProgress[0].mPlayer, 2);
    EXPECT_EQ(mMode.mPlayerProgress[0].mProgress, 40.5f);
    EXPECT_EQ(mMode.mPlayerProgress[0].mName, "Brenna");
    EXPECT_EQ(mMode.mPlayerProgress[1].mPlayer, 0);
    EXPECT_EQ(mMode.mPlayerProgress[1].mName, std::string(127, 'n'));
}
} // namespace
