#include "source/graphics/CBuildingDisplay.h"

#include "corvalib/Anim/WAnim.h"
#include "corvalib/Anim/WAnimList.h"
#include "corvalib/Anim/WAnimSet.h"
#include "corvalib/Graphics/WGraphic3D.h"
#include "corvalib/Graphics/WGraphic3DGroup.h"
#include "corvalib/Graphics/WMaglob.h"
#include "corvalib/Structure/WGameObject.h"
#include "corvalib/Structure/WGameObjectGroup.h"
#include "corvalib/Utils/WDeltaTime.h"
#include "corvalib/Utils/WMatrixMath.h"
#include "corvalib/Utils/WQuat.h"
#include "source/ai/BattleBuilding.h"
#include "source/game/CBuilding.h"
#include "source/game/CDoodadManager.h"
#include "source/game/CGameSettings.h"
#include "source/game/CVeskGame.h"
#include "source/game/WorldPositions.h"
#include "source/graphics/CBattleWorldDisplay.h"
#include "source/graphics/CMiniMap.h"
#include "source/graphics/CTroopCountLabel.h"
#include "source/sharedNetwork/CBuildingManager.h"
#include "tests/game/NationFixture.h"
#include "tests/kit/GlTestWindow.h"
#include "tests/kit/ScopedGlobals.h"
#include "tests/kit/TestFiles.h"
#include "tests/kit/WorldEffectRecorder.h"
#include "tools/writers/AnimListWriter.h"
#include "tools/writers/BuildingListWriter.h"
#include "tools/writers/DoodadListWriter.h"
#include "tools/writers/GlbWriter.h"
#include "tools/writers/WamWriter.h"
#include "tools/writers/WpoWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{

class CBuildingDisplayTest : public NationFixture
{
protected:
    void SetUp() override
    {
        NationFixture::SetUp();
        mShown.Setup();
        gBuildingDisplayLink = &mShown;
    }

    void TearDown() override
    {
        gBuildingDisplayLink = &mDisplay;
        mShown.Shutdown();
        NationFixture::TearDown();
    }

    CBuildingDisplay mShown;
};

TEST_F(CBuildingDisplayTest, BuildingsStandOnTheirFootprintAndJoinTheWorldWhenPlaced)
{
    const struct
    {
        int mType, mX, mY;
        bool mPlaced;
    } cases[] = {{2, 4, 5, true}, {2, 10, 3, false}, {20, 7, 7, true}};
    CBuilding buildings[std::size(cases)];
    for (size_t n = 0; n < std::size(cases); ++n)
    {
        const auto& c = cases[n];
        buildings[n].SetInfo(Building(c.mType, c.mX, c.mY, static_cast<int32_t>(n + 1)));
        ASSERT_TRUE(buildings[n].CreateGameObject(1, false, c.mPlaced)) << n;
        const WGameObject* object = buildings[n].GetGameObject();
        float expected[3];
        GetBuildingWorldPosition(c.mX, c.mY, GetBuildingFootprint(c.mType), expected);
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_FLOAT_EQ(object->GetPosition()[axis], expected[axis]) << n << " axis " << axis;
        EXPECT_EQ(mShown.IsInWorld(object), c.mPlaced) << n;
        ASSERT_NE(mShown.FindBuilding(object), nullptr) << n;
        EXPECT_EQ(mShown.FindBuilding(object)->mType, c.mType) << n;
    }
    EXPECT_EQ(mShown.GetBuildings().size(), std::size(cases));

    const WGameObject* middle = buildings[1].GetGameObject();
    buildings[1].ReleaseGameObject();
    EXPECT_EQ(mShown.FindBuilding(middle), nullptr);
    EXPECT_FALSE(mShown.IsInWorld(middle));
    ASSERT_EQ(mShown.GetBuildings().size(), 2u);
    EXPECT_EQ(mShown.GetBuildings()[0].mGraphic, buildings[0].GetGameObject());
    EXPECT_EQ(mShown.GetBuildings()[1].mGraphic, buildings[2].GetGameObject());
    for (CBuilding& building : buildings)
        building.ReleaseGameObject();
    EXPECT_TRUE(mShown.GetBuildings().empty());
}

TEST_F(CBuildingDisplayTest, StrangersAreRefusedAndEntriesKeepTheirFlagAndMarker)
{
    WGameObject stranger;
    EXPECT_FALSE(mShown.RemoveBuilding(&stranger));
    EXPECT_FALSE(mShown.RemoveBuilding(nullptr));
    mShown.SetEntryFlag(&stranger, &stranger); // no entry: nothing to record

    // The entry's objects go with it, each once (the sanitizer sees a double or a missed one).
    WGameObject* model = mShown.CreateBuilding({3, 3, 2, 2, 1, 1}, true);
    auto* flag = new WGameObject;
    mShown.SetEntryFlag(model, flag);
    mShown.SetEntryMarker(model, flag, 12);
    BuildingDisplayInfo* record = mShown.FindBuilding(model);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->mFlag, flag);
    EXPECT_EQ(record->mMarker, flag);
    EXPECT_EQ(record->mMarkerCount, 12);
    record->mSecondFlag = new WGameObject;
    EXPECT_TRUE(mShown.RemoveBuilding(model));
    EXPECT_TRUE(mShown.GetBuildings().empty());
}

