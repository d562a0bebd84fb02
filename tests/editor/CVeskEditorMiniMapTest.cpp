// The editor's mini-map: made with the editor and gone with it, its square at (5, 16), scaled to
// the map's interior, and one icon for each placed building and doodad that follows the object,
// blinks when a building is placed and goes with the object.
#include "source/graphics/CMiniMap.h"
#include "source/sharedNetwork/CMap.h"
#include "tests/editor/EditorFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace EditorTypes;

namespace
{
using CVeskEditorMiniMapTest = EditorFixture;

constexpr MiniMapColour kBuildingColour{0xff, 0x80, 0xff, 0x80};
constexpr MiniMapColour kDoodadColour{0x80, 0x25, 0x43, 0x3b};
constexpr MiniMapColour kPlacedBlink{0xff, 0x00, 0x00, 0xff};

// Where an object's icon is: its layer, or -1.
int LayerOf(const float* key)
{
    for (int layer = 0; layer < kMiniMapLayers; ++layer)
    {
        const std::vector<MiniMapIcon>& icons = gMiniMap->GetLayer(layer);
        if (std::any_of(icons.begin(), icons.end(), [key](const MiniMapIcon& icon) { return icon.mKey == key; }))
            return layer;
    }
    return -1;
}

size_t IconCount()
{
    size_t count = 0;
    for (int layer = 0; layer < kMiniMapLayers; ++layer)
        count += gMiniMap->GetLayer(layer).size();
    return count;
}
} // namespace

TEST_F(CVeskEditorMiniMapTest, TheEditorOwnsAMiniMapOverTheMapsInterior)
{
    ASSERT_NE(gMiniMap, nullptr);
    // A 40-cell interior in 128 pixels, from the square's corner.
    EXPECT_FLOAT_EQ(gMiniMap->GetPixelsPerCell(), 128.0f / 40.0f);
    const float* drawn = gMiniMap->GetDrawnRect();
    EXPECT_FLOAT_EQ(drawn[0], 5.0f);
    EXPECT_FLOAT_EQ(drawn[1], 16.0f);
    EXPECT_FLOAT_EQ(drawn[2], 128.0f);
    EXPECT_FLOAT_EQ(drawn[3], 128.0f);
    EXPECT_NE(gMiniMap->GetImage(), nullptr);

    // A new map of 20 × 30: the larger side fills the square, the other is centred in it.
    mEditor->NewMap(20, 30);
    EXPECT_FLOAT_EQ(gMiniMap->GetPixelsPerCell(), 128.0f / 30.0f);
    EXPECT_FLOAT_EQ(drawn[0], 5.0f + (128.0f - 20.0f * 128.0f / 30.0f) * 0.5f);
    EXPECT_FLOAT_EQ(drawn[1], 16.0f);

    mEditor->StopEditing();
    EXPECT_EQ(gMiniMap, nullptr) << "the mini-map goes with the editor";
}

TEST_F(CVeskEditorMiniMapTest, PlacedObjectsHaveIconsThatFollowThemAndGoWithThem)
{
    ASSERT_NE(gMiniMap, nullptr);
    ASSERT_EQ(IconCount(), 0u);
    CBuilding* plain = mEditor->PlaceBuilding(BuildingAt(kPlain, 50, 50, 0));
    CBuilding* keep = mEditor->PlaceBuilding(BuildingAt(kKeep, 60, 60, 2));
    CDoodad* tree = mEditor->PlaceDoodad(DoodadAt(kTree, 81, 83, 1));
    CDoodad* rock = mEditor->PlaceDoodad(DoodadAt(kRock, 90, 90, 1));
    ASSERT_TRUE(plain && keep && tree && rock);
    ASSERT_TRUE(plain->GetGameObject() && keep->GetGameObject() && tree->GetGameObject() && rock->GetGameObject());

    struct Case
    {
        const char* mLabel;
        const float* mKey;
        int mLayer;
        MiniMapColour mColour;
        bool mBlinks;
    };
    const Case cases[] = {
        {"footprint 1", plain->GetGameObject()->GetPosition(), 0, kBuildingColour, true},
        {"footprint 2", keep->GetGameObject()->GetPosition(), 1, kBuildingColour, true},
        {"small doodad", tree->GetGameObject()->GetPosition(), 0, kDoodadColour, false},
        {"large doodad", rock->GetGameObject()->GetPosition(), 0, kDoodadColour, false},
    };
    EXPECT_EQ(IconCount(), std::size(cases));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mLabel);
        EXPECT_EQ(LayerOf(c.mKey), c.mLayer);
        const MiniMapIcon* icon = gMiniMap->FindIcon(c.mKey);
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->mColour, c.mColour);
        EXPECT_EQ(icon->mBlinking != 0, c.mBlinks);
        if (c.mBlinks)
        {
            EXPECT_EQ(icon->mColourB, kPlacedBlink);
            EXPECT_EQ(icon->mToggles, 12);
            EXPECT_FLOAT_EQ(icon->mTimer, 0.25f);
        }
    }
    // The icon is keyed by the object's position: it is drawn where the building stands.
    EXPECT_TRUE(gMiniMap->IsIconDrawn(*gMiniMap->FindIcon(cases[1].mKey)));

    // Removing takes its icon and no other; the nation moving its last building into the freed
    // slot keeps that one's icon on its object.
    const float* keepKey = cases[1].mKey;
    mEditor->RemoveBuilding(*plain);
    mEditor->RemoveDoodad(*tree);
    EXPECT_EQ(IconCount(), 2u);
    EXPECT_EQ(LayerOf(keepKey), 1);
    EXPECT_EQ(LayerOf(cases[3].mKey), 0);
    ASSERT_EQ(mEditor->GetBuildings().size(), 1u);
    EXPECT_EQ(mEditor->GetBuildings().front().GetGameObject()->GetPosition(), keepKey);
}

TEST_F(CVeskEditorMiniMapTest, RebuildsGiveEachObjectOneIconAndNewMapsNone)
{
    mEditor->PlaceBuilding(BuildingAt(kKeep, 60, 60, 2));
    mEditor->PlaceDoodad(DoodadAt(kRock, 90, 90, 1));
    ASSERT_EQ(IconCount(), 2u);

    // A faction change rebuilds every object from the map: new objects, new icons, none left
    // behind on the old ones.
    mEditor->SetFaction(2);
    ASSERT_EQ(mEditor->GetBuildings().size(), 1u);
    ASSERT_EQ(mEditor->GetDoodads().size(), 1u);
    EXPECT_EQ(IconCount(), 2u);
    const MiniMapIcon* building = gMiniMap->FindIcon(mEditor->GetBuildings().front().GetGameObject()->GetPosition());
    ASSERT_NE(building, nullptr);
    EXPECT_EQ(building->mColour, kBuildingColour);
    EXPECT_EQ(building->mBlinking, 0) << "only a newly placed building blinks";
    EXPECT_NE(gMiniMap->FindIcon(mEditor->GetDoodads().front()->GetGameObject()->GetPosition()), nullptr);

    mEditor->NewMap(20, 20);
    EXPECT_EQ(IconCount(), 0u);
}
