#pragma once
// A nation to work on: building types, cards, rule values, a 40 × 40 map on a flat terrain, the
// nation record bound as gpCurrNationRef, and fakes for the building display, the doodad display
// and the domain mode. Every global it sets is put back in TearDown.

#include "source/game/CBuildingDisplayLink.h"
#include "source/game/CDoodadDisplayLink.h"
#include "source/game/CNationHost.h"
#include "source/sharedNetwork/CBuildingManager.h"
#include "source/sharedNetwork/CCardList.h"
#include "source/sharedNetwork/CMap.h"
#include "source/sharedNetwork/NationInfo.h"

#include "corvalib/Structure/WGameObject.h"
#include "corvalib/Terrain/WTerrain.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

// Building types of the fixture: 40 types, full hit points 100, footprint 1, limits 2 / 3,
// except those listed in NationFixture.cpp.
namespace NationTypes
{
constexpr int kFarm = 1;        // 'food'
constexpr int kMine = 2;        // 'gold', footprint 2
constexpr int kQuarry = 3;      // 'ston'
constexpr int kMill = 4;        // 'wood'
constexpr int kShrine = 6;      // 'favr'
constexpr int kWell = 7;        // 'mana'
constexpr int kTower = 9;       // home limit 5, outer limit 3
constexpr int kType15 = 15;
constexpr int kType16 = 16;
constexpr int kWall = 28;       // types 28-31, footprint 1
constexpr int kType32 = 32;
constexpr float kFullHitPoints = 100.0f;
// Cards: a plain troop card (upkeep 2 per troop) and a flat-upkeep card (bit 27, upkeep 3).
constexpr int16_t kPikeCard = 3;
constexpr int16_t kFlatCard = 5;
constexpr int16_t kMissingCard = 7; // not in the card table (the table reaches type 9)
constexpr int32_t kType32Limit = 6;
} // namespace NationTypes

// Keeps model-less objects, one entry per model, and counts what was asked.
class FakeBuildingDisplay : public CBuildingDisplayLink
{
public:
    ~FakeBuildingDisplay() override;
    WGameObject* CreateBuilding(const BuildingDisplaySetUp& setUp, bool placed) override;
    bool RemoveBuilding(WGameObject* model) override;
    WGameObject* CreateFactionFlag(int32_t army, uint32_t factionFlags) override;
    void MakeTroopMarker(WGameObject* flag, int32_t count) override;
    bool IsInWorld(const WGameObject* object) const override;
    void SetInWorld(WGameObject* object, bool inWorld) override;
    void DeleteObject(WGameObject* object) override;
    void SetEntryFlag(WGameObject* model, WGameObject* flag) override;
    void SetEntryMarker(WGameObject* model, WGameObject* marker, int32_t count) override;

    struct Entry
    {
        std::unique_ptr<WGameObject> mModel;
        WGameObject* mFlag = nullptr;
        WGameObject* mMarker = nullptr;
        int32_t mCount = 0;
    };
    bool mRefuse = false;
    std::vector<BuildingDisplaySetUp> mCreated;
    std::map<WGameObject*, Entry> mEntries;
    int mRemoved = 0;
    // Flags and markers, with the army they were made for and whether they are in the world.
    struct Flag
    {
        std::unique_ptr<WGameObject> mObject;
        int32_t mArmy = -1;
        bool mInWorld = false;
        int32_t mMarkerCount = -1; // -1: a plain flag
    };
    std::map<WGameObject*, Flag> mFlags;
};

class FakeDoodadDisplay : public CDoodadDisplayLink
{
public:
    WGameObject* CreateDoodad(const MapDoodad& record, uint32_t factionMask) override;
    void ReleaseDoodad(WGameObject* object) override;

    std::vector<uint32_t> mMasks;
    int mLive = 0;
};

// Records what the nation asks of the domain mode.
class FakeNationHost : public CNationHost
{
public:
    void ShowDamage(CBuilding& building) override;
    void PlayBuiltAnimation(CBuilding& building, int32_t animIndex) override;
    void TriggerEventAt(int16_t event, const float* position) override;
    float GetProgress() const override { return mProgress; }
    void SetProgress(float percent) override { mProgress = percent; }
    std::u16string SetInfoText(const char* key) override;
    void RunFrame() override { ++mFrames; }

    std::vector<int32_t> mDamaged;     // building ids
    std::vector<int32_t> mAnimations;  // animation indexes
    std::vector<int16_t> mEvents;
    float mProgress = 0.0f;
    int mFrames = 0;
    std::vector<std::string> mInfoTexts; // "" for a clear
};

class NationFixture : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A building record of the fixture's territory 0 at full hit points.
    static BuildingInfo Building(int type, int x, int y, int32_t id, int32_t territory = 0);
    // Sets a card type's unassigned count.
    void GiveCards(int16_t cardType, int32_t count);
    std::string LogSince(size_t mark) const;
    size_t LogMark() const;
    // A game mode replaces the battle map, the engine terrain and the building table at set-up
    // and deletes them at tear-down: a test that starts one hands them over first.
    void HandWorldToGameMode();

    std::unique_ptr<CBuildingManager> mBuildings;
    std::unique_ptr<CCardList> mCards;
    std::unique_ptr<WTerrain> mTerrain;
    std::unique_ptr<CMap> mMap;
    std::unique_ptr<NationInfo> mNation;
    FakeBuildingDisplay mDisplay;
    FakeDoodadDisplay mDoodadDisplay;
    FakeNationHost mHost;
    bool mWorldHandedOver = false;
};
