// The battle server's updates and single-purpose orders on the fixture world, framed as the server
// sends them: buildings, chests and loot rolls, the mode's camera and HUD directions, unit
// changes, paths and stacks, and the refusal of every kind of message cut short.
#include "source/ai/BattleBuilding.h"
#include "source/ai/CBattleArmy.h"
#include "source/ai/CBuildingAI.h"
#include "source/ai/CGameClientObject.h"
#include "source/ai/CTroop.h"
#include "source/ai/CUnitAI.h"
#include "source/ai/ScriptBattleHost.h"
#include "source/ai/ScriptRecord.h"
#include "source/ai/UnitStatsRecord.h"
#include "source/sharedNetwork/CBattleNetIOClient.h"
#include "source/sharedNetwork/CMap.h"
#include "source/sharedNetwork/CItemManager.h"
#include "source/sharedNetwork/CardDef.h"
#include "source/sharedNetwork/NetText.h"
#include "corvalib/Graphics/WColorF.h"
#include "corvalib/Utils/WBytes.h"
#include "tests/ai/BattleClientFixture.h"
#include "tests/ai/ScriptTestSupport.h"
#include "tests/kit/NetBody.h"
#include "tests/kit/ScopedGlobals.h"
#include "tests/kit/TestFiles.h"
#include "tools/writers/ItemListWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace
{
// Common base of the tests here, the script ones included. Messages go in through the fixture's
// battle client, and results are read from the world and from the recording links mDisplay, mMode
// and mChat. Those recordings pile up, so a test clears them or compares with a count taken
// earlier.
class BattleServerUpdatesTest : public BattleClientFixture
{
protected:
    // Events with that id triggered so far.
    int EventsWithId(int16_t id) const
    {
        // Counts over the whole of mEvents, so a caller in a loop must clear the list or subtract
        // the count it had before its message.
        int count = 0;
        for (const RecordingDisplayLink::Event& event : mDisplay.mEvents)
            count += event.mId == id ? 1 : 0;
        return count;
    }
    // Whether the log gained "Refused battle command <id> of <length> bytes" after `from`.
    static bool RefusalLogged(uint32_t id, size_t length, size_t from)
    {
        // The length stands between " of " and " bytes", so 35 cannot match inside 135 or 350. The
        // start position must be the log size taken before the message was sent; it keeps an
        // earlier refusal of the same kind from counting.
        const std::string line = "Refused battle command " + std::to_string(id) + " of " + std::to_string(length) + " bytes";
        return ReadLog().find(line, from) != std::string::npos;
    }
    // A unit of army 1 walking to (15000, 12000): an idle record, its waypoint and its facing.
    CUnitAI* AddWalkingUnit()
    {
        // Adds a new unit on each call, so that one case's orders cannot leak into the next. The
        // unit's index therefore has to be asked for and not assumed.
        CUnitAI* unit = AddFieldedUnit(1, kMeleeCard, 12000.0f, 12000.0f);
        const float point[2] = {15000.0f, 12000.0f};
        mWorld->DoUnitCommand(unit, UAI_MOVETODEST, false, point, 1, false);
        // The records form a stack with the idle one at index 0 and the current action on top,
        // here the facing. Cases that pop, charge or halt rely on there being records above the
        // idle one.
        EXPECT_GE(unit->GetActionCount(), 3);
        return unit;
    }
};

TEST_F(BattleServerUpdatesTest, BuildingUpdatesSetHitPointsAndDamageAndDrawWithTheOwnersFaction)
{
    // Army 0's faction has the tower's damage variant; army 1's (flags 8) has none.
    BUILDING* tower = mWorld->SpawnBuilding(kArcherTowerType, 10, 10, 1, 41, 0, 0);
    ASSERT_NE(tower, nullptr);
    // The owner is a u16 at 4, the building id is at 8, the hit points at 12 and the damage at 16;
    // the zeros fill the body to 36 bytes. The owner picks the faction whose effect is drawn, not
    // the building: the tower belongs to army 1, yet updates naming owner 0 or 7 change it.
    auto update = [](uint16_t owner, uint32_t id, uint32_t hitPoints, uint32_t damage) {
        return NetBody(2015).U16(owner).U16(0).U32(id).U32(hitPoints).U32(damage).Zeros(16);
    };
    struct Case
    {
        const char* what;
        std::vector<uint8_t> message;
        uint32_t hitPoints;     // the tower's afterwards
        uint32_t damage;
        int32_t effect;         // the effect started on it; 0 none
        int32_t intensity;      // of the damage effect 3010
    } cases[] = {
        {"damage 90 of 200 with the owner's variant", update(0, 41, 200, 90), 200, 90, 3010, 2},
        {"an owner without the variant: the values land, nothing is drawn", update(1, 41, 210, 150), 210, 150, 0, 0},
        {"an owner past the armies draws nothing", update(7, 41, 300, 30), 300, 30, 0, 0},
        {"another building's id changes nothing here", update(0, 42, 999, 999), 300, 30, 0, 0},
        {"damage at the hit points ruins it", update(0, 41, 200, 200), 200, 200, 3004, 0},
    };
    // The cases build on each other. The one for id 42 expects 300 and 30 because the case before
    // it left them there, so the order of the table matters.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        mDisplay.mBuildingEffects.clear();
        mDisplay.mRuins.clear();
        Receive(c.message);
        EXPECT_EQ(tower->HITPOINTS, c.hitPoints);
        EXPECT_EQ(tower->DAMAGE, c.damage);
        if (c.effect == 0)
        {
            EXPECT_TRUE(mDisplay.mBuildingEffects.empty());
            continue;
        }
        ASSERT_EQ(mDisplay.mBuildingEffects.size(), 1u);
        EXPECT_EQ(mDisplay.mBuildingEffects[0].mEffect, c.effect);
        if (c.effect == 3010)
        {
            EXPECT_EQ(mDisplay.mBuildingEffects[0].mIntensity, c.intensity);
        }
        // Ruin is reached when the damage equals the hit points, as in 200 of 200: effect 3004 is
        // started in place of 3010 and one ruin is recorded. At 90 of 200 the tower is just
        // damaged and no ruin may appear.
        EXPECT_EQ(mDisplay.mRuins.size(), c.effect == 3004 ? 1u : 0u);
    }
    // mDroppedBuildings is not cleared in the loop, so a single entry also shows that the four
    // updates before the ruin dropped nothing.
    EXPECT_EQ(mMode.mDroppedBuildings, std::vector<const BUILDING*>{tower});
}

TEST_F(BattleServerUpdatesTest, BuildingSpawnsRemovalsPropertiesAndGatesLandOnTheNamedBuilding)
{
    // The type at 12, cell (12, 14) at 16 and 20, army 1 at 24, id 77 at 28, placement 0 at 32 and the
    // faction flags 16 in the s16 at 10.
    Receive(BattleMessage(2117, 0, 16, kHutType, 12, 14, 1, 77, 0));
    // The building is found under army 1, the word at 24, although the army field at 8 is 0 in
    // this message. The header's army does not decide who owns a spawned building.
    BUILDING* hut = mWorld->FindArmyBuilding(1, 77);
    ASSERT_NE(hut, nullptr);
    EXPECT_EQ(hut->TYPE, static_cast<uint32_t>(kHutType));
    EXPECT_EQ(hut->POSX, 12u);
    EXPECT_EQ(hut->POSY, 14u);
    ASSERT_EQ(mDisplay.mShownBuildings.size(), 1u);
    EXPECT_EQ(mDisplay.mShownBuildings[0].second, 16);
    EXPECT_NE(mMap->GetCell(12, 14)->mFlags & 0x80, 0) << "its cell is blocked";

    // The garrison byte at 12, the spawn bytes at 16 and 20, the building id at 24.
    Receive(BattleMessage(2112, 0, 0, 3, 7, 9, 77));
    EXPECT_EQ(hut->mGarrison, 3);
    EXPECT_EQ(hut->mSpawnBytes[0], 7);
    EXPECT_EQ(hut->mSpawnBytes[1], 9);
    Receive(BattleMessage(2112, 0, 0, 4, 4, 4, 78));
    EXPECT_EQ(hut->mGarrison, 3) << "another id leaves it";

    // The gatehouse of army 1 (s16 at 8) with the id at 12 opens, then closes.
    Receive(BattleMessage(2122, 1, 0, 77));
    // The message carries no open or closed state. The same bytes sent twice flip the lowest bit
    // of mGate to 1 and back to 0, so the result depends on how many of them arrive.
    EXPECT_EQ(hut->mGate & 1, 1u);
    Receive(BattleMessage(2122, 1, 0, 77));
    EXPECT_EQ(hut->mGate & 1, 0u);
    EXPECT_EQ(mDisplay.mGateAnimations, (std::vector<std::pair<int32_t, int32_t>>{{3, 0}, {3, 1}}))
        << "army 1's faction set (flags 8)";

    // Type 9999 removes the building whose id is at 16.
    Receive(BattleMessage(2117, 0, 0, 9999, 77));
    // Removal keeps the record, so hut can still be read here. It is moved to column 1000, its
    // damage is raised to its hit points and its old cell is freed, which leaves a dead entry
    // rather than a missing one.
    EXPECT_EQ(hut->POSX, 1000u);
    EXPECT_EQ(hut->DAMAGE, hut->HITPOINTS);
    EXPECT_EQ(mDisplay.mHiddenBuildings, std::vector<const BUILDING*>{hut});
    EXPECT_EQ(mMap->GetCell(12, 14)->mFlags & 0x80, 0);
}