TEST_F(CBuildingDisplayTest, FlagsComeFromTheUnitDisplayOutsideTheWorldAndMarkersShowTheirCount)
{
    WGameObjectGroup world;
    ScopedGlobal<WGameObjectGroup*> savedWorld(gWorld);
    gWorld = &world;
    WGameObject* flag = mShown.CreateFactionFlag(1, 4);
    ASSERT_NE(flag, nullptr);
    EXPECT_EQ(flag->GetParent(), nullptr) << "the building places it first";
    EXPECT_FALSE(mShown.IsInWorld(flag));
    mShown.SetInWorld(flag, true);
    EXPECT_EQ(flag->GetParent(), &world);
    EXPECT_TRUE(mShown.IsInWorld(flag));
    mShown.DeleteObject(flag);
    EXPECT_EQ(world.GetSubObjectCount(), 0);

    // A marker is its count, drawn over the scene; a new count keeps the marker's label.
    WGameObject marker;
    mShown.MakeTroopMarker(&marker, 3);
    auto* label = dynamic_cast<CTroopCountLabel*>(marker.GetModel());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetCount(), 3);
    EXPECT_NE(label->GetFlags() & CTroopCountLabel::kFlagNoDepthWrite, 0u);
    mShown.MakeTroopMarker(&marker, 14);
    EXPECT_EQ(marker.GetModel(), label);
    EXPECT_EQ(label->GetCount(), 14);
    mShown.MakeTroopMarker(nullptr, 2);
}

// Each digit of a count lights its own segments.
TEST(CTroopCountLabelTest, EachDigitLightsItsSegments)
{
    const struct
    {
        int32_t mCount;
        const char* mSegments;
    } cases[] = {{0, "abcdef"},
                 {1, "bc"},
                 {7, "abc"},
                 {8, "abcdefg"},
                 {25, "abdeg acdfg"},
                 {1039, "bc abcdef abcdg abcdfg"},
                 {-1, ""}};
    for (const auto& c : cases)
        EXPECT_EQ(CTroopCountLabel::Segments(c.mCount), c.mSegments) << c.mCount;
}

// Buildings of a table with models: type 0 a house (footprint 2, flag height 6) shown by faction
// bit 1 only; types 28 and 29 gatehouses ('GHs1' the wooden one) for the seven faction bits; type
// 30 a gatehouse for the eighth bit. The gate lists' first entries differ in length, so the list a
// gate plays is known by its animation.
class BuildingModelTest : public NationFixture
{
protected:
    static constexpr int kHouse = 0;
    static constexpr int kGate = 28;
    static constexpr int kWoodenGate = 29;
    static constexpr int kEighthGate = 30;
    static constexpr int kRuin = 34;
    static constexpr float kHouseTop = 600.0f;

    struct GateList
    {
        const char* mFile;
        float mLength;
    };
    static constexpr GateList kGateLists[] = {
        {"animations/gates/light_gate_anims.slb", 1.0f},    {"animations/gates/nature_gate_anims.slb", 2.0f},
        {"animations/gates/magic_gate_anims.slb", 3.0f},    {"animations/gates/war_gate_anims.slb", 4.0f},
        {"animations/gates/machines_gate_anims.slb", 5.0f}, {"animations/gates/wooden_gate_anims.slb", 6.0f},
    };

    void SetUp() override
    {
        NationFixture::SetUp();
        WriteTable();
        std::filesystem::create_directories("animations/gates");
        for (const GateList& list : kGateLists)
        {
            const std::string anim = std::string(list.mFile) + ".wam";
            WamWriter wam(list.mLength);
            wam.AddChannel("leaf", 2, 0, {{0.0f, {0, 0, 0, 0}}, {list.mLength, {0, 1, 0, 0}}});
            ASSERT_TRUE(wam.Save(anim));
            AnimListWriter writer;
            writer.AddRecord(0, anim);
            ASSERT_TRUE(writer.Save(list.mFile));
        }
        mManager.Load();
        ASSERT_NE(mManager.GetTypeInfo(kEighthGate), nullptr);
        gBuildingManager = &mManager;
        gGameSettings = &mSettings;
        mShown.Setup();
        gBuildingDisplayLink = &mShown;
    }

    void TearDown() override
    {
        gBuildingDisplayLink = &mDisplay;
        mShown.Shutdown();
        gBuildingManager = mBuildings.get();
        mManager.FreePointLists();
        NationFixture::TearDown();
    }

