#pragma once
// An editor on the nation fixture's map, display fakes and engine terrain, with building types
// named like the real structures (a quarry, a two-cell gold mine), the sample doodads (a tree, a
// large two-cell rock, a banner), a terrain display holding every faction's texture layers, and
// the random generator seeded. Every global it sets is put back in TearDown.

#include "source/editor/CEditorHud.h"
#include "source/editor/CVeskEditor.h"
#include "source/game/CDoodadManager.h"
#include "source/sharedNetwork/CMapList.h"
#include "source/sharedNetwork/CScenarioList.h"
#include "tests/game/NationFixture.h"
#include "tests/kit/ProgramListsGuard.h"

#include "corvalib/Crypto/WRandom.h"
#include "corvalib/Terrain/WTerrainDisplay.h"

#include <array>
#include <memory>

namespace EditorTypes
{
constexpr int kPlain = 1;   // 'Sthd', footprint 1
constexpr int kKeep = 2;    // 'Keep', footprint 2
constexpr int kQuarry = 11; // 'SQry', footprint 1
constexpr int kGoldMine = 9; // 'GdMn', footprint 2
constexpr int kTypeCount = 12;
constexpr int kTree = 0;    // doodads
constexpr int kRock = 1;    // large, side 2
} // namespace EditorTypes

// Writes the sample quest's files (QuestSamples.h), the scenario and campaign lists, and a map
// list holding a plain map and, when told, the quest's map. ASSERTs inside: call it through
// ASSERT_NO_FATAL_FAILURE.
void WriteSampleQuestFiles(bool withQuestMap);

class EditorFixture : public NationFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A building record at a cell with a rotation, of faction 0.
    static BuildingInfo BuildingAt(int type, int x, int y, int rotation);
    static MapDoodad DoodadAt(int type, int x, int y, int rotation);
    // The editor's HUD from the sample layout, given to the editor; `owner` keeps the screen. The
    // test takes it back from the editor before the owner goes.
    CEditorHud* LoadHud(std::unique_ptr<WMenuScreen>& owner);

    std::unique_ptr<CDoodadManager> mDoodads;
    std::unique_ptr<WTerrainDisplay> mTerrainDisplay;
    std::unique_ptr<CVeskEditor> mEditor;
    std::array<uint32_t, kRandomStateWords> mSavedRandom{};
    int mSavedRandomIndex = 0;
};
