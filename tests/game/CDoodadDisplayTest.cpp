/*
 * Exercises the real CDoodadDisplay against a sample doodad list and a sloping map. A record and a
 * faction mask go into CreateDoodad, which picks the variant, places and turns the object, puts it
 * in the world and keeps it in a list. RemoveDoodad and Shutdown undo this, and the tests follow
 * the list and the world's contents through both. Objects are made directly or through CDoodad,
 * which reaches the same display by way of gDoodadDisplayLink.
 */
#include "source/graphics/CDoodadDisplay.h"

#include "corvalib/Graphics/WGraphic3D.h"
#include "corvalib/Structure/WGameObject.h"
#include "corvalib/Structure/WGameObjectGroup.h"
#include "source/game/CVeskGame.h"
#include "source/game/CDoodad.h"
#include "source/game/CDoodadManager.h"
#include "source/game/CGameSettings.h"
#include "tests/game/NationFixture.h"
#include "tests/game/SampleDoodads.h"
#include "tests/kit/ScopedGlobals.h"
#include "tests/kit/WorldEffectRecorder.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

// Loads the sample list and puts mShown behind gDoodadDisplayLink, so CDoodad objects use it too.
// The list has to be loaded and both globals set before a test creates a doodad. Ground rises 75
// units per cell along x, which makes a height taken from the wrong x visible.
class CDoodadDisplayTest : public NationFixture
{
protected:
    void SetUp() override
    {
        NationFixture::SetUp();
        ASSERT_TRUE(SampleDoodadList().Save(kSampleDoodadListFile));
        mDoodads.Load();
        ASSERT_TRUE(mDoodads.IsLoaded());
        gDoodadManager = &mDoodads;
        gDoodadDisplayLink = &mShown;
        for (int x = 0; x < 41; ++x)
            for (int y = 0; y < 41; ++y)
            {
                mTerrain->SetHeight(x, y, static_cast<uint8_t>(kTerrainZeroHeight + x));
                mMap->GetCell(x, y)->mHeight = static_cast<int8_t>(x);
            }
        mShown.Setup();
    }

    void TearDown() override
    {
        // Objects are deleted while the manager and the link are still set, and the globals are
        // cleared before the members they point to are destroyed. Some tests have already shut the
        // display down, so a second Shutdown has to work.
        mShown.Shutdown(true);
        gDoodadDisplayLink = nullptr;
        gDoodadManager = nullptr;
        NationFixture::TearDown();
    }

    CDoodadManager mDoodads;
    CDoodadDisplay mShown;
};

TEST_F(CDoodadDisplayTest, DoodadsStandWhereTheirTypePlacesThem)
{
    // Records are in half cells. The rock at (9, 7) belongs to cell (4, 3) and is shifted half a
    // cell each way: 4000 + 500 and 3000 - 500, at the cell's height of 4 steps. The tree uses the
    // half cells directly, 9 * 500 and 7 * 500, and takes the terrain height between cells 4 and
    // 5, 4.5 steps.
    const struct
    {
        const char* mName;
        MapDoodad mRecord;
        uint32_t mMask;
        bool mMade;
        float mX, mY, mZ;
    } cases[] = {
        {"rock on its whole cell", {9, 7, 1, 1, {0, 0}}, 0x40, true, 4500.0f, 2500.0f, 4 * 75.0f},
        {"tree on the terrain", {9, 7, 0, 2, {0, 0}}, 0x01, true, 4500.0f, 3500.0f, 4.5f * 75.0f},
        {"tree for another faction", {9, 7, 0, 1, {0, 0}}, 0x02, false, 0, 0, 0},
        {"banner for another faction", {9, 7, 2, 1, {0, 0}}, 0x01, false, 0, 0, 0},
        {"type past the list", {9, 7, 3, 1, {0, 0}}, 0xFF, false, 0, 0, 0},
    };
    for (const auto& c : cases)
    {
        WGameObject* object = mShown.CreateDoodad(c.mRecord, c.mMask);
        ASSERT_EQ(object != nullptr, c.mMade) << c.mName;
        if (!object)
            continue;
        EXPECT_FLOAT_EQ(object->GetPosition()[0], c.mX) << c.mName;
        EXPECT_FLOAT_EQ(object->GetPosition()[1], c.mY) << c.mName;
        EXPECT_FLOAT_EQ(object->GetPosition()[2], c.mZ) << c.mName;
        EXPECT_EQ(mShown.GetObjects().back(), object) << c.mName;
    }
    // Just the two successful cases are listed; a refused doodad must leave no entry behind.
    EXPECT_EQ(mShown.GetObjects().size(), 2u);
}

