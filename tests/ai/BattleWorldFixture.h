#pragma once
// A battle world on a small open map for the world and request tests: a card table of the unit
// kinds the rules tell apart, two building types, two armies of two teams (army 0 the player's),
// and recording links. Units come out of the reserve through Field. Every global the world and
// its units touch (card list, building manager, chat box, path finder, random generator) is put
// back by TearDown.
#include "source/ai/CGameClientObject.h"
#include "source/sharedNetwork/ClientSeams.h"
#include "tests/kit/BattleSimHarnessLinks.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CBattleArmy;
class CBuildingManager;
class CCardList;
class CMap;
class CUnitAI;

// Card types of the fixture's card table.
enum BattleFixtureCard : int32_t
{
    kMeleeCard = 1,        // infantry, CPCost 1
    kRangedCard = 2,       // ranged, attack range 20 (2,000 world units)
    kFlyerCard = 3,        // flying
    kSpellCard = 4,        // a spell costing 1,000.5 favour
    kLargeCard = 5,        // unit size 4.0, CPCost 13
    kLargeCheapCard = 6,   // unit size 4.0, CPCost 12
    kSpecialCard = 7,      // special range 0
    kSpecialRangeCard = 8, // special range 10 (1,000 world units)
    kLargeFlyerCard = 9,   // unit size 4.0, CPCost 13, flying
    kHeavyCard = 10,       // CPCost 30: 25 troops occupy 755 command points
    kHealerCard = 11,      // special: area 10 on its own team, cooldown 9, duration 4, morale +3,
                           // hit points +2 per troop
    kArmedCard = 12,       // ranged, rating 40, defence 20, morale 10, fatigue 50, hit points 10,
                           // speed 10, range 30, damage 4 to 8: every value an item multiplies
    kFixtureCardCount,
};

// Building types of the fixture: type 0 a 2-cell tower 8 high, type 1 a 1-cell hut; type 2 an
// attacking 2-cell tower 21 high (rating 30, range 20, damage 5 to 9, attack times 10, 0, 30, 0,
// 3 building points, faction-1 variant with a 3-point smoke list); type 3 a hall 20 high (2
// points); type 28 a wall piece; the others 1-cell fillers.
constexpr int32_t kTowerType = 0;
constexpr int32_t kHutType = 1;
constexpr int32_t kArcherTowerType = 2;
constexpr int32_t kLowHallType = 3;
constexpr int32_t kWallType = 28;
constexpr int32_t kFixtureBuildingTypes = 29;

// A chat box that keeps its system lines.
class RecordingChatBox final : public IChatBox
{
public:
    void AddChatMessage(std::unique_ptr<ChatMessage>) override {}
    void AddSystemLine(std::u16string_view text) override { mLines.emplace_back(text); }
    void SetInputColour(uint32_t) override {}
    void CloseBattleTab(int32_t) override {}
    std::u16string GetChannelName(char16_t) const override { return {}; }

    std::vector<std::u16string> mLines;
};

class BattleWorldFixture : public ::testing::Test
{
protected:
    static constexpr int kMapSide = 40;

    BattleWorldFixture();
    ~BattleWorldFixture() override;
    void SetUp() override;
    void TearDown() override;

    // Builds the world again on the current picture: two empty armies, links set.
    void BuildWorld();
    // Makes the map from a picture (GridMapPicture.h) instead of the open one; call before
    // anything else uses the world. The world is built again on it.
    void UseMap(const std::vector<std::string_view>& rows);
    // One unit of `card` with `troops` for the army, created through its record path.
    CUnitAI* AddUnit(int32_t army, int32_t card, int32_t troops = 5);
    // Takes the unit out of the reserve onto (x, y), orderable by its player.
    CUnitAI* Field(CUnitAI* unit, float x, float y);
    CUnitAI* AddFieldedUnit(int32_t army, int32_t card, float x, float y, int32_t troops = 5);

    // The last message sent, and all of them.
    const std::vector<uint8_t>& LastSent() const;
    uint32_t U32At(const std::vector<uint8_t>& message, size_t offset) const;
    int32_t S32At(const std::vector<uint8_t>& message, size_t offset) const;
    int16_t S16At(const std::vector<uint8_t>& message, size_t offset) const;
    float F32At(const std::vector<uint8_t>& message, size_t offset) const;
    // Fills the shared request buffer with a marker byte, so bytes a request leaves alone show.
    static void SoilPacketBuffer(uint8_t marker = 0xAB);

    std::unique_ptr<CMap> mMap;
    std::unique_ptr<CGameClientObject> mWorld;
    RecordingClientLink mClient;
    RecordingDisplayLink mDisplay;
    RecordingModeLink mMode;
    RecordingChatBox mChat;
    std::array<CBattleArmy*, 2> mArmies = {};

private:
    std::vector<std::string> mPicture; // the map, as GridMapPicture draws it

    std::unique_ptr<CCardList> mCards;
    std::unique_ptr<CBuildingManager> mBuildings;
    CCardList* mSavedCardList = nullptr;
    CBuildingManager* mSavedBuildingManager = nullptr;
    IChatBox* mSavedChatBox = nullptr;
    std::vector<uint32_t> mSavedRandomState;
    int mSavedRandomIndex = 0;
};