    static void WriteTable()
    {
        BuildingListWriter writer;
        for (int type = 0; type <= kRuin; ++type)
        {
            BuildingWriterType info;
            BuildingStats stats{};
            stats.id = type == kWoodenGate ? 'GHs1' : 'T000' + static_cast<uint32_t>(type);
            stats.footprint = type == kHouse ? 2 : 1;
            stats.launchHeight = 6;
            info.Values().typeId = stats.id;
            if (type == kHouse)
            {
                info.Values().variants[0].faction = 1;
                info.mModels[0] = {"buildings/house.glb", "buildings/house_far.glb"};
                info.mPointFiles[0] = "buildings/house.wpo";
            }
            if (type == kRuin)
                for (int v = 0; v < kNumBuildingVariants; ++v)
                {
                    info.Values().variants[v].faction = 1 << v;
                    info.mModels[static_cast<size_t>(v)] = {"buildings/ruin.glb"};
                }
            if (type == kGate || type == kWoodenGate)
                for (int v = 0; v < kNumBuildingVariants; ++v)
                {
                    info.Values().variants[v].faction = 1 << v;
                    info.mModels[static_cast<size_t>(v)] = {"buildings/gate.glb"};
                }
            if (type == kEighthGate)
            {
                info.Values().variants[0].faction = 128;
                info.mModels[0] = {"buildings/gate.glb"};
            }
            writer.AddType(info);
            writer.AddStats(stats);
        }
        ASSERT_TRUE(writer.Save("buildings/building_list.slb"));
        // The house's effect points: three along its x axis.
        WpoWriter points;
        for (int i = 0; i < 3; ++i)
        {
            const float position[3] = {100.0f * static_cast<float>(i), 0.0f, 50.0f};
            const float angles[3] = {};
            points.AddPoint("fire", position, angles);
        }
        ASSERT_TRUE(points.Save("buildings/house.wpo"));
    }

    WGameObject* Create(int type, uint32_t faction, bool placed = true)
    {
        return mShown.CreateBuilding({4, 5, type, type, 1, faction}, placed);
    }

    CBuildingManager mManager;
    CGameSettings mSettings;
    ScopedGlobal<CGameSettings*> mSavedSettings{gGameSettings};
    ScopedGlobal<float> mFrameTime{gFrameDeltaSeconds};
    ScopedGlobal<float> mRealTime{gRealDeltaSeconds};
    CBuildingDisplay mShown;
};

TEST_F(BuildingModelTest, AModelIsBuiltFromTheFactionsVariantAndAnotherFactionStandsWithout)
{
    const size_t mark = LogMark();
    WGameObject* shown = Create(kHouse, 1);
    ASSERT_NE(shown, nullptr);
    ASSERT_NE(shown->GetModel(), nullptr);
    float expected[3];
    GetBuildingWorldPosition(4, 5, 2, expected);
    for (int axis = 0; axis < 3; ++axis)
        EXPECT_FLOAT_EQ(shown->GetPosition()[axis], expected[axis]) << axis;
    EXPECT_EQ(shown->GetModel()->GetAnimation(), nullptr) << "not a gatehouse";

    // Faction bit 2 has no variant: the object stands where the model would, saying why once.
    WGameObject* bare = Create(kHouse, 2);
    WGameObject* bareAgain = Create(kHouse, 4);
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->GetModel(), nullptr);
    EXPECT_EQ(bareAgain->GetModel(), nullptr);
    EXPECT_EQ(CountOf(LogSince(mark), "has no model for faction bits"), 1u);
    EXPECT_EQ(mShown.GetBuildings().size(), 3u);
    for (WGameObject* object : {shown, bare, bareAgain})
        EXPECT_TRUE(mShown.RemoveBuilding(object));
}

// Buildings cast shadows from shadow level 1: their models are marked as casters.
TEST_F(BuildingModelTest, BuildingsCastShadowsFromShadowLevelOne)
{
    for (const int level : {0, 1, 2})
    {
        SCOPED_TRACE(level);
        mSettings.mShadowLevel = level;
        WGameObject* shown = Create(kHouse, 1);
        ASSERT_NE(shown, nullptr);
        ASSERT_NE(shown->GetModel(), nullptr);
        EXPECT_EQ((shown->GetModel()->GetFlags() & WGraphic3D::kFlagShadowCaster) != 0, level >= 1);
        EXPECT_TRUE(mShown.RemoveBuilding(shown));
    }
}

TEST_F(BuildingModelTest, GatehousesPlayTheFirstEntryOfTheirFactionsGateListWithTheirSkeleton)
{
    const struct
    {
        int mType;
        uint32_t mFaction;
        float mLength;          // of the list's first entry
        const char* mSkeleton;
    } cases[] = {
        {kGate, 1, 1.0f, "skeleton_gate_Light.whe"},
        {kGate, 2, 2.0f, "skeleton_gate_Nature.whe"},
        {kGate, 16, 5.0f, "skeleton_gate_Machines.whe"},
        {kGate, 32, 1.0f, "skeleton_gate_Undead.whe"},      // the sixth bit: the light gates
        {kGate, 64, 6.0f, "skeleton_gate_Neutral.whe"},     // the seventh: wooden
        {kEighthGate, 128, 6.0f, "skeleton_gate_.whe"},     // the eighth: wooden, no faction name
        {kWoodenGate, 8, 4.0f, "skeleton_gate_wood.whe"},   // 'GHs1': the wooden skeleton
    };
    for (const auto& c : cases)
    {
        const size_t mark = LogMark();
        WGameObject* gate = Create(c.mType, c.mFaction);
        ASSERT_NE(gate, nullptr) << c.mFaction;
        ASSERT_NE(gate->GetModel(), nullptr) << c.mFaction;
        const WAnimSet* animSet = gate->GetModel()->GetAnimation();
        ASSERT_NE(animSet, nullptr) << c.mFaction;
        ASSERT_EQ(animSet->GetSourceCount(), 1) << c.mFaction;
        EXPECT_FLOAT_EQ(animSet->GetSourceTimeLeft(0, false), c.mLength) << c.mFaction << " plays from its start";
        // No skeletons are written here: the name asked for shows in the log.
        EXPECT_EQ(CountOf(LogSince(mark), std::string("animations/gates/") + c.mSkeleton + " could not be loaded"),
                  1u)
            << c.mFaction;
        EXPECT_TRUE(mShown.RemoveBuilding(gate));
    }
    EXPECT_EQ(mShown.GetGateAnimList(kGateAnimListCount), nullptr);
    EXPECT_EQ(mShown.GetGateAnimList(-1), nullptr);
}

