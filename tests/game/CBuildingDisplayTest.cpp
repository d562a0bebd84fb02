#include "source/graphics/CBuildingDisplay.h"

#include "corvalib/Structure/WGameObject.h"
#include "source/game/CBuilding.h"
#include "source/game/WorldPositions.h"
#include "tests/game/NationFixture.h"
#include "tests/kit/TestFiles.h"

#include <gtest/gtest.h>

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

    WGameObject* model = mShown.CreateBuilding({3, 3, 2, 2, 1, 1}, true);
    WGameObject flag;
    mShown.SetEntryFlag(model, &flag);
    mShown.SetEntryMarker(model, &flag, 12);
    const BuildingDisplayInfo* record = mShown.FindBuilding(model);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->mFlag, &flag);
    EXPECT_EQ(record->mMarker, &flag);
    EXPECT_EQ(record->mMarkerCount, 12);
    EXPECT_TRUE(mShown.RemoveBuilding(model));
    EXPECT_TRUE(mShown.GetBuildings().empty());
}

TEST_F(CBuildingDisplayTest, FlagsAreNotMadeAndSayItOnce)
{
    const size_t mark = LogMark();
    EXPECT_EQ(mShown.CreateFactionFlag(0, 1), nullptr);
    EXPECT_EQ(mShown.CreateFactionFlag(1, 2), nullptr);
    mShown.MakeTroopMarker(nullptr, 3);
    EXPECT_EQ(CountOf(LogSince(mark), "Building flags and troop markers not built yet"), 1u);
}

} // namespace
