#include "tests/editor/EditorFixture.h"

#include "source/sharedNetwork/CMap.h"
#include "tests/game/SampleDoodads.h"
#include "tests/editor/EditorBuildingTypes.h"

#include "corvalib/Terrain/WTerrain.h"

#include <algorithm>

using namespace EditorTypes;


void EditorFixture::SetUp()
{
    NationFixture::SetUp();
    std::copy(std::begin(gRandomState), std::end(gRandomState), mSavedRandom.begin());
    mSavedRandomIndex = gRandomIndex;
    RandomSeed(1234);

    ASSERT_TRUE(WriteEditorBuildingTypes());
    mBuildings = std::make_unique<CBuildingManager>();
    mBuildings->Load();
    gBuildingManager = mBuildings.get();
    ASSERT_TRUE(SampleDoodadList().Save(kSampleDoodadListFile));
    mDoodads = std::make_unique<CDoodadManager>();
    mDoodads->Load();
    ASSERT_TRUE(mDoodads->IsLoaded());
    gDoodadManager = mDoodads.get();
    mTerrainDisplay = std::make_unique<WTerrainDisplay>(6 * CVeskEditor::kLayersPerFaction);
    gTerrainDisp = mTerrainDisplay.get();

    mEditor = std::make_unique<CVeskEditor>();
    mEditor->StartEditing();
}

void EditorFixture::TearDown()
{
    if (mEditor)
    {
        mEditor->StopEditing();
        mEditor.reset();
    }
    gTerrainDisp = nullptr;
    mTerrainDisplay.reset();
    gDoodadManager = nullptr;
    mDoodads.reset();
    std::fill(std::begin(gEditorHeights), std::end(gEditorHeights), 0.0f);
    std::copy(mSavedRandom.begin(), mSavedRandom.end(), std::begin(gRandomState));
    gRandomIndex = mSavedRandomIndex;
    NationFixture::TearDown();
}

BuildingInfo EditorFixture::BuildingAt(int type, int x, int y, int rotation)
{
    BuildingInfo info{};
    info.type = static_cast<uint8_t>(type);
    info.cellX = static_cast<uint8_t>(x);
    info.cellY = static_cast<uint8_t>(y);
    info.flags = static_cast<uint8_t>(rotation);
    return info;
}

MapDoodad EditorFixture::DoodadAt(int type, int x, int y, int rotation)
{
    MapDoodad record{};
    record.mX = static_cast<int16_t>(x);
    record.mY = static_cast<int16_t>(y);
    record.mType = static_cast<uint8_t>(type);
    record.mRotation = static_cast<uint8_t>(rotation);
    return record;
}