// The first flag sinks by 500 while the second rises by 500, 3 % of the swap a second; both
// face the camera's way across the ground.
TEST_F(BuildingModelTest, FlagsSwapAt3PercentASecondAndStayStillWhileFlagsAreHidden)
{
    WGameObject* house = Create(kHouse, 1);
    const float ground = house->GetPosition()[2];
    WGameObject first;
    WGameObject second;
    first.SetPositionXYZ(10.0f, 20.0f, 0.0f);
    second.SetPositionXYZ(10.0f, 20.0f, 0.0f);
    mShown.SetEntryFlag(house, &first);
    BuildingDisplayInfo* record = mShown.FindBuilding(house);
    ASSERT_NE(record, nullptr);

    // A lone flag stands at the type's flag height, also with a swap under way.
    gFrameDeltaSeconds = 1.0f;
    record->mSwapProgress = 50.0f;
    mShown.Update();
    EXPECT_FLOAT_EQ(first.GetPosition()[2], ground + kHouseTop);
    EXPECT_FLOAT_EQ(first.GetPosition()[0], 10.0f);

    record->mSecondFlag = &second;
    const struct
    {
        float mProgress, mDt, mFirst, mSecond, mProgressAfter;
    } cases[] = {
        {0.0f, 10.0f, 0.0f, -500.0f, 0.0f},       // idle: nothing moves on
        {1.0f, 1.0f, -5.0f, -495.0f, 4.0f},
        {50.0f, 2.0f, -250.0f, -250.0f, 56.0f},
        {99.0f, 1.0f, -495.0f, -5.0f, 100.0f},    // stops at 100
        {100.0f, 5.0f, -500.0f, 0.0f, 100.0f},
    };
    for (const auto& c : cases)
    {
        record->mSwapProgress = c.mProgress;
        gFrameDeltaSeconds = c.mDt;
        mShown.Update();
        EXPECT_FLOAT_EQ(first.GetPosition()[2], ground + kHouseTop + c.mFirst) << c.mProgress;
        EXPECT_FLOAT_EQ(second.GetPosition()[2], ground + kHouseTop + c.mSecond) << c.mProgress;
        EXPECT_FLOAT_EQ(record->mSwapProgress, c.mProgressAfter) << c.mProgress;
    }

    // From 0 to 100 over about 33 seconds.
    record->mSwapProgress = 0.001f;
    gFrameDeltaSeconds = 0.5f;
    int frames = 0;
    for (; record->mSwapProgress < 100.0f && frames < 1000; ++frames)
        mShown.Update();
    EXPECT_NEAR(frames * 0.5f, 33.3f, 0.5f);

    // Hidden flags: no movement, no turning, no swap.
    mSettings.mHideFlags = true;
    record->mSwapProgress = 10.0f;
    first.SetPositionXYZ(1.0f, 2.0f, 3.0f);
    WQuat turned;
    QuatFromAxisAngle(turned, 0.0f, 0.0f, 1.0f, 1.0f);
    first.SetOrientation(turned);
    mShown.Update();
    EXPECT_FLOAT_EQ(first.GetPosition()[2], 3.0f);
    EXPECT_FLOAT_EQ(record->mSwapProgress, 10.0f);
    WQuat after;
    first.GetOrientation(after);
    EXPECT_FLOAT_EQ(after.w, turned.w);
    EXPECT_FLOAT_EQ(after.z, turned.z);
    mShown.SetEntryFlag(house, nullptr);
    record->mSecondFlag = nullptr;
    EXPECT_TRUE(mShown.RemoveBuilding(house));
}

TEST_F(BuildingModelTest, TheClockCountsRealMillisecondsAndWrapsPastASecond)
{
    gRealDeltaSeconds = 0.4f;
    const uint32_t expected[] = {0, 400, 800, 200, 600, 1000, 400};
    for (size_t frame = 0; frame < std::size(expected); ++frame)
    {
        mShown.Update();
        EXPECT_EQ(mShown.GetClock(), expected[frame]) << frame;
    }
}