TEST_F(BattleServerUpdatesTest, ABuildingAttackAimsTheArmysBuildingAtTheNamedUnitOrStopsIt)
{
    BUILDING* tower = mWorld->SpawnBuilding(kArcherTowerType, 10, 10, 1, 41, 0, 0);
    ASSERT_NE(tower, nullptr);
    ASSERT_NE(tower->buildingAI, nullptr);
    const uint32_t own = static_cast<uint32_t>(mOwn->GetUnitIndex());
    // The order matters. The first case sets a target so that the next two can show it being kept.
    // The stop then clears it, so the last two would show a target again if the building were
    // found through the wrong army.
    struct Case
    {
        const char* what;
        // The building's army is at 8 and its id at 24; the target's army and unit are at 12 and
        // 16. Both target words have to be -1 for a stop, while a pair that names no existing unit
        // is ignored.
        std::vector<uint8_t> message;
        CUnitAI* target;
    } cases[] = {
        {"army 1's building 41 at unit 0/0", BattleMessage(2111, 1, 0, 0, own, 0, 41), mOwn},
        {"a unit that does not exist keeps the target", BattleMessage(2111, 1, 0, 0, 9, 0, 41), mOwn},
        {"an army that does not exist keeps the target", BattleMessage(2111, 1, 0, 6, own, 0, 41), mOwn},
        {"both -1 stop it", BattleMessage(2111, 1, 0, 0xFFFFFFFFu, 0xFFFFFFFFu, 0, 41), nullptr},
        {"the building is looked for in the header's army", BattleMessage(2111, 0, 0, 0, own, 0, 41), nullptr},
        {"an army past the lists", BattleMessage(2111, 0xFFFF, 0, 0, own, 0, 41), nullptr},
    };
    for (const Case& c : cases)
    {
        Receive(c.message);
        // Checked after each message and not just at the end, because a wrongly changed target
        // could be overwritten by a later case.
        EXPECT_EQ(tower->buildingAI->GetTarget(), c.target) << c.what;
    }
}

TEST_F(BattleServerUpdatesTest, ChestsSpawnWithEveryFieldInPlaceAndAreRemovedByIndex)
{
    // The catalogue names the chest's item 6, 7, 8 (quality, material, special).
    ItemListWriter catalogue;
    for (const auto& [table, id, name] : {std::tuple{ItemListWriter::kQuality, 6, "Fine"},
                                          std::tuple{ItemListWriter::kMaterial, 7, "Iron"},
                                          std::tuple{ItemListWriter::kSpecial, 8, "Sword"}})
    {
        ItemComponentEntry component;
        component.mId = static_cast<uint16_t>(id);
        component.mName = name;
        ASSERT_TRUE(catalogue.AddComponent(false, table, component));
    }
    catalogue.AddEnchant(false, ItemEnchantEntry{0, "Plain", {}, 0, 0, {}});
    ASSERT_TRUE(catalogue.Save("cards/item_list.slb"));
    CItemManager items;
    items.Load(false, false);
    // From the next line on the global points at a local object. This guard is declared after
    // items and is therefore destroyed before it, so keep the two in this order.
    ScopedGlobal<CItemManager*> savedItems{gItemManager};
    gItemManager = &items;
    const std::string itemName = NetWideToUtf8(ItemFullName(Item{6, 7, 8}));
    // An empty name would make the later checks worthless, since any text starts with an empty
    // string and contains one.
    ASSERT_FALSE(itemName.empty());

    // The eleven values differ from each other, so two swapped fields cannot go unnoticed.
    BattleChestFields fields;
    fields.mId = 9;
    fields.mX = 10;
    fields.mY = 11;
    fields.mGold = 1;
    fields.mStone = 2;
    fields.mWood = 3;
    fields.mFood = 4;
    fields.mManaShards = 5;
    fields.mItem = 6;
    fields.mValue2 = 7;
    fields.mValue3 = 8;
    Receive(BattleChestSpawn(fields));
    ASSERT_EQ(mWorld->GetChests().size(), 1u);
    const ChestRecord& chest = *mWorld->GetChests()[0];
    EXPECT_EQ(chest.mId, 9);
    EXPECT_EQ(chest.mX, 10);
    EXPECT_EQ(chest.mY, 11);
    EXPECT_EQ(chest.mGold, 1);
    EXPECT_EQ(chest.mStone, 2);
    EXPECT_EQ(chest.mWood, 3);
    EXPECT_EQ(chest.mFood, 4);
    EXPECT_EQ(chest.mManaShards, 5);
    EXPECT_EQ(chest.mItem, 6);
    EXPECT_EQ(chest.mValue2, 7);
    EXPECT_EQ(chest.mValue3, 8);
    EXPECT_EQ(mDisplay.mChestsShown, std::vector<int32_t>{9});

    // Indexes outside the list (the word at 12) take nothing off the map.
    Receive(BattleMessage(2114, 0, 0, 1));
    Receive(BattleMessage(2114, 0, 0, 0xFFFFFFFFu));
    // Both bad indexes are just off the list: 1 is one past the single chest, and 0xFFFFFFFF is -1
    // when read as signed.
    EXPECT_EQ(chest.mActive, 1);
    Receive(BattleMessage(2114, 0, 0, 0, 0));
    // The removed chest stays in the list with mActive at 0, so indexes do not shift. The next
    // chest gets index 1, which is the index the silent removal below sends.
    EXPECT_EQ(chest.mActive, 0);
    EXPECT_EQ(mDisplay.mChestsRemoved, std::vector<int32_t>{9});
    ASSERT_EQ(mMode.mLoot.size(), 1u);
    // The loot is not handed over in the order of the chest's fields: wood goes before stone, so
    // stone 2 and wood 3 arrive as 3, 2.
    EXPECT_EQ(mMode.mLoot[0], (std::vector<int32_t>{1, 3, 2, 4, 5, 6, 7, 8})) << "gold, wood, stone, food, shards, item key";
    ASSERT_EQ(mDisplay.mFloatingTexts.size(), 1u);
    // With position 0, rfind looks at the very start alone, so this is a test for a prefix. The
    // line break after the name shows that the name has a line to itself.
    EXPECT_EQ(mDisplay.mFloatingTexts[0].mText.rfind(itemName + "\n", 0), 0u)
        << "not silent: the catalogue's name of the item first: " << mDisplay.mFloatingTexts[0].mText;

    // A silent removal (the word at 16) shows no item name.
    fields.mId = 10;
    Receive(BattleChestSpawn(fields));
    Receive(BattleMessage(2114, 0, 0, 1, 1));
    ASSERT_EQ(mDisplay.mFloatingTexts.size(), 2u);
    EXPECT_EQ(mDisplay.mFloatingTexts[1].mText.find(itemName), std::string::npos);

    // The card type at 12 and the count at 16 of a troop award.
    Receive(BattleMessage(2115, 0, 0, kRangedCard, 3));
    EXPECT_EQ(mMode.mAwardedCards, std::vector<int32_t>{kRangedCard});
    // The count of 3 is checked through the floating text, while the mode's list holds the card
    // type.
    EXPECT_EQ(mDisplay.mFloatingTexts.back().mText.rfind("3x", 0), 0u);
}

