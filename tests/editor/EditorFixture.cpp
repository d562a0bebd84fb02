/*
 * Builds the world the editor tests run in and takes it down again. SetUp writes the type lists to
 * disk, loads the managers from them, points the globals at those managers and the terrain
 * display, and only then creates and starts the editor. TearDown goes the opposite way, and the
 * static helpers make zeroed records for tests to place.
 */
#include "tests/editor/EditorFixture.h"

#include "source/sharedNetwork/CMap.h"
#include "tests/game/SampleDoodads.h"
#include "tests/editor/EditorBuildingTypes.h"
#include "tests/kit/TestFiles.h"
#include "tools/sampledata/EditorLayouts.h"
#include "tools/sampledata/QuestSamples.h"
#include "tools/writers/CampaignListWriter.h"
#include "tools/writers/MapListWriter.h"
#include "tools/writers/ScenarioListWriter.h"

#include <gtest/gtest.h>

#include "corvalib/Terrain/WTerrain.h"

#include <algorithm>

using namespace EditorTypes;

void WriteSampleQuestFiles(bool withQuestMap)
{
    for (const auto& [path, bytes] : QuestSampleFiles())
        ASSERT_TRUE(WriteWholeFile(path, bytes));
    ScenarioListWriter scenarios;
    AddSampleQuestScenario(scenarios);
    ASSERT_TRUE(WriteWholeFile("battle/scenario_list.slb", scenarios.Build()));
    ASSERT_TRUE(WriteWholeFile("battle/campaign.slb", CampaignListWriter().Build()));
    MapListWriter maps;
    MapListWriterEntry plain;
    plain.mFileName = "maps/plain.m2b";
    plain.mId = 1;
    maps.AddMap(plain);
    // Without the quest's map the scenario is still listed, which gives tests a quest that no
    // listed map belongs to.
    if (withQuestMap)
        AddSampleQuestMap(maps);
    ASSERT_TRUE(WriteWholeFile("maps/map_file_list.slb", maps.Build()));
}

void EditorFixture::SetUp()
{
    NationFixture::SetUp();
    // The generator's state has to be copied before RandomSeed overwrites it; TearDown puts back
    // both the words and the index.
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
    // Room for six factions' layer sets, so a test can switch faction without a new display.
    mTerrainDisplay = std::make_unique<WTerrainDisplay>(6 * CVeskEditor::kLayersPerFaction);
    gTerrainDisp = mTerrainDisplay.get();

    mEditor = std::make_unique<CVeskEditor>();
    mEditor->StartEditing();
}

void EditorFixture::TearDown()
{
    // An ASSERT that fails in SetUp leaves the editor null, and googletest still calls TearDown.
    // The editor goes first, while the display and the doodad manager it was started with still
    // exist.
    if (mEditor)
    {
        mEditor->StopEditing();
        mEditor.reset();
    }
    gTerrainDisp = nullptr;
    mTerrainDisplay.reset();
    gDoodadManager = nullptr;
    mDoodads.reset();
    // The heights are a global array that outlives the editor, so raised ground would otherwise
    // carry over into the next test.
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
    // The rotation goes into the low bits and the rest stays zero, which is faction 0.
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

CEditorHud* EditorFixture::LoadHud(std::unique_ptr<WMenuScreen>& owner)
{
    if (!WriteWholeFile(CEditorHud::kLayout, BuildEditorHudLayout()))
    {
        ADD_FAILURE() << "cannot write " << CEditorHud::kLayout;
        return nullptr;
    }
    // Kept as a raw pointer until the layout is loaded, then handed to the owner; the editor gets
    // a plain pointer that owns nothing. When the layout cannot be written, the owner is left
    // untouched and the result is null.
    auto* const hud = new CEditorHud(*mEditor);
    WMenuScreen::LoadScreen(CEditorHud::kLayout, nullptr, hud, false);
    owner.reset(hud);
    mEditor->SetEditorHud(hud);
    return hud;
}