// A model level or piece pointing outside the file refuses the file, as a text outside does.
TEST_F(BuildingModelTest, AModelLevelOutsideTheFileRefusesTheTable)
{
    BuildingListWriter writer;
    BuildingWriterType info;
    info.Values().typeId = 'T000';
    info.Values().variants[0].faction = 1;
    info.mModels[0] = {"buildings/house.glb"};
    writer.AddType(info);
    BuildingStats stats{};
    stats.id = 'T000';
    writer.AddStats(stats);
    std::vector<uint8_t> bytes = writer.Build();
    // The level count is the variant's word at 24; claim far more levels than the file holds.
    const size_t typeRecord = 16; // the root is first, the type records follow it
    const size_t count = typeRecord + offsetof(BuildingTypeInfo, variants) + offsetof(BuildingVariant, numDetailLevels);
    ASSERT_LT(count + 4, bytes.size());
    const int32_t tooMany = 100000;
    std::memcpy(bytes.data() + count, &tooMany, sizeof tooMany);
    ASSERT_TRUE(WriteWholeFile("buildings/building_list.slb", bytes));

    const size_t mark = LogMark();
    CBuildingManager manager;
    manager.Load();
    EXPECT_EQ(manager.GetTypeInfo(0), nullptr);
    EXPECT_NE(LogSince(mark).find("a text or model level lies outside the file"), std::string::npos);
}

// Creation raises 7065 with the type and faction at the object; 12001 follows only with building
// particles on.
TEST_F(BuildingModelTest, CreationRaisesItsEventAndParticlesOnlyWhenShown)
{
    WorldEffectRecorder events({kBuildingCreatedEvent, kBuildingParticlesEvent});
    for (const bool particles : {false, true})
    {
        events.Clear();
        mSettings.mShowBuildingParticles = particles;
        WGameObject* house = Create(kHouse, 1);
        const auto& firings = events.GetFirings();
        ASSERT_EQ(firings.size(), particles ? 2u : 1u) << particles;
        EXPECT_EQ(firings[0].mEvent, kBuildingCreatedEvent);
        EXPECT_EQ(firings[0].mFirst, kHouse);
        EXPECT_EQ(firings[0].mSecond, 1);
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_FLOAT_EQ(firings[0].mPosition[axis], house->GetPosition()[axis]);
        if (particles)
        {
            EXPECT_EQ(firings[1].mEvent, kBuildingParticlesEvent);
            EXPECT_EQ(firings[1].mFirst, kHouse);
            EXPECT_EQ(firings[1].mSecond, 1);
        }
        EXPECT_TRUE(mShown.RemoveBuilding(house));
    }
}

} // namespace

namespace
{
// The house with a real model over a sloping map: a flat ground skirt flagged to follow the
// ground (a 3 x 3 grid of points 1000 apart about the building's centre) and a box that keeps its
// shape.
class ConformingBuildingTest : public BuildingModelTest
{
protected:
    void SetUp() override
    {
        if (!mWindow.IsReady())
            GTEST_SKIP() << "no OpenGL window";
        BuildingModelTest::SetUp();
        GlbWriter writer;
        GlbWriter::Group skirt;
        skirt.name = "skirt";
        skirt.flags = kConformGroupFlag;
        for (int j = -1; j <= 1; ++j)
            for (int i = -1; i <= 1; ++i)
            {
                GlbWriter::Vertex vertex;
                vertex.position[0] = 1000.0f * static_cast<float>(i);
                vertex.position[1] = 1000.0f * static_cast<float>(j);
                skirt.vertices.push_back(vertex);
            }
        for (int16_t row = 0; row < 2; ++row)
            for (int16_t column = 0; column < 2; ++column)
            {
                const auto corner = static_cast<int16_t>(row * 3 + column);
                skirt.indices.insert(skirt.indices.end(), {corner, static_cast<int16_t>(corner + 1),
                                                           static_cast<int16_t>(corner + 4), corner,
                                                           static_cast<int16_t>(corner + 4),
                                                           static_cast<int16_t>(corner + 3)});
            }
        writer.AddGroup(skirt);
        writer.AddGroup(GlbWriter::Cube("walls", 300.0f, -1));
        for (const char* file : {"buildings/house.glb", "buildings/house_far.glb"})
            ASSERT_TRUE(writer.Save(file));
        // The ground rises by one height step per grid point eastwards and two northwards.
        for (int j = 0; j <= 40; ++j)
            for (int i = 0; i <= 40; ++i)
                mTerrain->SetHeight(i, j, static_cast<uint8_t>(kTerrainZeroHeight + i + 2 * j));
    }

    // Every level's groups of the building's model.
    static std::vector<WMaglob*> Levels(const WGameObject& building)
    {
        std::vector<WMaglob*> levels;
        if (auto* lod = dynamic_cast<WGraphic3DGroup*>(building.GetModel()))
            for (int i = 0; i < lod->GetSubCount(); ++i)
                if (auto* glb = dynamic_cast<WMaglob*>(lod->GetSub(i)))
                    levels.push_back(glb);
        return levels;
    }

    GlTestWindow mWindow;
};
} // namespace

