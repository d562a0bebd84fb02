/*
 * Writes battle server messages as byte bodies and sets up a battle client that can receive them.
 * A test builds a body, hands it to Deliver or Receive, then checks the fixture's world, the mode
 * and display links, or mSent, where the scripted connection records what the client sends. The
 * client only borrows the world and the links, so SetUp creates it after the base fixture and
 * TearDown destroys it before.
 */
#include "tests/ai/BattleClientFixture.h"

#include "corvalib/Net/WNetNode.h"
#include "source/sharedNetwork/BattlePlayerStats.h"
#include "source/sharedNetwork/CBattleNetIOClient.h"
#include "tests/kit/NetBody.h"

#include <cstring>

std::vector<uint8_t> BattleMessage(uint32_t id, int army, int unit, uint32_t at12, uint32_t at16, uint32_t at20,
                                   uint32_t at24, uint32_t at28, uint32_t at32)
{
    return NetBody(id)
        .U32(5).U16(static_cast<uint16_t>(army)).U16(static_cast<uint16_t>(unit))
        .U32(at12).U32(at16).U32(at20).U32(at24).U32(at28).U32(at32);
}

std::vector<uint8_t> BattlePathMessage(uint32_t id, int army, int unit, uint32_t first, uint32_t second,
                                       const std::vector<std::pair<float, float>>& points, bool charge, uint32_t flags)
{
    NetBody body(id);
    body.U32(5).U16(static_cast<uint16_t>(army)).U16(static_cast<uint16_t>(unit)).U32(first).U32(second).U32(flags);
    // The zero byte after the charge flag puts the first point at 28, so a one-point path makes a
    // 36-byte body.
    body.U16(static_cast<uint16_t>(points.size())).U8(charge ? 1 : 0).U8(0);
    for (const auto& [x, y] : points)
        body.F32(x).F32(y);
    return body;
}

std::vector<uint8_t> BattleOrder(uint32_t id, int army, int unit, uint32_t first, uint32_t second, uint32_t flags,
                                 float x, float y)
{
    return BattlePathMessage(id, army, unit, first, second, {{x, y}}, false, flags);
}

std::vector<uint8_t> BattleSiege(uint32_t id, uint8_t listArmy, uint8_t troopOwner, uint8_t possessor, uint32_t damage,
                                 uint8_t troops)
{
    // Three words, four bytes and 20 zeros make 36 bytes.
    return NetBody(2016).U32(id).U32(damage).U8(listArmy).U8(troopOwner).U8(possessor).U8(troops).Zeros(20);
}

std::vector<uint8_t> BattleChestSpawn(const BattleChestFields& chest)
{
    return NetBody(2113)
        .U32(chest.mX).U32(chest.mY).U32(chest.mId)
        .U32(chest.mGold).U32(chest.mStone).U32(chest.mWood).U32(chest.mFood).U32(chest.mManaShards)
        .U16(chest.mItem).U16(0).U16(chest.mValue2).U16(0).U16(chest.mValue3);
}

// Both are defined here because destroying the unique_ptr needs the complete CBattleNetIOClient,
// which the header only declares.
BattleClientFixture::BattleClientFixture() = default;
BattleClientFixture::~BattleClientFixture() = default;

void BattleClientFixture::SetUp()
{
    BattleWorldFixture::SetUp();
    ResetBattleClientGlobals();
    ResetPlayerStats();
    mBattleClient = std::make_unique<CBattleNetIOClient>("");
    auto connection = std::make_unique<ScriptedNetCon>(mSent);
    // The raw pointer is taken before the move, which leaves the unique_ptr empty.
    mConnection = connection.get();
    mBattleClient->GetNode()->AddConnection(std::move(connection));
    mBattleClient->SetWorld(mWorld.get());
    mBattleClient->SetModeLink(&mMode);
    mBattleClient->SetDisplayLink(&mDisplay);
    mOwn = AddFieldedUnit(0, kMeleeCard, 5000.0f, 5000.0f);
    mOther = AddFieldedUnit(1, kMeleeCard, 20000.0f, 20000.0f);
}

void BattleClientFixture::TearDown()
{
    mConnection = nullptr;
    mBattleClient.reset();
    // The globals are reset again so that no state reaches the next test.
    ResetBattleClientGlobals();
    ResetPlayerStats();
    WNetShutDown();
    BattleWorldFixture::TearDown();
}

void BattleClientFixture::Deliver(const std::vector<uint8_t>& body)
{
    const auto exact = std::make_unique<uint8_t[]>(body.size());
    // An empty vector's data() may be null, which memcpy must not be given even for zero bytes.
    if (!body.empty())
        std::memcpy(exact.get(), body.data(), body.size());
    mBattleClient->Dispatch(exact.get(), static_cast<int32_t>(body.size()));
}

void BattleClientFixture::Receive(const std::vector<uint8_t>& body)
{
    mConnection->Feed(body);
    // A zero time step lets the client read the fed bytes without advancing its clocks.
    mBattleClient->Update(0.0f, false);
}