TEST_F(CDoodadDisplayTest, QuarterTurnsTurnAboutTheVertical)
{
    float forward[4][3];
    for (uint8_t turns = 0; turns < 4; ++turns)
    {
        WGameObject* object = mShown.CreateDoodad({2, 2, 1, turns, {0, 0}}, 1);
        ASSERT_NE(object, nullptr);
        object->GetForward(forward[turns]);
        // A forward vector without a z part shows that the turn leaves the object upright.
        EXPECT_NEAR(forward[turns][2], 0.0f, 1e-5f) << int{turns};
    }
    for (int a = 0; a < 4; ++a)
    {
        // Neighbouring turns must be at right angles, so their dot product is 0, and turns two
        // apart must cancel out. Neither check fixes the starting direction or the sense of the
        // turn.
        const float* next = forward[(a + 1) % 4];
        const float* opposite = forward[(a + 2) % 4];
        EXPECT_NEAR(forward[a][0] * next[0] + forward[a][1] * next[1], 0.0f, 1e-5f) << a;
        EXPECT_NEAR(forward[a][0] + opposite[0], 0.0f, 1e-5f) << a;
        EXPECT_NEAR(forward[a][1] + opposite[1], 0.0f, 1e-5f) << a;
    }
}

TEST_F(CDoodadDisplayTest, ReleasedDoodadsLeaveTheListAndStrangersAreLeftAlone)
{
    CDoodad first;
    first.SetInfo({4, 6, 1, 1, {0, 0}});
    CDoodad second;
    second.SetInfo({8, 6, 0, 1, {0, 0}});
    ASSERT_TRUE(first.CreateGameObject(1));
    ASSERT_TRUE(second.CreateGameObject(1));
    // The list keeps creation order, so the comparison covers order as well as contents.
    EXPECT_EQ(mShown.GetObjects(), (std::vector<WGameObject*>{first.GetGameObject(), second.GetGameObject()}));

    WGameObject stranger;
    mShown.RemoveDoodad(&stranger);
    mShown.RemoveDoodad(nullptr);
    EXPECT_EQ(mShown.GetObjects().size(), 2u);

    WGameObject* kept = second.GetGameObject();
    first.ReleaseGameObject();
    EXPECT_EQ(mShown.GetObjects(), std::vector<WGameObject*>{kept});

    // Shutting down without deleting leaves the doodad its object.
    mShown.Shutdown(false);
    EXPECT_TRUE(mShown.GetObjects().empty());
    // With the link cleared, the doodad has to release its object without a display to hand it to.
    gDoodadDisplayLink = nullptr;
    second.ReleaseGameObject();
}

// Each doodad gets its variant's model, joins the world and raises 12000 with its type; removing
// it takes it out of the world.
TEST_F(CDoodadDisplayTest, DoodadsJoinTheWorldWithTheirModelAndSayTheyAreThere)
{
    WGameObjectGroup world;
    ScopedGlobal<WGameObjectGroup*> savedWorld(gWorld);
    // The display adds objects to whatever gWorld points to, so the local group must be in place
    // before the first CreateDoodad.
    gWorld = &world;
    WorldEffectRecorder events({kDoodadCreatedEvent});
    const MapDoodad records[] = {{4, 6, 1, 1, {0, 0}}, {8, 6, 0, 2, {0, 0}}};
    std::vector<WGameObject*> objects;
    for (const MapDoodad& record : records)
    {
        WGameObject* object = mShown.CreateDoodad(record, 1);
        ASSERT_NE(object, nullptr);
        EXPECT_NE(object->GetModel(), nullptr) << int{record.mType};
        EXPECT_EQ(object->GetParent(), &world) << int{record.mType};
        objects.push_back(object);
    }
    const auto& firings = events.GetFirings();
    ASSERT_EQ(firings.size(), 2u);
    for (size_t n = 0; n < 2; ++n)
    {
        EXPECT_EQ(firings[n].mEvent, kDoodadCreatedEvent);
        EXPECT_EQ(firings[n].mFirst, records[n].mType);
        // The type travels as the first value, and the second is -1. Firings arrive in creation
        // order, so index n matches records[n].
        EXPECT_EQ(firings[n].mSecond, -1);
        EXPECT_FLOAT_EQ(firings[n].mPosition[0], objects[n]->GetPosition()[0]);
    }
    mShown.RemoveDoodad(objects[0]);
    EXPECT_EQ(world.GetSubObjectCount(), 1);
    // Shut down here and not left to TearDown, which runs after the local world has been
    // destroyed.
    mShown.Shutdown(true);
    EXPECT_EQ(world.GetSubObjectCount(), 0);
}

} // namespace

// Doodads cast shadows above shadow level 1: their models are marked as casters.
TEST_F(CDoodadDisplayTest, DoodadsCastShadowsAboveShadowLevelOne)
{
    CGameSettings settings;
    ScopedGlobal<CGameSettings*> savedSettings(gGameSettings);
    gGameSettings = &settings;
    for (const int level : {0, 1, 2})
    {
        SCOPED_TRACE(level);
        // Set before the doodad is created, as the mark is checked on a fresh model for each
        // level. Levels 0 and 1 give no caster, level 2 does.
        settings.mShadowLevel = level;
        WGameObject* object = mShown.CreateDoodad({4, 6, 1, 1, {0, 0}}, 1);
        ASSERT_NE(object, nullptr);
        ASSERT_NE(object->GetModel(), nullptr);
        EXPECT_EQ((object->GetModel()->GetFlags() & WGraphic3D::kFlagShadowCaster) != 0, level > 1);
        mShown.RemoveDoodad(object);
    }
}