// A placed building's skirt lies on the map at each of its points, whichever way the building is
// turned; its walls and a placing ghost keep their shape.
TEST_F(ConformingBuildingTest, APlacedBuildingsSkirtFollowsTheGroundAndTheRestKeepsItsShape)
{
    const struct
    {
        int mRotation;
        bool mPlaced;
    } cases[] = {{0, true}, {1, true}, {2, true}, {1, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "rotation " << c.mRotation << (c.mPlaced ? " placed" : " ghost"));
        WGameObject* house = mShown.CreateBuilding({4, 5, kHouse, kHouse, c.mRotation, 1}, c.mPlaced);
        ASSERT_NE(house, nullptr);
        const std::vector<WMaglob*> levels = Levels(*house);
        ASSERT_EQ(levels.size(), 2u);
        const float* at = house->GetPosition();
        WQuat orientation;
        house->GetOrientation(orientation);
        float toWorld[16];
        WQuat::ToMatrix(orientation, toWorld);
        for (WMaglob* level : levels)
        {
            ASSERT_EQ(level->GetGroupVertexCount(0), 9);
            int raised = 0;
            for (int v = 0; v < 9; ++v)
            {
                float vertex[3];
                level->GetGroupVertex(0, v, vertex);
                float world[3] = {vertex[0], vertex[1], vertex[2]};
                MatrixTransformPoint(toWorld, world);
                world[0] += at[0];
                world[1] += at[1];
                const float ground = gMap->GetHeightAt(world);
                EXPECT_NEAR(at[2] + vertex[2], c.mPlaced ? ground : at[2], 0.01f) << "point " << v;
                raised += vertex[2] != 0.0f ? 1 : 0;
            }
            EXPECT_EQ(raised > 0, c.mPlaced) << "the slope lifts some points of a placed skirt";
            for (int v = 0; v < level->GetGroupVertexCount(1); ++v)
            {
                float vertex[3];
                level->GetGroupVertex(1, v, vertex);
                EXPECT_FLOAT_EQ(std::abs(vertex[2]), 300.0f) << "wall point " << v;
            }
        }
        EXPECT_TRUE(mShown.RemoveBuilding(house));
    }
}

namespace
{
// The battle's world display over the building display: a world, a mini-map, the house with its
// effect points, the gatehouses, the ruins (a model with a "rubble" group) and the chest doodad.
class BattleBuildingDisplayTest : public ConformingBuildingTest
{
protected:
    static constexpr uint32_t kRed = 0xFF0000FF;
    static constexpr uint32_t kBlue = 0x0000FFFF;

    void SetUp() override
    {
        ConformingBuildingTest::SetUp();
        if (IsSkipped())
            return;
        GlbWriter ruin;
        ruin.AddGroup(GlbWriter::Cube("rubble", 200.0f, -1));
        ASSERT_TRUE(ruin.Save("buildings/ruin.glb"));
        std::filesystem::create_directories("doodads");
        GlbWriter chest;
        chest.AddGroup(GlbWriter::Cube("chest", 50.0f, -1));
        ASSERT_TRUE(chest.Save("doodads/chest.glb"));
        DoodadListWriter doodads;
        DoodadWriterType type;
        type.mId = 'trc1';
        type.mVariants[0] = {127, 0, "doodads/chest.glb", ""};
        doodads.AddType(type);
        ASSERT_TRUE(doodads.Save("doodads/doodad_list.slb"));
        mDoodads.Load();
        ASSERT_TRUE(mDoodads.IsLoaded());
        gDoodadManager = &mDoodads;
        gWorld = &mWorld;
        gMiniMap = &mMiniMap;
        mBattleDisplay = std::make_unique<CBattleWorldDisplay>(nullptr);
    }

    void TearDown() override
    {
        mBattleDisplay.reset();
        ConformingBuildingTest::TearDown();
    }

    static BUILDING Record(int type, uint32_t x, uint32_t y)
    {
        BUILDING building{};
        building.TYPE = static_cast<uint32_t>(type);
        building.POSX = x;
        building.POSY = y;
        building.HITPOINTS = 500;
        building.PLAYERIDX = 1;
        return building;
    }

    const MiniMapIcon* IconOf(const WGameObject* object)
    {
        return object ? mMiniMap.FindIcon(object->GetPosition()) : nullptr;
    }
    size_t IconCount() const
    {
        size_t count = 0;
        for (int layer = 0; layer < kMiniMapLayers; ++layer)
            count += mMiniMap.GetLayer(layer).size();
        return count;
    }

    CDoodadManager mDoodads;
    WGameObjectGroup mWorld;
    CMiniMap mMiniMap;
    ScopedGlobal<CDoodadManager*> mSavedDoodads{gDoodadManager};
    ScopedGlobal<WGameObjectGroup*> mSavedWorld{gWorld};
    ScopedGlobal<CMiniMap*> mSavedMiniMap{gMiniMap};
    std::unique_ptr<CBattleWorldDisplay> mBattleDisplay;
};
} // namespace