// Player 0 is the own one and gets the "(You)" mark. A roll of 0 means a pass, so the second
// message reads Pass where the 17 of the first reads Roll. The unknown player 9 adds nothing,
// which leaves three lines from four messages.
TEST_F(BattleServerUpdatesTest, LootRollsNameThePlayerAtEightTheItemAtTenAndTheRoll)
{
    mChat.mLines.clear();
    Receive(BattleMessage(2031, 1, 3, 17));   // the other player rolls 17 for item 3
    Receive(BattleMessage(2031, 0, 4, 0));    // the own player passes on item 4
    Receive(BattleMessage(2032, 1, 3));       // the other player wins item 3
    Receive(BattleMessage(2031, 9, 3, 5));    // no such player: no line
    ASSERT_EQ(mChat.mLines.size(), 3u);
    EXPECT_NE(mChat.mLines[0].find(u"Roll"), std::u16string::npos);
    EXPECT_EQ(mChat.mLines[0].find(u"(You)"), std::u16string::npos);
    EXPECT_NE(mChat.mLines[1].find(u"Pass (You)"), std::u16string::npos);
    EXPECT_NE(mChat.mLines[2].find(u"Won"), std::u16string::npos);
    // The flag is false because the winner is not the own player; the mode is told of the item all
    // the same. The rolls before it add no entry.
    EXPECT_EQ(mMode.mItemsWon, (std::vector<std::pair<int32_t, bool>>{{3, false}}));
}

TEST_F(BattleServerUpdatesTest, TheModesPanelHudAndCameraDirectionsCarryTheirFields)
{
    const auto clientText = [](int16_t operation) {
        // The operation is sent as a signed 16-bit number and comes out as a kind: 0 and 1 stay as
        // they are, -1 becomes 2. The value 0x54455854 is 1413830740 in decimal, the number in the
        // expected lines. The text starts at 16.
        return NetBody(2137).U32(0x54455854).U16(static_cast<uint16_t>(operation)).U16(0).F32(2.5f).Text("Hold");
    };
    struct Case
    {
        const char* what;
        std::vector<uint8_t> message;
        const char* line;
    } cases[] = {
        {"deploy countdown on 1", BattleMessage(2038, 0, 0, 1), "surrender countdown on"},
        {"deploy countdown off on anything else", BattleMessage(2038, 0, 0, 2), "surrender countdown off"},
        {"a mini-map ping: cell, layer mask, seconds", BattleMessage(2136, 0, 0, 1, 2, 4, 3), "mini-map ping 1 2 4 3"},
        {"client text added", clientText(0), "client text 1413830740 kind 0 2.5 Hold"},
        {"client text updated", clientText(1), "client text 1413830740 kind 1 2.5 Hold"},
        {"client text removed", clientText(-1), "client text 1413830740 kind 2 2.5 Hold"},
        {"victory counter", BattleMessage(2140, 0, 0, 3), "victory counter on"},
        {"no victory counter", BattleMessage(2140, 0, 0, 0), "victory counter off"},
        {"camera lock", BattleMessage(2149, 0, 0, 1), "camera locked"},
        {"follow unit 1/0 with the value at 20", BattleMessage(2150, 0, 0, 1, 0, 7), "follow 1/0 7"},
        {"follow a unit that does not exist", BattleMessage(2150, 0, 0, 1, 9, 7), "follow none 7"},
        {"mode 0 at 8 moves the camera to the cells", BattleMessage(2151, 0, 0, 3, 4), "move camera 3000 4000"},
        {"another mode sets the distance", BattleMessage(2151, 1, 0, 12, 4), "camera distance 12000"},
        {"a new command point limit", BattleMessage(2116, 0, 0, 77), "refresh command points"},
    };
    for (const Case& c : cases)
    {
        mMode.mDirections.clear();
        Receive(c.message);
        // Comparing with a list of one also fails on an extra direction. A cell is 1000 world
        // units, so cells 3 and 4 become 3000 and 4000, and a distance of 12 becomes 12000. A
        // missing unit to follow does not drop the message: the mode is still called, with none.
        EXPECT_EQ(mMode.mDirections, std::vector<std::string>{c.line}) << c.what;
    }
    EXPECT_EQ(mWorld->GetCommandPointLimit(), 77);

    // A ping off the map, or for longer than any battle, is refused with a line in the log.
    const auto sizeX = static_cast<uint32_t>(mWorld->GetMap().GetSizeX());
    const auto sizeY = static_cast<uint32_t>(mWorld->GetMap().GetSizeY());
    // Cells count from 0, so sizeX and sizeY are the first ones off the map. 0xFFFFFFFF is -1 when
    // read as signed, and a test of the upper end alone would then let it pass. The accepted ping
    // above lasts 3 seconds; 3601 is already too long.
    for (const auto& [x, y, seconds] : {std::tuple{sizeX, 0u, 3u}, std::tuple{0u, sizeY, 3u},
                                        std::tuple{0xFFFFFFFFu, 0u, 3u}, std::tuple{0u, 0u, 0xFFFFFFFFu},
                                        std::tuple{0u, 0u, 3601u}})
    {
        mMode.mDirections.clear();
        const size_t logged = ReadLog().size();
        Receive(BattleMessage(2136, 0, 0, x, y, 4, seconds));
        EXPECT_TRUE(mMode.mDirections.empty()) << x << ", " << y << " for " << seconds;
        // The search starts at the log size taken before this ping, so the refusal of an earlier
        // one in the loop cannot stand in for it.
        EXPECT_NE(ReadLog().find("Refused mini-map ping", logged), std::string::npos);
    }
    mBattleClient->SetModeLink(&mMode);
}

TEST_F(BattleServerUpdatesTest, EffectsExperienceAndFieldLimitsShowWhereTheServerSays)
{
    // A client effect: the event id at 4, cells at 8 and 12, the value at 16.
    Receive(NetBody(2148).U16(3005).U16(0).U32(7).U32(9).U32(11).U32(13).Zeros(12));
    ASSERT_EQ(mDisplay.mEvents.size(), 1u);
    EXPECT_EQ(mDisplay.mEvents[0].mId, 3005);
    // The message gives cells and the display gets world units: 7 becomes 7000 and 9 becomes 9000.
    EXPECT_FLOAT_EQ(mDisplay.mEvents[0].mPosition[0], 7000.0f);
    EXPECT_FLOAT_EQ(mDisplay.mEvents[0].mPosition[1], 9000.0f);
    EXPECT_EQ(mDisplay.mEvents[0].mFirst, 11);

    // A boss ability: world units as floats at 8 and 12, 20 above the ground, the value at 4.
    Receive(NetBody(2052).U32(4).F32(1500.0f).F32(2500.0f).Zeros(20));
    // The events are not cleared between the two messages, so the second one is at index 1 and its
    // height can be compared with the first one's.
    ASSERT_EQ(mDisplay.mEvents.size(), 2u);
    EXPECT_EQ(mDisplay.mEvents[1].mId, 3000);
    // These coordinates are world units already and must not be multiplied by 1000 as the cells of
    // the client effect are.
    EXPECT_FLOAT_EQ(mDisplay.mEvents[1].mPosition[0], 1500.0f);
    EXPECT_FLOAT_EQ(mDisplay.mEvents[1].mPosition[1], 2500.0f);
    EXPECT_FLOAT_EQ(mDisplay.mEvents[1].mPosition[2], mDisplay.mEvents[0].mPosition[2] + 20.0f) << "the map is flat";
    EXPECT_EQ(mDisplay.mEvents[1].mFirst, 4);

    // Building experience at 12 over the unit; none for 0.
    Receive(BattleMessage(2084, 0, mOwn->GetUnitIndex(), 25));
    Receive(BattleMessage(2084, 0, mOwn->GetUnitIndex(), 0));
    ASSERT_EQ(mDisplay.mFloatingTexts.size(), 1u);
    EXPECT_EQ(mDisplay.mFloatingTexts[0].mText.rfind("+25 ", 0), 0u);
    EXPECT_FLOAT_EQ(mDisplay.mFloatingTexts[0].mPosition[0], 5000.0f);

    // The field limit: 14 at 16 is the hero's line.
    mChat.mLines.clear();
    Receive(BattleMessage(2025, 0, 0, 0, 14));
    Receive(BattleMessage(2025, 0, 0, 0, 3));
    ASSERT_EQ(mChat.mLines.size(), 2u);
    EXPECT_NE(mChat.mLines[0].find(u"Can Only Field One Hero"), std::u16string::npos);
    EXPECT_NE(mChat.mLines[1].find(u"Cannot Field More Than Three"), std::u16string::npos);
}

