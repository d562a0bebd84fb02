// The card viewer pane without drawing: its lights file, the camera it makes for each card and
// hands back, the building card's refresh, zoom and the item check.
#include "source/game/CVeskViewerPane.h"

#include "corvalib/Graphics/WCamera.h"
#include "corvalib/Graphics/WGfxEnvironment.h"
#include "corvalib/Graphics/WViewerPane.h"
#include "corvalib/Io/WFile.h"
#include "source/game/CGameCamera.h"
#include "source/sharedNetwork/CItemManager.h"
#include "source/sharedNetwork/CardDef.h"
#include "source/sharedNetwork/ItemRecords.h"
#include "tests/kit/ScopedGlobals.h"
#include "tests/kit/TestFiles.h"
#include "tools/writers/ViewerLightsWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>

namespace
{
class ViewerPaneTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        WFile::Init();
        WFile::ClearSearchDirs();
        WFile::AddSearchDir("", false);
        mBuildingCard.flagsTroops = CARDFLG_SPELL;
        mTroopCard.Type = 9999; // no troop graphics anywhere
    }
    void TearDown() override { WFile::ClearSearchDirs(); }

    ScopedGlobal<WCamera*> mInputCamera{CAMERA};
    ScopedGlobal<CGameCamera*> mGameCamera{gGameCamera};
    ScopedGlobal<CItemManager*> mItems{gItemManager};
    CARDDEF mBuildingCard{};
    CARDDEF mTroopCard{};
};
} // namespace

TEST_F(ViewerPaneTest, TheLightsFileLightsThePaneAndABadOneKeepsTheDefault)
{
    std::filesystem::create_directories("general");
    ViewerLightsWriter writer;
    writer.SetAmbient(10, 20, 30);
    writer.SetLight(0, {1.0f, 2.0f, 3.0f}, 200, 100, 50);
    writer.SetLight(1, {-4.0f, 5.0f, 6.0f}, 1, 2, 3);
    std::vector<uint8_t> bytes = writer.Build();
    ASSERT_TRUE(WriteWholeFile(kViewerLightsFile, bytes));
    // The search folder is read again now that the file exists.
    WFile::ClearSearchDirs();
    WFile::AddSearchDir("", false);
    WViewerPane pane(nullptr);
    CVeskViewerPane viewer;
    viewer.SetUp(&pane, 2.0f);
    ASSERT_NE(viewer.GetLights(), nullptr);
    EXPECT_EQ(pane.GetScene()->GetLayer(0)->GetEnvironment(), viewer.GetLights());
    EXPECT_EQ(*viewer.GetLights()->GetAmbient(), 0x1E140AFFu) << "blue, green, red, alpha from the top";
    ASSERT_EQ(viewer.GetLights()->GetLightCount(), 2);
    EXPECT_FLOAT_EQ(viewer.GetLights()->GetLight(1)->position[0], -4.0f);
    EXPECT_EQ(viewer.GetLights()->GetLight(0)->colour, 0x3264C8FFu);

    bytes.resize(bytes.size() - 1);
    ASSERT_TRUE(WriteWholeFile(kViewerLightsFile, bytes));
    CVeskViewerPane shortFile;
    shortFile.SetUp(&pane, 1.0f);
    EXPECT_EQ(shortFile.GetLights()->GetLightCount(), 0);
    EXPECT_NE(ReadLog().find("refused, 35 bytes"), std::string::npos);
    pane.GetScene()->GetLayer(0)->SetEnvironment(nullptr, false);
}

TEST_F(ViewerPaneTest, EachCardGetsAFreshCameraAndTheGameCameraComesBack)
{
    WCamera gameCamera;
    CAMERA = &gameCamera;
    gGameCamera = nullptr;
    {
        WViewerPane pane(nullptr);
        CVeskViewerPane viewer;
        viewer.SetUp(&pane, 1.0f);
        viewer.ShowUnit(&mBuildingCard);
        WCamera* first = viewer.GetCamera();
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(pane.GetCamera(), first);
        // The input layer keeps the game's camera while one is current.
        EXPECT_EQ(CAMERA, &gameCamera);
        CAMERA = first;
        viewer.ShowUnit(&mBuildingCard);
        EXPECT_NE(viewer.GetCamera(), first);
        EXPECT_EQ(CAMERA, viewer.GetCamera()) << "the input layer follows the pane's new camera";
        EXPECT_EQ(pane.GetCamera(), viewer.GetCamera());
    }
    EXPECT_EQ(CAMERA, nullptr) << "the game camera (none outside a mode) is given back";
}

TEST_F(ViewerPaneTest, ABuildingCardShowsItselfAgainEveryFiveSeconds)
{
    CVeskViewerPane viewer;
    viewer.ShowUnit(&mBuildingCard);
    ASSERT_EQ(viewer.GetShowCount(), 1);
    viewer.Advance(4.9f);
    EXPECT_EQ(viewer.GetShowCount(), 1);
    viewer.Advance(0.2f);
    EXPECT_EQ(viewer.GetShowCount(), 2);
    EXPECT_NEAR(viewer.GetRefreshTimer(), 4.9f, 1e-4f);
    for (int i = 0; i < 10; ++i)
        viewer.Advance(1.0f);
    EXPECT_EQ(viewer.GetShowCount(), 4);

    viewer.ShowUnit(&mTroopCard);
    const int shown = viewer.GetShowCount();
    viewer.Advance(12.0f);
    EXPECT_EQ(viewer.GetShowCount(), shown) << "a troop card is shown once";
    EXPECT_FALSE(viewer.HasModel()) << "without troop graphics the pane stays empty";
    viewer.Clear();
    viewer.Advance(12.0f);
    EXPECT_EQ(viewer.GetShownCard(), nullptr);
}

TEST_F(ViewerPaneTest, ZoomMovesTheEyeAlongTheViewDirection)
{
    CVeskViewerPane viewer;
    viewer.ShowUnit(&mBuildingCard);
    ASSERT_NE(viewer.GetCamera(), nullptr);
    float before[3];
    viewer.GetCamera()->GetEyeGoal(before);
    viewer.Zoom(4);
    float after[3];
    viewer.GetCamera()->GetEyeGoal(after);
    const float moved = std::sqrt((after[0] - before[0]) * (after[0] - before[0]) +
                                  (after[1] - before[1]) * (after[1] - before[1]) +
                                  (after[2] - before[2]) * (after[2] - before[2]));
    EXPECT_NEAR(moved, 100.0f, 0.5f);
    EXPECT_GT(after[1], before[1]) << "towards the building";
    EXPECT_FLOAT_EQ(viewer.GetZoomDistance(), 100.0f);
}

TEST_F(ViewerPaneTest, AnItemIsUsableOnlyWithACatalogueThatHoldsIt)
{
    gItemManager = nullptr;
    EXPECT_FALSE(CVeskViewerPane::IsItemUsable(Item{0, 1, 0})) << "no catalogue";
    CItemManager items;
    gItemManager = &items;
    EXPECT_FALSE(CVeskViewerPane::IsItemUsable(Item{0, CVeskViewerPane::kNoItem, 0})) << "0xFFFF names no item";
}