// A battle building stands where a domain building of its cell would, in the world with its
// owner's flag and a mini-map icon of its footprint's layer in its army's colour; taken off the
// map it moves away with its flag hidden and its icon gone.
TEST_F(BattleBuildingDisplayTest, ABuildingShowsWithItsFlagAndIconAndGoesOffTheMap)
{
    const BUILDING house = Record(kHouse, 4, 5);
    mBattleDisplay->ShowBuilding(house, 1, true, kRed);
    const CBuilding* shown = mBattleDisplay->GetShownBuilding(house);
    ASSERT_NE(shown, nullptr);
    const WGameObject* object = shown->GetGameObject();
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetParent(), &mWorld);
    float expected[3];
    GetBuildingWorldPosition(4, 5, 2, expected);
    EXPECT_FLOAT_EQ(object->GetPosition()[0], expected[0]);
    EXPECT_FLOAT_EQ(object->GetPosition()[1], expected[1]);
    ASSERT_NE(shown->GetFlag(), nullptr);
    EXPECT_EQ(shown->GetFlag()->GetParent(), &mWorld);
    ASSERT_EQ(mMiniMap.GetLayer(1).size(), 1u) << "footprint 2: the middle layer";
    EXPECT_EQ(IconOf(object)->mColour, MiniMapColour::FromRgbaWord(kRed));

    // A wall piece shows no flag.
    const BUILDING gate = Record(kGate, 10, 10);
    mBattleDisplay->ShowBuilding(gate, 1, false, kBlue);
    EXPECT_EQ(mBattleDisplay->GetShownBuilding(gate)->GetFlag(), nullptr);
    EXPECT_EQ(IconCount(), 2u);

    mBattleDisplay->HideBuilding(house);
    EXPECT_EQ(IconOf(object), nullptr);
    EXPECT_EQ(shown->GetFlag()->GetParent(), nullptr) << "the flag left the world";
    EXPECT_FLOAT_EQ(object->GetPosition()[0], 1000.0f * 1000.0f);

    // Leaving takes every object out of the world and every icon off the mini-map.
    mBattleDisplay.reset();
    EXPECT_EQ(mWorld.GetSubObjectCount(), 0);
    EXPECT_EQ(IconCount(), 0u);
}

// Damage starts its effect at one point of the variant's list, the destruction at every point
// after the earlier fires are put out; the ruin takes the model, the flag and the icon go.
TEST_F(BattleBuildingDisplayTest, DamageBurnsAtItsPointsAndTheRuinTakesTheModel)
{
    WorldEffectRecorder events({3010, 3004});
    const BUILDING house = Record(kHouse, 4, 5);
    mBattleDisplay->ShowBuilding(house, 1, true, kRed);
    const CBuilding* shown = mBattleDisplay->GetShownBuilding(house);
    const WGameObject* object = shown->GetGameObject();

    mBattleDisplay->StartBuildingEffect(house, 3010, 2, 3);
    mBattleDisplay->StartBuildingEffect(house, 3010, 3, 1); // no fourth point
    ASSERT_EQ(events.GetFirings().size(), 1u);
    const auto& fire = events.GetFirings()[0];
    EXPECT_EQ(fire.mFirst, 3);
    float point[3];
    const float local[3] = {200.0f, 0.0f, 50.0f};
    ModelPointToWorld(*object, local, point);
    for (int axis = 0; axis < 3; ++axis)
        EXPECT_NEAR(fire.mPosition[axis], point[axis], 0.01f) << axis;

    events.Clear();
    mBattleDisplay->StartBuildingEffect(house, 3004, -1, 0);
    EXPECT_EQ(events.GetFirings().size(), 3u);
    const WGraphic3D* before = object->GetModel();
    mBattleDisplay->ShowBuildingRuin(house, 0);
    ASSERT_NE(object->GetModel(), nullptr);
    EXPECT_NE(object->GetModel(), before);
    EXPECT_GE(object->GetModel()->FindGroup("rubble"), 0);
    EXPECT_EQ(shown->GetFlag()->GetParent(), nullptr) << "the flag left the world";
    EXPECT_EQ(IconOf(object), nullptr);
    mBattleDisplay->ShowBuildingRuin(house, kNumBuildingVariants); // no such ruin: the model stays
    EXPECT_GE(object->GetModel()->FindGroup("rubble"), 0);
}

// A gatehouse opens with the first entry of its gate list: the gatehouse type with its own
// faction's, another type with the set it is given; a missing entry changes nothing.
TEST_F(BattleBuildingDisplayTest, AGatePlaysTheEntryOfItsSet)
{
    const struct
    {
        int mType;
        uint32_t mFaction;
        int32_t mSet;
        float mLength;
    } cases[] = {{kGate, 2, 28, 2.0f}, {kWoodenGate, 1, 3, 4.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mType);
        const BUILDING gate = Record(c.mType, 8, 8);
        mBattleDisplay->ShowBuilding(gate, static_cast<int32_t>(c.mFaction), false, kBlue);
        WAnimSet* player = mBattleDisplay->GetShownBuilding(gate)->GetGameObject()->GetModel()->GetAnimation();
        ASSERT_NE(player, nullptr);
        mBattleDisplay->PlayGateAnimation(gate, c.mSet, 0);
        ASSERT_EQ(player->GetSourceCount(), 1);
        EXPECT_FLOAT_EQ(player->GetSourceTimeLeft(0, false), c.mLength);
        const WAnim* open = player->GetSourceAnim(0);
        mBattleDisplay->PlayGateAnimation(gate, c.mSet, 1); // the lists hold no closing entry
        EXPECT_EQ(player->GetSourceAnim(0), open);
        mBattleDisplay->HideBuilding(gate);
    }
}