// Experience used to float in magenta and a unit's chatter with alpha 0, never seen.
TEST_F(BattleServerUpdatesTest, FloatingTextsOverAUnitShowInTheirColours)
{
    // The two messages name the unit in different places: 2084 has army and unit at 8 and 10,
    // while 2154 has them at 4 and 6 with its text from 8.
    const uint16_t own = static_cast<uint16_t>(mOwn->GetUnitIndex());
    const struct
    {
        const char* what;
        std::vector<uint8_t> message;
        uint32_t colour;
    } cases[] = {
        {"building experience", BattleMessage(2084, 0, own, 25), ColourWord(0, 255, 255)},
        {"a unit's chatter", NetBody(2154).U16(0).U16(own).Text("$Hail").Get(), ColourWord(255, 255, 0)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Emptied for each case, so that the one text found belongs to this message and index 0 is
        // the right one to look at.
        mDisplay.mFloatingTexts.clear();
        Receive(c.message);
        ASSERT_EQ(mDisplay.mFloatingTexts.size(), 1u);
        EXPECT_EQ(mDisplay.mFloatingTexts[0].mColour, c.colour);
    }
}

TEST_F(BattleServerUpdatesTest, UnitUpdatesReachTheNamedUnit)
{
    const int troops = mOther->GetTroopCount();
    // Two troops are killed further down, and at least a third has to stay alive for the unit to
    // go on.
    ASSERT_GE(troops, 3);
    BUILDING* keep = mWorld->SpawnBuilding(kHutType, 12, 12, 0, 600, 0, 0);
    ASSERT_NE(keep, nullptr);
    // A stack of two records: idle, then a charging move to (5000, 6000).
    NetBody stack(2021);
    // The header ends at 40 and the count of records is at 24. A record takes 32 bytes, so the two
    // start at 40 and 72 and the body comes to 104 bytes.
    stack.U32(5).U16(0).U16(0).U32(1).Zeros(8).U32(2).Zeros(12);
    stack.U32(UAI_IDLE).Zeros(28);
    // Within a record the code is at 0, x at 20, y at 24 and the charge flag is the byte at 28;
    // three bytes of padding complete the 32.
    stack.U32(UAI_MOVETODEST).U32(0).U32(0).U32(0).F32(0.0f).F32(5000.0f).F32(6000.0f).U8(1).Zeros(3);
    struct Case
    {
        const char* what;
        // Runs right before the message, and the check right after it. The cases share mOther, and
        // some lean on the one before: the unit is hidden before it is shown, and control is given
        // back before the computer takes it.
        std::function<void()> prepare;
        std::vector<uint8_t> message;
        std::function<void()> check;
    } cases[] = {
        {"troops resize by 12 / 100 over 16 / 10 seconds", [] {}, BattleMessage(2138, 1, 0, 150, 20),
         [&] {
             // The 150 in the message is a percentage, so the scale is 1.5. GetScale reports that
             // value at once, while the troops are still marked as resizing.
             for (int k = 0; k < troops; ++k)
             {
                 EXPECT_TRUE(mOther->GetTroop(k)->IsResizing());
                 EXPECT_FLOAT_EQ(mOther->GetTroop(k)->GetScale(), 1.5f);
             }
         }},
        {"the player loses control", [] {}, BattleMessage(2152, 1, 0, 0),
         [&] { EXPECT_FALSE(mOther->IsOrderable()); }},
        {"the player gets it back", [] {}, BattleMessage(2152, 1, 0, 1),
         [&] { EXPECT_TRUE(mOther->IsOrderable()); }},
        {"the computer takes it and the mode lists it", [] {}, BattleMessage(2153, 1, 0, 1),
         [&] {
             EXPECT_FALSE(mOther->IsOrderable());
             EXPECT_EQ(mMode.mActiveUnits, std::vector<CUnitAI*>{mOther});
         }},
        {"another army's unit turns invisible", [] {}, BattleMessage(2156, 1, 0, 1),
         [&] { EXPECT_TRUE(mOther->IsHiddenFromClient()); }},
        {"and visible again", [] {}, BattleMessage(2156, 1, 0, 0),
         [&] { EXPECT_FALSE(mOther->IsHiddenFromClient()); }},
        {"100 percent of the dead troops rise",
         [&] {
             mOther->KillTroop(0);
             mOther->KillTroop(1);
             mOther->RecountTroops();
             // Makes sure that two troops are really dead first. Without this, a message that did
             // nothing would pass the check for a full count.
             ASSERT_EQ(mOther->GetTroopsAlive(), troops - 2);
         },
         BattleMessage(4016, 1, 0, 100), [&] { EXPECT_EQ(mOther->GetTroopsAlive(), troops); }},
        {"the wide name from the text at 8 (army and unit at 4 and 6)", [] {},
         NetBody(4027).U16(1).U16(0).Text("Raiders"), [&] { EXPECT_EQ(mOther->GetWideName(), u"Raiders"); }},
        {"a flock to signed whole units", [] {}, BattleMessage(2023, 1, 0, 4000, 0xFFFFF000u),
         [&] {
             EXPECT_EQ(mOther->GetCurrentActionCode(), UAI_FLOCK);
             EXPECT_FLOAT_EQ(mOther->GetCurrentAction().x, 4000.0f);
             // 0xFFFFF000 is -4096 as a signed 32-bit number; read as unsigned it would be more
             // than four billion.
             EXPECT_FLOAT_EQ(mOther->GetCurrentAction().y, -4096.0f);
         }},
        {"the server's stack (army as u32 at 12, unit at 10, count at 24, records from 40)",
         [&] { mOther->ClearActions(true); }, stack,
         [&] {
             // Two records and not three: the received stack replaces the idle record that
             // ClearActions(true) leaves, instead of being pushed on top of it.
             ASSERT_EQ(mOther->GetActionCount(), 2);
             EXPECT_EQ(mOther->GetActionAt(1)->code, UAI_MOVETODEST);
             EXPECT_FLOAT_EQ(mOther->GetActionAt(1)->x, 5000.0f);
             EXPECT_FLOAT_EQ(mOther->GetActionAt(1)->y, 6000.0f);
             EXPECT_EQ(mOther->GetActionAt(1)->charge, 1);
         }},
        {"a pushed path: one record of the code at 12 per point, the last on top",
         [&] { mOther->ClearActions(true); },
         BattlePathMessage(2054, 1, 0, UAI_MOVETODEST, 0, {{1000.0f, 2000.0f}, {3000.0f, 4000.0f}}, true),
         [&] {
             // The idle record and the two points. Points are pushed in the order they are sent,
             // so (3000, 4000) ends on top and is the one acted on first.
             ASSERT_EQ(mOther->GetActionCount(), 3);
             EXPECT_FLOAT_EQ(mOther->GetActionAt(1)->x, 1000.0f);
             EXPECT_FLOAT_EQ(mOther->GetActionAt(2)->y, 4000.0f);
             EXPECT_EQ(mOther->GetActionAt(2)->code, UAI_MOVETODEST);
             EXPECT_EQ(mOther->GetActionAt(2)->charge, 1);
         }},
        {"a siege of army 0's building 600", [&] { mOther->ClearActions(true); },
         BattlePathMessage(2073, 1, 0, 0, 600, {{11000.0f, 12000.0f}}),
         [&] {
             // The siege record does not hold the path point's x of 11000 but 12000, which fits
             // the building's cell 12 at 1000 units a cell. The building is looked up by army and
             // id together: the next case names army 1 with the same id, finds nothing and leaves
             // the unit idle.
             ASSERT_TRUE(mOther->HasAction(UAI_SIEGEBUILDING));
             EXPECT_FLOAT_EQ(mOther->GetActionAt(1)->x, 12000.0f);
             EXPECT_EQ(mOther->GetActionTargetAt(1).building, keep);
         }},
        {"a siege of a building army 1 does not have", [&] { mOther->ClearActions(true); },
         BattlePathMessage(2073, 1, 0, 1, 600, {{11000.0f, 12000.0f}}),
         [&] { EXPECT_EQ(mOther->GetActionCount(), 1); }},
        {"a charge move to the last point takes the unit's orders away",
         [&] {
             mOther->ClearActions(true);
             mOther->SetCommandable(true);
         },
         BattlePathMessage(2127, 1, 0, 0, 0, {{7000.0f, 8000.0f}, {9000.0f, 10000.0f}}, true),
         [&] {
             // Commandable was switched on before the message so that its loss can be seen. The
             // facing toward the last point lies above the charge waypoints, and its coordinates
             // are therefore the current action's.
             EXPECT_FALSE(mOther->IsCommandable());
             EXPECT_TRUE(mOther->HasAction(kUaiChargeWaypoint));
             EXPECT_EQ(mOther->GetCurrentActionCode(), UAI_FACEDIRECTION);
             EXPECT_FLOAT_EQ(mOther->GetCurrentAction().x, 9000.0f);
             EXPECT_FLOAT_EQ(mOther->GetCurrentAction().y, 10000.0f);
         }},
        {"a charge move without points changes nothing",
         [&] {
             // Set up exactly as in the case before, so the empty path is the one difference: the
             // unit must keep both its orders and its single idle record.
             mOther->ClearActions(true);
             mOther->SetCommandable(true);
         },
         BattlePathMessage(2127, 1, 0, 0, 0, {}),
         [&] {
             EXPECT_TRUE(mOther->IsCommandable());
             EXPECT_EQ(mOther->GetActionCount(), 1);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        c.prepare();
        Receive(c.message);
        c.check();
    }
}

// One order per case, sent to a newly added walking unit of army 1. The words at 12 and 16 mean
// something different for each kind: cells, degrees, a blocker's army and unit, or an army and a
// building id.
TEST_F(BattleServerUpdatesTest, SingleOrdersAndRefusalsActOnTheUnitAtEightAndTen)
{
    BUILDING* hut = mWorld->SpawnBuilding(kHutType, 25, 25, 1, 700, 0, 0);
    BUILDING* tower = mWorld->SpawnBuilding(kTowerType, 30, 30, 0, 701, 0, 0);
    ASSERT_NE(hut, nullptr);
    ASSERT_NE(tower, nullptr);
    const uint32_t own = static_cast<uint32_t>(mOwn->GetUnitIndex());
    struct Case
    {
        const char* what;
        uint32_t id;
        uint32_t first;
        uint32_t second;
        bool path;           // a one-point path to (9000, 9000)
        int refusedEvents;   // 3040 events expected
        std::function<void(CUnitAI&, int before)> check;   // before: the action count
    };
    // A halt leaves the idle record and nothing else, so a count of 1 is expected and not 0.
    const auto halted = [](CUnitAI& unit, int) {
        EXPECT_EQ(unit.GetActionCount(), 1);
        EXPECT_EQ(unit.GetCurrentActionCode(), UAI_IDLE);
    };
    // Compares the number of records. The refusals 2024, 2045 and 2076 use it because they leave
    // the unit walking, unlike the other refusals in the table, which halt it.
    const auto unchanged = [](CUnitAI& unit, int before) { EXPECT_EQ(unit.GetActionCount(), before); };
    const Case cases[] = {
        {"2053 idles", 2053, 0, 0, false, 0, halted},
        {"2057 charges every record above the idle one", 2057, 1, 0, false, 0,
         [](CUnitAI& unit, int before) {
             // Starts at 1, as the idle record at the bottom is not expected to charge. The check
             // for 2092 starts at 0, since after it no record may be left charging.
             for (int i = 1; i < before; ++i)
                 EXPECT_EQ(unit.GetActionAt(i)->charge, 1) << i;
         }},
        {"2092 clears the charges", 2092, 0, 0, false, 0,
         [](CUnitAI& unit, int before) {
             for (int i = 0; i < before; ++i)
                 EXPECT_EQ(unit.GetActionAt(i)->charge, 0) << i;
         }},
        {"2046 warps to cells 12 and 16", 2046, 7, 9, false, 0,
         [](CUnitAI& unit, int) {
             EXPECT_FLOAT_EQ(unit.GetPosition()[0], 7000.0f);
             EXPECT_FLOAT_EQ(unit.GetPosition()[1], 9000.0f);
             // The server position has to move with the shown one; the two must agree after a
             // warp.
             EXPECT_FLOAT_EQ(unit.GetServerPos()[0], 7000.0f);
             EXPECT_FLOAT_EQ(unit.GetServerPos()[1], 9000.0f);
         }},
        {"2048 turns to the degrees at 12", 2048, 90, 0, false, 0,
         [](CUnitAI& unit, int) { EXPECT_FLOAT_EQ(unit.GetFacing(), 90.0f); }},
        {"2128 makes it commandable and idle", 2128, 0, 0, false, 0,
         [&](CUnitAI& unit, int before) {
             halted(unit, before);
             EXPECT_TRUE(unit.IsCommandable());
         }},
        {"2142 pushes the blocker named at 12 and 16", 2142, 1, 0, false, 0,
         [&](CUnitAI& unit, int before) {
             ASSERT_EQ(unit.GetActionCount(), before + 1);
             EXPECT_EQ(unit.GetCurrentActionCode(), UAI_PATHBLOCKED);
             // Indexes start at 0, so the old count is the index of the new top record.
             EXPECT_EQ(unit.GetActionTargetAt(before).unit, mOther);
         }},
        {"2142 with no such blocker", 2142, 0, 99, false, 0, unchanged},
        {"2143 pops the top", 2143, 0, 0, false, 0,
         [](CUnitAI& unit, int before) { EXPECT_EQ(unit.GetActionCount(), before - 1); }},
        {"2069 enters the garrison", 2069, 0, 0, false, 0,
         [](CUnitAI& unit, int) { EXPECT_TRUE(unit.IsInReserve()); }},
        {"2102 completes the garrison", 2102, 0, 0, false, 0,
         [](CUnitAI& unit, int) { EXPECT_EQ(unit.GetGarrisonState(), 2); }},
        {"2060 move refused", 2060, 0, 0, false, 1, halted},
        {"2066 attack refused", 2066, 0, 0, false, 1, halted},
        {"2072 building attack refused", 2072, 0, 0, false, 1, halted},
        {"2079 chest pickup refused", 2079, 0, 0, false, 1, halted},
        {"2101 garrison refused", 2101, 0, 0, false, 0, halted},
        {"2105 ungarrison refused", 2105, 0, 0, false, 0, halted},
        {"2024 reserve refused", 2024, 0, 0, false, 1, unchanged},
        {"2045 warp refused", 2045, 0, 0, false, 1, unchanged},
        {"2076 wall attack refused", 2076, 0, 0, false, 1, unchanged},
        {"2062 charges to the destination", 2062, 0, 0, true, 0,
         [](CUnitAI& unit, int) { EXPECT_TRUE(unit.HasAction(kUaiChargeWaypoint)); }},
        // The world gives a guard no order of its own: the unit only answers with its voice.
        {"2108 guards", 2108, 0, own, true, 0,
         [&](CUnitAI& unit, int before) {
             EXPECT_EQ(unit.GetActionCount(), before);
             // This is an absolute count and the events are not cleared in this test, so a second
             // case that triggers event 3029 would break this line.
             EXPECT_EQ(EventsWithId(3029), 1);
         }},
        {"2126 routs", 2126, 0, 0, true, 0,
         [](CUnitAI& unit, int) {
             EXPECT_TRUE(unit.IsRouted());
             EXPECT_TRUE(unit.IsLeaving());
         }},
        {"2068 enters the building whose id is at 16", 2068, 1, 700, true, 0,
         [&](CUnitAI& unit, int) {
             // Id 700 is found under army 1, the word at 12. The attacks on the tower below name
             // army 0 there, because 701 was spawned for that army.
             ASSERT_TRUE(unit.HasAction(kUaiEnterBuilding));
             EXPECT_EQ(unit.GetTargetBuilding(), hut);
         }},
        {"2071 attacks the building whose id is at 16", 2071, 0, 701, true, 0,
         [&](CUnitAI& unit, int) {
             ASSERT_TRUE(unit.HasAction(UAI_ATTACKBUILDING));
             EXPECT_EQ(unit.GetTargetBuilding(), tower);
         }},
        {"2075 attacks the wall whose id is at 16", 2075, 0, 701, true, 0,
         [](CUnitAI& unit, int) { EXPECT_TRUE(unit.HasAction(UAI_ATTACKWALL)); }},
        {"2078 walks to the chest", 2078, 0, 0, true, 0,
         [](CUnitAI& unit, int) {
             // The walk again ends with a facing on top, as AddWalkingUnit leaves it, so the code
             // alone proves little. The x of 9000 from the order's path shows that the new goal
             // was taken.
             EXPECT_EQ(unit.GetCurrentActionCode(), UAI_FACEDIRECTION);
             EXPECT_FLOAT_EQ(unit.GetCurrentAction().x, 9000.0f);
         }},
        {"2089 toggles the stance to holding ground", 2089, 0, 0, false, 0,
         [](CUnitAI& unit, int) { EXPECT_EQ(unit.GetStance(), 3); }},
        {"2091 halts", 2091, 0, 0, false, 0, halted},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CUnitAI* unit = AddWalkingUnit();
        // There have to be charges to clear; otherwise a 2092 that did nothing could pass. Taking
        // commandable away before 2128 serves the same end.
        if (c.id == 2092)
            unit->StartCharge(true);
        if (c.id == 2128)
            unit->SetCommandable(false);
        // Taken after the preparation above, so that it is the count the message itself meets.
        const int before = unit->GetActionCount();
        const int refused = EventsWithId(3040);
        const int index = unit->GetUnitIndex();
        // Both helpers put first and second at 12 and 16; BattleOrder also carries the one-point
        // path that the moves and attacks need.
        Receive(c.path ? BattleOrder(c.id, 1, index, c.first, c.second) : BattleMessage(c.id, 1, index, c.first, c.second));
        c.check(*unit, before);
        // Events pile up over the cases, so the difference is what counts. The two garrison
        // refusals, 2101 and 2105, halt the unit without triggering event 3040.
        EXPECT_EQ(EventsWithId(3040) - refused, c.refusedEvents);
    }
}

// Each kind is delivered twice, once at its shortest length and once a byte below it, which pins
// the limit exactly: for the common layout 36 bytes are taken and 35 are refused. A kind added to
// the client needs an entry here with its own length.
TEST_F(BattleServerUpdatesTest, EveryKindIsTakenAtItsShortestBodyAndRefusedOneByteShorter)
{
    // The shortest body of each kind: the 36-byte common layout unless the kind ends sooner
    // (its text starts there) or later.
    std::vector<uint8_t> stats(kUnitStatsRecordSize);
    WriteUnitStatsRecord(mOther->GetStats(), stats.data());
    std::vector<uint8_t> mapDump(16647, 0);
    // The id is the one word that is set; the rest of the dump stays zero.
    BytesWriteU32(mapDump.data(), 2132);
    BattleChestFields chest;
    // Puts the chest on a cell of the map, so that its message is judged by its length and not by
    // a bad place.
    chest.mX = 5;
    chest.mY = 5;
    struct Case
    {
        uint32_t id;
        size_t shortest;
        std::vector<uint8_t> body;   // at least `shortest` long; cut to it
    };
    std::vector<Case> cases = {
        {2014, 20, {}}, {2016, 16, {}}, {2134, 12, {}}, {2135, 8, {}}, {2137, 16, {}}, {2154, 8, {}},
        {4027, 8, {}}, {2021, 40, {}}, {2130, 40, {}},
        {2113, 46, BattleChestSpawn(chest)},
        {2139, 140, NetBody(2139).U16(1).U16(0).Bytes(stats)},
        {2132, 16647, mapDump},
        {2081, 40, {}},
    };
    for (uint32_t id : {2015u, 2023u, 2025u, 2026u, 2029u, 2031u, 2032u, 2035u, 2037u, 2038u, 2050u, 2051u, 2052u,
                        2054u, 2073u, 2084u, 2085u, 2097u, 2098u, 2111u, 2112u, 2114u, 2115u, 2116u, 2117u, 2118u,
                        2119u, 2122u, 2127u, 2136u, 2138u, 2140u, 2141u, 2148u, 2149u, 2150u, 2151u, 2152u, 2153u,
                        2155u, 2156u, 4016u, 2080u, 2082u,
                        // the single orders and the move and attack families
                        2024u, 2045u, 2046u, 2048u, 2053u, 2057u, 2060u, 2066u, 2069u, 2072u, 2076u, 2079u, 2092u,
                        2101u, 2102u, 2105u, 2106u, 2128u, 2142u, 2143u, 2061u, 2062u, 2063u, 2065u, 2068u, 2071u,
                        2075u, 2078u, 2087u, 2089u, 2091u, 2094u, 2096u, 2100u, 2104u, 2108u, 2126u})
        cases.push_back({id, 36, {}});
    for (Case& c : cases)
    {
        if (c.body.empty())
        {
            // Army 1's unit 0; the words after the header 0, so a path has no points.
            c.body = BattleMessage(c.id, 1, 0);
            // Padding comes first and cutting second. The built message grows with zeros where it
            // is too short for its kind and is then cut back where it is too long, as for 2135,
            // which ends at 8. The zeros also give a stack a count of 0, so that it fits its
            // length.
            c.body.resize(std::max(c.body.size(), c.shortest), 0);
        }
        c.body.resize(c.shortest);
        // The log grows over the loop, so its size is taken anew before both deliveries; a check
        // then sees the lines of its own delivery.
        const size_t before = ReadLog().size();
        Deliver(c.body);
        EXPECT_FALSE(RefusalLogged(c.id, c.shortest, before)) << c.id << " at " << c.shortest << " bytes";
        std::vector<uint8_t> cut = c.body;
        cut.pop_back();
        const size_t beforeCut = ReadLog().size();
        Deliver(cut);
        EXPECT_TRUE(RefusalLogged(c.id, cut.size(), beforeCut)) << c.id << " at " << cut.size() << " bytes";
    }
}

TEST_F(BattleServerUpdatesTest, PathsAndStacksThatRunPastTheBodyAreRefusedWhole)
{
    struct Case
    {
        const char* what;
        std::vector<uint8_t> message;
        size_t countAt;    // where the lying count goes
        uint32_t count;    // written as u16 at 24 for paths, u32 at 24 for the stack
    };
    // A path with room for exactly one point and a stack with room for one record. The cases keep
    // these bodies and change the count alone, so that the count is the sole thing wrong with
    // them.
    const std::vector<uint8_t> path = BattlePathMessage(2054, 1, 0, UAI_MOVETODEST, 0, {{1000.0f, 2000.0f}});
    const std::vector<uint8_t> stack = NetBody(2021).U32(5).U16(0).U16(0).U32(1).Zeros(8).U32(1).Zeros(12)
                                           .U32(UAI_MOVETODEST).Zeros(28);
    // A stack record is 32 bytes, so 0x08000000 of them take 2 to the power of 32 bytes, which
    // 32-bit arithmetic turns into 0; a sum made that way would find the body long enough. 0xFFFF
    // and 0xFFFFFFFF are -1 when read as signed numbers of 16 and 32 bits.
    const Case cases[] = {
        {"a pushed path of 2 points in the room of 1", path, 24, 2},
        {"a pushed path of 257 points", path, 24, 257},
        {"a pushed path of -1 points", path, 24, 0xFFFF},
        {"a siege path past the body", BattlePathMessage(2073, 1, 0, 0, 600, {{1000.0f, 2000.0f}}), 24, 2},
        {"a charge path past the body", BattlePathMessage(2127, 1, 0, 0, 0, {{1000.0f, 2000.0f}}), 24, 2},
        {"a stack of 2 records in the room of 1", stack, 24, 2},
        {"a stack of -1 records", stack, 24, 0xFFFFFFFFu},
        {"a stack whose count overflows 32-bit arithmetic", stack, 24, 0x08000000u},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The unit starts with one idle record and commandable, the state that the checks at the
        // end look for. A path taken in part would add records, and a charge path that was taken
        // would switch commandable off.
        mOther->ClearActions(true);
        mOther->SetCommandable(true);
        std::vector<uint8_t> lying = c.message;
        // The widths differ: a u32 written into a path would also overwrite the two bytes behind
        // its u16 count.
        if (BytesReadU32(lying.data()) == 2021)
            BytesWriteU32(lying.data() + c.countAt, c.count);
        else
            BytesWriteU16(lying.data() + c.countAt, static_cast<uint16_t>(c.count));
        const size_t before = ReadLog().size();
        Deliver(lying);
        EXPECT_TRUE(RefusalLogged(BytesReadU32(lying.data()), lying.size(), before));
        EXPECT_EQ(mOther->GetActionCount(), 1);
        EXPECT_TRUE(mOther->IsCommandable());
    }
}

TEST_F(BattleServerUpdatesTest, FriendlySpawnsTakeTheCardTroopsAndPointAndJoinTheOwnActiveUnits)
{
    // The counts are taken before the spawns, so the test does not depend on how many units the
    // fixture fields.
    const int ownUnits = mArmies[0]->GetUnitCount();
    const int otherUnits = mArmies[1]->GetUnitCount();
    // Card at 12, troops at 16, the point at 20 and 24, the boss flag at 28.
    Receive(BattleMessage(2119, 0, 0, kRangedCard, 4, 13000, 14000, 0));
    ASSERT_EQ(mArmies[0]->GetUnitCount(), ownUnits + 1);
    // A spawned unit is added at the end of its army, so the old count is its index.
    CUnitAI* spawned = mArmies[0]->GetUnit(ownUnits);
    EXPECT_EQ(spawned->GetCardId(), kRangedCard);
    EXPECT_EQ(spawned->GetTroopCount(), 4);
    // The point is given in world units and not in cells, so 13000 arrives as 13000.
    EXPECT_FLOAT_EQ(spawned->GetPosition()[0], 13000.0f);
    EXPECT_FLOAT_EQ(spawned->GetPosition()[1], 14000.0f);
    EXPECT_EQ(mMode.mActiveUnits, std::vector<CUnitAI*>{spawned});
    // Another army's spawn is not the player's to command; a negative army spawns nothing.
    Receive(BattleMessage(2119, 1, 0, kMeleeCard, 3, 15000, 15000, 0));
    Receive(BattleMessage(2119, 0xFFFF, 0, kMeleeCard, 3, 15000, 15000, 0));
    EXPECT_EQ(mArmies[1]->GetUnitCount(), otherUnits + 1);
    EXPECT_EQ(mArmies[0]->GetUnitCount(), ownUnits + 1);
    EXPECT_EQ(mMode.mActiveUnits.size(), 1u);
}

TEST_F(BattleServerUpdatesTest, AReturnToTheReserveHappensOnceAndGivesBackPeasants)
{
    CUnitAI* peasants = AddFieldedUnit(0, kFlyerCard, 9000.0f, 9000.0f);   // card type 3
    // The refund tested here is for cards of type 3, so the test stops at once if the fixture's
    // card is of another type.
    ASSERT_EQ(peasants->GetCardDef()->Type, 3);
    // Known starting values make the refund countable: the peasants go from 10 to 10 plus the
    // troops alive, and the used points from 20 to 20 less the unit's cost.
    mWorld->SetPeasantsRemaining(10);
    mArmies[0]->SetUsedCP(20);
    const uint16_t inUse = mArmies[0]->GetCpInUse();
    const std::vector<uint8_t> back = BattleMessage(2029, 0, peasants->GetUnitIndex());
    Receive(back);
    EXPECT_TRUE(peasants->IsInReserve());
    EXPECT_EQ(mWorld->GetPeasantsRemaining(), 10 + peasants->GetTroopsAlive());
    EXPECT_EQ(mArmies[0]->GetUsedCP(), 20 - peasants->GetCpUsage());
    EXPECT_EQ(mArmies[0]->GetCpInUse(), static_cast<uint16_t>(inUse - peasants->GetCpUsage()));
    // The same bytes once more must change nothing. If a unit already in the reserve were not told
    // apart, a repeated message would hand out the peasants and the points a second time.
    Receive(back);
    EXPECT_EQ(mWorld->GetPeasantsRemaining(), 10 + peasants->GetTroopsAlive()) << "already in the reserve";
    EXPECT_EQ(mArmies[0]->GetUsedCP(), 20 - peasants->GetCpUsage());
}

TEST_F(BattleServerUpdatesTest, ASiegeOnABuildingTheOwnArmyTookSoundsAndItsEndSoundsOnce)
{
    // Army 1's building, held by the own army.
    BUILDING* building = mWorld->SpawnBuilding(kHutType, 10, 10, 1, 500, 0, 0);
    ASSERT_NE(building, nullptr);
    // Possession is set by hand, since SpawnBuilding was called for army 1 and the test needs the
    // building to be held by army 0, the own army.
    building->previousPossessor = -1;
    building->possessedBy = 0;
    // The steps are one siege on one building and must stay in this order. The second sends the
    // same bytes as the first, and its empty event list shows that a siege already under way is
    // not announced again.
    struct Step
    {
        const char* what;
        uint8_t troopOwner;
        std::vector<int16_t> events;
        int32_t firstValue;
    } steps[] = {
        {"the enemy tries to take it back", 1, {3017}, 2},
        {"the siege goes on", 1, {}, 0},
        {"no troop left: the siege ends", 0xFF, {3019}, 0},
    };
    for (const Step& step : steps)
    {
        mDisplay.mEvents.clear();
        Receive(BattleSiege(500, 1, step.troopOwner, 0));
        EXPECT_EQ(mDisplay.EventIds(), step.events) << step.what;
        // The first value is looked at just when an event is expected, because there is no entry
        // to read in the quiet step.
        if (!step.events.empty())
        {
            EXPECT_EQ(mDisplay.mEvents[0].mFirst, step.firstValue) << step.what;
        }
        // The building stays with army 0 in all three steps; an attempt to take it does not hand
        // it over.
        EXPECT_EQ(building->possessedBy, 0) << step.what;
    }
    // Read after the last step: once the siege has ended, the field must be back at the -1 it was
    // given before.
    EXPECT_EQ(building->previousPossessor, -1);
}

TEST_F(BattleServerUpdatesTest, PositionRecordsOfArmiesOrUnitsThatDoNotExistAreSkipped)
{
    // Three records: army 7, unit 99 of army 1, and army 1's unit 0 under a casting lock.
    auto record = [](int8_t army, int8_t unit, uint16_t hitPoints) {
        NetBody body;
        // Army and unit are single bytes at 0 and 1, and the hit points are at 8. Further on x is
        // at 24 and y at 28, and the 25 words from 40 with two bytes of padding bring the record
        // to 92 bytes.
        body.U8(static_cast<uint8_t>(army)).U8(static_cast<uint8_t>(unit)).U8(2).U8(0).Zeros(4).U16(hitPoints).U16(4);
        body.Zeros(4).U32(0).F32(0.0f).F32(21000.0f).F32(22000.0f).Zeros(8);
        for (int k = 0; k < 25; ++k)
            body.U16(10);
        return body.Zeros(2).Get();
    };
    NetBody positions(2109);
    positions.U32(3).Zeros(56);
    positions.Bytes(record(7, 0, 11)).Bytes(record(1, 99, 12)).Bytes(record(1, 0, 13));
    // The id, the count and 56 zeros make a header of 64 bytes; with three records the body comes
    // to 340. If the layout built here were off by a byte, the checks below would say little, so
    // the size is settled first.
    ASSERT_EQ(positions.Size(), 64u + 3u * 92u);
    // A value that none of the records carries: if the record of army 7 fell to the own unit, the
    // 50 would become 11.
    mOwn->SetHitPoints(50);
    mOther->SetLock(5.0f);
    Deliver(positions);
    EXPECT_EQ(mOwn->GetHitPoints(), 50);
    // A skipped record still has to be stepped over by its 92 bytes for the third to be read at
    // its place. The three records carry 11, 12 and 13, so the 13 also tells which one landed.
    EXPECT_EQ(mOther->GetHitPoints(), 13);
    EXPECT_FLOAT_EQ(mOther->GetServerPos()[0], 21000.0f);
    EXPECT_FLOAT_EQ(mOther->GetLockTimer(), 5.0f) << "a running lock is kept";
    // The client must send nothing in answer, neither for the record it took nor for the two it
    // skipped.
    EXPECT_TRUE(mSent.empty());
}

// These are the client's own requests, run locally without a server command coming back. Their ids
// differ from those of the server's orders, but the body has the layout BattleOrder builds for
// both.
TEST_F(BattleServerUpdatesTest, LocallyAppliedRequestsRunAsTheirCommands)
{
    struct Case
    {
        uint32_t request;
        std::function<void(CUnitAI&, int before)> check;
    } cases[] = {
        {2058, [](CUnitAI& unit, int) { EXPECT_TRUE(unit.HasAction(kUaiChargeWaypoint)); }},
        {2095, [](CUnitAI& unit, int) { EXPECT_TRUE(unit.HasAction(UAI_SPECIAL_VS_UNIT)); }},
        // A garrison and a guard give the world no order: nothing is walked.
        {2099, [](CUnitAI& unit, int before) { EXPECT_EQ(unit.GetActionCount(), before); }},
        {2107, [&](CUnitAI& unit, int before) {
             EXPECT_EQ(unit.GetActionCount(), before);
             EXPECT_EQ(EventsWithId(3029), 1) << "the guard voice";
         }},
    };
    for (const Case& c : cases)
    {
        CUnitAI* unit = AddWalkingUnit();
        const int before = unit->GetActionCount();
        const std::vector<uint8_t> request = BattleOrder(c.request, 1, unit->GetUnitIndex(), 1, 0);
        // Goes straight to the handler instead of through Receive, since the message does not come
        // from the server here.
        mBattleClient->HandleCommand2058Family(request.data(), static_cast<int32_t>(request.size()));
        SCOPED_TRACE(c.request);
        c.check(*unit, before);
    }
}

TEST_F(BattleServerUpdatesTest, WithoutAWorldUpdatesAreTakenAndChangeNothingAndUnknownIdsAreLogged)
{
    // The client loses its world while the fixture's mWorld lives on, so it can be asked
    // afterwards whether anything reached it.
    mBattleClient->SetWorld(nullptr);
    for (uint32_t id : {2015u, 2113u, 2117u, 2119u, 2138u, 2021u})
        Deliver(BattleMessage(id, 1, 0, 1, 1, 1, 1, 1, 1));
    EXPECT_TRUE(mWorld->GetChests().empty());
    // Army 1 still has the one unit it started with, so the spawn order 2119 added nothing.
    EXPECT_EQ(mArmies[1]->GetUnitCount(), 1);
    // The world is given back before the unknown id is sent, so the log line that follows is not
    // owed to a missing world.
    mBattleClient->SetWorld(mWorld.get());
    const size_t before = ReadLog().size();
    Deliver(BattleMessage(2157, 1, 0));
    EXPECT_NE(ReadLog().find("2157", before), std::string::npos);
}
// The script information goes to the scripts of the unit named at 4 and 6.
class BattleScriptInfoTest : public BattleServerUpdatesTest
{
protected:
    void SetUp() override
    {
        BattleServerUpdatesTest::SetUp();
        // Sets the links again with mHost as the fourth, which scripts need. The base SetUp has to
        // run first, because it is mWorld that takes them.
        mWorld->SetLinks({&mClient, &mDisplay, &mMode, &mHost});
    }
    void TearDown() override
    {
        // mHost belongs to this class and is destroyed before the base's mWorld, so the world must
        // let go of it here, ahead of the base TearDown.
        mWorld->SetLinks({&mClient, &mDisplay, &mMode});
        BattleServerUpdatesTest::TearDown();
    }
    ScopedScriptLimits mLimits;
    ScriptBattleHost mHost;
};

TEST_F(BattleScriptInfoTest, EachKindCallsItsScriptFunctionWithTheFieldsAt24To32)
{
    // The functions under test append a mark and their values to log, and Log returns the whole
    // string. One string thus shows which functions ran, in what order and with what arguments.
    WriteScript("spec.lua", "function GetName() return 'spec' end\n"
                            "function Register() return 1,0,0,0,0 end\n"
                            "log = ''\n"
                            "function SpecialActivate() log = log .. 'A;' end\n"
                            "function LocationPicked(v) log = log .. 'L' .. v.x .. ',' .. v.y .. ';' end\n"
                            "function UnitPicked(u) log = log .. 'U' .. u:GetTroopsAlive() .. ';' end\n"
                            "function BuildingPicked(b) log = log .. 'B' .. b.UID .. ';' return true end\n"
                            "function ServerToClient(a, b, c) log = log .. 'C' .. a .. ',' .. b .. ',' .. c .. ';' end\n"
                            "function Log() return log end\n");
    ASSERT_TRUE(mOther->AddScript("spec.lua"));
    // Fielded with three troops, which is the 3 in the U3 that UnitPicked writes.
    CUnitAI* picked = AddFieldedUnit(0, kRangedCard, 9000.0f, 9000.0f, 3);
    ASSERT_NE(mWorld->SpawnBuilding(kHutType, 12, 12, 0, 600, 0, 0), nullptr);
    // Army and unit at 4 and 6, the script's name at 8 (12 bytes), the kind at 20, then 24 to 32.
    auto info = [](uint16_t army, uint16_t unit, std::string_view name, uint32_t kind, uint32_t at24, uint32_t at28,
                   uint32_t at32) {
        // With the id in front this makes 4 + 2 + 2 + 12 + 4 + 12 = 36 bytes, the common length.
        // The name takes 12 bytes whatever its length, which keeps the kind at 20.
        return NetBody(2097).U16(army).U16(unit).Field(name, 12).U32(kind).U32(at24).U32(at28).U32(at32).Get();
    };
    // What the words mean depends on the kind. Kind 2 has its location at 28 and 32, read as
    // signed, so the last word can give -4000. Kind 3 has the unit's index at 32, kind 4 the
    // building's id at 28, and kind 6 hands on the words at 24, 28 and 32 as they are.
    const std::vector<uint8_t> messages[] = {
        info(1, 0, "", 1, 0, 0, 0),
        info(1, 0, "", 2, 0, 3000, static_cast<uint32_t>(-4000)),
        info(1, 0, "", 3, 0, 0, static_cast<uint32_t>(picked->GetUnitIndex())),
        info(1, 0, "", 3, 0, 0, 99),               // no such unit: no call
        info(1, 0, "", 4, 0, 600, 0),
        info(1, 0, "", 4, 0, 601, 0),              // no such building: no call
        info(1, 0, "spec", 6, 7, 8, 9),
        info(1, 0, "spec", 5, 7, 8, 9),            // an unknown kind
        info(0, 0, "spec", 6, 1, 1, 1),            // a unit without the script
    };
    for (const std::vector<uint8_t>& message : messages)
        Receive(message);
    // Five marks from nine messages: the missing unit, the missing building, kind 5 and the unit
    // without the script add nothing. Since the marks are in the order sent, a call that came late
    // or twice would show as well.
    EXPECT_EQ(ScriptAnswer(mOther->FindScript("spec")->state, "Log"), "A;L3000,-4000;U3;B600;C7,8,9;");
}
} // namespace
