#pragma once
// The battle client on the fixture world (BattleWorldFixture) as the battle server talks to it:
// the client drives the world with the fixture's mode and display links, and each army has one
// fielded melee unit. The builders write the server's messages in their wire layout; Deliver
// hands a body to the dispatcher from a buffer of exactly its size, so that the sanitizer sees
// any read past it, and Receive feeds it through the client's connection as a framed message.
#include "tests/ai/BattleWorldFixture.h"
#include "tests/kit/ScriptedNetCon.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class CBattleNetIOClient;
class CUnitAI;

// A message of the common 36-byte layout: the id, sequence 5, army at 8 and unit at 10 (u16),
// then the words at 12 to 32.
std::vector<uint8_t> BattleMessage(uint32_t id, int army, int unit, uint32_t at12 = 0, uint32_t at16 = 0,
                                   uint32_t at20 = 0, uint32_t at24 = 0, uint32_t at28 = 0, uint32_t at32 = 0);
// A command with a path: the common header, the flags word at 20, the point count at 24, the charge
// byte at 26 and the (x, y) points from 28.
std::vector<uint8_t> BattlePathMessage(uint32_t id, int army, int unit, uint32_t first, uint32_t second,
                                       const std::vector<std::pair<float, float>>& points, bool charge = false,
                                       uint32_t flags = 0);
// A command with a one-point path to (x, y).
std::vector<uint8_t> BattleOrder(uint32_t id, int army, int unit, uint32_t first = 0, uint32_t second = 0,
                                 uint32_t flags = 0, float x = 9000.0f, float y = 9000.0f);
// A siege update of building `id` in army `listArmy`'s list.
std::vector<uint8_t> BattleSiege(uint32_t id, uint8_t listArmy, uint8_t troopOwner, uint8_t possessor,
                                 uint32_t damage = 3, uint8_t troops = 4);
// A chest spawn (46 bytes): cell x and y at 4 and 8, the chest id at 12, gold, stone, wood, food
// and mana shards at 16 to 32, the item and two further values as u16 at 36, 40 and 44.
struct BattleChestFields
{
    uint32_t mId = 0;
    uint32_t mX = 0;
    uint32_t mY = 0;
    uint32_t mGold = 0;
    uint32_t mStone = 0;
    uint32_t mWood = 0;
    uint32_t mFood = 0;
    uint32_t mManaShards = 0;
    uint16_t mItem = 0;
    uint16_t mValue2 = 0;
    uint16_t mValue3 = 0;
};
std::vector<uint8_t> BattleChestSpawn(const BattleChestFields& chest);

class BattleClientFixture : public BattleWorldFixture
{
protected:
    BattleClientFixture();
    ~BattleClientFixture() override;
    void SetUp() override;
    void TearDown() override;

    // To the dispatcher from a buffer of exactly the body's size.
    void Deliver(const std::vector<uint8_t>& body);
    // Through the client's connection and its frame step, as the server sends it.
    void Receive(const std::vector<uint8_t>& body);

    std::unique_ptr<CBattleNetIOClient> mBattleClient;
    ScriptedNetCon* mConnection = nullptr;   // owned by the client's node
    std::vector<ScriptedSent> mSent;
    CUnitAI* mOwn = nullptr;     // army 0's unit 0, at (5000, 5000)
    CUnitAI* mOther = nullptr;   // army 1's unit 0, at (20000, 20000)
};