// A siege shows the besiegers' count over the building and blinks its icon towards their
// colour; when it is over the icon takes the holder's colour and stops.
TEST_F(BattleBuildingDisplayTest, ASiegeShowsItsTroopsAndBlinksTheIcon)
{
    const BUILDING house = Record(kHouse, 4, 5);
    mBattleDisplay->ShowBuilding(house, 1, true, kRed);
    const CBuilding* shown = mBattleDisplay->GetShownBuilding(house);
    mBattleDisplay->ShowSiege(house, 7, 2, kBlue, true);
    ASSERT_NE(shown->GetTroopMarker(), nullptr);
    const auto* label = dynamic_cast<const CTroopCountLabel*>(shown->GetTroopMarker()->GetModel());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetCount(), 7);
    const MiniMapIcon* icon = IconOf(shown->GetGameObject());
    ASSERT_NE(icon, nullptr);
    EXPECT_NE(icon->mBlinking, 0);
    EXPECT_EQ(icon->mColour, MiniMapColour::FromRgbaWord(kRed));

    mBattleDisplay->ShowSiege(house, 0, -1, kBlue, false);
    EXPECT_EQ(shown->GetTroopMarker(), nullptr);
    EXPECT_EQ(icon->mBlinking, 0);
    EXPECT_EQ(icon->mColour, MiniMapColour::FromRgbaWord(kBlue));
}

// A chest stands on the ground turned half round with the chest doodad's model, raises its event
// and blinks on the mini-map; removed, it leaves the world and the mini-map.
TEST_F(BattleBuildingDisplayTest, AChestStandsOnTheGroundUntilItIsRemoved)
{
    WorldEffectRecorder events({8100});
    ChestRecord chest;
    chest.mId = 9;
    const float at[3] = {6000.0f, 7000.0f, 0.0f};
    mBattleDisplay->ShowChest(chest, at);
    const WGameObject* object = mBattleDisplay->GetChestObject(chest);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetParent(), &mWorld);
    float ground[3] = {at[0], at[1], 0.0f};
    EXPECT_FLOAT_EQ(object->GetPosition()[2], gMap->GetHeightAt(ground));
    EXPECT_GT(object->GetPosition()[2], 0.0f) << "the sloping map lifts it";
    ASSERT_NE(object->GetModel(), nullptr);
    EXPECT_GE(object->GetModel()->FindGroup("chest"), 0);
    WQuat orientation;
    object->GetOrientation(orientation);
    EXPECT_NEAR(std::abs(orientation.z), 1.0f, 1e-5f) << "half a turn about the vertical";
    ASSERT_EQ(events.GetFirings().size(), 1u);
    const MiniMapIcon* icon = IconOf(object);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(mMiniMap.GetLayer(0).size(), 1u);
    EXPECT_EQ(icon->mColour, MiniMapColour::FromRgbaWord(0x00BFFFFF));
    EXPECT_NE(icon->mBlinking, 0);

    mBattleDisplay->RemoveChest(chest);
    EXPECT_EQ(mBattleDisplay->GetChestObject(chest), nullptr);
    EXPECT_EQ(mWorld.GetSubObjectCount(), 0);
    EXPECT_EQ(IconCount(), 0u);
    mBattleDisplay->RemoveChest(chest); // again: nothing
}

// A chest shown again (the server moves it) stands only at its new place: the old object and its
// icon go. Chests still standing when the battle's display goes leave the world and the map.
TEST_F(BattleBuildingDisplayTest, AChestShownAgainMovesAndTheDisplaysEndClearsTheRest)
{
    ChestRecord first;
    first.mId = 3;
    ChestRecord second;
    second.mId = 4;
    const float before[3] = {6000.0f, 7000.0f, 0.0f};
    const float after[3] = {9000.0f, 4000.0f, 0.0f};
    mBattleDisplay->ShowChest(first, before);
    const float oldPlace[3] = {mBattleDisplay->GetChestObject(first)->GetPosition()[0],
                               mBattleDisplay->GetChestObject(first)->GetPosition()[1],
                               mBattleDisplay->GetChestObject(first)->GetPosition()[2]};
    mBattleDisplay->ShowChest(first, after);
    const WGameObject* moved = mBattleDisplay->GetChestObject(first);
    ASSERT_NE(moved, nullptr);
    EXPECT_FLOAT_EQ(moved->GetPosition()[0], after[0]);
    EXPECT_FLOAT_EQ(moved->GetPosition()[1], after[1]);
    EXPECT_EQ(mWorld.GetSubObjectCount(), 1);
    EXPECT_EQ(IconCount(), 1u);
    EXPECT_EQ(mMiniMap.FindIcon(oldPlace), nullptr);
    EXPECT_NE(IconOf(moved), nullptr);

    mBattleDisplay->ShowChest(second, before);
    EXPECT_EQ(mWorld.GetSubObjectCount(), 2);
    mBattleDisplay.reset();
    EXPECT_EQ(mWorld.GetSubObjectCount(), 0);
    EXPECT_EQ(IconCount(), 0u);
}
